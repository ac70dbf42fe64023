// SPDX-License-Identifier: MIT
// Disk images, file systems and firmware: virtual disks by their headers,
// partition tables and file systems by their superblocks where they lie,
// boot and firmware images by their headers and checksums.
#include <cstdint>
#include <cstring>

#include "detect/formats/checksums.h"
#include "detect/formats/tests.h"

namespace orv {

namespace {

constexpr bool PowerOfTwo(uint64_t v) { return v != 0 && (v & (v - 1)) == 0; }

// QEMU copy-on-write: version 1 to 3.
bool Qcow(FormatProbe &p, FormatHit &hit) {
    const uint32_t version = p.known().be32(4);
    if (version == 1) hit.name = "QEMU QCOW image (version 1)";
    return version >= 1 && version <= 3;
}

// QEMU enhanced disk: a cluster size of a power of two, 4 KiB to 64 MiB.
bool Qed(FormatProbe &p, FormatHit &) {
    const uint32_t cluster = p.known().le32(4);
    return PowerOfTwo(cluster) && cluster >= 4096 && cluster <= (64u << 20);
}

// A sparse extent (version 1 to 3), or the text descriptor of a disk.
bool Vmdk(FormatProbe &p, FormatHit &hit) {
    const HeaderView h = p.known();
    if (h.at(0) == '#') {
        hit.name = "VMware virtual disk descriptor";
        return true;
    }
    return h.le32(4) >= 1 && h.le32(4) <= 3;
}

// VirtualBox: the image signature at 64 and major version 1.
bool Vdi(FormatProbe &p, FormatHit &) { return p.known().le32(68) >> 16 == 1; }

// A dynamic or differencing disk's copy of the footer at the start: file
// format version 1.0 and a disk type 2 to 4.
bool Vhd(FormatProbe &p, FormatHit &hit) {
    const HeaderView h = p.known();
    const uint32_t type = h.be32(60);
    if (h.be32(12) != 0x00010000 || type < 2 || type > 4) return false;
    if (type == 4) hit.name = "Microsoft VHD image, differencing";
    return true;
}

// A fixed disk: the raw disk, then the 512-byte footer at its end whose
// cookie, version and type (2: fixed) hold. Read only for sources that end
// their first sector with the boot signature.
bool VhdFixed(FormatProbe &p, FormatHit &) {
    if (p.size() < 1024 || p.size() % 512 != 0) return false;
    uint8_t footer[64];
    if (p.ReadSourceAt(p.size() - 512, footer, sizeof footer) != static_cast<int32_t>(sizeof footer))
        return false;
    const HeaderView f(footer, sizeof footer);
    return f.startsWith("conectix") && f.be32(12) == 0x00010000 && f.be32(60) == 2;
}

// Parallels: version 2 and a nonzero geometry.
bool Parallels(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    return h.le32(16) == 2 && h.le32(28) != 0;
}

// GUID partition table: the header in the second sector, revision 1.0 and
// a header size of 92 up to the sector.
bool Gpt(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    return h.le32(520) == 0x00010000 && h.le32(524) >= 92 && h.le32(524) <= 512;
}

// A FAT boot sector: a jump, a BIOS parameter block whose sector size,
// cluster size, reserved sectors, FAT count and media byte hold, and the
// file system's type where its kind of block keeps it.
bool Fat(FormatProbe &p, FormatHit &hit) {
    const HeaderView h = p.known();
    const uint32_t sector = h.le16(11), cluster = static_cast<uint32_t>(h.at(13));
    const bool jump = (h.at(0) == 0xEB && h.at(2) == 0x90) || h.at(0) == 0xE9;
    if (!jump || !PowerOfTwo(sector) || sector < 512 || sector > 4096 || !PowerOfTwo(cluster) ||
        h.le16(14) == 0 || h.at(16) < 1 || h.at(16) > 2 || (h.at(21) != 0xF0 && h.at(21) < 0xF8))
        return false;
    if (h.equals(54, "FAT12   ")) {
        hit.name = "FAT12 filesystem";
    } else if (h.equals(54, "FAT16   ")) {
        hit.name = "FAT16 filesystem";
    } else if (h.equals(82, "FAT32   ")) {
        hit.name = "FAT32 filesystem";
    } else if (!h.equals(54, "FAT     ")) {
        return false;
    }
    return true;
}

// NTFS and exFAT: the OEM name at 3, a jump before it and the boot
// signature at 510.
bool BootSigned(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    return h.at(0) == 0xEB && h.equals(510, "\x55\xAA");
}

// A master boot record: the boot signature and four partition entries,
// each empty (all zero) or with a boot flag of 00 or 80, a type, a first
// sector past the record and a length; at least one in use.
bool Mbr(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    if (!h.equals(510, "\x55\xAA")) return false;
    int used = 0;
    for (int64_t e = 446; e < 510; e += 16) {
        if (h.findNot(0, e, e + 16) < 0) continue;
        const int flag = h.at(e);
        if ((flag != 0 && flag != 0x80) || h.at(e + 4) == 0 || h.le32(e + 8) == 0 || h.le32(e + 12) == 0)
            return false;
        ++used;
    }
    return used > 0;
}

// ext2, ext3 and ext4: the superblock at 1024, its magic at 56 in it, a
// block size of 1 KiB to 64 KiB, revision 0 or 1, a state of its three
// bits, and inodes and blocks; named by the features it states.
bool Ext(FormatProbe &p, FormatHit &hit) {
    const HeaderView s = p.known().from(1024);
    if (s.le32(0) == 0 || s.le32(4) == 0 || s.le32(24) > 6 || s.le32(76) > 1 || s.le16(58) == 0 || s.le16(58) > 7)
        return false;
    const uint32_t compat = s.le32(92), incompat = s.le32(96), roCompat = s.le32(100);
    if ((incompat & (0x40 | 0x80 | 0x200)) != 0 || (roCompat & (0x08 | 0x10 | 0x20 | 0x40)) != 0) {
        hit.name = "ext4 filesystem";
    } else if ((compat & 0x04) != 0) {
        hit.name = "ext3 filesystem";
    } else {
        hit.name = "ext2 filesystem";
    }
    return true;
}

// XFS: a block size of a power of two, 512 bytes to 64 KiB.
bool Xfs(FormatProbe &p, FormatHit &) {
    const uint32_t block = p.known().be32(4);
    return PowerOfTwo(block) && block >= 512 && block <= 65536;
}

// cramfs: the magic (either byte order) and its signature at 16.
bool Cramfs(FormatProbe &p, FormatHit &) { return p.known().equals(16, "Compressed ROMFS"); }

// LUKS: version 1 or 2.
bool Luks(FormatProbe &p, FormatHit &hit) {
    const uint32_t version = p.known().be16(6);
    if (version == 2) hit.name = "LUKS2 encrypted volume";
    return version == 1 || version == 2;
}

// LVM2: the label in the second sector and its type.
bool Lvm2(FormatProbe &p, FormatHit &) { return p.known().equals(536, "LVM2 001"); }

// UBI: version 1; UBIFS: a superblock node (type 6) first.
bool Ubi(FormatProbe &p, FormatHit &) { return p.known().at(4) == 1; }
bool Ubifs(FormatProbe &p, FormatHit &) { return p.known().at(20) == 6; }

// Android's sparse image: major version 1, a file header of 28 bytes and
// chunk headers of 12.
bool AndroidSparse(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    return h.le16(4) == 1 && h.le16(8) == 28 && h.le16(10) == 12;
}

// Android boot image: a header version 0 to 4 and a kernel of some size.
bool AndroidBoot(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    return h.le32(40) <= 4 && h.le32(8) != 0;
}

// U-Boot legacy image: the header's CRC-32, taken with its own field zero.
bool UImage(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    if (!h.has(0, 64)) return false;
    uint8_t header[64];
    std::memcpy(header, h.data(), sizeof header);
    std::memset(header + 4, 0, 4);
    return Crc32(header, sizeof header) == h.be32(4);
}

// Flattened device tree: a total size the source holds, version 16 or 17
// (or a later one compatible with 16), and its blocks inside it.
bool DeviceTree(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    const uint32_t total = h.be32(4), version = h.be32(20), last = h.be32(24);
    return total >= 40 && total <= static_cast<uint32_t>(p.size()) && version >= 16 && last <= 17 &&
           h.be32(8) < total && h.be32(12) < total && h.be32(16) < total;
}

// The byte that two hexadecimal digits at `at` spell, or -1.
int HexByte(const HeaderView &h, int64_t at) {
    int v = 0;
    for (int64_t i = at; i < at + 2; ++i) {
        const int c = h.at(i);
        if (!IsXDigit(c)) return -1;
        v = v * 16 + (IsDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10);
    }
    return v;
}

// Intel HEX: a first record ":" count, address, type 00 to 05, data and a
// checksum that brings the record's sum to zero, then a line end.
bool IntelHex(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    auto hex = [&h](int64_t at) { return HexByte(h, at); };
    const int count = hex(1), type = hex(7);
    if (count < 0 || type < 0 || type > 5) return false;
    int sum = 0;
    for (int i = 0; i < count + 5; ++i) {
        const int b = hex(1 + 2 * int64_t{i});
        if (b < 0) return false;
        sum += b;
    }
    const int end = h.at(1 + 2 * int64_t{count + 5});
    return (sum & 0xFF) == 0 && (end == '\r' || end == '\n' || end == -1);
}

// Motorola S-records: a first record S0 to S3, its byte count, the bytes
// and a checksum whose ones' complement sum holds, then a line end.
bool Srecord(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    auto hex = [&h](int64_t at) { return HexByte(h, at); };
    const int count = hex(2);
    if (count < 3) return false;
    int sum = 0;
    for (int i = 0; i <= count; ++i) {
        const int b = hex(2 + 2 * int64_t{i});
        if (b < 0) return false;
        sum += b;
    }
    const int end = h.at(4 + 2 * int64_t{count});
    return (sum & 0xFF) == 0xFF && (end == '\r' || end == '\n' || end == -1);
}

// A TRX firmware image: a length the source holds and version 1 or 2.
bool Trx(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    const uint32_t length = h.le32(4), version = h.le16(14);
    return length >= 28 && length <= static_cast<uint32_t>(p.size()) && (version == 1 || version == 2);
}

// A Linux x86 kernel: its setup header's "HdrS" at 0x202, a boot protocol
// of 2.00 or later, and the boot signature.
bool LinuxKernel(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    return h.le16(0x206) >= 0x200 && h.equals(510, "\x55\xAA");
}

// A UEFI firmware volume: its signature at 40, a header length inside the
// volume and revision 2.
bool UefiVolume(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    return h.le16(48) >= 56 && h.at(55) == 2;
}

using S = FormatStage;

// clang-format off
constexpr FormatRow kRows[] = {
    {"qcow2",          "QEMU QCOW2 image",                "application/x-qemu-disk",           "qcow2\0qcow\0", S::Binary, Qcow,          "\"QFI\" FB and version 1 to 3", Magic("QFI\xFB")},
    {"qed",            "QEMU QED image",                  "application/x-qemu-disk",           "qed\0",     S::Binary, Qed,           "\"QED\" 00 and a cluster size of 4 KiB to 64 MiB", Magic("QED\0")},
    {"vmdk",           "VMware virtual disk",             "application/x-vmdk",                "vmdk\0",    S::Binary, Vmdk,          "\"KDMV\" and version 1 to 3, or \"# Disk DescriptorFile\"", Magic("KDMV", "# Disk DescriptorFile")},
    {"vdi",            "VirtualBox disk image",           "application/x-virtualbox-vdi",      "vdi\0",     S::Binary, Vdi,           "7F 10 DA BE at 64 and major version 1", Magic(64, "\x7F\x10\xDA\xBE")},
    {"vhd",            "Microsoft VHD image",             "application/x-vhd",                 "vhd\0",     S::Binary, Vhd,           "\"conectix\", version 1.0 and a dynamic or differencing disk", Magic("conectix")},
    {"vhdx",           "Microsoft VHDX image",            "application/x-vhdx",                "vhdx\0",    S::Binary, nullptr,       "\"vhdxfile\"", Magic("vhdxfile")},
    {"parallels-hdd",  "Parallels disk image",            "application/x-parallels-disk",      "hdd\0hds\0", S::Binary, Parallels,    "\"WithoutFreeSpace\" (or its extended form) and version 2", Magic("WithoutFreeSpace", "WithouFreSpacExt")},
    {"gpt",            "GPT partition table",             "application/x-raw-disk-image",      "img\0",     S::Binary, Gpt,           "\"EFI PART\" at 512, revision 1.0 and a header of 92 to 512 bytes", Magic(512, "EFI PART")},
    {"fat",            "FAT filesystem",                  "application/x-raw-disk-image",      "img\0",     S::Binary, Fat,           "a jump, a BIOS parameter block that holds and FAT12/16/32 at its place, 55 AA at 510", Magic(510, "\x55\xAA")},
    {"ntfs",           "NTFS filesystem",                 "application/x-raw-disk-image",      "img\0",     S::Binary, BootSigned,    "a jump, \"NTFS\" at 3 and 55 AA at 510", Magic(3, "NTFS    ")},
    {"exfat",          "exFAT filesystem",                "application/x-raw-disk-image",      "img\0",     S::Binary, BootSigned,    "a jump, \"EXFAT\" at 3 and 55 AA at 510", Magic(3, "EXFAT   ")},
    {"bitlocker",      "BitLocker encrypted volume",      "application/x-raw-disk-image",      "img\0",     S::Binary, BootSigned,    "a jump, \"-FVE-FS-\" at 3 and 55 AA at 510", Magic(3, "-FVE-FS-")},
    {"linux-kernel",   "Linux kernel x86 boot image",     "application/x-linux-kernel",        nullptr,     S::Binary, LinuxKernel,   "\"HdrS\" at 0x202, boot protocol 2.00 or later and 55 AA at 510", Magic(0x202, "HdrS")},
    {"vhd-fixed",      "Microsoft VHD image, fixed",      "application/x-vhd",                 "vhd\0",     S::Binary, VhdFixed,      "a boot sector, and a footer \"conectix\" of a fixed disk in the last 512 bytes", Magic(510, "\x55\xAA")},
    {"ext",            "Linux ext2/ext3/ext4 filesystem", "application/x-raw-disk-image",      "img\0ext4\0", S::Binary, Ext,         "53 EF at 1080, a block size of 1-64 KiB, revision 0 or 1 and a state", Magic(1080, "\x53\xEF")},
    {"xfs",            "XFS filesystem",                  "application/x-raw-disk-image",      "img\0",     S::Binary, Xfs,           "\"XFSB\" and a block size of 512 bytes to 64 KiB", Magic("XFSB")},
    {"hfsplus",        "HFS+ filesystem",                 "application/x-apple-diskimage",     "img\0",     S::Binary, nullptr,       "\"H+\" version 4 or \"HX\" version 5 at 1024", Magic(1024, "H+\0\x04", "HX\0\x05")},
    {"apfs",           "APFS container",                  "application/x-apple-diskimage",     "img\0",     S::Binary, nullptr,       "\"NXSB\" at 32", Magic(32, "NXSB")},
    {"f2fs",           "F2FS filesystem",                 "application/x-raw-disk-image",      "img\0",     S::Binary, nullptr,       "10 20 F5 F2 at 1024", Magic(1024, "\x10\x20\xF5\xF2")},
    {"erofs",          "EROFS filesystem",                "application/x-raw-disk-image",      "img\0erofs\0", S::Binary, nullptr,    "E2 E1 F5 E0 at 1024", Magic(1024, "\xE2\xE1\xF5\xE0")},
    {"cramfs",         "cramfs filesystem",               "application/x-cramfs",              "cramfs\0",  S::Binary, Cramfs,        "45 3D CD 28 (either byte order) and \"Compressed ROMFS\" at 16", Magic("\x45\x3D\xCD\x28", "\x28\xCD\x3D\x45")},
    {"romfs",          "romfs filesystem",                "application/x-romfs",               "romfs\0",   S::Binary, nullptr,       "\"-rom1fs-\"", Magic("-rom1fs-")},
    {"luks",           "LUKS encrypted volume",           "application/x-luks",                "luks\0img\0", S::Binary, Luks,        "\"LUKS\" BA BE and version 1 or 2", Magic("LUKS\xBA\xBE", "SKUL\xBA\xBE")},
    {"lvm2",           "LVM2 physical volume",            "application/x-raw-disk-image",      "img\0",     S::Binary, Lvm2,          "\"LABELONE\" at 512 and \"LVM2 001\" at 536", Magic(512, "LABELONE")},
    {"ubi",            "UBI image",                       "application/x-ubi-image",           "ubi\0",     S::Binary, Ubi,           "\"UBI#\" and version 1", Magic("UBI#")},
    {"ubifs",          "UBIFS image",                     "application/x-ubifs-image",         "ubifs\0",   S::Binary, Ubifs,         "the node magic 31 18 10 06 and a superblock node first", Magic("\x31\x18\x10\x06")},
    {"android-sparse", "Android sparse image",            "application/x-android-sparse",      "img\0simg\0", S::Binary, AndroidSparse, "3A FF 26 ED, major version 1 and header sizes 28 and 12", Magic("\x3A\xFF\x26\xED")},
    {"android-boot",   "Android boot image",              "application/x-android-bootimg",     "img\0",     S::Binary, AndroidBoot,   "\"ANDROID!\", a kernel size and header version 0 to 4", Magic("ANDROID!")},
    {"android-vbmeta", "Android verified boot metadata",  "application/x-android-vbmeta",      "img\0",     S::Binary, nullptr,       "\"AVB0\"", Magic("AVB0")},
    {"uimage",         "U-Boot legacy image",             "application/x-uboot-image",         "uimg\0img\0", S::Binary, UImage,      "27 05 19 56 and the header's CRC-32", Magic("\x27\x05\x19\x56")},
    {"dtb",            "device tree blob",                "application/x-dtb",                 "dtb\0dtbo\0itb\0", S::Binary, DeviceTree, "D0 0D FE ED, a total size the source holds, version 16 or 17 and blocks inside", Magic("\xD0\x0D\xFE\xED")},
    {"android-dtbo",   "Android device tree overlay image", "application/x-android-dtbo",      "img\0",     S::Binary, nullptr,       "D7 B7 AB 1E", Magic("\xD7\xB7\xAB\x1E")},
    {"ihex",           "Intel HEX firmware",              "text/x-hex",                        "hex\0ihex\0", S::Binary, IntelHex,    "\":\", a first record of type 0-5 whose checksum holds, a line end", Magic(":")},
    {"srec",           "Motorola S-record firmware",      "text/x-srecord",                    "srec\0s19\0s28\0s37\0mot\0", S::Binary, Srecord, "S0-S3, a first record whose count and checksum hold, a line end", Magic("S0", "S1", "S2", "S3")},
    {"trx",            "TRX firmware image",              "application/x-trx-firmware",        "trx\0",     S::Binary, Trx,           "\"HDR0\", a length the source holds and version 1 or 2", Magic("HDR0")},
    {"uefi-volume",    "UEFI firmware volume",            "application/x-uefi-volume",         "fv\0fd\0",  S::Binary, UefiVolume,    "\"_FVH\" at 40, a header length and revision 2", Magic(40, "_FVH")},
    {"mbr",            "DOS/MBR boot sector",             "application/x-raw-disk-image",      "img\0",     S::Binary, Mbr,           "55 AA at 510 and four partition entries that hold, one in use at least", {}, ORV_STRENGTH_WEAK},
};
// clang-format on

}  // namespace

extern const FormatGroup kDiskFormats = GroupOf<kRows>();

}  // namespace orv
