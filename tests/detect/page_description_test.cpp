// SPDX-License-Identifier: MIT
// PostScript and EPS, PDF, Interleaf, MakerVector.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "detect/detector.h"
#include "detect/detectors.h"
#include "support/sources.h"

namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;
using orvtest::Bytes;

// The view fixes the length. A plain literal converts by looking for its terminating zero, so
// input with embedded zero bytes must come as an sv literal or a std::string: B("\0"sv) is one
// byte, whereas B("\0") would be empty.
Bytes B(std::string_view s) { return Bytes(s.begin(), s.end()); }

// n bytes of `fill`, then `tail` written at `at`.
Bytes At(size_t n, size_t at, std::string_view tail, uint8_t fill = 'x') {
    Bytes b(n, fill);
    // The tail is cut at n, not allowed to extend the buffer. At(129, 128, "%!") therefore stores
    // only the '%', which gives the case where the marker is incomplete at the end of the header.
    for (size_t i = 0; i < tail.size() && at + i < n; ++i) b[at + i] = static_cast<uint8_t>(tail[i]);
    return b;
}

Bytes Zero0(Bytes b) {
    // The argument is a copy, so the caller's buffer is unchanged. It must not be empty, as the
    // index is not checked.
    b[0] = 0;
    return b;
}

// One detector call: `expected` is the exact return value, with 0 for a refusal, and `name` labels
// a failure.
struct Case {
    const char *name;
    orv::HeaderDetector detect;
    Bytes header;
    uint16_t expected;
};

constexpr orv::HeaderDetector PS = orv::DetectPostScript, PDF = orv::DetectPdf, ILEAF = orv::DetectInterleaf,
                              MV = orv::DetectMakerVector;

// Being a std::string, it can be joined to other text with + in the table. It holds no zero byte,
// so building it from a plain literal keeps all four bytes.
const std::string kEps = "\xC5\xD0\xD3\xC6";

TEST(PageDescription, Cases) {
    // PostScript markers count at offsets 0 to 3, or at 128 when byte 0 is zero. PDF answers 16
    // plus the minor version for 1.0 to 1.2; only one minor digit is read, so 1.10 gives 17.
    // Interleaf gives 6 for 8.0 to 8.3 with at most one closing '>', 255 for another version, and
    // 0 when the syntax fails or nothing follows the version token and its blank. MakerVector must
    // start at offset 1 and be followed by eight more bytes: 1 + 11 + 8 = 20, so 19 bytes are
    // refused.
    const std::vector<Case> cases = {
        {"PostScript", PS, B("%!PS-Adobe-3.0\n%%Title: x\n"), 1},
        {"bare %!", PS, B("%!"), 1},
        {"one %", PS, B("%"), 0},
        {"%! at offset 1", PS, B("\x04%!PS"sv), 1},
        {"%! at offset 3", PS, B("abc%!PS-Adobe"), 1},
        {"%! at offset 4", PS, B("abcd%!PS-Adobe"), 0},
        {"%! would run past a 4-byte header", PS, B("abc%"), 0},
        {"% and another character", PS, B("%PS-Adobe-3.0"), 0},
        {"binary EPS marker", PS, B(kEps + "\x20\0\0\0"s), 1},
        {"binary EPS marker at offset 2", PS, B("\r\n" + kEps + "...."), 1},
        {"binary EPS marker cut short", PS, B("\xC5\xD0\xD3"), 0},
        {"zero byte, %! at 128", PS, Zero0(At(300, 128, "%!PS")), 1},
        {"zero byte, EPS marker at 128", PS, Zero0(At(300, 128, kEps)), 1},
        {"zero byte, %! at 128, 130 bytes", PS, Zero0(At(130, 128, "%!")), 1},
        {"zero byte, % at 128, 129 bytes", PS, Zero0(At(129, 128, "%!")), 0},
        {"zero byte, %! at 129", PS, Zero0(At(300, 129, "%!")), 0},
        {"non-zero byte 0, %! at 128", PS, At(300, 128, "%!"), 0},
        {"lone zero byte", PS, B("\0"sv), 0},

        {"PDF 1.0", PDF, B("%PDF-1.0\n%\xE2\xE3\xCF\xD3\n"), 16},
        {"PDF 1.1, exactly 8 bytes", PDF, B("%PDF-1.1"), 17},
        {"PDF 1.2", PDF, B("%PDF-1.2\n"), 18},
        {"PDF 1.3", PDF, B("%PDF-1.3\n"), 0},
        {"PDF 1.10 reads as 1.1", PDF, B("%PDF-1.10\n"), 17},
        {"PDF 2.0", PDF, B("%PDF-2.0\n"), 0},
        {"7 bytes", PDF, B("%PDF-1."), 0},
        {"lower case", PDF, B("%pdf-1.2\n"), 0},
        {"not at the start", PDF, B(" %PDF-1.2\n"), 0},

        {"Interleaf 8.0", ILEAF, B("<!OPS, Version = 8.0>\n<!Document, ...>"), 6},
        {"Interleaf 8.3", ILEAF, B("<!OPS, Version = 8.3>\nx"), 6},
        {"Interleaf 7.0", ILEAF, B("<!OPS, Version = 7.0>\nx"), 255},
        {"lower case, comma apart", ILEAF, B("<!ops , version = 8.3>\nx"), 6},
        {"leading blanks", ILEAF, B(" \t\r\n<!OPS, Version = 8.1>\nx"), 6},
        {"blank after <", ILEAF, B("< !OPS, Version = 8.2>\nx"), 6},
        {"> apart from the version", ILEAF, B("<!OPS, Version = 8.0 >\nx"), 6},
        {"version without >", ILEAF, B("<!OPS, Version = 8.0\nx"), 6},
        {"version 8.00", ILEAF, B("<!OPS, Version = 8.00>\nx"), 255},
        {"version 8.0>>", ILEAF, B("<!OPS, Version = 8.0>>\nx"), 255},
        {"ends after the line break", ILEAF, B("<!OPS, Version = 8.0>\n"), 0},
        {"ends in the version", ILEAF, B("<!OPS, Version = 8.0>"), 0},
        {"ends before the version", ILEAF, B("<!OPS, Version =  \n\t "), 0},
        {"first non-blank is not <", ILEAF, B("x<!OPS, Version = 8.0>\nx"), 0},
        {"< is the last byte", ILEAF, B("   <"), 0},
        {"only blanks", ILEAF, B(" \n\r\t"), 0},
        {"comma joined to Version", ILEAF, B("<!OPS,Version = 8.0>\nx"), 0},
        {"OPS without !", ILEAF, B("<OPS, Version = 8.0>\nx"), 0},
        {"no =", ILEAF, B("<!OPS, Version 8.0>\nx"), 0},
        {"VT is no blank", ILEAF, B("<!OPS,\vVersion = 8.0>\nx"), 0},
        // A 25-byte token ends there; the blank after it is left for the
        // next read, so one byte after the token is enough.
        {"25-byte version, one blank left", ILEAF, B("<!OPS, Version = " + std::string(25, '9') + "\n"), 255},
        {"25-byte version at the end", ILEAF, B("<!OPS, Version = " + std::string(25, '9')), 0},
        {"24-byte version, blank at the end", ILEAF, B("<!OPS, Version = " + std::string(24, '9') + "\n"), 0},

        {"MakerVector", MV, B("\x01MakerVector 3.0\n..."sv), 1},
        {"MAKERVECTOR and 8 more bytes", MV, B("?MAKERVECTOR12345678"), 1},
        {"19 bytes", MV, B("?MAKERVECTOR1234567"), 0},
        {"at offset 0", MV, B("MakerVector 3.0 header"), 0},
        {"misspelt", MV, B("<MakerVectre 3.0 header"), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The view is given the vector's pointer and length, so the vector must stay alive during
        // the call; here the table owns it.
        EXPECT_EQ(c.detect(orv::HeaderView(c.header.data(), static_cast<int32_t>(c.header.size()))), c.expected);
    }
}

TEST(PageDescription, EmptyHeaderIsNotRecognised) {
    // A default view has no bytes, so each detector has to give 0 here without relying on a first
    // byte.
    for (orv::HeaderDetector d : {PS, PDF, ILEAF, MV}) EXPECT_EQ(d(orv::HeaderView()), 0);
}

// Interleaf 8.x is the only subtype the built-in list reports (0x2006).
TEST(PageDescription, InterleafThroughTheBuiltInList) {
    // Version 8.2 makes the detector return 6, which becomes the low byte of 0x2006. The same
    // answer is required from the path, memory and callback entry points.
    orvtest::Answers a = orvtest::IdentifyEveryWay(B("<!OPS, Version = 8.2>\n<!Page>\n"));
    EXPECT_EQ(a.path, 0x2006);
    EXPECT_EQ(a.memory, 0x2006);
    EXPECT_EQ(a.callback, 0x2006);
    // Version 7.0 makes the detector return 255, so the 0x2006 entry does not match. The answer 1
    // is the position of 0x2000, the entry with subtype zero.
    EXPECT_EQ(orvtest::IdentifyMemoryInstalled(B("<!OPS, Version = 7.0>\n<!Page>\n"), {0x2006, 0x2000}), 1);
}

uint16_t FirstHeader(orv::HeaderDetector d, const Bytes &bytes) {
    // The explicit size_t lets the int literal be compared with size(); deduction would otherwise
    // see two types. The cap also keeps the cast to int32_t in range, and a shorter file is passed
    // whole.
    return d(orv::HeaderView(bytes.data(), static_cast<int32_t>(std::min<size_t>(bytes.size(), 2000))));
}

// PostScript, EPS and PDF files of the corpus: the detectors on their
// first 2000 bytes, and the whole identification.
TEST(PageDescription, CorpusFiles) {
    const std::string dir = orvtest::CorpusDir();
    if (dir.empty()) GTEST_SKIP() << "corpus absent";
    int checked = 0;
    for (const orvtest::CorpusEntry &e : orvtest::CorpusManifest()) {
        // Manifest paths are taken to begin with the corpus directory and one separator. Removing
        // both turns a path into something like "ps/a2ps.ps", whose part before the first slash is
        // the folder.
        const std::string rel = e.path.substr(dir.size() + 1);
        const std::string folder = rel.substr(0, rel.find('/'));
        if (folder != "ps" && folder != "eps" && folder != "eps-dosbin" && folder != "pdf") continue;
        SCOPED_TRACE(rel);
        Bytes bytes = orvtest::ReadFile(e.path);
        // The manifest's format name decides the expected PDF answer. A file in the pdf folder
        // with another format expects 0, in line with the table's refusal of 1.3 and 2.0.
        uint16_t pdfSubtype = e.format == "pdf-1.0"   ? 16
                              : e.format == "pdf-1.1" ? 17
                              : e.format == "pdf-1.2" ? 18
                                                      : 0;
        // The folder alone settles this answer: 0 for pdf, and 1 for the three PostScript and EPS
        // folders that pass the filter above.
        EXPECT_EQ(FirstHeader(PS, bytes), folder == "pdf" ? 0 : 1);
        EXPECT_EQ(FirstHeader(PDF, bytes), pdfSubtype);
        EXPECT_EQ(FirstHeader(ILEAF, bytes), 0);
        EXPECT_EQ(FirstHeader(MV, bytes), 0);
        // Entries expecting 0x1200 skip the whole identification, but their detector answers have
        // been compared above and they still count towards `checked`.
        if (e.expected != 0x1200) {
            orvtest::Answers a = orvtest::IdentifyEveryWay(bytes);
            EXPECT_EQ(a.path, e.expected);
            EXPECT_EQ(a.memory, e.expected);
            EXPECT_EQ(a.callback, e.expected);
        }
        ++checked;
    }
    // The minimum stops the test passing when the folder filter or the manifest yields few files
    // or none.
    EXPECT_GE(checked, 20);
}

}  // namespace
