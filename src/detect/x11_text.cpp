// SPDX-License-Identifier: MIT
// X11 text images: bitmaps (XBM) and pixmaps (XPM), both C source text.
#include <cstdint>

#include "detect/detectors.h"
#include "detect/header_view.h"

namespace orv {

namespace {

// Only these separate tokens; VT and FF are token characters here.
constexpr bool IsXBlank(int c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

// A token: where its stored characters lie in the header.
struct Token {
    int64_t start = 0;
    int64_t length = 0;
};

// Reads the token at *pos (empty at a blank or past the end), then skips the
// blanks after it. The two readers keep a different number of characters of
// a long run: the bitmap reader skips the rest of the run, so the run stays
// one token; the pixmap reader ends the token there, and the rest of the run
// is the next token.
enum class LongRun { Skip, Split };

Token ReadToken(const HeaderView &h, int64_t *pos, int64_t limit, LongRun longRun) {
    Token t{*pos, 0};
    int64_t p = *pos;
    while (h.has(p) && !IsXBlank(h.at(p)) && t.length < limit) {
        ++t.length;
        ++p;
    }
    if (longRun == LongRun::Skip)
        while (h.has(p) && !IsXBlank(h.at(p))) ++p;
    while (h.has(p) && IsXBlank(h.at(p))) ++p;
    *pos = p;
    return t;
}

template <size_t N>
bool TokenIs(const HeaderView &h, const Token &t, const char (&word)[N]) {
    return t.length == static_cast<int64_t>(N - 1) && h.equals(t.start, word);
}

template <size_t N>
bool TokenIsNoCase(const HeaderView &h, const Token &t, const char (&word)[N]) {
    return t.length == static_cast<int64_t>(N - 1) && h.equalsNoCase(t.start, word, N - 1);
}

constexpr int64_t kXbmTokenLimit = 48;
constexpr int64_t kXpmTokenLimit = 50;

}  // namespace

// "#define name_width w", "#define name_height h", optionally the two hot-spot
// definitions, then "static ...". A leading comment is passed over up to the
// first "#" after its closing "/".
uint16_t DetectXbm(HeaderView h) {
    if (h.size() < 42) return 0;
    int64_t pos = 0;
    if (h.at(0) == '/') {
        int64_t p = 1;
        while (h.has(p) && h.at(p) != '/') ++p;
        while (h.has(p) && h.at(p) != '#') ++p;
        if (!h.has(p)) return 0;
        pos = p;
    }
    // Blanks before the first token are not skipped: a header that opens
    // with a blank has an empty token 0.
    // Both patterns open with "#define": without it no token need be read.
    if (!h.equals(pos, "#define")) return 0;
    // Tokens are read only as far as the tests look: reading all fourteen
    // may cross the whole header.
    Token tokens[14];
    int read = 0;
    auto token = [&](int i) -> const Token & {
        while (read <= i) tokens[read++] = ReadToken(h, &pos, kXbmTokenLimit, LongRun::Skip);
        return tokens[i];
    };
    auto isDefine = [&](int i) { return TokenIs(h, token(i), "#define"); };
    auto isStatic = [&](int i) { return TokenIs(h, token(i), "static"); };
    if (isDefine(0) && isDefine(3) && isStatic(6)) return 1;
    if (isDefine(0) && isDefine(3) && isDefine(6) && isDefine(9) && isStatic(12)) return 1;
    return 0;
}

// "/* XPM */" as three tokens, in any case.
uint16_t DetectXpm(HeaderView h) {
    if (!h.startsWith("/*")) return 0;  // the first token, which has no letters to fold
    int64_t pos = 0;
    const Token open = ReadToken(h, &pos, kXpmTokenLimit, LongRun::Split);
    const Token name = ReadToken(h, &pos, kXpmTokenLimit, LongRun::Split);
    const Token close = ReadToken(h, &pos, kXpmTokenLimit, LongRun::Split);
    return TokenIsNoCase(h, open, "/*") && TokenIsNoCase(h, name, "XPM") && TokenIsNoCase(h, close, "*/") ? 1 : 0;
}

}  // namespace orv
