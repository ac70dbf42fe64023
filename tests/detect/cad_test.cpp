// SPDX-License-Identifier: MIT
// CAD detectors: DWG versions, DXF line pairs, DWF, AutoShade slides, IGES
// Start/Global numbering.
#include <gtest/gtest.h>

#include <cstdio>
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

// An 80-column IGES line: text padded to 72 columns, the section letter, a
// 7-column number field.
std::string Iges(char letter, const std::string &numberField, const std::string &text = "") {
    std::string line = text;
    // Sets the length to exactly 72, so longer text is cut as well as shorter text padded. The
    // section letter therefore stands in column 73 whatever the text.
    line.resize(72, ' ');
    // The field is appended as given. The line has 80 columns only if the caller passes seven
    // characters, which the rows with blanks, tabs or a sign take care to do.
    return line + letter + numberField;
}
// Builds the usual zero-padded field, so 3 becomes "0000003". A literal 0, as in the S0 row, also
// comes here, because an exact match on int beats turning a null pointer constant into a string.
std::string Iges(char letter, int number) {
    char field[16];
    std::snprintf(field, sizeof field, "%07d", number);
    // The array converts to std::string and not to int, so this calls the overload above and
    // doesn't recurse.
    return Iges(letter, field);
}

// Puts the line end after every line, the last one included. IGES rows depend on this: one G1 line
// with CR LF makes 82 bytes and matches, while the same line with a single LF makes 81 and
// doesn't. With two CRs only the first ends the line, so the second becomes column 1 of the next
// line, pushes its letter to column 74 and leaves a blank where the letter is looked for.
Bytes Join(const std::vector<std::string> &lines, const std::string &end) {
    std::string text;
    // With an empty end the lines run together. The row that does so adds "xx" as a last line,
    // which puts two bytes after G1 and gets that line parsed.
    for (const std::string &line : lines) text += line + end;
    return ToBytes(text);
}

// The count comes first in this constructor. Swapped arguments would also compile, through
// implicit conversions, and give a string of the wrong length. Counting also makes Repeat('\0',
// 100) work, where a C string would be empty.
std::string Repeat(char c, size_t n) { return std::string(n, c); }

// Each row holds a name, a detector, the source bytes and that detector's own answer, with 0 for
// no match. Texts with a NUL inside carry the s suffix; a plain literal would end at its first NUL
// and drop the rest. The DXF rows read lines in pairs, a group code and then its value, and a code
// line without digits counts as 0. That is why "0", an empty line and SECTION give 0: the empty
// line is the value, and SECTION is then taken for a code that has no value after it.
const std::vector<Case> &Cases() {
    using namespace orv;
    // The long DXF rows sit on either side of the line buffer, which takes 133 characters and cuts
    // at 134. SECTION plus 126 fillers is 133 and matches; one filler more is cut. A value of 200
    // characters is read as 134, and its other 66 pass for the next code line, so their final 0 or
    // 1 decides the answer. Among the large codes, 4294968295 is 2^32 + 999 and would pass for a
    // comment code if it wrapped.
    static const std::vector<Case> cases = {
        // DWG
        {"dwg AC1006", DetectDwg, ToBytes("AC1006\0\0"s), 10},
        {"dwg AC1009", DetectDwg, ToBytes("AC1009"), 12},
        {"dwg AC1012", DetectDwg, ToBytes("AC1012"), 13},
        {"dwg AC1013", DetectDwg, ToBytes("AC1013"), 14},
        {"dwg AC1014", DetectDwg, ToBytes("AC1014\0\0\0"s), 14},
        {"dwg AC1015 not claimed", DetectDwg, ToBytes("AC1015"), 0},
        {"dwg lower case", DetectDwg, ToBytes("ac1014"), 0},
        {"dwg 5 bytes", DetectDwg, ToBytes("AC101"), 0},

        // DWF
        {"dwf", DetectDwf, ToBytes("(DWF V06.00)"), 1},
        {"dwf exactly the prefix", DetectDwf, ToBytes("(DWF V"), 1},
        {"dwf short", DetectDwf, ToBytes("(DWF "), 0},
        {"dwf lower case", DetectDwf, ToBytes("(dwf V06.00)"), 0},

        // AutoShade slides
        {"slide mixed case", DetectAutoShadeSlide, ToBytes("AutoShade Rendering Slide\r\n\x1a\0"s), 1},
        {"slide exactly 25", DetectAutoShadeSlide, ToBytes("AUTOSHADE RENDERING SLIDE"), 1},
        {"slide 24 bytes", DetectAutoShadeSlide, ToBytes("AUTOSHADE RENDERING SLID"), 0},
        {"slide NUL inside", DetectAutoShadeSlide, ToBytes("AutoShade Rendering\0Slide..."s), 0},
        {"slide of another program", DetectAutoShadeSlide, ToBytes("AutoCAD Slide\r\n\x1a\0"s), 0},

        // DXF: binary sentinel
        {"dxf binary", DetectDxf, ToBytes("AutoCAD Binary DXF\r\n\x1a\0"s), 1},
        {"dxf binary sentinel cut", DetectDxf, ToBytes("AutoCAD Binary DX"), 0},
        // DXF: group code and value lines
        {"dxf blanks then 0", DetectDxf, ToBytes("  0\r\nSECTION\r\n"), 1},
        {"dxf comment first", DetectDxf, ToBytes("999\ncomment\n0\nSECTION\n"), 1},
        {"dxf code 1 first", DetectDxf, ToBytes("1\nSECTION\n"), 0},
        {"dxf word as code 0", DetectDxf, ToBytes("HEADER\nSECTION\n"), 1},
        {"dxf empty first line is code 0", DetectDxf, ToBytes("\nSECTION\n"), 1},
        {"dxf SECTION then end of header", DetectDxf, ToBytes("0\nSECTION"), 0},
        // The first group code decides before the look for SECTION: a first
        // line the reader's buffer cuts, or any other code, fails.
        {"dxf first line cut at 134 bytes", DetectDxf, ToBytes(std::string(134, '0') + "\n0\nSECTION\n"), 0},
        {"dxf first line of 133 bytes", DetectDxf, ToBytes(std::string(133, '0') + "\nSECTION\n"), 1},
        {"dxf code 0 without SECTION", DetectDxf, ToBytes("0\nHEADER\n0\nENDSEC\n"), 0},
        {"dxf SECTION then CR LF", DetectDxf, ToBytes("0\r\nSECTION\r\n"), 1},
        {"dxf SECTIONS counts", DetectDxf, ToBytes("0\nSECTIONS\n"), 1},
        {"dxf lower-case section", DetectDxf, ToBytes("0\nsection\n0\n"), 0},
        {"dxf code-0 group stepped over", DetectDxf, ToBytes("0\nEOF\n0\nSECTION\n"), 1},
        {"dxf code 2 ends the test", DetectDxf, ToBytes("0\nHEADER\n2\nSECTION\n"), 0},
        {"dxf SECTION under code 999", DetectDxf, ToBytes("999\nSECTION\n0\nSECTION\n"), 1},
        {"dxf SECTION under code 999 only", DetectDxf, ToBytes("999\nSECTION\n"), 0},
        {"dxf first line alone", DetectDxf, ToBytes("0\n"), 0},
        {"dxf first line incomplete", DetectDxf, ToBytes("0"), 0},
        {"dxf header ends after a code line", DetectDxf, ToBytes("0\nEOF\n0\n"), 0},
        {"dxf header ends inside a code line", DetectDxf, ToBytes("0\nEOF\n0"), 0},
        {"dxf sign and digits", DetectDxf, ToBytes("+0\nSECTION\n"), 1},
        {"dxf isspace before code", DetectDxf, ToBytes("\t\v\f 0\nSECTION\n"), 1},
        {"dxf digits then text", DetectDxf, ToBytes("0x\nSECTION\n"), 1},
        {"dxf 999 then text", DetectDxf, ToBytes("999abc\nnote\n0\nSECTION\n"), 1},
        {"dxf space inside number", DetectDxf, ToBytes("9 99\nnote\n0\nSECTION\n"), 0},
        // Out-of-range codes saturate instead of wrapping to 0 or 999.
        {"dxf 2^32 is not 0", DetectDxf, ToBytes("4294967296\nSECTION\n"), 0},
        {"dxf -2^32 is not 0", DetectDxf, ToBytes("-4294967296\nSECTION\n"), 0},
        {"dxf 2^32+999 is not 999", DetectDxf, ToBytes("4294968295\nnote\n0\nSECTION\n"), 0},
        {"dxf many digits", DetectDxf, ToBytes(Repeat('9', 100) + "\nnote\n0\nSECTION\n"), 0},
        // Line breaks: CR, LF, CR LF, LF CR; CR CR and LF LF are two breaks.
        {"dxf LF CR", DetectDxf, ToBytes("0\n\rSECTION\n\r"), 1},
        {"dxf CR alone", DetectDxf, ToBytes("0\rSECTION\r"), 1},
        {"dxf CR CR is an empty line", DetectDxf, ToBytes("0\r\r0\rSECTION\r"), 1},
        {"dxf LF LF is an empty line", DetectDxf, ToBytes("0\n\nSECTION\n"), 0},
        {"dxf CR LF CR", DetectDxf, ToBytes("0\r\n\r0\nSECTION\n"), 1},
        // The 134-character line buffer.
        {"dxf value of 133 characters", DetectDxf, ToBytes("0\n" + Repeat('x', 133) + "\n0\nSECTION\n"), 1},
        {"dxf value of 134 characters", DetectDxf, ToBytes("0\n" + Repeat('x', 134) + "\n0\nSECTION\n"), 0},
        {"dxf SECTION line of 133", DetectDxf, ToBytes("0\nSECTION" + Repeat('x', 126) + "\n"), 1},
        {"dxf SECTION line of 134 is cut", DetectDxf, ToBytes("0\nSECTION" + Repeat('x', 127) + "\n"), 0},
        {"dxf 200 characters: last 66 are a code line", DetectDxf,
         ToBytes("0\n" + Repeat('x', 134) + Repeat(' ', 65) + "0\nSECTION\n"), 1},
        {"dxf 200 characters: code 1 in the last 66", DetectDxf,
         ToBytes("0\n" + Repeat('x', 134) + Repeat(' ', 65) + "1\nSECTION\n"), 0},
        {"dxf first line of 134 characters", DetectDxf, ToBytes(Repeat(' ', 133) + "0\nSECTION\n"), 0},
        {"dxf first line of 133 characters", DetectDxf, ToBytes(Repeat(' ', 132) + "0\nSECTION\n"), 1},

        // IGES
        {"iges 80 bytes", DetectIges, ToBytes(Iges('G', 1)), 0},
        {"iges 81 bytes", DetectIges, ToBytes(Iges('G', 1) + "\n"), 0},
        {"iges 79 bytes", DetectIges, ToBytes(Iges('G', 1).substr(0, 79)), 0},
        {"iges Global first", DetectIges, Join({Iges('G', 1)}, "\r\n"), 1},
        {"iges Global 2 first", DetectIges, Join({Iges('G', 2)}, "\r\n"), 0},
        {"iges S1 S2 S3 G1", DetectIges, Join({Iges('S', 1), Iges('S', 2), Iges('S', 3), Iges('G', 1)}, "\n"), 1},
        {"iges S1 S3", DetectIges, Join({Iges('S', 1), Iges('S', 3), Iges('G', 1)}, "\n"), 0},
        {"iges S2 first", DetectIges, Join({Iges('S', 2), Iges('G', 1)}, "\n"), 0},
        {"iges S1 S1", DetectIges, Join({Iges('S', 1), Iges('S', 1), Iges('G', 1)}, "\n"), 0},
        {"iges S0 first", DetectIges, Join({Iges('S', 0), Iges('G', 1)}, "\n"), 0},
        {"iges S1 G2", DetectIges, Join({Iges('S', 1), Iges('G', 2), Iges('G', 3)}, "\n"), 0},
        {"iges S1 D1", DetectIges, Join({Iges('S', 1), Iges('D', 1), Iges('D', 2)}, "\n"), 0},
        // The last line of the header is not parsed when fewer than 2 bytes
        // follow it.
        {"iges S1 then G2 at the end", DetectIges, Join({Iges('S', 1), Iges('G', 2)}, "\n"), 1},
        {"iges lower-case s", DetectIges, Join({Iges('s', 1), Iges('G', 1)}, "\n"), 0},
        {"iges header ends after S1 S2", DetectIges, Join({Iges('S', 1), Iges('S', 2)}, "\n"), 1},
        {"iges header ends inside S2", DetectIges, ToBytes(Iges('S', 1) + "\n" + Iges('S', 2).substr(0, 79)), 1},
        {"iges header ends in S2's line end", DetectIges, ToBytes(Iges('S', 1) + "\n" + Iges('S', 2) + "\r"), 1},
        {"iges S1 then a broken S3", DetectIges, ToBytes(Iges('S', 1) + "\n" + Iges('S', 3) + "\n\n"), 0},
        {"iges CR LF", DetectIges, Join({Iges('S', 1), Iges('S', 2), Iges('G', 1)}, "\r\n"), 1},
        {"iges LF CR", DetectIges, Join({Iges('S', 1), Iges('S', 2), Iges('G', 1)}, "\n\r"), 1},
        {"iges CR", DetectIges, Join({Iges('S', 1), Iges('S', 2), Iges('G', 1)}, "\r"), 1},
        {"iges no line ends", DetectIges, Join({Iges('S', 1), Iges('S', 2), Iges('G', 1), "xx"}, ""), 1},
        {"iges CR CR shifts the next line", DetectIges, Join({Iges('S', 1), Iges('S', 2), Iges('G', 1)}, "\r\r"),
         0},
        {"iges spaces before the number", DetectIges, Join({Iges('S', "      1"), Iges('G', "      1")}, "\n"),
         1},
        {"iges spaces after the number", DetectIges, Join({Iges('S', "1      "), Iges('G', "+1     ")}, "\n"), 1},
        {"iges isspace before the number", DetectIges, Join({Iges('G', "\t\v\f   1")}, "\r\n"), 1},
        {"iges empty number field", DetectIges, Join({Iges('G', "       ")}, "\n"), 0},
        {"iges number stops at column 80", DetectIges, ToBytes(Iges('G', "      1") + "0\n"), 1},
    };
    // The table is built on the first call and lives until the program ends, so the reference
    // stays valid for the caller.
    return cases;
}

TEST(CadDetectors, Cases) { orvtest::CheckCases(Cases()); }

TEST(CadDetectors, DwgThroughTheBuiltInList) {
    // Subtypes 10, 12, 13, 14 are the records 0x070A to 0x070E.
    EXPECT_EQ(orvtest::IdentifyEveryWay(ToBytes("AC1009" + Repeat('\0', 100))).memory, 0x070C);
    // The low byte of the code is the detector's answer, 14 or 0x0E for AC1014, added to the
    // family 0x0700. The NULs appended by Repeat are part of the source, since the string's length
    // counts them.
    EXPECT_EQ(orvtest::IdentifyEveryWay(ToBytes("AC1014" + Repeat('\0', 100))).memory, 0x070E);
}

// Complements the hand-made rows with real files: each pair ties a family code, its low byte zero,
// to the detector that answers for that family.
TEST(CadDetectors, Corpus) {
    using namespace orv;
    // The count is kept because a run over no files would otherwise pass without having tested
    // anything.
    const int files = orvtest::CheckCorpus({{0x0700, DetectDwg},
                                            {0x0800, DetectDxf},
                                            {0x1C00, DetectDwf},
                                            {0x1900, DetectAutoShadeSlide},
                                            {0x1000, DetectIges}});
    // Reports the test as skipped rather than passed, so a missing corpus shows in the results
    // without failing the run.
    if (files == 0) GTEST_SKIP() << "no corpus";
}

}  // namespace
