// SPDX-License-Identifier: MIT
// X11 text image detectors: XBM and XPM tokenising.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "detect/detectors.h"
#include "support/detector_checks.h"
#include "support/sources.h"

namespace {

using orvtest::Bytes;
using orvtest::ToBytes;

using Case = orvtest::DetectorCase;

// Stops right after the opening brace: no pixel data is needed for a match. Rows put text before
// this string to show what may precede the first define.
const std::string kXbm = "#define img_width 16\n#define img_height 16\nstatic unsigned char img_bits[] = {\n";
// Four defines instead of two. Together with the row of three, which is refused, it fixes that the
// hot spot lines count as a pair.
const std::string kXbmHot =
    "#define img_width 16\n#define img_height 16\n#define img_x_hot 1\n#define img_y_hot 1\n"
    "static unsigned char img_bits[] = {\n";

// Returns a reference to a table that is built on the first call and lives until the program ends.
// The using-directive stays inside the function, so the detectors' namespace does not spill into
// the tests.
const std::vector<Case> &Cases() {
    using namespace orv;
    static const std::vector<Case> cases = {
        // XBM
        {"xbm width height static", DetectXbm, ToBytes(kXbm), 1},
        {"xbm with hot spot", DetectXbm, ToBytes(kXbmHot), 1},
        {"xbm three defines then static", DetectXbm,
         ToBytes("#define img_width 16\n#define img_height 16\n#define img_x_hot 1\nstatic char b[] = {"), 0},
        {"xbm x10 short", DetectXbm,
         ToBytes("#define t_width 154\n#define t_height 24\nstatic short t_bits[] = {"), 1},
        {"xbm leading comment", DetectXbm, ToBytes("/* made by hand */\n" + kXbm), 1},
        {"xbm leading comment without #", DetectXbm, ToBytes("/* made by hand */ and nothing defined after it"),
         0},
        {"xbm single slash", DetectXbm, ToBytes("/ no second slash here, only text: " + std::string(20, 'x')), 0},
        {"xbm # inside the comment after a slash", DetectXbm, ToBytes("/* a/b #x */\n" + kXbm), 0},
        {"xbm # inside the comment before any slash", DetectXbm, ToBytes("/* #1 */\n" + kXbm), 1},
        {"xbm 41 bytes", DetectXbm, ToBytes("#define a 1\n#define b 1\nstatic char c[]={"), 0},
        {"xbm 42 bytes", DetectXbm, ToBytes("#define a 1\n#define b 1\nstatic char c[]={}"), 1},
        {"xbm upper-case DEFINE", DetectXbm,
         ToBytes("#DEFINE img_width 16\n#DEFINE img_height 16\nstatic char b[] = {"), 0},
        {"xbm #defined is another word", DetectXbm,
         ToBytes("#defined img_width 16\n#define img_height 16\nstatic char b[] = {"), 0},
        {"xbm name of 60 is one token", DetectXbm,
         ToBytes("#define " + std::string(60, 'n') + " 16\n#define h 16\nstatic char b[] = {"), 1},
        {"xbm name of 49 is one token", DetectXbm,
         ToBytes("#define " + std::string(49, 'n') + " 16\n#define h 16\nstatic char b[] = {"), 1},
        {"xbm leading space", DetectXbm, ToBytes(" " + kXbm), 0},
        {"xbm leading line break", DetectXbm, ToBytes("\n" + kXbm), 0},
        {"xbm TAB CR LF separate", DetectXbm,
         ToBytes("#define\tw\t1\r\n#define\th\t1\r\nstatic\tchar bits[] = {"), 1},
        {"xbm VT does not separate", DetectXbm, ToBytes("#define\vw 1\n#define h 1\nstatic char bits[] = {  "),
         0},
        {"xbm all on one line", DetectXbm, ToBytes("#define w 1 #define h 1 static char bits[] = {   "), 1},
        {"xbm tokens run out", DetectXbm, ToBytes("#define aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa 1"), 0},
        {"xbm static at the very end", DetectXbm, ToBytes("#define www_width 1\n#define hhh_height 1\nstatic"),
         1},
        {"xbm statics cut short", DetectXbm, ToBytes("#define www_width 1\n#define hhhh_height 11\nstati"), 0},

        // XPM
        {"xpm", DetectXpm, ToBytes("/* XPM */\nstatic char *x[] = {\n"), 1},
        {"xpm lower case", DetectXpm, ToBytes("/* xpm */"), 1},
        {"xpm exactly the three tokens", DetectXpm, ToBytes("/* XPM */"), 1},
        {"xpm close cut", DetectXpm, ToBytes("/* XPM *"), 0},
        {"xpm without blanks", DetectXpm, ToBytes("/*XPM*/\n"), 0},
        {"xpm line break first", DetectXpm, ToBytes("\n/* XPM */\n"), 0},
        {"xpm space first", DetectXpm, ToBytes(" /* XPM */\n"), 0},
        {"xpm other blanks", DetectXpm, ToBytes("/*\tXPM\r\n*/"), 1},
        {"xpm XPM2", DetectXpm, ToBytes("/* XPM2 */\n"), 0},
        {"xpm VT is not a blank", DetectXpm, ToBytes("/*\vXPM */\n"), 0},
        {"xpm long first token", DetectXpm, ToBytes("/*" + std::string(60, '*') + " XPM */"), 0},
        {"xpm two tokens", DetectXpm, ToBytes("/* XPM"), 0},
    };
    return cases;
}

// Hands the whole table to the shared checker, so the rows appear as one test and not as one test
// each.
TEST(X11TextDetectors, Cases) { orvtest::CheckCases(Cases()); }

TEST(X11TextDetectors, Corpus) {
    // Pairs each format code with the detector responsible for it. The return value is the number
    // of files, which is what the skip below depends on.
    const int files = orvtest::CheckCorpus({{0x6C00, orv::DetectXbm}, {0x6D00, orv::DetectXpm}});
    // With no files nothing has been compared, so the test reports itself as skipped instead of
    // passing.
    if (files == 0) GTEST_SKIP() << "no corpus";
}

}  // namespace
