// SPDX-License-Identifier: MIT
// Compressed data and archives.
#include <cstddef>
#include <cstdint>

#include "detect/formats/checksums.h"
#include "detect/formats/tests.h"

namespace orv {

namespace {

// The CRC-32 of n header bytes from offset is `stored`.
bool Crc32Holds(const HeaderView &h, int64_t offset, int64_t n, uint32_t stored) {
    return h.has(offset, n) && Crc32(h.data() + offset, static_cast<size_t>(n)) == stored;
}

constexpr bool IsOctal(int c) { return c >= '0' && c <= '7'; }

// The n bytes at offset are all digits of the given kind.
template <class Pred>
bool AllOf(const HeaderView &h, int64_t offset, int64_t n, Pred pred) {
    if (!h.has(offset, n)) return false;
    for (int64_t i = 0; i < n; ++i)
        if (!pred(h.at(offset + i))) return false;
    return true;
}

// RFC 1952: ID1 ID2, CM 8, and the top three FLG bits reserved (zero).
bool Gzip(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    return h.has(3) && (h.at(3) & 0xE0) == 0;
}

// "BZh", a block size digit 1-9, then a block's magic (the digits of pi) or
// the end of stream's (those of the square root of pi) for an empty stream.
bool Bzip2(FormatProbe &p, FormatHit &) {
    static constexpr uint8_t kBlock[] = {0x31, 0x41, 0x59, 0x26, 0x53, 0x59};
    static constexpr uint8_t kEnd[] = {0x17, 0x72, 0x45, 0x38, 0x50, 0x90};
    const HeaderView h = p.known();
    return h.at(3) >= '1' && h.at(3) <= '9' &&
           (h.equals(4, kBlock, sizeof kBlock) || h.equals(4, kEnd, sizeof kEnd));
}

// Magic FD "7zXZ" 00, stream flags 00 and a check type (none, CRC32, CRC64,
// SHA-256), and the CRC32 of the two flag bytes.
bool Xz(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    return h.at(6) == 0 && OneOf(h.at(7), {0, 1, 4, 10}) && Crc32Holds(h, 6, 2, h.le32(8));
}

// A frame's magic 28 B5 2F FD and its descriptor's reserved bit (3) clear.
// Skippable frames (50..5F 2A 4D 18) hold no compressed data of their own
// and are not taken.
bool Zstd(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    return h.has(4) && (h.at(4) & 0x08) == 0;
}

// A frame: magic 04 22 4D 18, FLG version 01 with its reserved bit clear, BD
// with a block size code 4-7 and its reserved bits clear.
bool Lz4(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    return h.has(0, 6) && (h.at(4) & 0xC2) == 0x40 && (h.at(5) & 0x8F) == 0 && ((h.at(5) >> 4) & 7) >= 4;
}

// "LZIP", version 1, a coded dictionary size whose base is 2^12..2^29.
bool Lzip(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    return h.has(5) && (h.at(5) & 0x1F) >= 12 && (h.at(5) & 0x1F) <= 29;
}

// 1F 9D, then the flags: 9-16 maximum code bits, bits 5-6 reserved (zero).
bool Compress(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    const int flags = h.at(2);
    return flags >= 0 && (flags & 0x60) == 0 && (flags & 0x1F) >= 9 && (flags & 0x1F) <= 16;
}

// The signature 37 7A BC AF 27 1C, major version 0, and the start header's
// CRC32 (at 8) of the 20 bytes after it.
bool SevenZip(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    return Crc32Holds(h, 12, 20, h.le32(8));
}

// "Rar!" 1A 07, then 00 (RAR 1.5-4.x) or 01 00 (RAR 5).
bool Rar(FormatProbe &p, FormatHit &hit) {
    const HeaderView h = p.known();
    if (h.at(6) == 0) {
        hit.name = "RAR 4 archive";
        return true;
    }
    if (h.at(6) == 1 && h.at(7) == 0) {
        hit.name = "RAR 5 archive";
        return true;
    }
    return false;
}

// The first 512-byte header: its checksum field (148, octal, then NUL or
// space) equals the sum of the header's bytes with the field read as
// spaces, unsigned or (as old writers summed) signed. "ustar" at 257 names
// the POSIX and GNU layouts; without it, a v7 header with a name.
bool Tar(FormatProbe &p, FormatHit &hit) {
    const HeaderView h = p.known();
    if (!h.has(0, 512) || h.at(0) == 0) return false;
    int64_t i = 148;
    while (i < 156 && (h.at(i) == ' ' || h.at(i) == 0)) ++i;  // leading pad
    uint32_t stored = 0;
    int digits = 0;
    for (; i < 156 && IsOctal(h.at(i)); ++i, ++digits) stored = stored * 8 + static_cast<uint32_t>(h.at(i) - '0');
    if (digits == 0 || (i < 156 && h.at(i) != ' ' && h.at(i) != 0)) return false;
    uint32_t sumUnsigned = 0;
    int32_t sumSigned = 0;
    for (int64_t k = 0; k < 512; ++k) {
        const int b = k >= 148 && k < 156 ? ' ' : h.at(k);
        sumUnsigned += static_cast<uint32_t>(b);
        sumSigned += static_cast<int8_t>(static_cast<uint8_t>(b));
    }
    if (stored != sumUnsigned && static_cast<int32_t>(stored) != sumSigned) return false;
    if (h.equals(257,
                 "ustar\0"
                 "00",
                 8)) {
        hit.name = "POSIX tar archive";
    } else if (h.equals(257, "ustar  \0", 8)) {
        hit.name = "GNU tar archive";
    } else {
        hit.name = "tar archive (v7)";
    }
    return true;
}

// Binary headers (octal 070707 as a 16-bit word in either byte order) with a
// name size that fits; the portable ASCII ones, "070707" and 70 further octal
// digits, and "070701"/"070702" (with CRC) and 104 hex digits.
bool Cpio(FormatProbe &p, FormatHit &hit) {
    const HeaderView h = p.known();
    if (h.has(0, 26) && (h.le16(0) == 070707 || h.be16(0) == 070707)) {
        const bool little = h.le16(0) == 070707;
        const uint16_t nameSize = little ? h.le16(20) : h.be16(20);
        if (nameSize == 0 || 26 + int64_t{nameSize} > p.size()) return false;
        if (h.has(26 + int64_t{nameSize} - 1) && h.at(26 + int64_t{nameSize} - 1) != 0) return false;
        hit.name = little ? "cpio archive (binary, little-endian)" : "cpio archive (binary, big-endian)";
        return true;
    }
    if (h.startsWith("070707") && AllOf(h, 6, 70, IsOctal)) {
        hit.name = "cpio archive (portable ASCII)";
        return true;
    }
    if ((h.startsWith("070701") || h.startsWith("070702")) && AllOf(h, 6, 104, IsXDigit)) {
        hit.name = h.at(5) == '1' ? "cpio archive (new ASCII)" : "cpio archive (new ASCII, with CRC)";
        return true;
    }
    return false;
}

// "!<arch>\n", then an empty archive or a member header ending "`\n".
bool ArArchive(const HeaderView &h, int32_t size) {
    return h.startsWith("!<arch>\n") && (size == 8 || h.equals(66, "`\n"));
}

// An ar archive whose first member is "debian-binary" (the name ends in
// spaces, or "/" as some writers put it).
bool Deb(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    if (!ArArchive(h, p.size()) || !h.equals(8, "debian-binary")) return false;
    for (int64_t i = 21; i < 24; ++i)
        if (h.at(i) != ' ' && !(i == 21 && h.at(i) == '/')) return false;
    return true;
}

bool Ar(FormatProbe &p, FormatHit &) { return ArArchive(p.known(), p.size()); }

// The lead: ED AB EE DB, major version 3 or 4, type 0 (binary) or 1 (source).
bool Rpm(FormatProbe &p, FormatHit &hit) {
    const HeaderView h = p.known();
    if (!h.has(0, 8) || h.be32(0) != 0xEDABEEDBu || (h.at(4) != 3 && h.at(4) != 4) || h.be16(6) > 1) return false;
    if (h.be16(6) == 1) hit.name = "RPM source package";
    return true;
}

// "MSCF", the three reserved fields zero, a cabinet size of at least the
// 36-byte header, version 1.3.
bool Cab(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    return h.has(0, 26) && h.le32(4) == 0 && h.le32(8) >= 36 && h.le32(12) == 0 && h.le32(20) == 0 &&
           h.at(24) == 3 && h.at(25) == 1;
}

// Sector 16 (32768) holds the first volume descriptor: a type (0 boot
// record, 1 primary, 2 supplementary), "CD001", version 1.
bool Iso9660(FormatProbe &p, FormatHit &) {
    constexpr int64_t kAt = int64_t{16} * 2048;
    if (p.size() < kAt + 7) return false;
    uint8_t d[7];
    if (p.ReadSourceAt(kAt, d, sizeof d) != static_cast<int32_t>(sizeof d)) return false;
    const HeaderView v(d, sizeof d);
    return v.at(0) <= 2 && v.equals(1, "CD001") && v.at(6) == 1;
}

// The superblock: "hsqs" (little-endian) or "sqsh" (big-endian) and a major
// version 1-4 at 28; version 4 also states its block size (12) as a power
// of two whose exponent is the block log (22).
bool Squashfs(FormatProbe &p, FormatHit &hit) {
    const HeaderView h = p.known();
    if (!h.has(0, 32)) return false;
    if (h.startsWith("hsqs")) {
        const uint16_t major = h.le16(28);
        if (major < 1 || major > 4) return false;
        if (major == 4) {
            const uint16_t log = h.le16(22);
            if (log < 12 || log > 20 || h.le32(12) != (1u << log)) return false;
        }
        hit.name = "Squashfs filesystem, little-endian";
        return true;
    }
    if (h.startsWith("sqsh")) {
        const uint16_t major = h.be16(28);
        if (major < 1 || major > 4) return false;
        hit.name = "Squashfs filesystem, big-endian";
        return true;
    }
    return false;
}

// "xar!", a header size of at least its 28 bytes, version 1.
bool Xar(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    return h.has(0, 28) && h.be16(4) >= 28 && h.be16(6) == 1;
}

// LZMA alone: no magic. The properties byte (lc + lp * 9 + pb * 45 below
// 225, and not all zero, which no writer's preset gives), a dictionary size of 2^n or 2^n + 2^(n-1) from 4 KiB
// to 1.5 GiB, and an uncompressed size that is unknown (all ones) or below 256 GiB.
bool LzmaAlone(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    if (!h.has(0, 14) || h.at(0) == 0 || h.at(0) >= 225) return false;
    const uint32_t dictionary = h.le32(1);
    const uint32_t low = dictionary & (0u - dictionary);
    const uint32_t rest = dictionary - low;
    if (dictionary < 4096 || dictionary > 0x60000000u || (rest != 0 && rest != low << 1)) return false;
    const uint32_t high = h.le32(9);
    return (h.le32(5) == 0xFFFFFFFFu && high == 0xFFFFFFFFu) || high < 64;
}

// lzop: version, library version and the version needed to extract, a
// known method (1-3) and level.
bool Lzop(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    const int method = h.at(h.be16(9) >= 0x0940 ? 15 : 13);
    return h.be16(9) >= 0x0900 && method >= 1 && method <= 3;
}

// ARJ: a basic header size of 1 to 2600 and the archive's header type 2.
bool Arj(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    return h.le16(2) >= 1 && h.le16(2) <= 2600 && h.at(10) == 2;
}

// LHA: "-lh" or "-lz", a method character, "-", then a header level 0-3.
bool Lha(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    return (IsAlnum(h.at(5))) && h.at(6) == '-' && h.at(20) <= 3;
}

// StuffIt: the classic "SIT!" with "rLau" at 10, or the 5.x signature.
bool StuffIt(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    return h.startsWith("StuffIt (c)1997-") || h.equals(10, "rLau");
}

// Chrome extension: version 2 or 3 and a header length inside the source.
bool Crx(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    return (h.le32(4) == 2 || h.le32(4) == 3) && int64_t{h.le32(8)} + 12 <= p.size();
}

// Windows imaging: a header size of 208 and a version 0x10D00 or 0x00E00.
bool Wim(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    return h.le32(8) == 208 && (h.le32(12) == 0x10D00 || h.le32(12) == 0x00E00);
}

using S = FormatStage;

// clang-format off
constexpr FormatRow kRows[] = {
    {"gzip",     "gzip compressed data",      "application/gzip",   "gz\0tgz\0",   S::Binary, Gzip,     "1F 8B, method 8 (deflate), reserved flags clear", Magic("\x1F\x8B\x08")},
    {"bzip2",    "bzip2 compressed data",     "application/x-bzip2", "bz2\0tbz2\0tbz\0", S::Binary, Bzip2,    "\"BZh\", block size 1-9, a block's or the end's magic", Magic("BZh")},
    {"xz",       "XZ compressed data",        "application/x-xz",   "xz\0txz\0",   S::Binary, Xz,       "FD \"7zXZ\" 00, stream flags and their CRC32", Magic("\xFD" "7zXZ\0")},
    {"zstd",     "Zstandard compressed data", "application/zstd",   "zst\0tzst\0",  S::Binary, Zstd,     "frame magic 28 B5 2F FD, descriptor's reserved bit clear", Magic("\x28\xB5\x2F\xFD")},
    {"lz4",      "LZ4 compressed data",       "application/x-lz4",  "lz4\0",  S::Binary, Lz4,      "frame magic 04 22 4D 18, version 01, descriptor's reserved bits clear", Magic("\x04\x22\x4D\x18")},
    {"lzip",     "lzip compressed data",      "application/x-lzip", "lz\0",   S::Binary, Lzip,     "\"LZIP\", version 1, a dictionary size of 4 KiB-512 MiB", Magic("LZIP\x01")},
    {"compress", "compress'd data",           "application/x-compress", "Z\0", S::Binary, Compress, "1F 9D, 9-16 code bits, reserved flags clear", Magic("\x1F\x9D")},
    {"7z",       "7-zip archive",             "application/x-7z-compressed", "7z\0", S::Binary, SevenZip, "37 7A BC AF 27 1C, major version 0, start header CRC32", Magic("7z\xBC\xAF\x27\x1C\0")},
    {"rar",      "RAR archive",               "application/vnd.rar", "rar\0", S::Binary, Rar,      "\"Rar!\" 1A 07 then 00 (RAR 4) or 01 00 (RAR 5)", Magic("Rar!\x1A\x07")},
    {"tar",      "tar archive",               "application/x-tar",  "tar\0",  S::Binary, Tar,      "the first header's checksum at 148; \"ustar\" at 257 for POSIX and GNU"},
    {"cpio",     "cpio archive",              "application/x-cpio", "cpio\0", S::Binary, Cpio,     "070707 binary (either byte order), \"070707\" or \"070701\"/\"070702\" ASCII headers", Magic("\xC7\x71", "\x71\xC7", "07070")},
    {"deb",      "Debian binary package",     "application/vnd.debian.binary-package", "deb\0", S::Binary, Deb, "an ar archive whose first member is \"debian-binary\"", Magic("!<arch>\n")},
    {"ar",       "ar archive",                "application/x-archive", "a\0", S::Binary, Ar,       "\"!<arch>\\n\", then a member header ending \"`\\n\"", Magic("!<arch>\n")},
    {"rpm",      "RPM package",               "application/x-rpm",  "rpm\0",  S::Binary, Rpm,      "lead ED AB EE DB, version 3 or 4, binary or source type", Magic("\xED\xAB\xEE\xDB")},
    {"cab",      "Microsoft Cabinet archive", "application/vnd.ms-cab-compressed", "cab\0", S::Binary, Cab, "\"MSCF\", reserved fields zero, version 1.3", Magic("MSCF")},
    {"squashfs", "Squashfs filesystem",       "application/x-squashfs", "sqsh\0squashfs\0sfs\0", S::Binary, Squashfs, "\"hsqs\" or \"sqsh\", major version 1-4, version 4's block size", Magic("hsqs", "sqsh")},
    {"xar",      "XAR archive",               "application/x-xar",  "xar\0",  S::Binary, Xar,      "\"xar!\", header size at least 28, version 1", Magic("xar!")},
    {"iso9660",  "ISO 9660 CD-ROM filesystem", "application/x-iso9660-image", "iso\0", S::Binary, Iso9660, "a volume descriptor \"CD001\" version 1 at 32769"},
    {"lz4-legacy",    "LZ4 compressed data (legacy frame)", "application/x-lz4", "lz4\0",  S::Binary, nullptr,  "the legacy frame's magic 02 21 4C 18", Magic("\x02\x21\x4C\x18")},
    {"lzop",          "lzop compressed data",      "application/x-lzop", "lzo\0",  S::Binary, Lzop,       "89 \"LZO\" 00 0D 0A 1A 0A, a version and a method 1-3", Magic("\x89LZO\0\r\n\x1A\n")},
    {"lrzip",         "lrzip compressed data",     "application/x-lrzip", "lrz\0", S::Binary, nullptr,    "\"LRZI\" and major version 0", Magic("LRZI\0")},
    {"rzip",          "rzip compressed data",      "application/x-rzip", "rz\0",   S::Binary, nullptr,    "\"RZIP\" and major version 2", Magic("RZIP\x02")},
    {"bzip3",         "bzip3 compressed data",     "application/x-bzip3", "bz3\0", S::Binary, nullptr,    "\"BZ3v1\"", Magic("BZ3v1")},
    {"snappy",        "Snappy framed data",        "application/x-snappy-framed", "sz\0", S::Binary, nullptr, "the stream identifier FF 06 00 00 \"sNaPpY\"", Magic("\xFF\x06\0\0sNaPpY")},
    {"arj",           "ARJ archive",               "application/x-arj",  "arj\0",  S::Binary, Arj,        "60 EA, a basic header size of 1-2600 and the archive header type", Magic("\x60\xEA")},
    {"lha",           "LHA archive",               "application/x-lzh-compressed", "lzh\0lha\0", S::Binary, Lha, "\"-lh\" or \"-lz\" at 2, a method, \"-\" and a header level 0-3", Magic(2, "-lh", "-lz")},
    {"zoo",           "Zoo archive",               "application/x-zoo",  "zoo\0",  S::Binary, nullptr,    "the archive tag DC A7 C4 FD at 20", Magic(20, "\xDC\xA7\xC4\xFD")},
    {"ace",           "ACE archive",               "application/x-ace-compressed", "ace\0", S::Binary, nullptr, "\"**ACE**\" at 7", Magic(7, "**ACE**")},
    {"stuffit",       "StuffIt archive",           "application/x-stuffit", "sit\0", S::Binary, StuffIt,  "\"SIT!\" and \"rLau\" at 10, or \"StuffIt (c)1997-\"", Magic("SIT!", "StuffIt (c)1997-")},
    {"alz",           "ALZip archive",             "application/x-alz",  "alz\0",  S::Binary, nullptr,    "\"ALZ\" 01", Magic("ALZ\x01")},
    {"egg",           "EGG archive",               "application/x-egg",  "egg\0",  S::Binary, nullptr,    "\"EGGA\"", Magic("EGGA")},
    {"crx",           "Chrome extension",          "application/x-chrome-extension", "crx\0", S::Binary, Crx, "\"Cr24\", version 2 or 3 and a header inside the source", Magic("Cr24")},
    {"wim",           "Windows imaging archive",   "application/x-ms-wim", "wim\0swm\0esd\0", S::Binary, Wim, "\"MSWIM\" 00 00 00, a header of 208 bytes and a known version", Magic("MSWIM\0\0\0")},
    {"lzma",          "LZMA compressed data",      "application/x-lzma", "lzma\0", S::Binary, LzmaAlone,  "properties below 225, a dictionary of 2^n or 3 * 2^(n-1) bytes and a plausible size", {}, ORV_STRENGTH_WEAK},
};
// clang-format on

}  // namespace

extern const FormatGroup kArchiveFormats = GroupOf<kRows>();

}  // namespace orv
