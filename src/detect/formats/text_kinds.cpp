// SPDX-License-Identifier: MIT
// Kinds of text by their syntax: tried once the text check has passed, on
// the header bytes, which the read may have cut.
#include <cstring>

#include "detect/formats/markup.h"
#include "detect/formats/tests.h"

namespace orv {

namespace {

// The offset just past the first `text` at or after `from`, or -1.
int64_t After(HeaderView h, int64_t from, const char *text) {
    const auto n = static_cast<int64_t>(std::strlen(text));
    for (int64_t at = h.find(text[0], from, h.size()); at >= 0; at = h.find(text[0], at + 1, h.size()))
        if (h.equals(at, text, static_cast<size_t>(n))) return at + n;
    return -1;
}

int64_t SkipSpace(HeaderView h, int64_t i) {
    while (IsSpace(h.at(i))) ++i;
    return i;
}

// JSON white space: space, tab, line feed, carriage return.
bool IsJsonSpace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The scanners of one JSON value each: the offset after it, or one of these.
constexpr int64_t kBad = -1;
constexpr int64_t kCut = -2;  // the header ends inside it, valid so far

int64_t JsonString(HeaderView h, int64_t i) {
    for (++i; i < h.size(); ++i) {
        const int c = h.at(i);
        if (c == '"') return i + 1;
        if (c < 0x20) return kBad;
        if (c != '\\') continue;
        const int e = h.at(++i);
        if (e < 0) return kCut;
        if (e == 'u') {
            for (int k = 0; k < 4; ++k) {
                const int x = h.at(++i);
                if (x < 0) return kCut;
                if (!IsXDigit(x)) return kBad;
            }
        } else if (std::strchr("\"\\/bfnrt", e) == nullptr || e == 0) {
            return kBad;
        }
    }
    return kCut;
}

// -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
int64_t JsonNumber(HeaderView h, int64_t i) {
    auto digits = [&](bool one) -> int64_t {  // one: a single digit, else a run
        if (h.at(i) < 0) return kCut;
        if (!IsDigit(h.at(i))) return kBad;
        if (one) return ++i;
        while (IsDigit(h.at(i))) ++i;
        return i;
    };
    if (h.at(i) == '-') ++i;
    int64_t r = h.at(i) == '0' ? digits(true) : digits(false);
    if (r < 0) return r;
    if (h.at(i) == '.') {
        ++i;
        if ((r = digits(false)) < 0) return r;
    }
    if (h.at(i) == 'e' || h.at(i) == 'E') {
        ++i;
        if (h.at(i) == '+' || h.at(i) == '-') ++i;
        if ((r = digits(false)) < 0) return r;
    }
    return h.at(i) < 0 ? kCut : i;  // a number the end cuts may go on
}

int64_t JsonLiteral(HeaderView h, int64_t i) {
    for (const char *word : {"true", "false", "null"}) {
        const auto n = static_cast<int64_t>(std::strlen(word));
        int64_t k = 0;
        while (k < n && h.at(i + k) == word[k]) ++k;
        if (k == n) return i + n;
        if (k > 0 && h.at(i + k) < 0) return kCut;
    }
    return kBad;
}

// What the checker expects next, and the containers open (at most
// kJsonDepth deep).
enum class Want { Value, ValueOrClose, Key, KeyOrClose, Colon, CommaOrClose, End };
constexpr int kJsonDepth = 256;
struct JsonState {
    char closers[kJsonDepth] = {};
    int depth = 0;
    Want want = Want::Value;
};

// The token at `i` (no white space): the offset after it, kBad or kCut.
int64_t JsonStep(HeaderView h, int64_t i, JsonState &s) {
    const int c = h.at(i);
    if (s.want == Want::End) return kBad;
    if (s.want == Want::Colon) {
        s.want = Want::Value;
        return c == ':' ? i + 1 : kBad;
    }
    const bool mayClose = s.want == Want::ValueOrClose || s.want == Want::KeyOrClose ||
                          s.want == Want::CommaOrClose;
    if (mayClose && s.depth > 0 && c == s.closers[s.depth - 1]) {
        s.want = --s.depth == 0 ? Want::End : Want::CommaOrClose;
        return i + 1;
    }
    if (s.want == Want::CommaOrClose) {
        s.want = s.closers[s.depth - 1] == '}' ? Want::Key : Want::Value;
        return c == ',' ? i + 1 : kBad;
    }
    if (s.want == Want::Key || s.want == Want::KeyOrClose) {
        s.want = Want::Colon;
        return c == '"' ? JsonString(h, i) : kBad;
    }
    if (c == '{' || c == '[') {
        if (s.depth == kJsonDepth) return kBad;
        s.closers[s.depth++] = c == '{' ? '}' : ']';
        s.want = c == '{' ? Want::KeyOrClose : Want::ValueOrClose;
        return i + 1;
    }
    s.want = Want::CommaOrClose;
    if (c == '"') return JsonString(h, i);
    return c == '-' || IsDigit(c) ? JsonNumber(h, i) : JsonLiteral(h, i);
}

}  // namespace

int64_t MarkupFirstElement(HeaderView h, int64_t &doctype) {
    doctype = -1;
    int64_t i = h.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    for (int item = 0; item < 32; ++item) {
        i = SkipSpace(h, i);
        if (h.at(i) != '<') return -1;
        if (IsAlpha(h.at(i + 1))) return i;
        if (h.equals(i, "<?")) {
            i = After(h, i + 2, "?>");
        } else if (h.equals(i, "<!--")) {
            i = After(h, i + 4, "-->");
        } else if (h.equalsNoCase(i, "<!DOCTYPE", 9) && IsSpace(h.at(i + 9))) {
            doctype = SkipSpace(h, i + 9);
            // An internal subset in brackets may hold '>'.
            const int64_t close = h.find('>', i, h.size());
            const int64_t open = h.find('[', i, close < 0 ? h.size() : close);
            const int64_t subset = open < 0 ? -1 : After(h, open, "]");
            i = open < 0 ? close : subset < 0 ? -1 : h.find('>', subset, h.size());
            if (i >= 0) ++i;
        } else {
            return -1;
        }
        if (i < 0) return -1;
    }
    return -1;
}

bool MarkupNameIs(HeaderView h, int64_t at, const char *name, bool anyCase) {
    const size_t n = std::strlen(name);
    const bool same = anyCase ? h.equalsNoCase(at, name, n) : h.equals(at, name, n);
    const int next = h.at(at + static_cast<int64_t>(n));
    return same && (IsSpace(next) || next == '>' || next == '/');
}

namespace {

// The XML declaration first, after a byte order mark and white space.
bool Xml(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.header();
    const int64_t i = SkipSpace(h, h.startsWith("\xEF\xBB\xBF") ? 3 : 0);
    return h.equals(i, "<?xml") && IsSpace(h.at(i + 5));
}

// A document type named html, or a first element html, head or body, in
// any case, after the prolog.
bool Html(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.header();
    int64_t doctype = -1;
    const int64_t at = MarkupFirstElement(h, doctype);
    if (doctype >= 0 && MarkupNameIs(h, doctype, "html", true)) return true;
    if (at < 0) return false;
    for (const char *name : {"html", "head", "body"})
        if (MarkupNameIs(h, at + 1, name, true)) return true;
    return false;
}

// An object or array, valid JSON to the end of the text; where the read cut
// the source, valid so far.
bool Json(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.header();
    int64_t i = h.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (IsJsonSpace(h.at(i))) ++i;
    if (h.at(i) != '{' && h.at(i) != '[') return false;
    JsonState state;
    while (true) {
        while (IsJsonSpace(h.at(i))) ++i;
        if (h.at(i) < 0) break;
        const int64_t next = JsonStep(h, i, state);
        if (next == kCut) return p.truncated();
        if (next == kBad) return false;
        i = next;
    }
    return state.want == Want::End || p.truncated();
}

// A linker script: after white space and C comments, one of the linker's
// commands, then its parenthesised arguments (or a block for SECTIONS,
// MEMORY and PHDRS). No C or shell text starts with one of these words and
// a bracket.
bool LinkerScript(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.header();
    int64_t i = SkipSpace(h, 0);
    while (h.equals(i, "/*")) {
        const int64_t end = After(h, i + 2, "*/");
        if (end < 0) return false;
        i = SkipSpace(h, end);
    }
    struct Command {
        const char *word;
        char open;
    };
    static constexpr Command kCommands[] = {
        {"OUTPUT_FORMAT", '('}, {"OUTPUT_ARCH", '('}, {"SEARCH_DIR", '('}, {"ENTRY", '('},
        {"INPUT", '('},         {"GROUP", '('},       {"TARGET", '('},     {"INCLUDE", '('},
        {"STARTUP", '('},       {"SECTIONS", '{'},    {"MEMORY", '{'},     {"PHDRS", '{'},
    };
    for (const Command &c : kCommands) {
        const auto n = static_cast<int64_t>(std::strlen(c.word));
        if (h.equals(i, c.word, static_cast<size_t>(n))) return h.at(SkipSpace(h, i + n)) == c.open;
    }
    return false;
}

using S = FormatStage;

// clang-format off
constexpr FormatRow kRows[] = {
    {"xml",                "XML document",                    "text/xml",                           "xml\0",   S::Text,   Xml,              "<?xml first, after a byte order mark and white space"},
    {"html",               "HTML document",                   "text/html",                          "html\0htm\0",  S::Text,   Html,             "a document type html, or a first element html, head or body (any case), after comments"},
    {"json",               "JSON text",                       "application/json",                   "json\0",  S::Text,   Json,             "an object or array, valid JSON to the end (or so far, where the read cut it)"},
    {"linker-script",      "linker script",                   "text/plain",                         "ld\0lds\0",  S::Text,   LinkerScript,     "after comments, a linker command (OUTPUT_FORMAT, ENTRY, SECTIONS ...) and its bracket"},
};
// clang-format on

}  // namespace

extern const FormatGroup kTextKindFormats = GroupOf<kRows>();

}  // namespace orv
