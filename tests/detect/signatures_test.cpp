// SPDX-License-Identifier: MIT
// The fixed signature tests, as one table of (header, detector, expected).
#include <gtest/gtest.h>

#include <vector>

#include "detect/signatures.h"
#include "front/family_table.h"
#include "support/sources.h"

using orvtest::Bytes;

namespace {

// Takes ints so that a row can mix character literals and hex values without narrowing errors. The
// iterator-range constructor converts each element to uint8_t, so values must lie in 0 to 255: 256
// would silently become 0.
Bytes B(std::initializer_list<int> bytes) { return Bytes(bytes.begin(), bytes.end()); }
// Binding to the array itself keeps its compile-time length, so the zero bytes inside
// "RIFF\0\0\0\0VKP5" do not end the text as strlen would. The result must not carry the literal's
// terminator: At(80, T("CT"), 82) below has room for exactly two bytes.
template <size_t N>
Bytes T(const char (&text)[N]) {
    return orvtest::Lit(text);
}
// Lengthens or cuts, since resize does both. Four bytes padded to 8 gain four fill bytes, while
// Pad(XwdHeader(), 99) drops the last of 100 bytes and ignores the fill. The "one byte short" rows
// rely on the cutting.
Bytes Pad(Bytes b, size_t n, uint8_t fill = 0) {
    b.resize(n, fill);
    return b;
}
// Builds n fill bytes and lays `what` over them at offset. With At(14, T("IC"), 16) the tag takes
// bytes 14 and 15, the last two of the buffer.
Bytes At(size_t offset, const Bytes &what, size_t n, uint8_t fill = 0) {
    Bytes b(n, fill);
    // The vector already has its final size and the copy is unchecked, so offset + what.size()
    // must not exceed n. The 15-byte icon row therefore passes a one-letter tag.
    std::copy(what.begin(), what.end(), b.begin() + static_cast<long>(offset));
    return b;
}

// Gives the smallest header the "xwd" row accepts. The refusal rows each start from it and change
// one byte or cut one byte, so a failing row points at a single test in the detector.
Bytes XwdHeader() {
    Bytes h(100, 0);
    // XWD header fields are 32-bit and stored here high byte first, so the index is that of the
    // field's last byte: 7 closes the field at bytes 4 to 7, 11 the one at 8 to 11, and so on. The
    // fields left out stay zero.
    h[7] = 7;    // version
    h[11] = 2;   // format
    h[15] = 24;  // depth
    h[35] = 32;  // bitmap unit
    h[43] = 32;  // bitmap pad
    h[55] = 4;   // visual class
    return h;
}
// Works on its own copy, so rows can derive variants from one good header without affecting each
// other. The index is unchecked and must be below b.size().
Bytes With(Bytes b, size_t at, uint8_t value) {
    b[at] = value;
    return b;
}

// Fills the five bytes the Targa rows vary and leaves the rest of the 18-byte header zero, image
// size included. Byte 7 is the colour map's entry size, byte 16 the pixel depth and byte 17 the
// descriptor. The accepted pairs are map type 0 with entry size 0, and map type 1 with entry size
// 24.
Bytes Targa(uint8_t mapType, uint8_t imageType, uint8_t byte7, uint8_t b16, uint8_t b17) {
    Bytes h(18, 0);
    h[1] = mapType;
    h[2] = imageType;
    h[7] = byte7;
    h[16] = b16;
    h[17] = b17;
    return h;
}

// Makes n zero bytes with the opcode at opcodeAt. The caller must keep opcodeAt + opcode.size()
// within n; several rows meet that limit exactly, such as 598 + 2 = 600, to test an opcode that
// ends with the header.
Bytes Pict(size_t n, size_t opcodeAt, const Bytes &opcode, bool macBinary = false) {
    Bytes h(n, 0);
    // MacBinary puts 128 bytes before the file proper, and byte 1 holds the length of the file
    // name. The accepted row has its opcode at 650, which is 128 past the 522 used without the
    // prefix; an opcode left at 522 in a 600-byte header is expected to be refused.
    if (macBinary) h[1] = 8;
    std::copy(opcode.begin(), opcode.end(), h.begin() + static_cast<long>(opcodeAt));
    return h;
}

// One row of the table. An expected value of 0 means refused and anything else is the subtype the
// detector reports. The name also becomes part of the test's name, so it must stay unique after
// CaseName has replaced its punctuation.
struct Case {
    const char *name;
    orv::HeaderDetector detector;
    Bytes header;
    uint16_t expected;
};

// Many rows come in pairs around a limit: 9 GEM header words are accepted and 10 refused, 32 Sun
// bytes accepted and 31 refused. The results are not all 0 or 1. PSD version bytes 00 01 are read
// low byte first and give 0x0100; a RIFF drawing gives 3 for a space and 5 for '5'; the 0500 rows
// return byte 7 itself, except that 01 gives 0xFFFF.
const Case kCases[] = {
    {"bmp BM", orv::DetectBitmap, T("BM"), 1},
    {"bmp BA", orv::DetectBitmap, T("BA"), 1},
    {"bmp one byte", orv::DetectBitmap, T("B"), 0},
    {"gif 3 bytes too short", orv::DetectGif, T("GIF"), 0},
    {"gif 9 bytes", orv::DetectGif, T("GIF89a\1\0\1"), 1},
    {"psd version 1", orv::DetectPhotoshop, B({'8', 'B', 'P', 'S', 1, 0}), 1},
    {"psd bytes 00 01 give 0x100", orv::DetectPhotoshop, B({'8', 'B', 'P', 'S', 0, 1}), 0x0100},
    {"psd version 0", orv::DetectPhotoshop, B({'8', 'B', 'P', 'S', 0, 0}), 0},
    {"psd 5 bytes", orv::DetectPhotoshop, B({'8', 'B', 'P', 'S', 1}), 0},
    {"gem 8 words", orv::DetectGemRaster, B({0x77, 1, 0x77, 8, 0, 0, 0, 0}), 1},
    {"gem 9 words", orv::DetectGemRaster, B({0, 1, 0, 9, 0, 0, 0, 0}), 1},
    {"gem 10 words", orv::DetectGemRaster, B({0, 1, 0, 10, 0, 0, 0, 0}), 0},
    {"gem 7 bytes", orv::DetectGemRaster, B({0, 1, 0, 8, 0, 0, 0}), 0},
    {"jpeg", orv::DetectJpeg, B({0xFF, 0xD8}), 1},
    {"jpeg one byte", orv::DetectJpeg, B({0xFF}), 0},
    {"ff run", orv::DetectFfRun, Pad(Bytes(32, 0xFF), 33, 0x00), 1},
    {"ff run of 33", orv::DetectFfRun, Bytes(33, 0xFF), 0},
    {"ff run 32 bytes", orv::DetectFfRun, Bytes(32, 0xFF), 0},
    {"pcx v5", orv::DetectPcx, B({0x0A, 5, 1, 8}), 1},
    {"pcx v1", orv::DetectPcx, B({0x0A, 1, 1, 8}), 0},
    {"pcx 3 bytes", orv::DetectPcx, B({0x0A, 5, 1}), 0},
    {"png", orv::DetectPng, B({0x89, 'P', 'N', 'G', 13, 10, 26, 10}), 1},
    {"png 7 bytes", orv::DetectPng, B({0x89, 'P', 'N', 'G', 13, 10, 26}), 0},
    {"sun", orv::DetectSunRaster, Pad(B({0x59, 0xA6, 0x6A, 0x95}), 32), 1},
    {"sun 31 bytes", orv::DetectSunRaster, Pad(B({0x59, 0xA6, 0x6A, 0x95}), 31), 0},
    {"tiff II", orv::DetectTiff, Pad(B({'I', 'I', 42, 0}), 8), 1},
    {"tiff MM", orv::DetectTiff, Pad(B({'M', 'M', 0, 42}), 8), 1},
    {"tiff mixed order", orv::DetectTiff, Pad(B({'I', 'I', 0, 42}), 8), 0},
    {"tiff 7 bytes", orv::DetectTiff, Pad(B({'I', 'I', 42, 0}), 7), 0},
    {"xwd", orv::DetectXWindowDump, XwdHeader(), 1},
    {"xwd 99 bytes", orv::DetectXWindowDump, Pad(XwdHeader(), 99), 0},
    {"xwd version 6", orv::DetectXWindowDump, With(XwdHeader(), 7, 6), 0},
    {"xwd format 3", orv::DetectXWindowDump, With(XwdHeader(), 11, 3), 0},
    {"xwd depth 3", orv::DetectXWindowDump, With(XwdHeader(), 15, 3), 0},
    {"xwd unit 24", orv::DetectXWindowDump, With(XwdHeader(), 35, 24), 0},
    {"xwd pad 24", orv::DetectXWindowDump, With(XwdHeader(), 43, 24), 0},
    {"xwd visual 5", orv::DetectXWindowDump, With(XwdHeader(), 55, 5), 0},
    {"word 50 C3", orv::DetectWord50C3, B({0x50, 0xC3}), 1},
    {"icon", orv::DetectIcon, B({0, 0, 1, 0}), 1},
    {"icon cursor type", orv::DetectIcon, B({0, 0, 2, 0}), 0},
    {"icon array IC", orv::DetectIcon, At(14, T("IC"), 16, 0), 0},  // needs "BA" too
    {"icon array BA IC", orv::DetectIcon,
     [] {
         // At can place one piece only, so a lambda called on the spot adds the second: "BA" at
         // the start and "IC" at 14. The row before the lambdas has the same tag without "BA" and
         // is refused, which shows that both parts are needed.
         Bytes b = At(14, T("IC"), 16);
         b[0] = 'B';
         b[1] = 'A';
         return b;
     }(),
     1},
    {"icon array BA CI", orv::DetectIcon,
     [] {
         // The other tag accepted at 14. With 16 bytes in total it ends exactly at the end of the
         // header, so this also covers a tag in the last readable position.
         Bytes b = At(14, T("CI"), 16);
         b[0] = 'B';
         b[1] = 'A';
         return b;
     }(),
     1},
    {"icon array 15 bytes", orv::DetectIcon,
     [] {
         // Fifteen bytes hold only the first letter of the tag, at index 14. The detector has to
         // refuse this without reading index 15.
         Bytes b = At(14, T("I"), 15);
         b[0] = 'B';
         b[1] = 'A';
         return b;
     }(),
     0},
    {"scitex", orv::DetectScitexCt, At(80, T("CT"), 82), 1},
    {"scitex 81 bytes", orv::DetectScitexCt, At(80, T("C"), 81), 0},
    {"sgi", orv::DetectSgi, B({0x01, 0xDA}), 1},
    {"riff VKP space", orv::DetectRiffDrawing, T("RIFF\0\0\0\0VKP "), 3},
    {"riff vkp 5", orv::DetectRiffDrawing, T("RIFF\0\0\0\0vkp5"), 5},
    {"riff VKP 8", orv::DetectRiffDrawing, T("RIFF\0\0\0\0VKP8"), 8},
    {"riff VKP 9", orv::DetectRiffDrawing, T("RIFF\0\0\0\0VKP9"), 0},
    {"riff other form", orv::DetectRiffDrawing, T("RIFF\0\0\0\0WAVE"), 0},
    {"riff WL", orv::DetectRiffDrawing, Pad(T("WL"), 12), 0xFFFE},
    {"riff 11 bytes", orv::DetectRiffDrawing, T("RIFF\0\0\0\0VKP"), 0},
    {"never", orv::DetectNever, T("anything at all"), 0},
    {"0500 byte 7", orv::DetectPrefix01FF, B({1, 0xFF, 0, 4, 3, 0, 0, 9}), 9},
    {"0500 byte 7 is 01", orv::DetectPrefix01FF, B({1, 0xFF, 0, 4, 3, 0, 0, 1}), 0xFFFF},
    {"0500 byte 7 is 00", orv::DetectPrefix01FF, B({1, 0xFF, 0, 4, 3, 0, 0, 0}), 0},
    {"0500 7 bytes", orv::DetectPrefix01FF, B({1, 0xFF, 0, 4, 3, 0, 0}), 0},
    {"0B00 12 04", orv::DetectPrefix0112Or010A, B({1, 0x12, 0, 4}), 1},
    {"0B00 0A 02", orv::DetectPrefix0112Or010A, B({1, 0x0A, 0, 2}), 1},
    {"0B00 12 02", orv::DetectPrefix0112Or010A, B({1, 0x12, 0, 2}), 0},
    {"0C00", orv::DetectPrefixFFFF, B({0xFF, 0xFF, 0, 0, 0, 0, 2, 0}), 1},
    {"0C00 byte 6", orv::DetectPrefixFFFF, B({0xFF, 0xFF, 0, 0, 0, 0, 1, 0}), 0},
    {"0D00 Falc", orv::DetectTagFalcTpltSmbl, T("Falc"), 1},
    {"0D00 smbl", orv::DetectTagFalcTpltSmbl, T("smbl"), 1},
    {"0D00 case", orv::DetectTagFalcTpltSmbl, T("FALC"), 0},
    {"0E00", orv::DetectTagHgb3, T("HGB3"), 1},
    {"1100", orv::DetectD3A8A8At2, B({0, 0, 0xD3, 0xA8, 0xA8}), 1},
    {"1100 4 bytes", orv::DetectD3A8A8At2, B({0, 0, 0xD3, 0xA8}), 0},
    {"pict v2", orv::DetectPict, Pict(600, 522, B({0x11, 0x02, 0xFF})), 1},
    {"pict v1 after padding", orv::DetectPict, Pict(600, 530, B({0x11, 0x01})), 1},
    {"pict 523 bytes", orv::DetectPict, Pict(523, 522, B({0x11})), 0},
    {"pict v2 third byte missing", orv::DetectPict, Pict(524, 522, B({0x11, 0x02})), 0},
    {"pict macbinary", orv::DetectPict, Pict(700, 650, B({0x11, 0x02, 0xFF}), true), 1},
    {"pict macbinary 600 bytes", orv::DetectPict, Pict(600, 522, B({0x11, 0x02, 0xFF}), true), 0},
    {"pict nothing", orv::DetectPict, Pict(600, 522, B({0x12, 0x02})), 0},
    // The header's last readable bytes: the opcode may end there.
    {"pict v1 in the header's last two bytes", orv::DetectPict, Pict(600, 598, B({0x11, 0x01})), 1},
    {"pict v2 in the header's last three bytes", orv::DetectPict, Pict(600, 597, B({0x11, 0x02, 0xFF})), 1},
    {"pict v2 cut by the header's end", orv::DetectPict, Pict(600, 598, B({0x11, 0x02})), 0},
    {"pict one nonzero last byte", orv::DetectPict, Pict(600, 599, B({0x11})), 0},
    // The zero skip goes a word a step: a nonzero byte inside a word.
    {"pict v1 mid-word after a long zero run", orv::DetectPict, Pict(2000, 1421, B({0x11, 0x01})), 1},
    {"pict other byte mid-word", orv::DetectPict, Pict(2000, 1421, B({0x12, 0x11, 0x01})), 0},
    {"1600 chain", orv::DetectRecordsOfTypes1And2, B({1, 1, 0, 2, 1, 0, 1, 0}), 1},
    {"1600 02 02 7E", orv::DetectRecordsOfTypes1And2, B({2, 2, 2, 0x7E, 9, 9}), 1},
    {"1600 02 02 other", orv::DetectRecordsOfTypes1And2, B({2, 2, 2, 0x7F}), 0},
    {"1600 02 x=3", orv::DetectRecordsOfTypes1And2, B({2, 1, 3}), 0},
    {"1600 other type", orv::DetectRecordsOfTypes1And2, B({3, 0}), 0},
    {"1600 length byte missing", orv::DetectRecordsOfTypes1And2, B({1}), 0},
    {"1600 data byte missing", orv::DetectRecordsOfTypes1And2, B({1, 0, 2, 5}), 0},
    {"1600 length past end", orv::DetectRecordsOfTypes1And2, B({1, 200, 0}), 1},
    // The ending record's examined bytes may be the header's last.
    {"1600 02 02 7E ends the header", orv::DetectRecordsOfTypes1And2, B({1, 0, 2, 2, 2, 0x7E}), 1},
    {"1600 02 02 7E cut by the header's end", orv::DetectRecordsOfTypes1And2, B({1, 0, 2, 2, 2}), 0},
    {"wmf placeable", orv::DetectWindowsMetafile, Pad(B({0xD7, 0xCD, 0xC6, 0x9A}), 40), 1},
    {"wmf placeable 30 bytes", orv::DetectWindowsMetafile, Pad(B({0xD7, 0xCD, 0xC6, 0x9A}), 30), 0},
    {"emf", orv::DetectWindowsMetafile, At(40, T(" EMF"), 44, 1), 1},
    {"emf 43 bytes", orv::DetectWindowsMetafile, At(40, T(" EM"), 43, 1), 0},
    {"wmf standard", orv::DetectWindowsMetafile, Pad(B({2, 0, 9, 0}), 40), 1},
    {"wmf standard type 3", orv::DetectWindowsMetafile, Pad(B({3, 0, 9, 0}), 40), 0},
    {"E100", orv::DetectDebr, Pad(B({0, 0, 0, 0, 'D', 'E', 'B', 'R', 0x40, 0, 4, 0}), 12), 1},
    {"E100 11 bytes", orv::DetectDebr, B({0, 0, 0, 0, 'D', 'E', 'B', 'R', 0x40, 0, 4}), 0},
    {"E200 first", orv::DetectPrefixDCFE, B({0xDC, 0xFE, 0xD2, 0x01}), 1},
    {"E200 second", orv::DetectPrefixDCFE, B({0xDC, 0xFE, 0x18, 0x02}), 2},
    {"E400", orv::DetectTagShow, T("SHOW"), 1},
    {"E500", orv::DetectTagHgb1, T("HGB1"), 1},
    {"E500 3 bytes", orv::DetectTagHgb1, T("HGB"), 0},
    {"targa truecolour", orv::DetectTarga, Targa(0, 2, 0, 24, 0x20), 1},
    {"targa mapped", orv::DetectTarga, Targa(1, 1, 24, 8, 0), 1},
    {"targa map type 2", orv::DetectTarga, Targa(2, 2, 0, 24, 0), 0},
    {"targa image type 4", orv::DetectTarga, Targa(0, 4, 0, 24, 0), 0},
    {"targa no map but a map entry size", orv::DetectTarga, Targa(0, 2, 24, 24, 0), 0},
    {"targa map entry size 8", orv::DetectTarga, Targa(1, 1, 8, 8, 0), 0},
    {"targa depth 0", orv::DetectTarga, Targa(0, 2, 0, 0, 0), 0},
    {"targa descriptor 33", orv::DetectTarga, Targa(0, 2, 0, 24, 33), 0},
    {"targa 17 bytes", orv::DetectTarga, Pad(Targa(0, 2, 0, 24, 0), 17), 0},
};

// Carries a Case as its parameter and adds no state, so rows cannot influence each other.
class SignatureTest : public ::testing::TestWithParam<Case> {};

// Runs once per row and calls the detector directly through its function pointer. No record list
// takes part, so the full 16-bit result is compared, including values such as 0xFFFE that a
// record's one-byte subtype cannot hold.
TEST_P(SignatureTest, GivesItsSubtype) {
    const Case &c = GetParam();
    // An exactly-sized copy: a read past the header is a sanitizer report.
    auto *header = new uint8_t[c.header.size()];
    // Passing the vector's own data would weaken the check: one that Pad has cut from 100 to 99
    // bytes may still own the hundredth, so a read of index 99 could go unnoticed.
    std::copy(c.header.begin(), c.header.end(), header);
    // An EXPECT lets the body continue after a mismatch and reach the delete[]. An ASSERT would
    // return from here and leak the copy.
    EXPECT_EQ(c.detector(orv::HeaderView(header, static_cast<int32_t>(c.header.size()))), c.expected);
    delete[] header;
}

// GoogleTest accepts only letters, digits and underscores in a parameter name, so "png 7 bytes"
// becomes "png_7_bytes". Two names that differ only in punctuation would collide, and duplicate
// names are rejected.
std::string CaseName(const ::testing::TestParamInfo<Case> &info) {
    std::string name = info.param.name;
    // The cast matters where char is signed: passing a negative value other than EOF to isalnum is
    // undefined.
    for (char &ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

// Registers a test for each row under a name such as
// Table/SignatureTest.GivesItsSubtype/gem_10_words, which can be used as a filter. kCases stands
// earlier in the same source file, so it is initialised before ValuesIn reads it.
INSTANTIATE_TEST_SUITE_P(Table, SignatureTest, ::testing::ValuesIn(kCases), CaseName);

// Where the built-in list puts two passing formats, the earlier record wins,
// and a result above 0xFF is taken only by a record of subtype 0.
TEST(SignaturePrecedence, BuiltInOrderAndSubtypes) {
    // Both DetectBitmap and DetectIcon accept these bytes in the table above, the first for "BA"
    // and the second for "BA" with "IC" at 14. The expected answer is the bitmap's record, 0x6100,
    // not the icon's 0x7200.
    Bytes bitmapArrayOfIcons = At(14, T("IC"), 64);
    bitmapArrayOfIcons[0] = 'B';
    bitmapArrayOfIcons[1] = 'A';
    EXPECT_EQ(orvtest::IdentifyEveryWay(bitmapArrayOfIcons).memory, 0x6100);

    // Version bytes 00 01 make the detector return 0x0100. A record of subtype 01 must not take
    // that although one of the version bytes is 01, while the record of subtype 00 does. The
    // answer from a caller's list is the record's position from zero, hence 0 and not a code.
    Bytes psd = Pad(B({'8', 'B', 'P', 'S', 0, 1}), 64, 0x20);
    EXPECT_EQ(orvtest::IdentifyMemoryInstalled(psd, {0x6F01}), ORV_NO_MATCH);
    EXPECT_EQ(orvtest::IdentifyMemoryInstalled(psd, {0x6F00}), 0);

    // The detector gives 5 here, and the built-in list answers 0x0105: the family in the high byte
    // and the subtype in the low byte. A list holding only subtype 03 has nothing for it and gives
    // no match.
    Bytes riff5 = Pad(T("RIFF\0\0\0\0VKP5"), 64, 0x20);
    EXPECT_EQ(ORVGetFileType(nullptr, nullptr, nullptr, nullptr), ORV_NO_MATCH);
    EXPECT_EQ(orvtest::IdentifyEveryWay(riff5).path, 0x0105);
    EXPECT_EQ(orvtest::IdentifyMemoryInstalled(riff5, {0x0103}), ORV_NO_MATCH);

    // "WL" gives 0xFFFE, which is above 0xFF. The record 0x0103 is passed over and 0x0100, second
    // in the list, takes it, so the answer is position 1.
    Bytes wl = Pad(T("WL"), 64, 0x20);
    EXPECT_EQ(orvtest::IdentifyMemoryInstalled(wl, {0x0103, 0x0100}), 1);
    // The mask drops the subtype, so this rules out every record of family 01 in the built-in
    // list, whatever its subtype.
    EXPECT_NE(orvtest::IdentifyEveryWay(wl).memory & 0xFF00, 0x0100);

    // Byte 7 is 01, which the detector turns into 0xFFFF. The record 0x0501 therefore does not
    // match although the byte equals its subtype, and 0x0500 at position 1 does.
    Bytes f0500 = Pad(B({1, 0xFF, 0, 4, 3, 0, 0, 1}), 64, 0x20);
    EXPECT_EQ(orvtest::IdentifyMemoryInstalled(f0500, {0x0501, 0x0500}), 1);
}

// Through the C ABI, one family at a time (a one-record caller list): each
// row of a signature's set of accepted values, and its neighbours refused.
TEST(SignatureRows, EachAcceptedValueThroughTheCallerList) {
    // The code is the single record of the caller's list for that row, and the name appears only
    // in a failure message.
    struct Row {
        const char *name;
        uint16_t code;
        Bytes header;
        bool accepted;
    };
    // Version 1 lies inside the accepted range 0 to 5 and is still refused, so a plain upper limit
    // would not pass these rows. Version 6 is the first value above the range.
    const Row rows[] = {
        {"pcx version 0", 0x6700, Pad(B({0x0A, 0, 1, 8}), 128), true},
        {"pcx version 1", 0x6700, Pad(B({0x0A, 1, 1, 8}), 128), false},
        {"pcx version 2", 0x6700, Pad(B({0x0A, 2, 1, 8}), 128), true},
        {"pcx version 3", 0x6700, Pad(B({0x0A, 3, 1, 8}), 128), true},
        {"pcx version 4", 0x6700, Pad(B({0x0A, 4, 1, 8}), 128), true},
        {"pcx version 5", 0x6700, Pad(B({0x0A, 5, 1, 8}), 128), true},
        {"pcx version 6", 0x6700, Pad(B({0x0A, 6, 1, 8}), 128), false},
    };
    // A list of one record can answer only position 0 or no match, so comparing with 0 turns the
    // answer into the accepted flag. The record's subtype is 0, which also takes DetectPcx's
    // result of 1.
    for (const Row &r : rows)
        EXPECT_EQ(orvtest::IdentifyMemoryInstalled(r.header, {r.code}) == 0, r.accepted) << r.name;
}

// The RIFF drawing's version character picks the built-in record, in either
// spelling of the form type.
TEST(SignatureRows, RiffDrawingVersionPicksItsRecord) {
    // A digit maps to the subtype of the same value, while the space maps to 3. The lower-case
    // rows, such as "vkp6", must reach the same record as their upper-case twins.
    const std::pair<Bytes, uint16_t> rows[] = {
        {T("RIFF\0\0\0\0VKP "), 0x0103}, {T("RIFF\0\0\0\0VKP4"), 0x0104}, {T("RIFF\0\0\0\0VKP5"), 0x0105},
        {T("RIFF\0\0\0\0VKP6"), 0x0106}, {T("RIFF\0\0\0\0vkp6"), 0x0106}, {T("RIFF\0\0\0\0VKP7"), 0x0107},
        {T("RIFF\0\0\0\0vkp7"), 0x0107}, {T("RIFF\0\0\0\0VKP8"), 0x0108},
    };
    // Each header is 12 bytes with its version character at index 11, so the padding with spaces
    // starts after it and cannot be taken for a version.
    for (const auto &[header, code] : rows) {
        const orvtest::Answers a = orvtest::IdentifyEveryWay(Pad(header, 64, 0x20));
        EXPECT_EQ(a.memory, code) << std::hex << code;
        EXPECT_EQ(a.path, code) << std::hex << code;
    }
}

// Inputs that two families (or three) both accept: the built-in list's order
// decides. Found by running every family of the list, each alone, over the
// corpus (no file there is taken by two) and over inputs made of one
// family's leading signature with another's test placed behind it: the
// Targa header fields, MacPaint's packed rows from 512, PICT's version
// opcode at 522, Scitex CT's "CT" at 80, the enhanced metafile's " EMF" at
// 40. One input per set of families found (the catch-all 0x1200, and HP-GL,
// which takes most short headers, aside), and a few made by hand.
enum class Late { None, Targa, MacPaint, TargaMacPaint, Pict, Scitex, Emf };

// Gives the start signature a second family's test further on. The late bytes go in at 40 or
// beyond, except for the Targa depth at 16, and the longest start in the rows below has 22 bytes,
// so the first signature survives.
Bytes WithLate(Bytes b, Late late) {
    // Enlarges the buffer with zeros when it is shorter than size but does not cut it, then
    // overlays `what`. As in At, at + what.size() has to fit in the buffer, since the copy itself
    // checks nothing.
    auto put = [&b](size_t at, const Bytes &what, size_t size) {
        if (b.size() < size) b.resize(size, 0);
        std::copy(what.begin(), what.end(), b.begin() + static_cast<long>(at));
    };
    switch (late) {
        // An empty piece copies nothing, so this only pads the start with zeros to 64 bytes.
        case Late::None: put(0, {}, 64); break;
        case Late::Targa:
        case Late::TargaMacPaint:
            put(0, {}, 64);
            // A Targa depth of 0 is refused, so a zero byte here becomes 24. A start long enough
            // to hold its own value at 16 would keep it.
            if (b[16] == 0) b[16] = 24;  // pixel depth
            if (late == Late::Targa) break;
            // TargaMacPaint needs both layers: the depth byte set above and the packed rows added
            // below.
            [[fallthrough]];
        case Late::MacPaint:
            // Five PackBits rows of one 72-byte literal run each, from 512.
            b.resize(512, 0);
            // Each row adds one count byte and 72 data bytes, so five rows take 365 bytes and the
            // buffer ends at 512 + 365 = 877.
            for (int row = 0; row < 5; ++row) {
                // In PackBits a count byte from 0 to 127 announces that many plus one literal
                // bytes, so 71 stands for 72. That is one MacPaint row of 576 pixels at one bit
                // each.
                b.push_back(71);
                b.insert(b.end(), 72, 0xAA);
            }
            break;
        // The same opcode, offset and size as the accepted "pict v2" row in the table. Scitex and
        // the enhanced metafile below likewise reuse their tested offsets, 80 and 40.
        case Late::Pict: put(522, B({0x11, 0x02, 0xFF}), 600); break;
        case Late::Scitex: put(80, T("CT"), 128); break;
        case Late::Emf: put(40, T(" EMF"), 64); break;
    }
    return b;
}

TEST(SignaturePrecedence, InputsThatSeveralFamiliesAccept) {
    // Describes an overlap: how the input is made and the codes of the families that take it. The
    // first code is the one the built-in list must give.
    struct Row {
        Bytes start;
        Late late;
        std::vector<uint16_t> accepting;  // in the list's order: the first is the answer
    };
    // Adding a late test can change the answer. "\x01\xDA" alone is answered 0x7500, but with "CT"
    // at 80 the earlier record 0x7400 wins. With "BM" the same addition changes nothing, because
    // 0x6100 comes before 0x7400. Some literals are split in two because a hex escape takes in
    // every hex digit after it: "\x00DEBR" in one piece would be read as a single escape running
    // through the B.
    const Row rows[] = {
        {T("BM"), Late::Pict, {0x6100, 0x1300}},
        {T("BM"), Late::Scitex, {0x6100, 0x7400}},
        {T("BM"), Late::Emf, {0x6100, 0x1A00}},
        {T("GIF89a\x01\x00\x01"), Late::Pict, {0x6200, 0x1300}},
        {T("GIF89a\x01\x00\x01"), Late::Scitex, {0x6200, 0x7400}},
        {T("GIF89a\x01\x00\x01"), Late::Emf, {0x6200, 0x1A00}},
        {T("8BPS\x00\x01"), Late::Pict, {0x6F00, 0x1300}},
        {T("8BPS\x00\x01"), Late::Scitex, {0x6F00, 0x7400}},
        {T("8BPS\x00\x01"), Late::Emf, {0x6F00, 0x1A00}},
        {T("\x00\x01\x00\x08"), Late::MacPaint, {0x6400, 0x7300}},
        {T("\x00\x01\x00\x08"), Late::Scitex, {0x6400, 0x7400}},
        {T("\x00\x01\x00\x08"), Late::Emf, {0x6400, 0x1A00}},
        {T("\xFF\xD8"), Late::Pict, {0x6500, 0x1300}},
        {T("\xFF\xD8"), Late::Scitex, {0x6500, 0x7400}},
        {T("\xFF\xD8"), Late::Emf, {0x6500, 0x1A00}},
        {T("\n\x05\x01\x08"), Late::Pict, {0x6700, 0x1300}},
        {T("\n\x05\x01\x08"), Late::Scitex, {0x6700, 0x7400}},
        {T("\n\x05\x01\x08"), Late::Emf, {0x6700, 0x1A00}},
        {T("\x89PNG\r\n\x1A\n"), Late::Pict, {0x6800, 0x1300}},
        {T("\x89PNG\r\n\x1A\n"), Late::Scitex, {0x6800, 0x7400}},
        {T("\x89PNG\r\n\x1A\n"), Late::Emf, {0x6800, 0x1A00}},
        {T("Y\xA6j\x95"), Late::Pict, {0x6900, 0x1300}},
        {T("Y\xA6j\x95"), Late::Scitex, {0x6900, 0x7400}},
        {T("Y\xA6j\x95"), Late::Emf, {0x6900, 0x1A00}},
        {T("II*\x00"), Late::Pict, {0x6B00, 0x1300}},
        {T("II*\x00"), Late::Scitex, {0x7400, 0x6B00}},
        {T("II*\x00"), Late::Emf, {0x6B00, 0x1A00}},
        {T("\x01\xDA"), Late::None, {0x7500, 0x1600}},
        {T("\x01\xDA"), Late::Pict, {0x7500, 0x1300}},
        {T("\x01\xDA"), Late::Scitex, {0x7400, 0x7500, 0x1600}},
        {T("\x01\xDA"), Late::Emf, {0x7500, 0x1600, 0x1A00}},
        {T("RIFF\x00\x00\x00\x00VKP5"), Late::Pict, {0x0105, 0x1300}},
        {T("RIFF\x00\x00\x00\x00VKP5"), Late::Scitex, {0x7400, 0x0105}},
        {T("RIFF\x00\x00\x00\x00VKP5"), Late::Emf, {0x0105, 0x1A00}},
        {T("P\xC3"), Late::Pict, {0x7100, 0x1300}},
        {T("P\xC3"), Late::Scitex, {0x7400, 0x7100}},
        {T("P\xC3"), Late::Emf, {0x7100, 0x1A00}},
        {T("\x00\x00\x01\x00"), Late::Targa, {0x7200, 0x6A00}},
        {T("\x00\x00\x01\x00"), Late::MacPaint, {0x7200, 0x7300}},
        {T("\x00\x00\x01\x00"), Late::Pict, {0x7200, 0x1300}},
        {T("\x00\x00\x01\x00"), Late::TargaMacPaint, {0x7200, 0x6A00, 0x7300}},
        {T("\x00\x00\x01\x00"), Late::Scitex, {0x7400, 0x7200}},
        {T("\x00\x00\x01\x00"), Late::Emf, {0x7200, 0x1A00}},
        {T("\x01\xFF\x00\x04\x03\x00\x00\x09"), Late::None, {0x0500, 0x1600}},
        {T("\x01\xFF\x00\x04\x03\x00\x00\x09"), Late::Pict, {0x0500, 0x1300}},
        {T("\x01\xFF\x00\x04\x03\x00\x00\x09"), Late::Scitex, {0x7400, 0x0500, 0x1600}},
        {T("\x01\xFF\x00\x04\x03\x00\x00\x09"), Late::Emf, {0x0500, 0x1600, 0x1A00}},
        {T("\x01\x12\x00\x04"), Late::Pict, {0x0B00, 0x1300}},
        {T("\x01\x12\x00\x04"), Late::Scitex, {0x7400, 0x0B00}},
        {T("\x01\x12\x00\x04"), Late::Emf, {0x0B00, 0x1A00}},
        {T("\xFF\xFF\x00\x00\x00\x00\x02\x00"), Late::Pict, {0x0C00, 0x1300}},
        {T("\xFF\xFF\x00\x00\x00\x00\x02\x00"), Late::Scitex, {0x7400, 0x0C00}},
        {T("\xFF\xFF\x00\x00\x00\x00\x02\x00"), Late::Emf, {0x0C00, 0x1A00}},
        {T("Falc"), Late::Pict, {0x0D00, 0x1300}},
        {T("Falc"), Late::Scitex, {0x7400, 0x0D00}},
        {T("Falc"), Late::Emf, {0x0D00, 0x1A00}},
        {T("HGB3"), Late::Pict, {0x0E00, 0x1300}},
        {T("HGB3"), Late::Scitex, {0x7400, 0x0E00}},
        {T("HGB3"), Late::Emf, {0x0E00, 0x1A00}},
        {T("\x00\x00\xD3\xA8\xA8"), Late::MacPaint, {0x1100, 0x7300}},
        {T("\x00\x00\xD3\xA8\xA8"), Late::Pict, {0x1100, 0x1300}},
        {T("\x00\x00\xD3\xA8\xA8"), Late::Scitex, {0x7400, 0x1100}},
        {T("\x00\x00\xD3\xA8\xA8"), Late::Emf, {0x1100, 0x1A00}},
        {T("\xD7\xCD\xC6\x9A"), Late::Pict, {0x1300, 0x1A00}},
        {T("\xD7\xCD\xC6\x9A"), Late::Scitex, {0x7400, 0x1A00}},
        {T("\x01\x00\x09\x00"), Late::Targa, {0x1A00, 0x6A00}},
        {T("\x00\x00\x00\x00"
           "DEBR@\x00\x04\x00"),
         Late::MacPaint,
         {0xE100, 0x7300}},
        {T("\x00\x00\x00\x00"
           "DEBR@\x00\x04\x00"),
         Late::Pict,
         {0x1300, 0xE100}},
        {T("\x00\x00\x00\x00"
           "DEBR@\x00\x04\x00"),
         Late::Scitex,
         {0x7400, 0xE100}},
        {T("\x00\x00\x00\x00"
           "DEBR@\x00\x04\x00"),
         Late::Emf,
         {0x1A00, 0xE100}},
        {T("\xDC\xFE\xD2\x01"), Late::Pict, {0x1300, 0xE200}},
        {T("\xDC\xFE\xD2\x01"), Late::Scitex, {0x7400, 0xE200}},
        {T("\xDC\xFE\xD2\x01"), Late::Emf, {0x1A00, 0xE200}},
        {T("SHOW"), Late::Pict, {0x1300, 0xE400}},
        {T("SHOW"), Late::Scitex, {0x7400, 0xE400}},
        {T("SHOW"), Late::Emf, {0x1A00, 0xE400}},
        {T("HGB1"), Late::Pict, {0x1300, 0xE500}},
        {T("HGB1"), Late::Scitex, {0x7400, 0xE500}},
        {T("HGB1"), Late::Emf, {0x1A00, 0xE500}},
        {T("123 4"), Late::Pict, {0x1300, 0x2100}},
        {T("123 4"), Late::Scitex, {0x7400, 0x2100}},
        {T("123 4"), Late::Emf, {0x1A00, 0x2100}},
        {T("srcdocid:"), Late::Pict, {0x6300, 0x1300}},
        {T("srcdocid:"), Late::Scitex, {0x6300, 0x7400}},
        {T("srcdocid:"), Late::Emf, {0x6300, 0x1A00}},
        {T("\x1B*t1gW"), Late::Pict, {0x0A00, 0x1300}},
        {T("\x1B*t1gW"), Late::Scitex, {0x7400, 0x0A00}},
        {T("\x1B*t1gW"), Late::Emf, {0x0A00, 0x1A00}},
        {T("\x01\x00\x00\x00\x01\x00\x08\x00"
           "D\x00\x00\x00\x00\x0C\x7F\x09\x06"),
         Late::Pict,
         {0x1300, 0x1500}},
        {T("\x01\x00\x00\x00\x01\x00\x08\x00"
           "D\x00\x00\x00\x00\x0C\x7F\x09\x06"),
         Late::Scitex,
         {0x7400, 0x1500}},
        {T("\x01\x00\x00\x00\x01\x00\x08\x00"
           "D\x00\x00\x00\x00\x0C\x7F\x09\x06"),
         Late::Emf,
         {0x1500, 0x1A00}},
        {T("%!PS"), Late::Pict, {0x1300, 0x1800}},
        {T("%!PS"), Late::Scitex, {0x7400, 0x1800}},
        {T("%!PS"), Late::Emf, {0x1800, 0x1A00}},
        {T("%PDF-1.1"), Late::Pict, {0x1300, 0x1400}},
        {T("%PDF-1.1"), Late::Scitex, {0x7400, 0x1400}},
        {T("%PDF-1.1"), Late::Emf, {0x1400, 0x1A00}},
        {T("AutoCAD Binary DXF\r\n\x1A\x00"), Late::Pict, {0x0800, 0x1300}},
        {T("AutoCAD Binary DXF\r\n\x1A\x00"), Late::Scitex, {0x7400, 0x0800}},
        {T("AutoCAD Binary DXF\r\n\x1A\x00"), Late::Emf, {0x0800, 0x1A00}},
        {T("\x00"), Late::TargaMacPaint, {0x6A00, 0x7300}},
        // By hand: a GEM raster header that is a colour-mapped Targa header,
        // and an icon directory of no entries whose type 1 is Targa's
        // colour-mapped image type.
        {B({0x00, 0x01, 0x00, 0x08, 0, 0, 0, 24}), Late::Targa, {0x6400, 0x6A00}},
        {B({0x00, 0x00, 0x01, 0x00, 0, 0}), Late::Targa, {0x7200, 0x6A00}},
    };
    for (const Row &r : rows) {
        const Bytes bytes = WithLate(r.start, r.late);
        // The rows have no names, so a failure is located by its first code and the number of its
        // late test, counted from None = 0 to Emf = 6.
        SCOPED_TRACE(::testing::Message()
                     << "first " << std::hex << r.accepting[0] << ", late test " << static_cast<int>(r.late));
        // Trying each family alone proves that the overlap is real. Without this, a row would keep
        // passing after one of its families stopped accepting the input, and would no longer test
        // any precedence.
        for (uint16_t code : r.accepting)
            EXPECT_EQ(orvtest::IdentifyMemoryInstalled(bytes, {code}), 0) << std::hex << code << " refuses it";
        // With the whole built-in list the first code must win. Moving a record within that list
        // can break this check while the single-record checks above still pass.
        EXPECT_EQ(orvtest::IdentifyEveryWay(bytes).memory, r.accepting[0]);
    }
}

}  // namespace
