// SPDX-License-Identifier: MIT
#include "refine.h"

#include <cstdio>

namespace cli {

// Sorts the first bytes of a source into text, a NAPLPS picture or other data. RefineCatchAll has
// CheckText try UTF-16 when a byte order mark opens the data, and otherwise scan with Utf8Length;
// the NAPLPS marker is sought only once that fails. The last three functions turn the resulting
// Refinement into a name, a media type and a class. No state is kept between calls.
int Utf8Length(const unsigned char *s, size_t size, size_t i) {
    const unsigned char c = s[i];
    if (c < 0x80) return 1;
    int n;
    unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        // E0 A0 80 is U+0800, the first character that needs three bytes; a smaller second byte
        // would spell one that fits in two.
        if (c == 0xE0) lo = 0xA0;  // overlong
        if (c == 0xED) hi = 0x9F;  // surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0) lo = 0x90;  // overlong
        if (c == 0xF4) hi = 0x8F;  // above U+10FFFF
    } else {
        // A continuation byte (80 to BF) out of place, C0, C1, or F5 and above.
        return 0;
    }
    for (int k = 1; k < n; ++k) {
        // Reached only if the bytes so far fit: E2 82 at the end gives -1, but E2 41 gives 0 even
        // there.
        if (i + k >= size) return -1;
        const unsigned char b = s[i + k];
        if (k == 1 ? b < lo || b > hi : b < 0x80 || b > 0xBF) return 0;
    }
    return n;
}

namespace {

// Tab, line feed, vertical tab, form feed, carriage return.
bool IsWhiteSpace(uint32_t c) { return c >= 0x09 && c <= 0x0D; }

// C0 and C1 controls and DEL, but for white space.
bool IsStrayControl(uint32_t c) { return (c < 0x20 && !IsWhiteSpace(c)) || (c >= 0x7F && c <= 0x9F); }

// The offset and reason have meaning only while charset is null. Both strings are literals, so a
// Refinement can keep the charset pointer.
struct TextCheck {
    const char *charset = nullptr;  // null: not text
    size_t badOffset = 0;
    const char *why = "";
};

TextCheck NotText(size_t offset, const char *why) { return TextCheck{nullptr, offset, why}; }

const char *ControlWhy(uint32_t c) { return c == 0 ? "a NUL" : "a control character"; }

TextCheck Utf16(const uint8_t *h, size_t n, bool truncated, bool bigEndian) {
    auto unit = [&](size_t i) -> uint32_t { return bigEndian ? (h[i] << 8 | h[i + 1]) : (h[i + 1] << 8 | h[i]); };
    // Skips the byte order mark that CheckText has matched.
    size_t i = 2;
    for (; i + 1 < n; i += 2) {
        const uint32_t u = unit(i);
        if (u >= 0xDC00 && u <= 0xDFFF) return NotText(i, "a lone low surrogate");
        if (u >= 0xD800 && u <= 0xDBFF) {
            // The pair takes bytes i to i + 3. If the source goes on, a cut pair is accepted, and
            // the odd-byte test below is skipped too.
            if (i + 3 >= n) {
                if (truncated) break;
                return NotText(i, "a high surrogate at the end");
            }
            const uint32_t low = unit(i + 2);
            if (low < 0xDC00 || low > 0xDFFF) return NotText(i, "a high surrogate without its low one");
            // With the loop's own step this passes all four bytes of the pair.
            i += 2;
            continue;
        }
        if (IsStrayControl(u)) return NotText(i, ControlWhy(u));
    }
    if (i < n && !truncated && i + 1 == n) return NotText(i, "an odd byte at the end");
    return TextCheck{bigEndian ? "utf-16be" : "utf-16le", 0, ""};
}

TextCheck Utf8OrAscii(const uint8_t *h, size_t n, bool truncated) {
    // Stays true for empty input, which is thus reported as us-ascii.
    bool ascii = true;
    size_t i = 0;
    if (n >= 3 && h[0] == 0xEF && h[1] == 0xBB && h[2] == 0xBF) {
        ascii = false;  // a byte order mark says UTF-8
        i = 3;
    }
    while (i < n) {
        const int length = Utf8Length(h, n, i);
        if (length < 0) {
            if (truncated) break;
            return NotText(i, "a UTF-8 sequence cut by the end");
        }
        if (length == 0) return NotText(i, "a byte that is neither ASCII nor UTF-8");
        uint32_t c = h[i];
        // Two-byte forms are decoded because C1 controls hide there: C2 85 gives 2 << 6 | 5 =
        // 0x85, a stray control. For longer forms c remains the lead byte, E0 or above, which
        // passes the control test.
        if (length == 2) c = (h[i] & 0x1F) << 6 | (h[i + 1] & 0x3F);
        if (length > 1) ascii = false;
        if (IsStrayControl(c)) return NotText(i, ControlWhy(c));
        i += static_cast<size_t>(length);
    }
    return TextCheck{ascii ? "us-ascii" : "utf-8", 0, ""};
}

// FF and FE never occur in UTF-8, so testing them first takes nothing from it. UTF-16 without a
// mark goes to the byte scan, where the zero half of an ASCII letter counts as a NUL.
TextCheck CheckText(const uint8_t *h, size_t n, bool truncated) {
    if (n >= 2 && h[0] == 0xFF && h[1] == 0xFE) return Utf16(h, n, truncated, false);
    if (n >= 2 && h[0] == 0xFE && h[1] == 0xFF) return Utf16(h, n, truncated, true);
    return Utf8OrAscii(h, n, truncated);
}

// The byte 0x91 followed by 0x01 or 0x03 opens a NAPLPS extension; only
// the first bytes are looked at, as a picture starts with its commands.
constexpr size_t kMarkerWindow = 64;

long FindNaplpsMarker(const uint8_t *h, size_t n) {
    const size_t end = n < kMarkerWindow ? n : kMarkerWindow;
    // Both marker bytes must lie inside the window, so the last offset that can match is 62.
    for (size_t i = 0; i + 1 < end; ++i)
        if (h[i] == 0x91 && (h[i + 1] == 0x01 || h[i + 1] == 0x03)) return static_cast<long>(i);
    return -1;
}

}  // namespace

Refinement RefineCatchAll(const uint8_t *head, size_t length, bool truncated, bool explain) {
    Refinement r;
    char text[256];
    // Text is tried first: UTF-16LE Greek holds 91 03 (U+0391) as a matter
    // of course.
    const TextCheck check = CheckText(head, length, truncated);
    if (check.charset != nullptr) {
        r.kind = Refined::Text;
        r.charset = check.charset;
        if (explain) {
            std::snprintf(text, sizeof text,
                          "the first %zu bytes are %s with no NUL or control character but white space", length,
                          check.charset);
            r.reason = text;
        }
        return r;
    }
    const long marker = FindNaplpsMarker(head, length);
    if (marker >= 0) {
        r.kind = Refined::Naplps;
        if (explain) {
            std::snprintf(text, sizeof text,
                          "the extension marker 0x91 0x%02X at offset %ld, and the walk "
                          "accepted the header",
                          head[marker + 1], marker);
            r.reason = text;
        }
        return r;
    }
    r.kind = Refined::Data;
    if (explain) {
        std::snprintf(text, sizeof text,
                      "not text (%s at offset %zu) and no NAPLPS extension marker in the first %zu bytes",
                      check.why, check.badOffset, kMarkerWindow);
        r.reason = text;
    }
    return r;
}

// With Text, charset must not be null; RefineCatchAll sets the two together. None is named as
// data.
std::string RefinedName(const Refinement &r) {
    switch (r.kind) {
        case Refined::Text: return std::string("text, ") + r.charset;
        case Refined::Naplps: return "NAPLPS picture";
        default: return "data";
    }
}

std::string RefinedMime(const Refinement &r) {
    switch (r.kind) {
        case Refined::Text: return std::string("text/plain; charset=") + r.charset;
        case Refined::Naplps: return "application/x-naplps";
        default: return "application/octet-stream";
    }
}

const char *RefinedClass(const Refinement &r) {
    switch (r.kind) {
        case Refined::Text: return "text";
        case Refined::Naplps: return "naplps";
        default: return "data";
    }
}

}  // namespace cli
