// SPDX-License-Identifier: MIT
// HP-GL and HP-GL/2 plotter files, also among printer escape sequences.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "detect/detectors.h"
#include "support/sources.h"

namespace {

using namespace std::string_view_literals;
using orvtest::Bytes;

Bytes B(std::string_view s) { return Bytes(s.begin(), s.end()); }

uint16_t Hpgl(const Bytes &h) {
    return orv::DetectHpgl(orv::HeaderView(h.data(), static_cast<int32_t>(h.size())));
}

struct Case {
    const char *name;
    Bytes header;
    uint16_t expected;
};

TEST(Hpgl, Cases) {
    const std::vector<Case> cases = {
        // Too short to hold an instruction.
        {"one byte", B("Q"), 1},
        {"two bytes", B("\xFF\xFE"sv), 1},
        {"DC1 and one byte", B("\x11Z"sv), 1},
        {"DC1 skips its following byte", B("\x11XIN;SP1;"sv), 1},
        {"without DC1 the same bytes fail", B("\x12XIN;SP1;"sv), 0},

        // Instructions, parameters, separators.
        {"plain instructions", B("IN;SP1;PU0,0;PD100,100;"), 1},
        {"unknown mnemonic", B("IN;XX1;"), 0},
        {"lower case pairs", B("in;sp1;"), 1},
        {"mixed case pair", B("In;sP1;"), 1},
        {"every separator", B("IN;;\r\n\x1a ,\x03SP1;"sv), 1},
        {"TAB is no separator", B("IN;;\tSP1;"sv), 0},
        {"digits where a mnemonic is due", B("12;"), 0},
        {"unknown pair with two bytes left", B("IN;XX"), 1},
        {"unknown pair with three bytes left", B("IN;XX;"), 0},
        {"parameters stop at a letter", B("PA10,20PD30,40;"), 1},
        {"parameters run to the end", B("PA10,20,30,40"), 1},
        {"parameters stop at a ;", B("PA10,20;XX;"), 0},
        {"a parameter's first byte may be a ;", B("PA;XX"), 1},
        {"an unknown pair at the header's last three bytes", B("PA10,20;PU;XX;"), 0},
        // Separators are skipped up to the header's last two bytes, which
        // cannot hold an instruction.
        {"separators up to the header's last two bytes", B("IN;; XX"), 1},
        {"separators then an unknown pair in the last three bytes", B("IN;; XX;"), 0},
        {"parameters stop at ESC", B("PA10\x1b%0BIN;"sv), 1},
        {"BP and PW are mnemonics", B("BP;IN;PW0.35;PT0.3;"), 1},
        {"four bytes PAGE pass PA", B("PAGE"), 1},
        {"text starting PAGE fails on GE", B("PAGE 1 of the report"), 0},
        {"English text", B("Hello world, this is text."), 0},
        {"@@ where an instruction is due", B("SP1;@@ no instructions follow XX"), 1},
        {"@@ among parameters is skipped", B("IN@@XX;"), 0},
        {"@@ at the start", B("@@XX"), 1},
        {"one @ is not enough", B("@AXX"), 0},
        {"@ is not upper-cased from `", B("``XX"), 0},

        // Labels and their terminator.
        {"label ends at ETX", B("LBtext\x03PU;"sv), 1},
        {"parsing goes on after ETX", B("LBtext\x03XX;"sv), 0},
        {"label without terminator runs to the end", B("LBno terminator XX here"), 1},
        {"DT sets the terminator", B("DT*;LBHello*PU;"), 1},
        {"after the terminator parsing goes on", B("DT*;LBHello*XX;"), 0},
        {"text before the terminator is label", B("DT*;LBHello XX*PU;"), 1},
        {"IN restores ETX", B("DT*;IN;LBab*XX\x03PU;"sv), 1},
        {"IN restores ETX, text after ETX parsed", B("DT*;IN;LBab\x03XX;"sv), 0},
        {"DF restores ETX", B("DT*;DF;LBab*XX\x03PU;"sv), 1},
        {"terminator 0x80", B("DT\x80;LBab\x80XX;"sv), 0},
        {"terminator 0x80, text before it", B("DT\x80;LBabXX\x80PU;"sv), 1},
        {"terminator 0xFF", B("DT\xFF;LBab\xFFXX;"sv), 0},
        {"DT refuses LF", B("DT\n;LBab\nXX;"sv), 1},
        {"DT refused LF leaves ETX", B("DT\n;LBab\x03XX;"sv), 0},
        {"DT refuses NUL", B("DT\0;LBab\0XX;"sv), 1},
        {"DT refuses ESC", B("DT\x1b;LBab\x1bXX;"sv), 1},
        {"DT; restores ETX", B("DT*;DT;LBab*XX\x03PU;"sv), 1},
        // A ";" after DT stays; the parameter skip still follows it.
        {"DT; then the parameter skip", B("DT;5,5PU;"), 1},
        {"DT at the end", B("IN;DT*"), 1},

        // Symbol mode and encoded polylines.
        {"SM takes one character", B("SMXPU;"), 1},
        {"SM takes one character and a ;", B("SMa;PU;"), 1},
        {"SM;; leaves the second ;", B("SM;;PU;"), 1},
        {"SM at the end", B("IN;SM*"), 1},
        {"PE data up to ;", B("PE<=abcXYZ;PU;"), 1},
        {"PE without ; runs to the end", B("PE<=abcXYZ"), 1},
        {"PE then unknown", B("PEabc;XX;"), 0},

        // Escape sequences, keyed first on the third byte.
        {"ESC E CR LF skips two",
         B("\x1b"
           "E\r\nIN;"sv),
         1},
        {"ESC E then another sequence",
         B("\x1b"
           "E\x1b%0BIN;SP1;"sv),
         1},
        {"ESC E PU is read by the P rule",
         B("\x1b"
           "EPU;SP1;"sv),
         0},
        {"ESC %-1B skips five", B("\x1b%-1BIN;"sv), 1},
        {"ESC %1B skips four", B("\x1b%1BIN;"sv), 1},
        {"ESC %-1B then unknown", B("\x1b%-1BXIN;"sv), 0},
        {"ESC & skips five", B("\x1b&l1OIN;"sv), 1},
        {"ESC * without T or Y runs to the end", B("\x1b*c100GQQ;"sv), 1},
        {"ESC * up to T", B("\x1b*c5TQQ;"sv), 0},
        {"ESC * up to Y", B("\x1b*p0x0YIN;"sv), 1},
        {"ESC other skips two",
         B("\x1b"
           "9\x1b%0BIN;"sv),
         1},
        {"ESC .J skips three", B("\x1b.JIN;"sv), 1},
        {"ESC .J: skips four", B("\x1b.J:IN;"sv), 1},
        {"ESC .J; skips four", B("\x1b.J;XX;"sv), 0},
        {"ESC .J at the end", B("\x1b.J"sv), 1},
        {"ESC ( skips three", B("\x1b.(IN;"sv), 1},
        {"ESC .) to the next ESC", B("\x1b.)XX;\x1b.JIN;"sv), 1},
        {"ESC .) without ESC runs to the end", B("\x1b.)XX;QQ"sv), 1},
        {"ESC .I past the colon", B("\x1b.I81;;17:IN;"sv), 1},
        {"ESC .I past the colon then unknown", B("\x1b.I8:XX;"sv), 0},
        {"ESC .I without colon runs to the end", B("\x1b.I81;XX;"sv), 1},
        {"ESC .@ past the colon", B("\x1b.@1:XX;"sv), 0},
        {"ESC .P digits and colon", B("\x1b.P123:IN;"sv), 1},
        {"ESC .P digits then text", B("\x1b.P12XX;"sv), 0},
        {"ESC .P digits then instruction", B("\x1b.P12IN;"sv), 1},
        {"ESC .P digits to the end", B("\x1b.P123"sv), 1},
        {"ESC .Q; skips four", B("\x1b.Q;XX;"sv), 0},
        {"ESC with two bytes left is no sequence",
         B("IN;\x1b"
           "E"sv),
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Hpgl(c.header), c.expected);
    }
}

// Parameters are skipped a word at a time: whatever their length, and
// whatever lies among them ("@" and DEL look like the bytes that end them),
// they end at the first letter, ESC or ";" and never run past the header.
TEST(Hpgl, ParametersEndAtEveryOffsetOfAWord) {
    for (const char *filler : {"1", "@", "\x7f", "-2.5,"}) {
        for (size_t count = 0; count < 20; ++count) {
            std::string params;
            while (params.size() < count) params += filler;
            params.resize(count);
            for (const auto &[end, expected] : {std::pair{"XX;", 0}, std::pair{"PU;", 1}, std::pair{";XX;", 0},
                                                std::pair{"\x1b%0BXX;", 0}, std::pair{"", 1}}) {
                const std::string text = "PA" + params + end;
                EXPECT_EQ(orv::DetectHpgl(orv::HeaderView(reinterpret_cast<const uint8_t *>(text.data()),
                                                          static_cast<int32_t>(text.size()))),
                          expected)
                    << text;
            }
        }
    }
}

TEST(Hpgl, EmptyHeaderIsNotRecognised) { EXPECT_EQ(orv::DetectHpgl(orv::HeaderView()), 0); }

// Every mnemonic is accepted, in either case, and no other pair of letters.
TEST(Hpgl, EveryMnemonicAndNoOther) {
    const std::string names =
        "AA AC AD AF AH AP AR AS AT BL BP CA CC CF CI CM CP CR CS CT CV DC DF DI DL DP DR DS DT DV "
        "EA EC EP ER ES EW FI FN FP FR FS FT GC GM GP IM IN IP IR IV IW KY LA LB LO LT MC MG MT NP "
        "NR OA OC OD OE OF OG OH OI OK OL OO OP OS OT OW PA PB PC PD PE PG PM PR PS PT PU PW QL RA "
        "RF RO RP RR RT SA SB SC SD SG SI SL SM SP SR SS ST SV TD TL TR UC UF UL VS WD WG WU XT YT";
    int count = 0;
    for (size_t i = 0; i + 1 < names.size(); i += 3, ++count) {
        std::string name = names.substr(i, 2);
        SCOPED_TRACE(name);
        EXPECT_EQ(Hpgl(orvtest::ToBytes("IN;" + name + ";IN;SP1;")), 1);
        std::string lower = {static_cast<char>(name[0] | 0x20), static_cast<char>(name[1] | 0x20)};
        EXPECT_EQ(Hpgl(orvtest::ToBytes("in;" + lower + ";IN;SP1;")), 1);
    }
    EXPECT_EQ(count, 120);

    for (char a = 'A'; a <= 'Z'; ++a) {
        for (char b = 'A'; b <= 'Z'; ++b) {
            std::string name = {a, b};
            if (names.find(name + " ") != std::string::npos || names.ends_with(name)) continue;
            SCOPED_TRACE(name);
            EXPECT_EQ(Hpgl(orvtest::ToBytes("IN;" + name + ";IN;SP1;")), 0);
        }
    }
}

bool HpglThroughAbi(const Bytes &bytes) { return orvtest::IdentifyMemoryInstalled(bytes, {0x0F00}) == 0; }

// Each member of the escape sequences' sets, through the C ABI with the one
// record 0x0F00. After "ESC E c", a rule that skips the right length leaves
// "NR;", and the fallback (ESC and one byte) leaves "c N", no mnemonic.
TEST(Hpgl, EachEscapeRuleOfTheThirdByte) {
    struct Row {
        const char *rule;
        const char *members;
        std::string tail;  // after ESC E c
    };
    const Row rows[] = {
        {"three bytes", "(ABEJKLORUYZ", "NR;NR;"},
        {"up to a colon", "@HIMNT", "X:NR;"},
        {"digits, then a colon or ;", "PQS", "12;NR;"},
        {"up to the next ESC", ")", "XX;\x1b%0BNR;"},
    };
    for (const Row &row : rows) {
        for (const char *c = row.members; *c != '\0'; ++c) {
            SCOPED_TRACE(std::string(row.rule) + ": " + *c);
            EXPECT_TRUE(HpglThroughAbi(orvtest::ToBytes(std::string("\x1b"
                                                                    "E") +
                                                        *c + row.tail)));
        }
    }
    // A third byte of no set falls back to the second byte's rule.
    EXPECT_FALSE(
        HpglThroughAbi(B("\x1b"
                         "EGNR;NR;")));
}

// Each character DT refuses as the label terminator leaves ETX in force, so
// the label runs on to the ETX; an accepted one ends the label at once.
TEST(Hpgl, EachTerminatorThatDtRefuses) {
    for (char t : {'\0', '\x05', '\n', '\r', '\x10', '\x1b'}) {
        SCOPED_TRACE(static_cast<int>(t));
        const std::string header = std::string("DT") + t + ";LBab" + t + "XX\x03NR;";
        EXPECT_TRUE(HpglThroughAbi(orvtest::ToBytes(header)));
    }
    EXPECT_TRUE(HpglThroughAbi(B("DT;LBab;XX\x03NR;"sv)));
    EXPECT_FALSE(HpglThroughAbi(B("DT#;LBab#XX\x03NR;"sv)));
    EXPECT_FALSE(HpglThroughAbi(B("DT\x11;LBab\x11XX\x03NR;"sv)));
}

std::string Relative(const orvtest::CorpusEntry &e) { return e.path.substr(orvtest::CorpusDir().size() + 1); }

bool InFolders(const orvtest::CorpusEntry &e, std::initializer_list<const char *> folders) {
    std::string rel = Relative(e);
    for (const char *f : folders)
        if (rel.rfind(std::string(f) + "/", 0) == 0) return true;
    return false;
}

// The plotter and printer files of the corpus: the detector on their first
// 2000 bytes, and the whole identification.
TEST(Hpgl, CorpusFiles) {
    if (orvtest::CorpusDir().empty()) GTEST_SKIP() << "corpus absent";
    int checked = 0;
    for (const orvtest::CorpusEntry &e : orvtest::CorpusManifest()) {
        if (!InFolders(e, {"hpgl", "pcl"})) continue;
        SCOPED_TRACE(Relative(e));
        Bytes bytes = orvtest::ReadFile(e.path);
        Bytes header(bytes.begin(), bytes.begin() + std::min<size_t>(bytes.size(), 2000));
        EXPECT_EQ(Hpgl(header), e.expected == 0x0F00 ? 1 : 0);
        if (e.expected == 0x0F00) {
            orvtest::Answers a = orvtest::IdentifyEveryWay(bytes);
            EXPECT_EQ(a.path, 0x0F00);
            EXPECT_EQ(a.memory, 0x0F00);
            EXPECT_EQ(a.callback, 0x0F00);
        }
        ++checked;
    }
    EXPECT_GE(checked, 15);
}

}  // namespace
