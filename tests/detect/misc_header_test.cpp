// SPDX-License-Identifier: MIT
// Further header detectors: four prefixes and MacPaint's PackBits rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "detect/detectors.h"
#include "support/detector_checks.h"
#include "support/sources.h"

namespace {

using namespace std::string_literals;
using orvtest::Bytes;
using orvtest::ToBytes;

using Case = orvtest::DetectorCase;

// These are 17 bytes, and the cases rely on that count: one drops the last byte, another changes
// it at index 16.
const Bytes kFixed1500 = {0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x08, 0x00, 0x44,
                          0x00, 0x00, 0x00, 0x00, 0x0C, 0x7F, 0x09, 0x06};

// `start` bytes (byte 0 zero) then `rows` copies of `row`, then `tail`.
Bytes MacPaint(size_t start, const Bytes &row, int rows, const Bytes &tail = {}) {
    // Zero fill makes byte 0 zero, as the accepted cases need, and `start` chooses the offset of
    // the first packed row. Five copies of a two-byte row at 512 give a header of 522 bytes.
    Bytes b(start, 0);
    for (int i = 0; i < rows; ++i) b.insert(b.end(), row.begin(), row.end());
    b.insert(b.end(), tail.begin(), tail.end());
    return b;
}
// A negative count n stands for 1 - n copies, so -71 fills a 72-byte row exactly. By the same rule
// 0xBA is -70 and gives 71, which a two-byte literal then takes to 73, one too many.
const Bytes kRepeatRow = {0xB9, 0xAA};  // -71: one byte repeated 72 times
Bytes LiteralRow(uint8_t count, size_t literal, const Bytes &rest = {}) {
    // Braces make a vector holding the one value `count`; parentheses would make `count` zero
    // bytes instead. A count of n announces n + 1 literal bytes, so the caller must keep both
    // arguments in step: 0x3F goes with 64. Adding 0xF9, eight repeats, completes the row of 72.
    Bytes b{count};
    b.insert(b.end(), literal, 0x55);
    b.insert(b.end(), rest.begin(), rest.end());
    return b;
}

const std::vector<Case> &Cases() {
    using namespace orv;
    // In the MacPaint cases five rows must each come to exactly 72 bytes. A zero count byte
    // announces one literal, so all-zero data spends two bytes per output byte: 144 per row, 720
    // for five. After four good rows, a final 0x47 announces 72 literals and is accepted although
    // they lie beyond the header; 0x46 announces 71 and is refused.
    static const std::vector<Case> cases = {
        // 0x0A00
        {"esc raster", DetectEscTransferRaster, ToBytes("\x1b*t1gWx"), 1},
        {"esc raster 6 bytes", DetectEscTransferRaster, ToBytes("\x1b*t1gW"), 0},
        {"esc raster lower w", DetectEscTransferRaster, ToBytes("\x1b*t1gw0"), 0},
        // 0x2100
        {"digits 123 4", DetectDigitsHeader, ToBytes("123 4"), 123},
        {"digits 999 9", DetectDigitsHeader, ToBytes("999 9 and more"), 999},
        {"digits 001 0", DetectDigitsHeader, ToBytes("001 0"), 1},
        {"digits 000 4", DetectDigitsHeader, ToBytes("000 4"), 0},
        {"digits 12 34", DetectDigitsHeader, ToBytes("12 34"), 0},
        {"digits 4 bytes", DetectDigitsHeader, ToBytes("123 "), 0},
        {"digits letter last", DetectDigitsHeader, ToBytes("123 x"), 0},
        {"digits tab", DetectDigitsHeader, ToBytes("123\t4"), 0},
        {"digits four digits", DetectDigitsHeader, ToBytes("1234 5"), 0},
        // 0x1500
        {"fixed 1500", DetectPrefix01000000, kFixed1500, 1},
        {"fixed 1500 16 bytes", DetectPrefix01000000, Bytes(kFixed1500.begin(), kFixed1500.end() - 1), 0},
        {"fixed 1500 last byte differs", DetectPrefix01000000,
         [] {
             Bytes b = kFixed1500;
             // The length stays at 17, so only the value of the final byte can cause the refusal.
             b[16] = 0x07;
             return b;
         }(),
         0},
        // 0x6300
        {"srcdocid", DetectSrcDocId, ToBytes("srcdocid:42"), 1},
        {"srcdocid exactly", DetectSrcDocId, ToBytes("srcdocid:"), 1},
        {"srcdocid upper case", DetectSrcDocId, ToBytes("SRCDOCID:42"), 0},
        {"srcdocid no colon", DetectSrcDocId, ToBytes("srcdocid"), 0},
        // MacPaint
        {"macpaint repeat rows at 512", DetectMacPaint, MacPaint(512, kRepeatRow, 5), 1},
        {"macpaint repeat rows at 640", DetectMacPaint, MacPaint(640, kRepeatRow, 5), 1},
        {"macpaint literal 64 and repeat 8", DetectMacPaint, MacPaint(512, LiteralRow(0x3F, 64, {0xF9, 0}), 5),
         1},
        {"macpaint literal 80", DetectMacPaint, MacPaint(512, LiteralRow(0x4F, 80), 5), 0},
        {"macpaint row of 73", DetectMacPaint, MacPaint(512, {0xBA, 0, 0x01, 1, 2}, 5), 0},
        // -128 is not a no-op here: it counts 129 and overflows the row.
        {"macpaint -128 counts 129", DetectMacPaint, MacPaint(512, {0x80, 0, 0xB9, 0}, 5), 0},
        {"macpaint byte 0 not zero", DetectMacPaint,
         [] {
             Bytes b = MacPaint(512, kRepeatRow, 5);
             // The five rows remain valid, which leaves byte 0 as the sole reason for the refusal.
             b[0] = 2;
             return b;
         }(),
         0},
        {"macpaint 512 bytes", DetectMacPaint, Bytes(512, 0), 0},
        {"macpaint 640 bytes of zero", DetectMacPaint, Bytes(640, 0), 0},
        {"macpaint zero count bytes", DetectMacPaint, Bytes(512 + 720, 0), 1},
        {"macpaint four rows", DetectMacPaint, MacPaint(512, kRepeatRow, 4), 0},
        {"macpaint fifth row past the header", DetectMacPaint, MacPaint(512, kRepeatRow, 4, {0x47}), 1},
        {"macpaint fifth row short", DetectMacPaint, MacPaint(512, kRepeatRow, 4, {0x46}), 0},
        {"macpaint 512 fails, 640 holds", DetectMacPaint,
         [] {
             Bytes b = MacPaint(640, kRepeatRow, 5);
             // Read from 512, this count announces 80 literals and overruns the first row. The
             // rows at 640 are untouched, so the result of 1 shows that the second offset is tried
             // after the first fails.
             b[512] = 0x4F;
             return b;
         }(),
         1},
    };
    return cases;
}

TEST(MiscHeaderDetectors, Cases) { orvtest::CheckCases(Cases()); }

TEST(MiscHeaderDetectors, DigitsAbove255OnlyForSubtypeZero) {
    const Bytes header = ToBytes("300 1 text");
    // The result is a position in the supplied list, so 0 means the first entry matched, not that
    // nothing was found; 0xFFFF is the answer for no match. The detector's 300 is too large for
    // the low byte, and an entry equal to its truncated value must not match.
    EXPECT_EQ(orvtest::IdentifyMemoryInstalled(header, {0x2100}), 0);
    EXPECT_EQ(orvtest::IdentifyMemoryInstalled(header, {0x212C}), 0xFFFF);  // 300 & 0xFF is 0x2C
}

TEST(MiscHeaderDetectors, Corpus) {
    using namespace orv;
    // Every detector of the table is run here against its family code, so a detector added above
    // needs an entry in this list too.
    const int files = orvtest::CheckCorpus({{0x0A00, DetectEscTransferRaster},
                                            {0x2100, DetectDigitsHeader},
                                            {0x1500, DetectPrefix01000000},
                                            {0x6300, DetectSrcDocId},
                                            {0x7300, DetectMacPaint}});
    // A count of zero means nothing was compared, so the test reports a skip, not a pass.
    if (files == 0) GTEST_SKIP() << "no corpus";
}

}  // namespace
