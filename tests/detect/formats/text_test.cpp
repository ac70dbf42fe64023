// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "detect/formats/text.h"
#include "orvtype/orvtype.h"
#include "support/sources.h"

namespace {

using orvtest::Bytes;
using orvtest::Lit;

struct Case {
    const char *name;
    Bytes bytes;
    // True when the read stopped before the source did, so a sequence left incomplete at the end
    // may still be completed; false when the source really ends there.
    bool truncated;
    const char *charset;  // null: not text
};

// Writes the byte order mark and then each 16-bit unit in the chosen order. Surrogates are not
// checked or joined, so a lone one can be built. U+1F600 is the units D83D DE00, which come out
// little-endian as 3D D8 00 DE.
Bytes Utf16(bool bigEndian, const std::u16string &text) {
    Bytes out = bigEndian ? Bytes{0xFE, 0xFF} : Bytes{0xFF, 0xFE};
    for (char16_t u : text) {
        const auto hi = static_cast<uint8_t>(u >> 8), lo = static_cast<uint8_t>(u & 0xFF);
        out.push_back(bigEndian ? hi : lo);
        out.push_back(bigEndian ? lo : hi);
    }
    return out;
}

const Case kCases[] = {
    {"ascii with every white space", Lit("a\tb\nc\vd\fe\rf g"), false, "us-ascii"},
    {"utf-8", Lit("caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"), false, "utf-8"},
    {"utf-8 byte order mark, ascii after it", Lit("\xEF\xBB\xBFplain"), false, "utf-8"},
    {"utf-8 cut where the read ended", Lit("price \xE2\x82"), true, "utf-8"},
    {"utf-8 cut where the source ends", Lit("price \xE2\x82"), false, "unknown-8bit"},
    {"cut, but ill formed so far", Lit("x \xE0\x80"), true, "unknown-8bit"},
    {"overlong form is 8-bit", Lit("x \xC0\xAF y"), false, "iso-8859-1"},
    {"surrogate in utf-8 is 8-bit", Lit("x \xED\xA0\x80 y"), false, "unknown-8bit"},
    {"above U+10FFFF is 8-bit", Lit("x \xF4\x90\x80\x80"), false, "unknown-8bit"},
    {"latin-1", Lit("na\xEFve gar\xE7on \xA9 \xFF"), false, "iso-8859-1"},
    {"raw C1 bytes", Lit("smart \x93quotes\x94"), false, "unknown-8bit"},
    // `file` takes a raw NEL byte for ASCII text; it is a C1 byte here.
    {"raw NEL byte",
     Lit("abc\x85"
         "def"),
     false, "unknown-8bit"},
    {"utf-16le", Utf16(false, u"h\u00E9llo\r\n\U0001F600"), false, "utf-16le"},
    {"utf-16be", Utf16(true, u"h\u00E9llo\t\u20AC"), false, "utf-16be"},
    {"utf-16 odd byte at the end",
     [] {
         Bytes b = Utf16(false, u"ab");
         // Two bytes of mark, four of text and this one make seven, which leaves half a unit at
         // the end of the source.
         b.push_back('c');
         return b;
     }(),
     false, nullptr},
    {"utf-16 odd byte where the read ended",
     [] {
         Bytes b = Utf16(false, u"ab");
         // The same seven bytes pass here, because the other half of the unit may lie beyond the
         // read.
         b.push_back('c');
         return b;
     }(),
     true, "utf-16le"},
    {"utf-16 high surrogate cut by the read", Utf16(true, u"a\xD83D"), true, "utf-16be"},
    {"utf-16 high surrogate at the end", Utf16(true, u"a\xD83D"), false, nullptr},
    {"utf-16 lone low surrogate", Utf16(false, u"a\xDC00"), false, nullptr},
    {"utf-16 NUL", Utf16(false, std::u16string(u"a\0b", 3)), false, nullptr},
    {"utf-16 C1 code point", Utf16(true, u"a\u0085b"), false, nullptr},
    {"NUL", Lit("ab\0cd"), false, nullptr},
    {"ESC", Lit("\x1B[1mbold"), false, nullptr},
    {"BEL", Lit("ring\a"), false, nullptr},
    {"backspace overstrike", Lit("b\bbo\bol\bld"), false, nullptr},
    {"DEL", Lit("rub\x7Fout"), false, nullptr},
    {"decoded C1 in utf-8", Lit("next \xC2\x85line \xC3\xA9"), false, nullptr},
    {"control in 8-bit text", Lit("caf\xE9\x01"), false, nullptr},
};

TEST(Text, Charsets) {
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        const orv::TextCheck t = orv::CheckText(
            orv::HeaderView(c.bytes.data(), static_cast<int32_t>(c.bytes.size())), c.truncated);
        if (c.charset == nullptr) {
            // The message is streamed only when the check fails, and then charset is not null.
            EXPECT_EQ(t.charset, nullptr) << t.charset;
        } else {
            // An ASSERT leaves the whole test, so the cases after a failing one are not run.
            ASSERT_NE(t.charset, nullptr) << t.why << " at " << t.badOffset;
            EXPECT_STREQ(t.charset, c.charset);
        }
    }
}

ORVDescription DescribeMemory(const Bytes &bytes) {
    // Zeroed first, so a field that the call leaves alone reads as null or zero in the
    // expectations.
    ORVDescription d{};
    d.size = sizeof d;
    ORVMemorySource memory{bytes.data(), static_cast<uint32_t>(bytes.size())};
    // The result code is stored last and replaces whatever the call may have left in that field.
    d.code = ORVDescribe(nullptr, "", nullptr, 0, &memory, nullptr, &d);
    return d;
}

// A UTF-8 file whose only non-ASCII character straddles the 2000th byte:
// the header holds its first byte only, and it is still utf-8.
// Every byte value at every place of a run of ASCII that the check reads a
// word at a time: the charset is the one that byte alone decides.
TEST(Text, EachByteAtEachPlaceOfAWord) {
    for (int b = 0; b < 256; ++b) {
        const bool white = b >= 0x09 && b <= 0x0D;
        // The other 18 bytes are ASCII, so a byte from 80 up can never be part of a valid UTF-8
        // sequence and is judged by the 8-bit rule: 85 gives "unknown-8bit" and E9 gives
        // "iso-8859-1".
        const char *want = (b < 0x20 && !white) || b == 0x7F ? nullptr
                           : b < 0x80                        ? "us-ascii"
                           : b < 0xA0                        ? "unknown-8bit"
                                                             : "iso-8859-1";
        // Nineteen is not a multiple of four or eight, so the places include the bytes left over
        // after the last full word as well as each place within a word.
        for (size_t at = 0; at < 19; ++at) {
            std::string text(19, 'a');
            text[at] = static_cast<char>(b);
            const orv::TextCheck t = orv::CheckText(
                orv::HeaderView(reinterpret_cast<const uint8_t *>(text.data()),
                                static_cast<int32_t>(text.size())),
                false);
            if (want == nullptr) {
                EXPECT_EQ(t.charset, nullptr) << "byte " << b << " at " << at;
                // The offset has to be that of the byte itself, not the start of the word it was
                // read in.
                EXPECT_EQ(t.badOffset, static_cast<int64_t>(at)) << "byte " << b << " at " << at;
            } else {
                EXPECT_STREQ(t.charset, want) << "byte " << b << " at " << at;
            }
        }
    }
}

TEST(Text, Utf8SequenceCutByTheHeaderEnd) {
    const std::string line = "The quick brown fox jumps over the lazy dog.\n";
    Bytes bytes;
    while (bytes.size() < 1999) bytes.push_back(static_cast<uint8_t>(line[bytes.size() % line.size()]));
    // The bytes before it fill offsets 0 to 1998, so E2 lands at 1999, the last byte of a
    // 2000-byte header, and 82 AC fall outside it.
    const Bytes euro = Lit("\xE2\x82\xAC tail\n");
    bytes.insert(bytes.end(), euro.begin(), euro.end());
    const ORVDescription d = DescribeMemory(bytes);
    EXPECT_EQ(d.code, 0x1200);
    // The code alone does not settle this, since NAPLPS pictures share 0x1200; the origin tells
    // the two apart.
    EXPECT_EQ(d.origin, ORV_ORIGIN_TEXT);
    EXPECT_STREQ(d.charset, "utf-8");
    // The same bytes ending inside the sequence are no longer UTF-8: its
    // lead byte alone is a Latin-1 letter.
    bytes.resize(2000);
    EXPECT_STREQ(DescribeMemory(bytes).charset, "iso-8859-1");
}

}  // namespace
