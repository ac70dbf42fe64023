// SPDX-License-Identifier: MIT
// Disk images, file systems and firmware: each header's fields, where its
// writers put optional parts (a partition behind a protective record, a
// journal or extents, a differencing disk, a descriptor instead of an
// extent), and the near misses that stay data or text.
#include <gtest/gtest.h>

#include <cstring>

#include "detect/formats/described_cases.h"

namespace {

using orvtest::Bytes;
using orvtest::cases::Build;
using orvtest::formats::Crc32;
using orvtest::formats::Put;

constexpr uint8_t kFill = 0x80;  // neither text nor zero pages

// A boot sector: a partition entry in use (or `entry` as given), 55 AA.
Bytes Mbr(Bytes entry = Build{}.byte(0x80).fill(3).byte(0x83).fill(3).le32(2048).le32(4096)) {
    // Filler covers the boot code area first, and the fixed parts are then overwritten at their
    // offsets, so the length stays 512.
    Bytes b = Build{}.to(512, kFill);
    // The table is four entries of 16 bytes at 446 to 509. It has to be cleared before the entry
    // goes in, or 0x80 filler would stand in the three unused slots as bogus partitions.
    Put(b, 446, Bytes(64, 0));
    // The default entry adds up to 16 bytes (1+3+1+3+4+4) and fills the first slot. A replacement
    // should keep that length, since a longer one spills into the next slot.
    Put(b, 446, entry);
    Put(b, 510, {0x55, 0xAA});
    return b;
}

// A FAT boot sector with this sector size, media byte and type at `typeAt`,
// its boot code the message mkfs.fat writes.
Bytes Fat(uint16_t sector, uint8_t media, size_t typeAt, const char *type) {
    // The fields run on without gaps, so their order fixes their offsets: 3 bytes of jump and 8 of
    // name put the sector size at 11, and the media byte lands at 21. Adding or dropping a field
    // shifts all that follow, up to the filler that ends at 90.
    Bytes b = Build{}
                  .byte(0xEB)
                  .byte(0x3C)
                  .byte(0x90)
                  .text("MSWIN4.1")
                  .le16(sector)
                  .byte(4)
                  .le16(1)
                  .byte(2)
                  .le16(512)
                  .le16(2880)
                  .byte(media)
                  .to(90, kFill)
                  .text("This is not a bootable disk.")
                  .to(512, 0);
    // The callers pass 54 for FAT12 and FAT16 and 82 for FAT32. The eight characters at 82 end at
    // 89, just before the boot message, which is why the message starts at 90.
    Put(b, typeAt, orvtest::ToBytes(type));
    // The bytes at 446 to 509 are zero here, so the sector also reads as a partition record with
    // no partitions. That lets the near misses, such as a sector size of 500, come out as data and
    // not as mbr.
    Put(b, 510, {0x55, 0xAA});
    return b;
}

// The block size is 1024 << logBlock: 2 gives 4096, 0 gives 1024, and 7 gives 131072, the 128 KiB
// that the cases expect to be refused. The feature words pick the name: compat 0x04 is the journal
// of ext3, while incompat 0x40 (extents) or 0x200 (flexible groups) makes it ext4. Incompat 0x02
// alone leaves the ext3 case at ext3.
Bytes Ext(uint32_t logBlock, uint32_t compat, uint32_t incompat) {
    Bytes b = Build{}.to(2048, kFill);
    // The superblock starts 1024 bytes into the volume. Counted from there, the fills place
    // logBlock at 24, the magic 0xEF53 at 56, the revision at 76, and compat and incompat at 92
    // and 96, so their lengths matter as much as the values.
    Put(b, 1024,
        Build{}
            .le32(128)
            .le32(1024)
            .fill(16)
            .le32(logBlock)
            .fill(28)
            .le16(0xEF53)
            .le16(1)
            .fill(16)
            .le32(1)
            .fill(12)
            .le32(compat)
            .le32(incompat)
            .le32(0));
    return b;
}

Bytes UImage(bool goodCrc) {
    // The header is 64 bytes, with the name field from 32 padded by zeros. It declares 4096 bytes
    // of data although 136 follow, and the good case still expects uimage, so detection must not
    // depend on the whole payload being there.
    Bytes b = Build{}
                  .be32(0x27051956)
                  .be32(0)
                  .be32(0x5F000000)
                  .be32(4096)
                  .be32(0x80008000)
                  .be32(0x80008000)
                  .be32(0x1234)
                  .byte(5)
                  .byte(2)
                  .byte(2)
                  .byte(0)
                  .text("Linux-6.1")
                  .to(64, 0)
                  .to(200, kFill);
    // The sum is taken over the header while its own CRC field at 4 is still zero, as the format
    // defines it. Filling the field in first would change the result. Adding 1 makes a value that
    // cannot match, even when it wraps.
    const uint32_t crc = Crc32(b.data(), 64) + (goodCrc ? 0 : 1);
    Put(b, 4, Build{}.be32(crc));
    return b;
}

// `total` is the length the header claims and `size` the length really built, so 4096 against 256
// makes a tree that runs past its source.
Bytes Dtb(uint32_t total, size_t size) {
    // The blocks follow one another: a 40-byte header, one 16-byte reservation entry at 40, 64
    // bytes of structure at 56 and 20 bytes of strings at 120. They end at 140, inside the 256
    // bytes that the cases build.
    return Build{}
        .be32(0xD00DFEED)
        .be32(total)
        .be32(56)
        .be32(120)
        .be32(40)
        .be32(17)
        .be32(16)
        .be32(0)
        .be32(20)
        .be32(64)
        .to(size, 0);
}

TEST(DiskFormats, EachHeaderItsOptionalPartsAndNearMisses) {
    // The banner is padded to 64 because the signature follows at that offset and the version at
    // 68. Build{vdiText} starts from a copy, so both vdi cases can append to it.
    const Bytes vdiText = Build{}.text("<<< Oracle VM VirtualBox Disk Image >>>\n").to(64, 0);
    Bytes vhdFixed = Mbr();
    vhdFixed.resize(2048, kFill);
    // A fixed disk begins with its own contents, here a boot sector, and has the footer in its
    // last 512 bytes, at 1536. The disk type lies 60 bytes into the footer (8+4+4+44), and 2 means
    // fixed.
    Put(vhdFixed, 2048 - 512, Build{}.text("conectix").be32(2).be32(0x00010000).fill(44).be32(2));
    Bytes vhdFixedDynamic = vhdFixed;
    // Type 3 at 1596 says dynamic, and such an image would also begin with a copy of the footer.
    // This one begins with a boot sector, so the expected answer is mbr.
    Put(vhdFixedDynamic, 2048 - 512 + 60, Build{}.be32(3));
    // Type 0xEE marks the protective partition, from sector 1 with the largest 32-bit length. The
    // record is a valid mbr by itself, so the GPT header has to win over it.
    Bytes gpt = Mbr(Build{}.byte(0).fill(3).byte(0xEE).fill(3).le32(1).le32(0xFFFFFFFF));
    gpt.resize(1024, kFill);
    Put(gpt, 512, Build{}.text("EFI PART").le32(0x00010000).le32(92));
    Bytes gptWide = gpt;
    // Offset 524 is the header size field, 12 bytes into the header at 512. A size of 600 would
    // not fit the 512-byte sector, so the case falls back to the partition record.
    Put(gptWide, 524, Build{}.le32(600));
    // The empty entry keeps the sector from matching as mbr. With a partition in use, the
    // old-protocol case below could not expect data.
    Bytes kernel = Mbr(Bytes(16, 0));
    kernel.resize(1024, kFill);
    // The setup header's signature is at 0x202, past the first sector, hence the resize before it.
    // The version follows at 0x206, with the major number in the high byte: 0x020F is 2.15, and
    // the 0x0100 written there for oldKernel is 1.00.
    Put(kernel, 0x202, Build{}.text("HdrS").le16(0x020F));
    Bytes oldKernel = kernel;
    Put(oldKernel, 0x206, Build{}.le16(0x0100));
    Bytes lvm = Build{}.to(1024, kFill);
    // The label sits in the second sector and names that sector number, 1, in its 64-bit field.
    // The type text comes after 8+4*4 bytes, at 536, which is the offset lvm1 overwrites.
    Put(lvm, 512, Build{}.text("LABELONE").le32(1).le32(0).le32(32).le32(32).text("LVM2 001"));
    Bytes lvm1 = lvm;
    Put(lvm1, 536, orvtest::ToBytes("LVM1 001"));
    // Each row gives a label, the bytes, the expected format and, in some, the description. A near
    // miss should break one rule alone. The Intel HEX record of type 6 has a correct checksum
    // (06+FA = 0x100, low byte zero), so its type is what refuses it. In the S-record, count,
    // address, data and checksum add up to 0x2FF, whose low byte must be FF; ending in 3D gives
    // 0x300. The filler decides what a refused case becomes: 0x80 or 1 leads to data, while the
    // line-based formats fall back to text.
    orvtest::cases::CheckCases({
        {"qcow2", Build{}.text("QFI\xFB").be32(3).to(512, kFill), "qcow2"},
        {"qcow version 1", Build{}.text("QFI\xFB").be32(1).to(512, kFill), "qcow2",
         "QEMU QCOW image (version 1)"},
        {"qcow version 4", Build{}.text("QFI\xFB").be32(4).to(512, kFill), "data"},
        {"qed", Build{}.lit("QED\0").le32(65536).to(512, kFill), "qed"},
        {"qed, a cluster not a power of two", Build{}.lit("QED\0").le32(65000).to(512, kFill), "data"},
        {"vmdk sparse extent", Build{}.text("KDMV").le32(1).le32(3).to(512, kFill), "vmdk"},
        {"vmdk version 4", Build{}.text("KDMV").le32(4).to(512, kFill), "data"},
        {"vmdk descriptor", Build{}.text("# Disk DescriptorFile\nversion=1\nCID=fffffffe\n"), "vmdk",
         "VMware virtual disk descriptor"},
        {"vdi", Build{vdiText}.le32(0xBEDA107F).le32(0x00010001).to(512, kFill), "vdi"},
        {"vdi version 2", Build{vdiText}.le32(0xBEDA107F).le32(0x00020000).to(512, kFill), "data"},
        {"vhd dynamic", Build{}.text("conectix").be32(2).be32(0x00010000).fill(44).be32(3).to(512, kFill), "vhd"},
        {"vhd differencing", Build{}.text("conectix").be32(2).be32(0x00010000).fill(44).be32(4).to(512, kFill),
         "vhd", "Microsoft VHD image, differencing"},
        {"vhd of another disk type",
         Build{}.text("conectix").be32(2).be32(0x00010000).fill(44).be32(5).to(512, 1), "data"},
        {"vhd fixed: a disk, its footer last", vhdFixed, "vhd-fixed"},
        {"a footer of a dynamic disk last", vhdFixedDynamic, "mbr"},
        {"parallels", Build{}.text("WithoutFreeSpace").le32(2).le32(16).le32(32).le32(64).to(512, kFill),
         "parallels-hdd"},
        {"parallels version 3", Build{}.text("WithoutFreeSpace").le32(3).le32(16).le32(32).le32(64).to(512, 1),
         "data"},
        {"gpt behind its protective record", gpt, "gpt"},
        {"gpt header too large: the record alone", gptWide, "mbr"},
        {"mbr, one partition", Mbr(), "mbr"},
        {"mbr entry with a bad boot flag", Mbr(Build{}.byte(0x12).fill(3).byte(0x83).fill(3).le32(1).le32(9)),
         "data"},
        {"mbr entry of type 0", Mbr(Build{}.byte(0x80).fill(7).le32(1).le32(9)), "data"},
        {"mbr of no partitions", Mbr(Bytes(16, 0)), "data"},
        {"fat12", Fat(512, 0xF0, 54, "FAT12   "), "fat", "FAT12 filesystem"},
        {"fat16, fixed disk", Fat(4096, 0xF8, 54, "FAT16   "), "fat", "FAT16 filesystem"},
        {"fat32", Fat(512, 0xF8, 82, "FAT32   "), "fat", "FAT32 filesystem"},
        {"fat, a sector of 500 bytes", Fat(500, 0xF8, 54, "FAT16   "), "data"},
        {"fat, a media byte of 12", Fat(512, 0x12, 54, "FAT16   "), "data"},
        {"fat, no type", Fat(512, 0xF8, 54, "EXT2    "), "data"},
        {"ntfs",
         Build{}.byte(0xEB).byte(0x52).byte(0x90).text("NTFS    ").le16(512).to(510, kFill).byte(0x55).byte(0xAA),
         "ntfs"},
        {"ntfs without the boot signature", Build{}.byte(0xEB).byte(0x52).byte(0x90).text("NTFS    ").to(512, 1),
         "data"},
        {"exfat", Build{}.byte(0xEB).byte(0x76).byte(0x90).text("EXFAT   ").to(510, 0).byte(0x55).byte(0xAA),
         "exfat"},
        {"bitlocker",
         Build{}.byte(0xEB).byte(0x58).byte(0x90).text("-FVE-FS-").to(510, kFill).byte(0x55).byte(0xAA),
         "bitlocker"},
        {"linux kernel", kernel, "linux-kernel"},
        {"a boot protocol before 2.00", oldKernel, "data"},
        {"ext2", Ext(2, 0, 0), "ext", "ext2 filesystem"},
        {"ext3: a journal", Ext(2, 0x04, 0x02), "ext", "ext3 filesystem"},
        {"ext4: extents", Ext(2, 0x04, 0x42), "ext", "ext4 filesystem"},
        {"ext4: flexible groups", Ext(0, 0, 0x200), "ext", "ext4 filesystem"},
        {"ext, a block size of 128 KiB", Ext(7, 0, 0), "data"},
        {"xfs", Build{}.text("XFSB").be32(4096).to(512, kFill), "xfs"},
        {"xfs, a block size of 1000", Build{}.text("XFSB").be32(1000).to(512, kFill), "data"},
        {"cramfs", Build{}.le32(0x28CD3D45).le32(4096).le32(0).le32(0).text("Compressed ROMFS").to(256, kFill),
         "cramfs"},
        {"cramfs, big-endian",
         Build{}.be32(0x28CD3D45).be32(4096).be32(0).be32(0).text("Compressed ROMFS").to(256, kFill), "cramfs"},
        {"cramfs without its signature", Build{}.le32(0x28CD3D45).le32(4096).to(256, kFill), "data"},
        {"luks1", Build{}.text("LUKS\xBA\xBE").be16(1).text("aes").to(592, 0), "luks"},
        {"luks2", Build{}.text("LUKS\xBA\xBE").be16(2).to(592, 0), "luks", "LUKS2 encrypted volume"},
        {"luks version 3", Build{}.text("LUKS\xBA\xBE").be16(3).to(592, kFill), "data"},
        {"lvm2", lvm, "lvm2"},
        {"an LVM1 label", lvm1, "data"},
        {"ubi", Build{}.text("UBI#").byte(1).to(64, kFill), "ubi"},
        {"ubi version 2", Build{}.text("UBI#").byte(2).to(64, kFill), "data"},
        {"ubifs superblock", Build{}.be32(0x31181006).fill(16).byte(6).to(64, kFill), "ubifs"},
        {"ubifs, another node first", Build{}.be32(0x31181006).fill(16).byte(7).to(64, kFill), "data"},
        {"android sparse", Build{}.le32(0xED26FF3A).le16(1).le16(0).le16(28).le16(12).to(64, kFill),
         "android-sparse"},
        {"android sparse, chunk header 16",
         Build{}.le32(0xED26FF3A).le16(1).le16(0).le16(28).le16(16).to(64, kFill), "data"},
        {"android boot", Build{}.text("ANDROID!").le32(1000).fill(28).le32(2).to(2048, kFill), "android-boot"},
        {"android boot, header version 9", Build{}.text("ANDROID!").le32(1000).fill(28).le32(9).to(2048, kFill),
         "data"},
        {"uimage", UImage(true), "uimage"},
        {"uimage, its header's CRC off", UImage(false), "data"},
        {"dtb", Dtb(256, 256), "dtb"},
        {"dtb longer than the source", Dtb(4096, 256), "data"},
        {"intel hex", Build{}.text(":10010000214601360121470136007EFE09D2190140\r\n:00000001FF\r\n"), "ihex"},
        {"intel hex, a checksum off", Build{}.text(":10010000214601360121470136007EFE09D2190141\n"), "text"},
        {"intel hex, record type 6", Build{}.text(":00000006FA\n"), "text"},
        {"s-record", Build{}.text("S00F000068656C6C6F202020202000003C\nS9030000FC\n"), "srec"},
        {"s-record, a checksum off", Build{}.text("S00F000068656C6C6F202020202000003D\n"), "text"},
        {"trx", Build{}.text("HDR0").le32(200).le32(0).le16(0).le16(1).to(200, kFill), "trx"},
        {"trx version 3", Build{}.text("HDR0").le32(200).le32(0).le16(0).le16(3).to(200, kFill), "data"},
        {"trx longer than the source", Build{}.text("HDR0").le32(900).le32(0).le16(0).le16(1).to(200, 1), "data"},
        {"uefi volume",
         Build{}.to(40, 0x11).text("_FVH").le32(0x4FEFF).le16(72).le16(0).le16(0).byte(0).byte(2).to(200, kFill),
         "uefi-volume"},
        {"uefi volume, revision 1",
         Build{}.to(40, 0x11).text("_FVH").le32(0).le16(72).le16(0).le16(0).byte(0).byte(1).to(200, kFill),
         "data"},
    });
}

}  // namespace
