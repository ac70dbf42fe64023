// SPDX-License-Identifier: MIT
// Page description and markup: PostScript and EPS, PDF, Interleaf ASCII
// documents, MakerVector graphics.
#include "detect/detectors.h"
#include "detect/header_view.h"

namespace orv {

namespace {

// The DOS binary EPS header starts with the little-endian value 0xC6D3D0C5.
constexpr uint8_t kBinaryEpsMarker[] = {0xC5, 0xD0, 0xD3, 0xC6};

bool PostScriptMarkerAt(const HeaderView &h, int32_t offset) {
    return h.equals(offset, "%!") || h.equals(offset, kBinaryEpsMarker, sizeof kBinaryEpsMarker);
}

// Interleaf separates its tokens by these; other control bytes are text.
constexpr bool IsBlank(int c) { return OneOf(c, {'\t', '\n', '\r', ' '}); }

struct Token {
    int32_t start = 0, length = 0;
};

// Reads the next token from p: blanks are skipped, then non-blank bytes are
// taken up to a blank, which is consumed, or up to 25 bytes, where the token
// ends without consuming what follows. False when the header ends before a
// token starts or the read consumes the header's last byte: a token must be
// followed by at least one more byte.
bool ReadToken(const HeaderView &h, int32_t &p, Token &token) {
    constexpr int32_t kMaxToken = 25;
    const int32_t n = h.size();
    while (p < n && IsBlank(h.at(p))) ++p;
    if (p >= n) return false;
    token.start = p;
    token.length = 0;
    while (token.length < kMaxToken && p < n) {
        const int c = h.at(p++);
        if (IsBlank(c)) break;
        ++token.length;
    }
    return p < n;
}

bool TokenIs(const HeaderView &h, const Token &token, const char *text, int32_t length) {
    return token.length == length && h.equalsNoCase(token.start, text, static_cast<size_t>(length));
}

template <size_t N>
bool TokenIs(const HeaderView &h, const Token &token, const char (&text)[N]) {
    return TokenIs(h, token, text, static_cast<int32_t>(N - 1));
}

}  // namespace

uint16_t DetectPostScript(HeaderView h) {
    // A marker may follow up to three stray bytes (a mailer's or spooler's).
    for (int32_t offset = 0; offset < 4 && offset < h.size(); ++offset)
        if (PostScriptMarkerAt(h, offset)) return 1;
    // A zero first byte: a 128-byte MacBinary header may come first.
    if (h.at(0) == 0 && PostScriptMarkerAt(h, 128)) return 1;
    return 0;
}

uint16_t DetectPdf(HeaderView h) {
    // Only the first 8 bytes count: "%PDF-1.10" reads as 1.1.
    if (h.startsWith("%PDF-1.0")) return 16;
    if (h.startsWith("%PDF-1.1")) return 17;
    if (h.startsWith("%PDF-1.2")) return 18;
    return 0;
}

uint16_t DetectInterleaf(HeaderView h) {
    int32_t p = 0;
    while (p < h.size() && IsBlank(h.at(p))) ++p;
    if (h.at(p) != '<' || !h.has(p + 1)) return 0;
    ++p;

    // <!OPS, Version = 8.0>, the comma possibly apart.
    Token token;
    if (!ReadToken(h, p, token)) return 0;
    if (!TokenIs(h, token, "!OPS,")) {
        if (!TokenIs(h, token, "!OPS")) return 0;
        if (!ReadToken(h, p, token) || !TokenIs(h, token, ",")) return 0;
    }
    if (!ReadToken(h, p, token) || !TokenIs(h, token, "Version")) return 0;
    if (!ReadToken(h, p, token) || !TokenIs(h, token, "=")) return 0;

    if (!ReadToken(h, p, token)) return 0;
    if (token.length > 0 && h.at(token.start + token.length - 1) == '>') --token.length;
    for (const char *version : {"8.0", "8.1", "8.2", "8.3"})
        if (TokenIs(h, token, version, 3)) return 6;
    return 255;
}

uint16_t DetectMakerVector(HeaderView h) {
    // Byte 0 is not examined.
    if (h.size() >= 20 && h.equalsNoCase(1, "MakerVector", 11)) return 1;
    return 0;
}

}  // namespace orv
