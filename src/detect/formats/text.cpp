// SPDX-License-Identifier: MIT
#include "detect/formats/text.h"

#include <array>
#include <cstring>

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

// 8-bit text in one of the ISO-8859 sets, or with C1 bytes a code page that
// uses them for printable characters: named as `file --mime-encoding` does.
TextCheck EightBit(const uint8_t *h, int64_t n) {
    bool c1 = false;
    for (int64_t i = 0; i < n; ++i) {
        const uint8_t c = h[i];
        if (IsStrayC0(c)) return NotText(i, ControlWhy(c));
        if (IsC1(c)) c1 = true;
    }
    return TextCheck{c1 ? "unknown-8bit" : "iso-8859-1", 0, ""};
}

// Bytes that may stand in ASCII text: printable characters and white space.
constexpr auto kPlainAscii = [] {
    std::array<bool, 256> plain{};
    for (int c = 0; c < 0x80; ++c) plain[static_cast<size_t>(c)] = !IsStrayC0(static_cast<uint32_t>(c));
    return plain;
}();

// The first offset from `i` on whose byte is no plain ASCII, or n. Most text
// is ASCII: eight bytes at a time, each tested on its own within the word
// (its high bit set keeps the subtractions from borrowing into the next),
// else a table lookup a byte; never a sequence decode.
int64_t SkipPlainAscii(const uint8_t *h, int64_t n, int64_t i) {
    constexpr uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
    while (i < n) {
        if (i + 8 <= n) {
            uint64_t v;
            std::memcpy(&v, h + i, sizeof v);
            if ((v & kHighs) == 0) {
                const uint64_t w = v | kHighs;
                const uint64_t control = ~(w - 0x20 * kOnes) & kHighs;                     // under 0x20
                const uint64_t space = (w - 0x09 * kOnes) & ~(w - 0x0E * kOnes) & kHighs;  // 09 to 0D
                const uint64_t del = ~(((v ^ 0x7F * kOnes) | kHighs) - kOnes) & kHighs;    // 7F
                if (((control & ~space) | del) == 0) {
                    i += 8;
                    continue;
                }
            }
        }
        if (!kPlainAscii[h[i]]) return i;
        ++i;
    }
    return i;
}

TextCheck Utf8OrAscii(const uint8_t *h, int64_t n, bool truncated) {
    bool ascii = true;
    int64_t i = 0;
    if (n >= 3 && h[0] == 0xEF && h[1] == 0xBB && h[2] == 0xBF) {
        ascii = false;  // a byte order mark says UTF-8
        i = 3;
    }
    while ((i = SkipPlainAscii(h, n, i)) < n) {
        const int length = Utf8Length(h, n, i);
        // A sequence cut where the read ended is UTF-8 as far as it goes.
        if (length < 0 && truncated) return TextCheck{"utf-8", 0, ""};
        if (length <= 0) return EightBit(h, n);
        uint32_t c = h[i];
        if (length == 2) c = (h[i] & 0x1Fu) << 6 | (h[i + 1] & 0x3Fu);
        if (length > 1) ascii = false;
        if (IsStrayC0(c) || IsC1(c)) return NotText(i, ControlWhy(c));
        i += length;
    }
    return TextCheck{ascii ? "us-ascii" : "utf-8", 0, ""};
}

}  // namespace

TextCheck CheckText(HeaderView h, bool truncated) {
    const uint8_t *p = h.data();
    const int64_t n = h.size();
    if (n >= 2 && p[0] == 0xFF && p[1] == 0xFE) return Utf16(p, n, truncated, false);
    if (n >= 2 && p[0] == 0xFE && p[1] == 0xFF) return Utf16(p, n, truncated, true);
    return Utf8OrAscii(p, n, truncated);
}

}  // namespace orv
