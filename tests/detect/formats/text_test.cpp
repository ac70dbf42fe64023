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

// Checks which charset, if any, is given to a run of bytes, first by calling CheckText on the
// bytes directly and then through ORVDescribe. One table pairs byte strings and a truncated flag
// with the expected charset, and a sweep puts each byte value into plain ASCII. The later tests
// build sources longer than the header, because where a read stops decides whether half a
// character still counts as text. Small builders supply UTF-16 bytes, ASCII with one euro sign in
// it, and a description of bytes in memory. No state passes from one test to the next.
struct Case {
    const char *name;
    Bytes bytes;
    bool truncated;
    const char *charset;  // null: not text
};

// Writes the byte order mark and then each code unit as it stands, without pairing surrogates.
// That lets the table pass a lone \xD83D or \xDC00 and get the ill-formed bytes it needs.
Bytes Utf16(bool bigEndian, const std::u16string &text) {
    Bytes out = bigEndian ? Bytes{0xFE, 0xFF} : Bytes{0xFF, 0xFE};
    for (char16_t u : text) {
        // Splitting by shifts keeps the output the same whatever the host's own byte order: u'h'
        // (0x0068) becomes 68 00 in little endian and 00 68 in big endian.
        const auto hi = static_cast<uint8_t>(u >> 8), lo = static_cast<uint8_t>(u & 0xFF);
        out.push_back(bigEndian ? hi : lo);
        out.push_back(bigEndian ? lo : hi);
    }
    return out;
}

// Several rows repeat the same bytes with the other truncated flag: an unfinished character or
// escape is forgiven when the read stopped there and counts against the text when the source ends
// there. Some literals are split after a \x escape because such an escape takes in every hex digit
// that follows, so "\x85def" in one piece would not be the byte 0x85 and three letters.
const Case kCases[] = {
    {"ascii with every white space", Lit("a\tb\nc\vd\fe\rf g"), false, "us-ascii"},
    {"utf-8", Lit("caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"), false, "utf-8"},
    {"utf-8 byte order mark, ascii after it", Lit("\xEF\xBB\xBFplain"), false, "utf-8"},
    {"utf-8 cut where the read ended", Lit("price \xE2\x82"), true, "utf-8"},
    {"utf-8 cut where the source ends", Lit("price \xE2\x82"), false, "windows-1252"},
    {"cut, but ill formed so far", Lit("x \xE0\x80"), true, "windows-1252"},
    {"overlong form is 8-bit", Lit("x \xC0\xAF y"), false, "iso-8859-1"},
    {"surrogate in utf-8 is 8-bit", Lit("x \xED\xA0\x80 y"), false, "windows-1252"},
    {"above U+10FFFF is 8-bit", Lit("x \xF4\x90\x80\x80"), false, "unknown-8bit"},
    {"latin-1", Lit("na\xEFve gar\xE7on \xA9 \xFF"), false, "iso-8859-1"},
    {"raw C1 bytes of windows-1252", Lit("smart \x93quotes\x94 \x96 \x80"), false, "windows-1252"},
    {"a C1 byte windows-1252 leaves undefined", Lit("smart \x93quotes\x94 \x81"), false, "unknown-8bit"},
    // `file` takes a raw NEL byte for ASCII text; it is windows-1252's
    // ellipsis here.
    {"raw NEL byte",
     Lit("abc\x85"
         "def"),
     false, "windows-1252"},
    {"utf-16le", Utf16(false, u"h\u00E9llo\r\n\U0001F600"), false, "utf-16le"},
    {"utf-16be", Utf16(true, u"h\u00E9llo\t\u20AC"), false, "utf-16be"},
    {"utf-16 odd byte at the end",
     [] {
         // The mark and two units make 6 bytes, and the extra 'c' makes 7, half a unit. With
         // nothing left to read, that half rules UTF-16 out.
         Bytes b = Utf16(false, u"ab");
         b.push_back('c');
         return b;
     }(),
     false, nullptr},
    {"utf-16 odd byte where the read ended",
     [] {
         // The same 7 bytes as in the row before, but here the rest of the last unit may lie
         // beyond the read, so the charset stands.
         Bytes b = Utf16(false, u"ab");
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
    // Terminal output and formatted manual pages: escape sequences,
    // overstrikes and form feeds are text; the controls around them are not.
    {"escape sequences", Lit("\x1B[1mbold\x1B[0m \x1B(B\x1B]0;title"), false, "us-ascii"},
    {"ESC at the end", Lit("abc\x1B"), false, nullptr},
    {"ESC where the read ended", Lit("abc\x1B"), true, "us-ascii"},
    {"ESC before a control", Lit("a\x1B\x01"), false, nullptr},
    {"ESC in 8-bit text", Lit("caf\xE9 \x1B[1m"), false, "iso-8859-1"},
    {"BEL", Lit("ring\a"), false, nullptr},
    {"backspace overstrike", Lit("N\bNA\bAM\bME\bE _\bu_\bn"), false, "us-ascii"},
    {"overstrike of a UTF-8 letter", Lit("\xC3\xA9\b\xC3\xA9"), false, "utf-8"},
    {"backspace first", Lit("\bab"), false, nullptr},
    {"backspace at the end", Lit("ab\b"), false, nullptr},
    {"two backspaces", Lit("a\b\bb"), false, nullptr},
    {"form feed between pages", Lit("page one\fpage two"), false, "us-ascii"},
    {"shift out without a designation",
     Lit("a\x0E"
         "b\x0F"),
     false, nullptr},
    // ISO-2022 by its first designation of a double-byte set.
    {"iso-2022-jp", Lit("\x1B$B$3$s$K$A$O@$3&\x1B(B\n"), false, "iso-2022-jp"},
    {"iso-2022-kr", Lit("\x1B$)C\x0E>H3gGO<<?d\x0F\n"), false, "iso-2022-kr"},
    {"iso-2022-cn", Lit("\x1B$)A\x0E<;JuQ'\x0F\n"), false, "iso-2022-cn"},
    {"another escape first", Lit("\x1B$Z\x1B$B$3$s\x1B(B"), false, "us-ascii"},
    // Legacy CJK encodings, by their characters' shape and their language's
    // most used ones.
    {"shift_jis",
     Lit("\x82\xB1\x82\xF1\x82\xC9\x82\xBF\x82\xCD\x81"
         "A\x90\xA2\x8A"
         "E\x81"
         "B\x93\xFA\x96{\x8C\xEA\x82\xCC\x83"
         "e\x83L\x83X\x83g\x82\xC5\x82\xB7\x81"
         "B"),
     false, "shift_jis"},
    {"euc-jp",
     Lit("\xA4\xB3\xA4\xF3\xA4\xCB\xA4\xC1\xA4\xCF\xA1\xA2\xC0\xA4\xB3\xA6\xA1\xA3\xC6\xFC\xCB\xDC\xB8\xEC\xA4"
         "\xCE\xA5\xC6\xA5\xAD"),
     false, "euc-jp"},
    {"euc-kr", Lit("\xBE\xC8\xB3\xE7\xC7\xCF\xBC\xBC\xBF\xE4 \xBC\xBC\xB0\xE8. \xC7\xD1\xB1\xB9\xBE\xEE"), false,
     "euc-kr"},
    {"gb18030",
     Lit("\xC4\xE3\xBA\xC3\xCA\xC0\xBD\xE7\xA3\xAC\xD5\xE2\xCA\xC7\xD6\xD0\xCE\xC4\xCE\xC4\xB1\xBE\xA1\xA3"),
     false, "gb18030"},
    {"gb18030 four-byte characters", Lit("\x81\x30\x81\x30\x81\x30\x81\x31\xC4\xE3\xBA\xC3\xCA\xC0\xBD\xE7"),
     false, "gb18030"},
    {"big5",
     Lit("\xA7"
         "A\xA6n\xA5@\xAC\xC9\xA1"
         "A\xB3o\xAC"
         "O\xA4\xA4\xA4\xE5\xA4\xE5\xA5\xBB\xA1"
         "C"),
     false, "big5"},
    {"three CJK characters are too few", Lit("\xC4\xE3\xBA\xC3\xCA\xC0"), false, "iso-8859-1"},
    {"Latin-1 letters between ASCII ones",
     Lit("M\xFCller f\xFCr Gr\xF6\xDF"
         "e \xE0 la cr\xE8me br\xFBl\xE9"
         "e na\xEF"
         "ve"),
     false, "iso-8859-1"},
    {"CJK pairs cut where the read ended", Lit("\xC4\xE3\xBA\xC3\xCA\xC0\xBD\xE7\xA3\xAC\xD5"), true, "gb18030"},
    // UTF-32, with and without its byte order mark.
    {"utf-32le", Lit("\xFF\xFE\0\0h\0\0\0i\0\0\0\n\0\0\0\x00\xF6\x01\0"), false, "utf-32le"},
    {"utf-32be", Lit("\0\0\xFE\xFF\0\0\0h\0\0\0i\0\0\0\n"), false, "utf-32be"},
    {"utf-32le without a mark", Lit("h\0\0\0i\0\0\0 \0\0\0t\0\0\0o\0\0\0\n\0\0\0"), false, "utf-32le"},
    {"utf-32be without a mark", Lit("\0\0\0h\0\0\0i\0\0\0 \0\0\0t\0\0\0o\0\0\0\n"), false, "utf-32be"},
    {"utf-32 without a mark nor white space", Lit("h\0\0\0i\0\0\0t\0\0\0o\0\0\0"), false, nullptr},
    {"small integers are no utf-32", Lit("\x01\0\0\0\x02\0\0\0\x20\0\0\0"), false, nullptr},
    {"utf-32 surrogate", Lit("\xFF\xFE\0\0a\0\0\0\x00\xD8\0\0"), false, nullptr},
    {"utf-32 above U+10FFFF", Lit("\0\0\xFE\xFF\0\x11\0\0"), false, nullptr},
    {"utf-32 cut unit at the end", Lit("\xFF\xFE\0\0a\0\0\0b\0"), false, nullptr},
    {"utf-32 cut unit where the read ended", Lit("\xFF\xFE\0\0a\0\0\0b\0"), true, "utf-32le"},
    {"DEL", Lit("rub\x7Fout"), false, nullptr},
    {"decoded C1 in utf-8", Lit("next \xC2\x85line \xC3\xA9"), false, nullptr},
    {"control in 8-bit text", Lit("caf\xE9\x01"), false, nullptr},
};

TEST(Text, Charsets) {
    for (const Case &c : kCases) {
        // Adds the row's name to the failures below, which would otherwise not tell which row they
        // belong to.
        SCOPED_TRACE(c.name);
        const orv::TextCheck t = orv::CheckText(
            orv::HeaderView(c.bytes.data(), static_cast<int32_t>(c.bytes.size())), c.truncated);
        if (c.charset == nullptr) {
            // The message is evaluated only when the check fails, and then charset is not null, so
            // streaming it is well defined.
            EXPECT_EQ(t.charset, nullptr) << t.charset;
        } else {
            // ASSERT ends the whole test at the first row wrongly taken for no text, and the rows
            // after it do not run. The EXPECT checks let the loop go on.
            ASSERT_NE(t.charset, nullptr) << t.why << " at " << t.badOffset;
            EXPECT_STREQ(t.charset, c.charset);
        }
    }
}

// Runs the whole detection on bytes in memory. The description is zeroed and its size field set
// before the call, and the code field takes the call's return value afterwards. The source points
// into the caller's bytes, which therefore have to outlive the call.
ORVDescription DescribeMemory(const Bytes &bytes) {
    ORVDescription d{};
    d.size = sizeof d;
    ORVMemorySource memory{bytes.data(), static_cast<uint32_t>(bytes.size())};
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
        // The five byte values to which windows-1252 assigns no character. Every other value from
        // 0x80 to 0x9F is expected to give windows-1252.
        const bool undefined1252 = b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
        // If a word is eight bytes, 19 bytes make two full words and three left over, so each
        // value is tried at every place of a word and also in the tail.
        for (size_t at = 0; at < 19; ++at) {
            // ESC before a printable byte, a backspace between two: text.
            const bool textControl = (b == 0x1B && at < 18) || (b == 0x08 && at > 0 && at < 18);
            // The tests run from low values to high, so each later one can rely on the earlier
            // ones having failed. ESC at 5 is a text control, skips the null and ends as us-ascii,
            // while ESC at 18 has nothing after it and gives null. 0x85 gives windows-1252, 0x81
            // unknown-8bit and 0xE9 iso-8859-1.
            const char *want = ((b < 0x20 && !white) || b == 0x7F) && !textControl ? nullptr
                               : b < 0x80                                          ? "us-ascii"
                               : b < 0xA0 ? (undefined1252 ? "unknown-8bit" : "windows-1252")
                                          : "iso-8859-1";
            // A fresh run for each place, so that only one byte ever differs from 'a'. A single
            // high byte among ASCII cannot be a complete UTF-8 character, which is why utf-8 is
            // never expected here.
            std::string text(19, 'a');
            text[at] = static_cast<char>(b);
            // The flag has to be false: with a cut read, an ESC or a UTF-8 lead byte at place 18
            // would count as unfinished and not as wrong.
            const orv::TextCheck t = orv::CheckText(
                orv::HeaderView(reinterpret_cast<const uint8_t *>(text.data()),
                                static_cast<int32_t>(text.size())),
                false);
            if (want == nullptr) {
                EXPECT_EQ(t.charset, nullptr) << "byte " << b << " at " << at;
                // The reported offset has to be that of the odd byte itself, not the start of the
                // word it was read in.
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
    // The ASCII before it fills bytes 0 to 1998, so E2 falls on 1999, the last byte of the header,
    // and 82 and AC on 2000 and 2001.
    const Bytes euro = Lit("\xE2\x82\xAC tail\n");
    bytes.insert(bytes.end(), euro.begin(), euro.end());
    // Going through ORVDescribe and not CheckText leaves it to the library to work out that the
    // header was cut, where the table states it by hand.
    const ORVDescription d = DescribeMemory(bytes);
    EXPECT_EQ(d.code, 0x1200);
    EXPECT_EQ(d.origin, ORV_ORIGIN_TEXT);
    EXPECT_STREQ(d.charset, "utf-8");
    // The same bytes ending inside the sequence are no longer UTF-8: its
    // lead byte alone is a Latin-1 letter.
    bytes.resize(2000);
    EXPECT_STREQ(DescribeMemory(bytes).charset, "iso-8859-1");
}

}  // namespace

namespace {

// ASCII lines with one UTF-8 character at `at`, `size` bytes in all.
Bytes AsciiWithEuroAt(size_t at, size_t size) {
    const std::string line = "The quick brown fox jumps over the lazy dog.\n";
    Bytes bytes;
    while (bytes.size() < size) bytes.push_back(static_cast<uint8_t>(line[bytes.size() % line.size()]));
    const Bytes euro = Lit("\xE2\x82\xAC");
    // Overwrites three bytes and inserts none, so the total stays at size. The caller has to keep
    // at + 3 within size, or the copy would run past the end.
    std::copy(euro.begin(), euro.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    return bytes;
}

// The charset is decided on the text read (kTextRead bytes), past the
// header: a first UTF-8 character anywhere in it makes utf-8, from memory
// and through a host's callback alike; one past it leaves us-ascii.
TEST(Text, CharsetFromTheTextReadPastTheHeader) {
    // Hides the file's own Case inside this test; only a position and a charset are needed here.
    struct Case {
        size_t at;
        const char *charset;
    };
    const auto bound = static_cast<size_t>(orv::kTextRead);
    // At bound - 3 the three bytes just fit into the read. At bound - 2 the last one falls
    // outside, and the cut character still makes utf-8. At bound none of it is read, so only ASCII
    // is seen.
    for (const Case &c :
         {Case{2100, "utf-8"}, Case{bound - 3, "utf-8"}, Case{bound - 2, "utf-8"}, Case{bound, "us-ascii"}}) {
        // The 500 extra bytes leave room for the character at bound and make the source go on
        // after the read, so that its end is a cut and not the end of the text.
        const Bytes bytes = AsciiWithEuroAt(c.at, bound + 500);
        // Both routes get the same bytes and have to agree; a failure in one alone points to how
        // that source is read, not to the charset rules.
        EXPECT_STREQ(DescribeMemory(bytes).charset, c.charset) << "at " << c.at;
        orvtest::CallbackHost host(bytes);
        host.maxChunk = 1000;
        ORVDescription d{};
        d.size = sizeof d;
        ORVDescribe(nullptr, "", nullptr, 0, &host, &orvtest::CallbackHost::Callback, &d);
        EXPECT_STREQ(d.charset, c.charset) << "at " << c.at << " through a callback";
    }
    // A control byte past the header leaves the header's charset.
    Bytes late = AsciiWithEuroAt(100, 6000);
    // The euro at 100 lies within the header and the NUL at 5000 far beyond it, so the utf-8
    // already found has to survive.
    late[5000] = 0;
    EXPECT_STREQ(DescribeMemory(late).charset, "utf-8");
    // Now the NUL comes before the euro at 5500. The header holds ASCII only, and the character
    // after the NUL must not change the answer.
    late = AsciiWithEuroAt(5500, 6000);
    late[5000] = 0;
    EXPECT_STREQ(DescribeMemory(late).charset, "us-ascii");
}

}  // namespace
