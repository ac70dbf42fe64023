// SPDX-License-Identifier: MIT
// Compressed data and archives: one fixture a format and the near misses
// that must not be taken for it.
#include <string>

#include "detect/formats/described_cases.h"
#include "detect/formats/format_cases.h"

namespace {

using namespace orvtest;
using namespace orvtest::formats;

// A 512-byte tar header for "hello.txt", with `magic` (8 bytes) at 257 and
// its checksum right unless `spoil`.
Bytes TarHeader(const std::string &magic, bool spoil = false) {
    // The zero fill ends each text field put below with a NUL: "0000644" is seven digits in an
    // 8-byte field. Numbers are octal text, and the size "00000000005" matches the five bytes of
    // "hello" in the data block.
    Bytes h(512, 0);
    auto text = [&](size_t at, const std::string &s) { Put(h, at, ToBytes(s)); };
    text(0, "hello.txt");
    text(100, "0000644");
    text(108, "0001750");
    text(116, "0001750");
    text(124, "00000000005");
    text(136, "14712345670");
    h[156] = '0';
    // An empty magic leaves zeros at 257, which is the v7 form. Callers pass an explicit length of
    // 8 because the magic contains a NUL, and they split the literal after "\0" so that the digits
    // "00" are not taken into the octal escape.
    if (!magic.empty()) Put(h, 257, ToBytes(magic));
    unsigned sum = 0;
    // The checksum covers the header with its own field, bytes 148 to 155, counted as eight
    // spaces, whatever the buffer holds there at this point. It therefore has to run after the
    // other fields are in place. The sum is at most 512 * 255, which fits in six octal digits.
    for (size_t i = 0; i < 512; ++i) sum += i >= 148 && i < 156 ? ' ' : h[i];
    char field[8];
    // Spoiling adds one to the number, so the field stays well-formed octal and only the
    // comparison with the computed sum can reject it.
    std::snprintf(field, sizeof field, "%06o", sum + (spoil ? 1 : 0));
    text(148, field);
    // The six digits end at 153; a NUL and then a space complete the 8-byte field in the customary
    // tar order.
    h[154] = 0;
    h[155] = ' ';
    h.resize(1024, 0);  // the member's data block
    Put(h, 512, ToBytes("hello"));
    return h;
}

Bytes SevenZip(bool spoil) {
    Bytes b = {'7', 'z', 0xBC, 0xAF, 0x27, 0x1C, 0, 4};
    // The 20-byte start header holds a 64-bit offset of 100, a 64-bit size of 40 and a CRC, each
    // low half first. Counted from the end of the 32-byte signature header, 100 + 40 is exactly
    // the 140 bytes of filler that follow.
    Bytes start = Cat({Le32(100), Le32(0), Le32(40), Le32(0), Le32(0x12345678)});
    // The CRC covers only the 20 bytes of `start`. Flipping its lowest bit leaves the magic,
    // version and offsets valid, so the near miss tests the checksum alone.
    const uint32_t crc = Crc32(start.data(), start.size()) ^ (spoil ? 1u : 0u);
    return Cat({b, Le32(crc), start, Filler(140)});
}

Bytes ArMember(const std::string &name) {
    std::string h = name;
    // Member header fields are fixed-width and padded with spaces: 16 for the name and 44 for the
    // rest make 60 bytes. The size field says 4, the length of "2.0\n". A name over 16 characters
    // would be cut here; the longest used, "debian-binary/", has 14.
    h.resize(16, ' ');
    h += "1342943816  0     0     100644  4         `\n";
    return Cat({Lit("!<arch>\n"), ToBytes(h), Lit("2.0\n")});
}

Bytes CpioBinary(bool big) {
    auto w = [&](uint16_t v) { return big ? Be16(v) : Le16(v); };
    // Thirteen 16-bit words make the 26-byte header; literals with a leading 0 are octal, so
    // 070707 is 0x71C7. The name size 6 counts its NUL. The file size is two words, high half
    // first in both variants, since only the bytes within a word swap. The 5 data bytes are padded
    // to an even 6.
    Bytes b = Cat({w(070707), w(1), w(2), w(0100644), w(0), w(0), w(1), w(0), w(0), w(0), w(6), w(0), w(5)});
    return Cat({b, Lit("hello\0"), Lit("hello\0"), Filler(60)});
}

Bytes Squashfs4(uint32_t blockSize, uint16_t blockLog) {
    // The block size is stored twice, as a number and as its base-2 logarithm, and the two must
    // agree: 131072 is 2^17, so a log of 16 makes the near miss. The major version 4 lands at
    // offset 28, where the version 3 case puts its own.
    Bytes b = Cat({Lit("hsqs"), Le32(3), Le32(0x5F000000), Le32(blockSize), Le32(0), Le16(1), Le16(blockLog),
                   Le16(0xC0), Le16(1), Le16(4), Le16(0)});
    return Cat({b, Filler(200)});
}

Bytes Iso(uint8_t type, size_t size) {
    Bytes b = Filler(size);
    // The first volume descriptor starts at sector 16, and 16 * 2048 is 32768. Its first seven
    // bytes are the type, "CD001" and the version.
    Put(b, 32768, Cat({Bytes{type}, Lit("CD001"), Bytes{1}}));
    // Fixes the final length at `size` even when the descriptor does not fit: 32774 keeps the type
    // and "CD001" but loses the version byte at offset 32774.
    b.resize(size);
    return b;
}

// A row gives a name, the bytes, the expected identifier and, where variants share an identifier,
// the description that tells them apart. Near misses that keep the magic and break one later field
// expect "data", so a rule that stops at the magic fails here.
TEST(FormatArchives, EachFormatAndItsNearMisses) {
    static constexpr uint8_t kXz[] = {0xFD, '7', 'z', 'X', 'Z', 0, 0, 4, 0xE6, 0xD6, 0xB4, 0x46};
    const Bytes xz(kXz, kXz + sizeof kXz);
    Bytes xzSpoilt = xz;
    // Byte 8 is the first of the four CRC bytes after the 6-byte magic and 2 flag bytes, so the
    // flags themselves stay valid.
    xzSpoilt[8] ^= 1;
    // Several near misses turn on single bits. In compress, the low five bits of 0x90 give 16 and
    // those of 0x91 give 17, while 0xF0 sets the reserved 0x60. In lz4, the top two bits are the
    // version, 1 in 0x64 and 0 in 0x24. In zstd, 0x2C is 0x24 with the reserved bit 0x08 added.
    ExpectCases({
        {"gzip", Cat({{0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 3}, Filler(40)}), "gzip"},
        {"gzip, method 7", Cat({{0x1F, 0x8B, 7, 0, 0, 0, 0, 0, 0, 3}, Filler(40)}), "data"},
        {"gzip, reserved flag", Cat({{0x1F, 0x8B, 8, 0x20, 0, 0, 0, 0, 0, 3}, Filler(40)}), "data"},
        {"bzip2", Cat({Lit("BZh9"), {0x31, 0x41, 0x59, 0x26, 0x53, 0x59}, Filler(40)}), "bzip2"},
        {"bzip2, empty stream", Cat({Lit("BZh9"), {0x17, 0x72, 0x45, 0x38, 0x50, 0x90, 0, 0, 0, 0}}), "bzip2"},
        {"bzip2, block size 0", Cat({Lit("BZh0"), {0x31, 0x41, 0x59, 0x26, 0x53, 0x59}, Filler(40)}), "data"},
        {"bzip2, no block magic", Cat({Lit("BZh9"), Filler(40)}), "data"},
        {"xz", Cat({xz, Filler(40)}), "xz"},
        {"xz, flags' CRC wrong", Cat({xzSpoilt, Filler(40)}), "data"},
        {"zstd", Cat({{0x28, 0xB5, 0x2F, 0xFD, 0x24, 0x05}, Filler(20)}), "zstd"},
        {"zstd, reserved bit", Cat({{0x28, 0xB5, 0x2F, 0xFD, 0x2C, 0x05}, Filler(20)}), "data"},
        {"zstd skippable frame", Cat({{0x50, 0x2A, 0x4D, 0x18}, Le32(4), Filler(4)}), "data"},
        {"lz4", Cat({{0x04, 0x22, 0x4D, 0x18, 0x64, 0x40, 0xA7}, Filler(20)}), "lz4"},
        {"lz4, version 0", Cat({{0x04, 0x22, 0x4D, 0x18, 0x24, 0x40, 0xA7}, Filler(20)}), "data"},
        {"lz4, block size code 2", Cat({{0x04, 0x22, 0x4D, 0x18, 0x64, 0x20, 0xA7}, Filler(20)}), "data"},
        {"lzip", Cat({Lit("LZIP\x01\x0C"), Filler(30)}), "lzip"},
        {"lzip, version 2", Cat({Lit("LZIP\x02\x0C"), Filler(30)}), "data"},
        {"compress", Cat({{0x1F, 0x9D, 0x90}, Filler(30)}), "compress"},
        {"compress, reserved bits", Cat({{0x1F, 0x9D, 0xF0}, Filler(30)}), "data"},
        {"compress, 17 bits", Cat({{0x1F, 0x9D, 0x91}, Filler(30)}), "data"},
        {"7z", SevenZip(false), "7z"},
        {"7z, start header CRC wrong", SevenZip(true), "data"},
        {"RAR 4", Cat({Lit("Rar!\x1A\x07\x00"), Filler(30)}), "rar", "RAR 4 archive"},
        {"RAR 5", Cat({Lit("Rar!\x1A\x07\x01\x00"), Filler(30)}), "rar", "RAR 5 archive"},
        {"RAR, unknown version", Cat({Lit("Rar!\x1A\x07\x02"), Filler(30)}), "data"},
        {"POSIX tar",
         TarHeader(std::string("ustar\0"
                               "00",
                               8)),
         "tar", "POSIX tar archive"},
        {"GNU tar", TarHeader(std::string("ustar  \0", 8)), "tar", "GNU tar archive"},
        {"v7 tar", TarHeader(""), "tar", "tar archive (v7)"},
        {"tar, checksum off by one",
         TarHeader(std::string("ustar\0"
                               "00",
                               8),
                   true),
         "data"},
        {"cpio binary little-endian", CpioBinary(false), "cpio", "cpio archive (binary, little-endian)"},
        {"cpio binary big-endian", CpioBinary(true), "cpio", "cpio archive (binary, big-endian)"},
        {"cpio odc", Cat({Lit("070707"), Bytes(70, '0'), Lit("hello\0"), Filler(20)}), "cpio",
         "cpio archive (portable ASCII)"},
        {"cpio newc", Cat({Lit("070701"), Bytes(104, 'a'), Lit("hello\0"), Filler(20)}), "cpio",
         "cpio archive (new ASCII)"},
        {"cpio crc", Cat({Lit("070702"), Bytes(104, 'A'), Lit("hello\0"), Filler(20)}), "cpio",
         "cpio archive (new ASCII, with CRC)"},
        {"cpio newc, a digit that is no hex", Cat({Lit("070701"), Bytes(103, '0'), Lit("g"), Filler(20)}),
         "data"},
        {"deb", ArMember("debian-binary"), "deb"},
        {"deb, name ending in /", ArMember("debian-binary/"), "deb"},
        {"ar", ArMember("foo.o/"), "ar"},
        {"ar, empty", Lit("!<arch>\n"), "ar"},
        {"ar, a member header cut short", Cat({Lit("!<arch>\n"), Filler(70)}), "data"},
        {"RPM", Cat({{0xED, 0xAB, 0xEE, 0xDB, 3, 0, 0, 0}, Filler(96)}), "rpm", "RPM package"},
        {"RPM source", Cat({{0xED, 0xAB, 0xEE, 0xDB, 3, 0, 0, 1}, Filler(96)}), "rpm", "RPM source package"},
        {"RPM, version 9", Cat({{0xED, 0xAB, 0xEE, 0xDB, 9, 0, 0, 0}, Filler(96)}), "data"},
        {"CAB", Cat({Lit("MSCF"), Le32(0), Le32(200), Le32(0), Le32(44), Le32(0), {3, 1}, Filler(60)}), "cab"},
        {"CAB, reserved field set",
         Cat({Lit("MSCF"), Le32(0), Le32(200), Le32(7), Le32(44), Le32(0), {3, 1}, Filler(60)}), "data"},
        {"squashfs 4", Squashfs4(131072, 17), "squashfs", "Squashfs filesystem, little-endian"},
        {"squashfs 4, block size not 2^log", Squashfs4(131072, 16), "data"},
        {"squashfs 3 big-endian", Cat({Lit("sqsh"), Filler(24), Be16(3), Be16(1), Filler(100)}), "squashfs",
         "Squashfs filesystem, big-endian"},
        {"XAR", Cat({Lit("xar!"), Be16(28), Be16(1), Filler(60)}), "xar"},
        {"XAR, version 2", Cat({Lit("xar!"), Be16(28), Be16(2), Filler(60)}), "data"},
        {"ISO 9660", Iso(1, 34816), "iso9660"},
        {"ISO 9660, boot record first", Iso(0, 34816), "iso9660"},
        {"ISO 9660, no such descriptor type", Iso(7, 34816), "data"},
        {"ISO 9660, cut before the descriptor's version", Iso(1, 32774), "data"},
    });
}

// More compressed data and archives: each header, the variants their
// writers emit, and near misses.
TEST(FormatArchives, MoreArchivesAndTheWeakLzmaRule) {
    using orvtest::cases::Build;
    // Builds the 13-byte header of properties, dictionary size and 64-bit uncompressed size. The
    // format has no magic, so the fields' values must carry the recognition. The zero after them
    // is the first byte of the range coder's data, which is 0 in an LZMA stream.
    auto lzma = [](uint8_t props, uint32_t dictionary, uint32_t sizeLow, uint32_t sizeHigh) {
        return Build{}.byte(props).le32(dictionary).le32(sizeLow).le32(sizeHigh).byte(0).to(200, 0x5A);
    };
    // Properties pack three parameters into 9 * 5 * 5 combinations, so 224 is the largest value
    // and 225 the first invalid one. A dictionary of 3 << 20 is 2^21 + 2^20 and passes, but 5 <<
    // 20 is neither 2^n nor 3 * 2^n. A high size word of 256 means 2^8 * 2^32, or 2^40; all ones
    // in both words means unknown.
    ExpectCases({
        {"lzma, size unknown", lzma(0x5D, 1u << 23, 0xFFFFFFFF, 0xFFFFFFFF), "lzma"},
        {"lzma, size known, a 3 * 2^n dictionary", lzma(0x5D, 3u << 20, 12345, 0), "lzma"},
        {"lzma, properties 225", lzma(225, 1u << 23, 12345, 0), "data"},
        {"lzma, a dictionary of 5 MiB", lzma(0x5D, 5u << 20, 12345, 0), "data"},
        {"lzma, a size of 2^40", lzma(0x5D, 1u << 23, 0, 256), "data"},
        {"lzop",
         Build{}.lit("\x89LZO\0\r\n\x1A\n").be16(0x1040).be16(0x2080).be16(0x0940).byte(1).byte(5).to(100, 0),
         "lzop"},
        {"lzop, method 9",
         Build{}.lit("\x89LZO\0\r\n\x1A\n").be16(0x1040).be16(0x2080).be16(0x0940).byte(9).to(100, 0), "data"},
        {"arj",
         Build{}.byte(0x60).byte(0xEA).le16(40).byte(30).byte(11).byte(1).byte(0).byte(0).byte(0).byte(2).to(100,
                                                                                                             0),
         "arj"},
        {"arj, a header of 3000", Build{}.byte(0x60).byte(0xEA).le16(3000).to(100, 0), "data"},
        {"lha level 2", Build{}.le16(0x1F).text("-lh5-").to(20, 0).byte(2).to(100, 0), "lha"},
        {"lha level 4", Build{}.le16(0x1F).text("-lh5-").to(20, 0).byte(4).to(100, 0), "data"},
        {"stuffit classic", Build{}.text("SIT!").be16(1).be32(100).text("rLau").to(100, 0), "stuffit"},
        {"stuffit 5", Build{}.text("StuffIt (c)1997-2002 Aladdin").to(100, 0), "stuffit"},
        {"SIT! without rLau", Build{}.text("SIT!").be16(1).be32(100).text("xxxx").to(100, 0), "data"},
        // HP-GL's rule takes "CR"; the row's magic is the stronger reading.
        {"crx3", Build{}.text("Cr24").le32(3).le32(20).to(100, 0), "crx"},
        {"crx, header past the source", Build{}.text("Cr24").le32(3).le32(2000).to(100, 0), "hpgl"},
        {"wim", Build{}.lit("MSWIM\0\0\0").le32(208).le32(0x10D00).to(300, 0), "wim"},
        {"wim, header of 200", Build{}.lit("MSWIM\0\0\0").le32(200).le32(0x10D00).to(300, 0), "data"},
    });
}

}  // namespace
