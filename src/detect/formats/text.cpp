// SPDX-License-Identifier: MIT
#include "detect/formats/text.h"

#include <array>
#include <cstring>

#include "stream/bytes.h"

namespace orv {

int Utf8Length(const uint8_t *s, int64_t size, int64_t i) {
    const uint8_t c = s[i];
    if (c < 0x80) return 1;
    int n;
    uint8_t lo = 0x80, hi = 0xBF;  // range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0) lo = 0xA0;  // overlong
        if (c == 0xED) hi = 0x9F;  // surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0) lo = 0x90;  // overlong
        if (c == 0xF4) hi = 0x8F;  // above U+10FFFF
    } else {
        return 0;
    }
    for (int k = 1; k < n; ++k) {
        if (i + k >= size) return -1;
        const uint8_t b = s[i + k];
        if (k == 1 ? b < lo || b > hi : b < 0x80 || b > 0xBF) return 0;
    }
    return n;
}

namespace {

// Tab, line feed, vertical tab, form feed, carriage return.
constexpr bool IsWhiteSpace(uint32_t c) { return c >= 0x09 && c <= 0x0D; }

// C0 controls but white space, and DEL.
constexpr bool IsStrayC0(uint32_t c) { return (c < 0x20 && !IsWhiteSpace(c)) || c == 0x7F; }
constexpr bool IsC1(uint32_t c) { return c >= 0x80 && c <= 0x9F; }

constexpr uint8_t kEsc = 0x1B, kBackspace = 0x08, kShiftOut = 0x0E, kShiftIn = 0x0F;

// A byte that may stand beside a control in text: printable ASCII or any
// byte of a character above it.
constexpr bool IsPrintableByte(int c) { return c >= 0x20 && c != 0x7F; }

// The controls that terminal output, formatted manual pages and ISO-2022
// text hold: an ESC that a printable byte follows (a control sequence
// "ESC [", a set's designation "ESC ( B", "ESC $ B"), a backspace between
// two printable bytes (an overstrike: "X\bX" bold, "_\bX" underlined), and
// the shifts of ISO-2022-KR once it has designated its set (`shifts`).
bool IsTextControl(const uint8_t *h, int64_t n, int64_t i, bool truncated, bool shifts) {
    const int next = i + 1 < n ? h[i + 1] : truncated ? 'x' : -1;
    switch (h[i]) {
        case kEsc: return IsPrintableByte(next);
        case kBackspace: return i > 0 && IsPrintableByte(h[i - 1]) && IsPrintableByte(next);
        case kShiftOut:
        case kShiftIn: return shifts;
        default: return false;
    }
}

// ISO-2022-KR designates its set with ESC $ ) C before shifting to it.
bool DesignatesShiftedSet(const uint8_t *h, int64_t n, int64_t i) {
    return h[i] == kEsc && i + 2 < n && h[i + 1] == '$' && h[i + 2] == ')';
}

TextCheck NotText(int64_t offset, const char *why) { return TextCheck{nullptr, offset, why}; }

const char *ControlWhy(uint32_t c) { return c == 0 ? "a NUL" : "a control character"; }

TextCheck Utf16(const uint8_t *h, int64_t n, bool truncated, bool bigEndian) {
    auto unit = [&](int64_t i) -> uint32_t {
        return bigEndian ? static_cast<uint32_t>(h[i] << 8 | h[i + 1])
                         : static_cast<uint32_t>(h[i + 1] << 8 | h[i]);
    };
    int64_t i = 2;
    for (; i + 1 < n; i += 2) {
        const uint32_t u = unit(i);
        if (u >= 0xDC00 && u <= 0xDFFF) return NotText(i, "a lone low surrogate");
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 3 >= n) {
                if (truncated) break;
                return NotText(i, "a high surrogate at the end");
            }
            const uint32_t low = unit(i + 2);
            if (low < 0xDC00 || low > 0xDFFF) return NotText(i, "a high surrogate without its low one");
            i += 2;
            continue;
        }
        if (IsStrayC0(u) || IsC1(u)) return NotText(i, ControlWhy(u));
    }
    if (i < n && !truncated && i + 1 == n) return NotText(i, "an odd byte at the end");
    return TextCheck{bigEndian ? "utf-16be" : "utf-16le", 0, ""};
}

// UTF-32 from `start` (past a byte order mark, or 0): every unit a scalar
// value that text holds. Without the mark, the bytes must also look like
// text: more than half of the units ASCII and at least one white space, so
// that an array of small integers is no text.
TextCheck Utf32(const uint8_t *h, int64_t n, bool truncated, bool bigEndian, int64_t start) {
    int64_t ascii = 0, white = 0, i = start;
    for (; i + 3 < n; i += 4) {
        const uint32_t u = bigEndian ? LoadBe32(h + i) : LoadLe32(h + i);
        if (u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) return NotText(i, "no Unicode scalar value");
        if (IsStrayC0(u) || IsC1(u)) return NotText(i, ControlWhy(u));
        ascii += u < 0x80;
        white += u == ' ' || IsWhiteSpace(u);
    }
    if (i < n && !truncated) return NotText(i, "a part of a unit at the end");
    if (start == 0 && (ascii * 2 <= (i - start) / 4 || white == 0)) return NotText(0, "no text in UTF-32 units");
    return TextCheck{bigEndian ? "utf-32be" : "utf-32le", 0, ""};
}

// The legacy multibyte encodings of Chinese, Japanese and Korean text. Each
// is tried over every byte above 0x7F: its characters must all be well
// formed, at least kCjkChars of them, most next to another (CJK text runs
// on; a Latin-1 letter stands between ASCII ones), and the share of the
// characters its language uses most must show.
enum class Cjk : uint8_t { ShiftJis, EucJp, EucKr, Big5, Gb18030 };
constexpr int64_t kCjkChars = 4;

struct CjkCount {
    int64_t chars = 0, runs = 0, marked = 0, low = 0;
};

// The length of the character at `i` (a byte above 0x7F): 0 when ill
// formed; `mark` when it is of the language's most used kind; `low` when
// its trail byte lies under 0x80.
int CjkLength(Cjk kind, const uint8_t *h, int64_t n, int64_t i, bool &mark, bool &low) {
    const int c = h[i];
    const int t = i + 1 < n ? h[i + 1] : -1;
    const auto in = [](int b, int lo, int hi) { return b >= lo && b <= hi; };
    mark = false;
    low = t >= 0 && t < 0x80;
    switch (kind) {
        case Cjk::ShiftJis:
            if (in(c, 0xA1, 0xDF)) return 1;  // half-width katakana
            if (!in(c, 0x81, 0x9F) && !in(c, 0xE0, 0xFC)) return 0;
            if (!in(t, 0x40, 0x7E) && !in(t, 0x80, 0xFC)) return 0;
            mark = c == 0x82 || c == 0x83;  // hiragana, katakana
            return 2;
        case Cjk::EucJp: {
            if (c == 0x8E) return in(t, 0xA1, 0xDF) ? 2 : 0;  // half-width katakana
            const int64_t at = c == 0x8F ? i + 1 : i;         // JIS X 0212
            const int a = at < n ? h[at] : -1, b = at + 1 < n ? h[at + 1] : -1;
            if (!in(a, 0xA1, 0xFE) || !in(b, 0xA1, 0xFE)) return 0;
            mark = c == 0xA4 || c == 0xA5;  // hiragana, katakana
            return c == 0x8F ? 3 : 2;
        }
        case Cjk::EucKr:
            if (!in(c, 0xA1, 0xFE) || !in(t, 0xA1, 0xFE)) return 0;
            mark = in(c, 0xB0, 0xC8);  // Hangul syllables
            return 2;
        case Cjk::Big5:
            if (!in(c, 0xA1, 0xF9) || (!in(t, 0x40, 0x7E) && !in(t, 0xA1, 0xFE))) return 0;
            mark = in(c, 0xA4, 0xC6);  // the common characters
            return 2;
        case Cjk::Gb18030:
            if (!in(c, 0x81, 0xFE)) return 0;
            if (in(t, 0x30, 0x39)) {  // four bytes
                const int u = i + 2 < n ? h[i + 2] : -1, v = i + 3 < n ? h[i + 3] : -1;
                return in(u, 0x81, 0xFE) && in(v, 0x30, 0x39) ? 4 : 0;
            }
            if (!in(t, 0x40, 0x7E) && !in(t, 0x80, 0xFE)) return 0;
            mark = in(c, 0xB0, 0xF7) && t >= 0xA1;  // GB2312's hanzi
            return 2;
    }
    return 0;
}

// The counts of `kind` over the bytes, or false where a character is ill
// formed (the last bytes of a read that cut the source are left out).
bool CountCjk(Cjk kind, const uint8_t *h, int64_t n, bool truncated, CjkCount &count) {
    bool previous = false;
    for (int64_t i = 0; i < n;) {
        if (h[i] < 0x80) {
            previous = false;
            ++i;
            continue;
        }
        if (truncated && n - i < 4) return true;  // a character the read may cut
        bool mark = false, low = false;
        const int length = CjkLength(kind, h, n, i, mark, low);
        if (length == 0 || i + length > n) return false;
        count.chars++;
        count.runs += previous;
        count.marked += mark;
        count.low += low;
        previous = true;
        i += length;
    }
    return true;
}

// The legacy CJK encoding of 8-bit text, or null. Japanese shows by its
// kana, Korean by its Hangul syllables and the absence of hanja, Big5 by its
// trail bytes under 0x80, which GB2312's text never has.
const char *CjkCharset(const uint8_t *h, int64_t n, bool truncated) {
    struct Try {
        Cjk kind;
        const char *charset;
        bool (*holds)(const CjkCount &);
    };
    static constexpr Try kTries[] = {
        {Cjk::ShiftJis, "shift_jis", [](const CjkCount &c) { return c.marked * 5 >= c.chars; }},
        {Cjk::EucJp, "euc-jp", [](const CjkCount &c) { return c.marked * 5 >= c.chars; }},
        {Cjk::EucKr, "euc-kr", [](const CjkCount &c) { return c.marked * 10 >= c.chars * 9; }},
        {Cjk::Big5, "big5", [](const CjkCount &c) { return c.low * 10 >= c.chars && c.marked * 2 >= c.chars; }},
        {Cjk::Gb18030, "gb18030", [](const CjkCount &c) { return c.marked * 2 >= c.chars; }},
    };
    for (const Try &t : kTries) {
        CjkCount count;
        if (!CountCjk(t.kind, h, n, truncated, count)) continue;
        if (count.chars >= kCjkChars && count.runs * 2 >= count.chars && t.holds(count)) return t.charset;
    }
    return nullptr;
}

// The C1 bytes that windows-1252 leaves undefined.
constexpr bool UndefinedIn1252(uint8_t c) {
    return c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
}

// 8-bit text: a legacy CJK encoding where its characters show; else
// ISO-8859-1 (printable Latin-1 above 0x7F), windows-1252 where C1 bytes
// stand and each is one it defines (quotes, dashes, the euro sign), and
// unknown-8bit where one is not.
TextCheck EightBit(const uint8_t *h, int64_t n, bool truncated) {
    bool c1 = false, undefined = false, shifts = false, controls = false;
    for (int64_t i = 0; i < n; ++i) {
        const uint8_t c = h[i];
        if (DesignatesShiftedSet(h, n, i)) shifts = true;
        if (IsStrayC0(c)) {
            if (!IsTextControl(h, n, i, truncated, shifts)) return NotText(i, ControlWhy(c));
            controls = true;
        }
        if (IsC1(c)) {
            c1 = true;
            undefined = undefined || UndefinedIn1252(c);
        }
    }
    const char *cjk = CjkCharset(h, n, truncated);
    if (cjk == nullptr) cjk = !c1 ? "iso-8859-1" : undefined ? "unknown-8bit" : "windows-1252";
    return TextCheck{cjk, 0, "", controls};
}

// Bytes that may stand in ASCII text: printable characters and white space.
constexpr auto kPlainAscii = [] {
    std::array<bool, 256> plain{};
    for (int c = 0; c < 0x80; ++c) plain[static_cast<size_t>(c)] = !IsStrayC0(static_cast<uint32_t>(c));
    return plain;
}();

// The first offset from `i` on whose byte is no plain ASCII, or n. Most text
// is ASCII: sixteen bytes at a time as a vector (each lane tested on its
// own; the compiler lowers it to the target's vector or scalar code), else
// a table lookup a byte; never a sequence decode.
int64_t SkipPlainAscii(const uint8_t *h, int64_t n, int64_t i) {
    using Lanes = uint8_t __attribute__((vector_size(16)));
    while (i + 16 <= n) {
        Lanes v;
        std::memcpy(&v, h + i, sizeof v);
        // High bytes, controls but white space (09 to 0D), and DEL.
        const Lanes bad = (v >= 0x80) | ((v < 0x20) & ((v < 0x09) | (v > 0x0D))) | (v == 0x7F);
        uint64_t halves[2];
        std::memcpy(halves, &bad, sizeof halves);
        if ((halves[0] | halves[1]) != 0) break;
        i += 16;
    }
    while (i < n && kPlainAscii[h[i]]) ++i;
    return i;
}

// 7-bit text that designates a double-byte set: the ISO-2022 encoding its
// first such designation (ESC $ ...) names.
const char *Iso2022(const uint8_t *h, int64_t n, int64_t at) {
    const int a = at + 2 < n ? h[at + 2] : -1, b = at + 3 < n ? h[at + 3] : -1;
    if (a == '@' || a == 'B' || (a == '(' && (b == 'D' || b == 'Q'))) return "iso-2022-jp";
    if (a == ')' && b == 'C') return "iso-2022-kr";
    if ((a == ')' && (b == 'A' || b == 'G' || b == 'E')) || (a == '*' && b == 'H')) return "iso-2022-cn";
    return nullptr;
}

TextCheck Utf8OrAscii(const uint8_t *h, int64_t n, bool truncated) {
    bool ascii = true, shifts = false, controls = false;
    int64_t designation = -1;  // the first ESC $
    int64_t i = 0;
    if (n >= 3 && h[0] == 0xEF && h[1] == 0xBB && h[2] == 0xBF) {
        ascii = false;  // a byte order mark says UTF-8
        i = 3;
    }
    while ((i = SkipPlainAscii(h, n, i)) < n) {
        const int length = Utf8Length(h, n, i);
        // A sequence cut where the read ended is UTF-8 as far as it goes.
        if (length < 0 && truncated) return TextCheck{"utf-8", 0, "", controls};
        if (length <= 0) return EightBit(h, n, truncated);
        uint32_t c = h[i];
        if (length == 2) c = (h[i] & 0x1Fu) << 6 | (h[i + 1] & 0x3Fu);
        if (length > 1) ascii = false;
        if (length == 1) {
            if (DesignatesShiftedSet(h, n, i)) shifts = true;
            if (c == kEsc && designation < 0 && i + 1 < n && h[i + 1] == '$') designation = i;
            if (IsTextControl(h, n, i, truncated, shifts)) {
                c = ' ';
                controls = true;
            }
        }
        if (IsStrayC0(c) || IsC1(c)) return NotText(i, ControlWhy(c));
        i += length;
    }
    if (ascii && designation >= 0)
        if (const char *iso = Iso2022(h, n, designation)) return TextCheck{iso, 0, "", controls};
    return TextCheck{ascii ? "us-ascii" : "utf-8", 0, "", controls};
}

}  // namespace

TextCheck CheckText(HeaderView h, bool truncated) {
    const uint8_t *p = h.data();
    const int64_t n = h.size();
    if (n >= 4 && p[0] == 0xFF && p[1] == 0xFE && p[2] == 0 && p[3] == 0) return Utf32(p, n, truncated, false, 4);
    if (n >= 4 && p[0] == 0 && p[1] == 0 && p[2] == 0xFE && p[3] == 0xFF) return Utf32(p, n, truncated, true, 4);
    if (n >= 2 && p[0] == 0xFF && p[1] == 0xFE) return Utf16(p, n, truncated, false);
    if (n >= 2 && p[0] == 0xFE && p[1] == 0xFF) return Utf16(p, n, truncated, true);
    // UTF-32 without a mark: a NUL in the first unit, which 8-bit text never holds.
    if (n >= 4 && (p[3] == 0 || p[0] == 0)) {
        const TextCheck wide = Utf32(p, n, truncated, p[0] == 0, 0);
        if (wide.charset != nullptr) return wide;
    }
    return Utf8OrAscii(p, n, truncated);
}

TextCheck CheckTextPast(HeaderView h, int64_t from, const TextCheck &first, bool truncated) {
    if (std::strncmp(first.charset, "utf-", 4) == 0) return first;
    if (std::strcmp(first.charset, "us-ascii") != 0) return CheckText(h, truncated);
    // ASCII up to `from`: only the bytes after it are looked at, unless they
    // are 8-bit, which every byte decides.
    TextCheck rest = Utf8OrAscii(h.data() + from, h.size() - from, truncated);
    if (rest.charset == nullptr) return NotText(from + rest.badOffset, rest.why);
    if (std::strcmp(rest.charset, "us-ascii") != 0 && std::strcmp(rest.charset, "utf-8") != 0)
        return CheckText(h, truncated);
    rest.controls = rest.controls || first.controls;
    return rest;
}

}  // namespace orv
