// SPDX-License-Identifier: MIT
// Fonts: the table directory must hold, for a font alone and for the first
// font of a collection, wherever it lies.
#include <gtest/gtest.h>

#include "detect/formats/described_cases.h"

namespace {

using orvtest::Bytes;
using orvtest::cases::Build;

// The defaults describe a valid TrueType directory, and each test changes a single field, so a
// refused case has one cause.
struct Directory {
    uint32_t version = 0x00010000;
    uint32_t tables = 4;
    int64_t base = 0;             // where the directory lies in the file
    uint32_t lastLength = 16;     // the last table's length
    uint32_t searchRangeFix = 0;  // added to searchRange
    uint8_t tagByte = 'c';        // the first tag's first byte
};

// A table directory at d.base and its tables after it, up to `size` bytes.
Build Sfnt(const Directory &d, Build b = {}, size_t size = 512) {
    // Finds the largest power of two not above the table count, which must be at least 1. For 4
    // tables the selector is 2 and the range 16 << 2 = 64; for 101 they are 6 and 1024.
    uint32_t selector = 0;
    while ((2u << selector) <= d.tables) ++selector;
    const uint32_t range = 16u << selector;
    b.to(static_cast<size_t>(d.base))
        .be32(d.version)
        .be16(d.tables)
        .be16(range + d.searchRangeFix)
        .be16(selector);
    // Worked out from the unchanged range, so searchRangeFix spoils searchRange alone: with 4
    // tables it becomes 80 while this field stays 64 - 64 = 0.
    b.be16(d.tables * 16 - range);
    const char *tags[] = {"cmap", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "name", "post"};
    // Offsets count from the start of the file, not of the directory, so the base is included.
    // With the defaults the tables start at 12 + 64 = 76 and the last one at 124; a lastLength of
    // 1000 then ends at 1124, beyond 512.
    const uint32_t first = static_cast<uint32_t>(d.base) + 12 + 16 * d.tables;
    for (uint32_t t = 0; t < d.tables; ++t) {
        // The names are in ascending order and start again after nine tables.
        std::string tag = tags[t % 9];
        if (t == 0) tag[0] = static_cast<char>(d.tagByte);
        // Each record gets the same made-up checksum, and the good cases are still expected to
        // match.
        b.text(tag).be32(0x12345678).be32(first + 16 * t).be32(t + 1 == d.tables ? d.lastLength : 16);
    }
    return b.to(size, 0x01);
}

// The collection header is four words, so `offset` must be at least 16. The same value goes into
// the header and into d.base, which keeps the pointer and the directory together. At 3000 the
// tables end at 3140, inside a size of 4000.
Bytes Collection(uint32_t offset, size_t size) {
    Directory d;
    d.base = offset;
    return Sfnt(d, Build{}.text("ttcf").be32(0x00010000).be32(1).be32(offset), size);
}

TEST(FontFormats, EachFormatAndItsNearMisses) {
    Directory otto;
    otto.version = 0x4F54544F;
    Directory apple;
    apple.version = 0x74727565;
    Directory outside;
    outside.lastLength = 1000;
    Directory badRange;
    badRange.searchRangeFix = 16;
    Directory badTag;
    badTag.tagByte = 0x01;
    Directory many;
    many.tables = 101;
    // The 101-table font gets 4096 bytes because its tables end at 12 + 1616 + 1616 = 3244; the
    // count is then at fault, not a table outside the source. The WOFF headers declare a length of
    // 64 that equals the file's size, and the near miss declares 640.
    std::vector<orvtest::cases::FormatCase> cases = {
        {"truetype", Sfnt({}), "ttf"},
        {"truetype, true", Sfnt(apple), "ttf"},
        {"opentype", Sfnt(otto), "otf"},
        {"a table pointing outside", Sfnt(outside), "data"},
        {"searchRange inconsistent", Sfnt(badRange), "data"},
        {"a tag not printable", Sfnt(badTag), "data"},
        {"101 tables", Sfnt(many, {}, 4096), "data"},
        {"collection", Collection(16, 512), "ttc"},
        {"collection, the font beyond the header", Collection(3000, 4000), "ttc"},
        {"collection, the font beyond the source", Collection(3000, 2500), "data"},
        {"woff", Build{}.text("wOFF").be32(0x00010000).be32(64).be16(3).be16(0).to(64, 0x02), "woff"},
        {"woff, reserved set", Build{}.text("wOFF").be32(0x00010000).be32(64).be16(3).be16(1).to(64, 0x02),
         "data"},
        {"woff, longer than the source",
         Build{}.text("wOFF").be32(0x4F54544F).be32(640).be16(3).be16(0).to(64, 2), "data"},
        {"woff2 collection", Build{}.text("wOF2").be32(0x74746366).be32(64).be16(3).be16(0).to(64, 0x02),
         "woff2"},
        {"woff2, other flavour", Build{}.text("wOF2").be32(0x41424344).be32(64).be16(3).be16(0).to(64, 0x02),
         "data"},
    };
    orvtest::cases::CheckCases(cases);
}

// Type 1, metrics, bitmap and console fonts, and TeX's font files: each
// header and its near misses.
TEST(FontFormats, Type1BitmapConsoleAndTexFonts) {
    // The pfb case takes its segment length from this string, so the second 0x80 marker follows
    // the text exactly.
    const std::string type1 = "%!PS-AdobeFont-1.0: Utopia-Regular 001.001\n";
    // A pfb segment is 0x80, a kind (1 text, 2 binary, 3 end) and, except for the end, a
    // little-endian length. In the eot cases 16 + 18 bytes put the 0x504C mark at offset 34, and
    // the first word must not exceed the 200 bytes present. The pcf literal is split because
    // "\x01fcp" would take f and c as further hex digits.
    orvtest::cases::CheckCases({
        {"pfb",
         Build{}
             .byte(0x80)
             .byte(1)
             .le32(static_cast<uint32_t>(type1.size()))
             .text(type1)
             .byte(0x80)
             .byte(2)
             .le32(4)
             .fill(4, 0xEE)
             .byte(0x80)
             .byte(3)
             .b,
         "pfb"},
        {"pfb, FontType1", Build{}.byte(0x80).byte(1).le32(20).text("%!FontType1-1.0: X\n").to(40, 0xEE), "pfb"},
        {"pfb, a segment past the source", Build{}.byte(0x80).byte(1).le32(5000).text(type1).to(80, 0xEE),
         "data"},
        {"pfb, other text", Build{}.byte(0x80).byte(1).le32(20).text("%!PS-Adobe-3.0\n").to(40, 0xEE), "data"},
        {"afm", Build{}.text("StartFontMetrics 4.1\nFontName Utopia\n"), "afm"},
        {"eot", Build{}.le32(200).le32(100).le32(0x00020001).le32(0).fill(18).le16(0x504C).to(200, 0), "eot"},
        {"eot, version 3", Build{}.le32(200).le32(100).le32(0x00030000).le32(0).fill(18).le16(0x504C).to(200, 0),
         "data"},
        {"eot, longer than the source",
         Build{}.le32(900).le32(100).le32(0x00010000).le32(0).fill(18).le16(0x504C).to(200, 0), "data"},
        {"bdf", Build{}.text("STARTFONT 2.1\nFONT -misc-fixed\n"), "bdf"},
        {"pcf",
         Build{}
             .lit("\x01"
                  "fcp")
             .le32(8)
             .to(200, 0),
         "pcf"},
        {"pcf, 100 tables",
         Build{}
             .lit("\x01"
                  "fcp")
             .le32(100)
             .to(200, 0),
         "data"},
        {"psf1 with a unicode table", Build{}.byte(0x36).byte(0x04).byte(0x02).byte(16).to(300, 0), "psf1"},
        {"psf1, mode 9", Build{}.byte(0x36).byte(0x04).byte(0x09).byte(16).to(300, 0), "data"},
        {"psf2", Build{}.be32(0x72B54A86).le32(0).le32(32).le32(1).le32(256).le32(16).to(300, 0), "psf2"},
        {"psf2, header of 40", Build{}.be32(0x72B54A86).le32(0).le32(40).le32(1).le32(256).le32(16).to(300, 0),
         "data"},
        {"pk font", Build{}.byte(0xF7).byte(89).byte(4).text("test").to(64, 0), "pk-font"},
        {"virtual font", Build{}.byte(0xF7).byte(202).byte(0).to(64, 0), "vf-font"},
        {"grub font", Build{}.lit("FILE\0\0\0\x04PFF2NAME").to(64, 0), "grub-font"},
    });
}

}  // namespace
