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

// The elements that open an HTML page or a part of one.
constexpr const char *kHtmlElements[] = {
    "a",        "abbr",   "address",  "article",  "aside",    "audio",  "b",     "blockquote", "body",
    "br",       "button", "canvas",   "caption",  "center",   "code",   "dd",    "details",    "dialog",
    "div",      "dl",     "dt",       "em",       "fieldset", "figure", "font",  "footer",     "form",
    "frameset", "h1",     "h2",       "h3",       "h4",       "h5",     "h6",    "head",       "header",
    "hr",       "html",   "i",        "iframe",   "img",      "input",  "label", "li",         "link",
    "main",     "meta",   "nav",      "noscript", "ol",       "option", "p",     "pre",        "script",
    "section",  "select", "small",    "span",     "strong",   "style",  "sub",   "sup",        "table",
    "tbody",    "td",     "template", "textarea", "th",       "thead",  "title", "tr",         "u",
    "ul",       "video",
};

bool IsHtmlElement(HeaderView h, int64_t at) {
    for (const char *name : kHtmlElements)
        if (MarkupNameIs(h, at, name, true)) return true;
    return false;
}

// The offset past the name of the element that opens at `at` ('<'), which
// XML names spell with letters, digits, '-', '_', '.' and ':'.
int64_t ElementNameEnd(HeaderView h, int64_t at) {
    int64_t i = at + 1;
    while (IsAlnum(h.at(i)) || OneOf(h.at(i), {'-', '_', '.', ':'})) ++i;
    return i;
}

// The element's start tag holds `text` before its '>'.
bool TagHolds(HeaderView h, int64_t at, const char *text) {
    const int64_t close = h.find('>', at, h.size());
    const int64_t found = After(h, at, text);
    return close >= 0 && found >= 0 && found <= close;
}

// The first element of the markup in text(), or -1.
// PHP's pages open with "<?php", which reads as a processing instruction.
int64_t FirstElement(FormatProbe &p, int64_t &doctype) {
    const HeaderView t = p.text();
    if (t.equals(SkipSpace(t, 0), "<?php")) return -1;
    return MarkupFirstElement(t, doctype);
}

// The XML declaration first, after a byte order mark and white space; or,
// without it, a first element that is no HTML one and that the text shows
// as XML's: it declares a namespace, or the text closes it.
bool Xml(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    const int64_t i = SkipSpace(h, h.startsWith("\xEF\xBB\xBF") ? 3 : 0);
    if (h.equals(i, "<?xml") && IsSpace(h.at(i + 5))) return true;
    const HeaderView t = p.text();
    int64_t doctype = -1;
    const int64_t at = FirstElement(p, doctype);
    if (at < 0 || IsHtmlElement(t, at + 1) || (doctype >= 0 && MarkupNameIs(t, doctype, "html", true)))
        return false;
    const int64_t end = ElementNameEnd(t, at);
    const int next = t.at(end);
    if (!IsSpace(next) && next != '>' && next != '/') return false;
    if (TagHolds(t, at, "xmlns")) return true;
    // Its end tag: "</", the name, '>'.
    const auto name = static_cast<size_t>(end - at - 1);
    for (int64_t close = After(t, end, "</"); close >= 0; close = After(t, close, "</"))
        if (t.equals(close, t.data() + at + 1, name) && t.at(close + static_cast<int64_t>(name)) == '>')
            return true;
    return false;
}

// XHTML: a first element html in the XHTML namespace.
bool Xhtml(FormatProbe &p, FormatHit &) {
    const HeaderView t = p.text();
    int64_t doctype = -1;
    const int64_t at = FirstElement(p, doctype);
    return at >= 0 && MarkupNameIs(t, at + 1, "html", true) && TagHolds(t, at, "http://www.w3.org/1999/xhtml");
}

// A part of an HTML page: a first element of HTML's (other than html, head
// and body, which make a page) that the text closes.
bool HtmlFragment(FormatProbe &p, FormatHit &) {
    const HeaderView t = p.text();
    int64_t doctype = -1;
    const int64_t at = FirstElement(p, doctype);
    if (at < 0 || doctype >= 0 || !IsHtmlElement(t, at + 1)) return false;
    return After(t, at, "</") >= 0;
}

// A document type named html, or a first element html, head or body, in
// any case, after the prolog.
bool Html(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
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
    const HeaderView h = p.known();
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

// The lines of text(), each without its line end and trailing white space;
// a last line that the read cut is left out.
struct Line {
    int64_t begin, end;  // the line's bytes, trimmed at its end
    int64_t whole;       // the end of its bytes untrimmed (but for a carriage return)
    int64_t indent;      // the bytes of space and tab before its text
    bool tab;            // its indentation holds a tab
};

class Lines {
public:
    explicit Lines(FormatProbe &p) : h_(p.text()), truncated_(p.textTruncated()) {}
    bool Next(Line &line) {
        const int64_t n = h_.size();
        if (at_ >= n) return false;
        const uint8_t *p = h_.data();
        const auto *nl = static_cast<const uint8_t *>(std::memchr(p + at_, '\n', static_cast<size_t>(n - at_)));
        if (nl == nullptr && truncated_) return false;
        const int64_t e = nl != nullptr ? nl - p : n;
        line = Line{at_, e, e, 0, false};
        if (line.whole > at_ && p[line.whole - 1] == '\r') --line.whole;
        while (line.end > at_ && IsSpace(p[line.end - 1])) --line.end;
        for (int64_t i = at_; i < line.end && (p[i] == ' ' || p[i] == '\t'); ++i) {
            ++line.indent;
            line.tab = line.tab || p[i] == '\t';
        }
        at_ = e + 1;
        return true;
    }
    HeaderView view() const { return h_; }

private:
    HeaderView h_;
    bool truncated_;
    int64_t at_ = 0;
};

bool LineStarts(HeaderView h, const Line &l, const char *text) {
    const size_t n = std::strlen(text);
    return l.begin + static_cast<int64_t>(n) <= l.end && h.equals(l.begin, text, n);
}
bool Blank(const Line &l) { return l.begin == l.end; }

// The offset of the first `c` in the line from `from`, or -1.
int64_t InLine(HeaderView h, const Line &l, int c, int64_t from) {
    return h.find(static_cast<uint8_t>(c), from, l.end);
}

// A gettext catalogue: the first entry (after comments) opens with msgid
// or msgctxt, and a msgstr follows.
bool GettextPo(FormatProbe &p, FormatHit &) {
    Lines lines(p);
    const HeaderView h = lines.view();
    Line l{};
    bool opened = false;
    while (lines.Next(l)) {
        if (Blank(l) || (!opened && h.at(l.begin) == '#')) continue;
        if (!opened) {
            if (!LineStarts(h, l, "msgid \"") && !LineStarts(h, l, "msgctxt \"")) return false;
            opened = true;
        } else if (LineStarts(h, l, "msgstr \"") || LineStarts(h, l, "msgstr[")) {
            return true;
        }
    }
    return false;
}

// A diff: a unified hunk ("--- ", "+++ ", "@@ -" at the starts of three
// lines running) anywhere in the text, its "@@" found by a search; or a
// context diff (diff -c) from its first line: "*** ", "--- ",
// "***************".
bool Diff(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.text();
    // The start of the line before the one that starts at `at`, or -1.
    const auto lineBefore = [&](int64_t at) -> int64_t {
        if (at < 1) return -1;
        int64_t i = at - 1;
        while (i > 0 && h.at(i - 1) != '\n') --i;
        return i;
    };
    const auto starts = [&](int64_t at, const char *text) {
        return at >= 0 && h.equals(at, text, std::strlen(text));
    };
    const auto lineAfter = [&](int64_t at) { return After(h, at, "\n"); };
    if (starts(0, "*** ")) {
        const int64_t minus = lineAfter(0);
        return starts(minus, "--- ") && starts(lineAfter(minus), "***************");
    }
    for (int64_t at = h.find('@', 0, h.size()); at >= 0; at = h.find('@', at + 1, h.size())) {
        if ((at > 0 && h.at(at - 1) != '\n') || !starts(at, "@@ -")) continue;
        const int64_t plus = lineBefore(at);
        if (starts(plus, "+++ ") && starts(lineBefore(plus), "--- ")) return true;
    }
    return false;
}

// JSON Lines: two lines or more, each one JSON object or array whole.
bool JsonLines(FormatProbe &p, FormatHit &) {
    Lines lines(p);
    const HeaderView h = lines.view();
    Line l{};
    int values = 0;
    while (lines.Next(l)) {
        if (Blank(l)) continue;
        if (h.at(l.begin) != '{' && h.at(l.begin) != '[') return false;
        const HeaderView one(h.data() + l.begin, static_cast<int32_t>(l.end - l.begin));
        JsonState state;
        for (int64_t i = 0; i < one.size();) {
            while (IsJsonSpace(one.at(i))) ++i;
            if (one.at(i) < 0) break;
            const int64_t next = JsonStep(one, i, state);
            if (next < 0) return false;
            i = next;
        }
        if (state.want != Want::End) return false;
        ++values;
    }
    return values >= 2;
}

// A YAML mapping key at the line's text: a plain or quoted name, then ':'
// and white space or the line's end. The offset after the ':', or -1.
int64_t YamlKey(HeaderView h, const Line &l) {
    int64_t i = l.begin + l.indent;
    if (h.at(i) == '"' || h.at(i) == '\'') {
        const int64_t close = InLine(h, l, h.at(i), i + 1);
        if (close < 0) return -1;
        i = close + 1;
    } else {
        if (!IsAlnum(h.at(i)) && h.at(i) != '_') return -1;
        while (i < l.end && (IsAlnum(h.at(i)) || OneOf(h.at(i), {'_', '-', '.', '/'}))) ++i;
    }
    if (i >= l.end || h.at(i) != ':') return -1;
    return i + 1 == l.end || h.at(i + 1) == ' ' ? i + 1 : -1;
}

// YAML: every line a mapping key, a list item, a comment or a document
// marker (---, ..., %YAML), or a value's continuation (more indented than its key, no tab);
// at least four keys or items, and a structure plain text lacks: a
// document marker, a list item, or a key with nothing after it that a more
// indented line follows.
bool Yaml(FormatProbe &p, FormatHit &) {
    Lines lines(p);
    const HeaderView h = lines.view();
    Line l{};
    int structured = 0;
    bool shape = false, open = false;  // open: the last key had no value
    int64_t keyIndent = -1;            // of the last key or item
    while (lines.Next(l)) {
        if (Blank(l)) continue;
        const int64_t text = l.begin + l.indent;
        if (l.tab) return false;
        if (h.at(text) == '#') continue;
        if (l.indent == 0 && (LineStarts(h, l, "---") || LineStarts(h, l, "...") || LineStarts(h, l, "%YAML"))) {
            shape = true;
            continue;
        }
        if (open && l.indent > keyIndent) shape = true;
        const bool item = h.at(text) == '-' && (text + 1 == l.end || h.at(text + 1) == ' ');
        const int64_t key = item ? -1 : YamlKey(h, l);
        if (item || key >= 0) {
            ++structured;
            shape = shape || item;
            keyIndent = l.indent;
            open = key >= 0 && key == l.end;
            continue;
        }
        if (keyIndent < 0 || l.indent <= keyIndent) return false;  // no continuation
    }
    return structured >= 4 && shape;
}

// A TOML value at `at` of the line: a string, number, boolean, date, array
// or inline table (an array may go on over later lines).
bool TomlValue(HeaderView h, const Line &l, int64_t at) {
    const int c = h.at(at);
    if (c == '"' || c == '\'')
        return InLine(h, l, c, at + 1) >= 0 || h.equals(at, "\"\"\"") || h.equals(at, "'''");
    if (c == '[' || c == '{') return true;
    if (h.equals(at, "true") || h.equals(at, "false")) return at + (c == 't' ? 4 : 5) == l.end;
    if (c != '-' && c != '+' && !IsDigit(c)) return false;
    for (int64_t i = at + 1; i < l.end; ++i)
        if (!IsAlnum(h.at(i)) && !OneOf(h.at(i), {'.', '_', '-', '+', ':', ' '})) return h.at(i) == '#';
    return true;
}

struct ConfigShape {
    int sections = 0, keys = 0, typed = 0;
    bool semicolons = false;
};

// The lines of an INI or TOML file: sections "[name]" ("[[name]]" in TOML),
// keys "name = value" (or "name=value", "name: value" in INI), comments
// ('#' or ';') and indented continuations; false where another line comes.
bool ConfigLines(FormatProbe &p, ConfigShape &shape) {
    Lines lines(p);
    const HeaderView h = lines.view();
    Line l{};
    bool inArray = false;
    while (lines.Next(l)) {
        if (Blank(l)) continue;
        const int64_t text = l.begin + l.indent;
        const int c = h.at(text);
        if (inArray) {
            inArray = h.at(l.end - 1) != ']';
            continue;
        }
        if (c == '#' || c == ';') {
            shape.semicolons = shape.semicolons || c == ';';
            continue;
        }
        if (c == '[') {
            if (h.at(l.end - 1) != ']' || l.end - text < 3) return false;
            ++shape.sections;
            continue;
        }
        if (l.indent > 0 && shape.keys > 0) continue;  // a continuation
        int64_t i = text;
        while (i < l.end && (IsAlnum(h.at(i)) || OneOf(h.at(i), {'_', '-', '.', '"', ' ', '$', '/', '@'}))) ++i;
        if (i == text || i >= l.end || (h.at(i) != '=' && h.at(i) != ':')) return false;
        ++shape.keys;
        int64_t v = i + 1;
        while (v < l.end && h.at(v) == ' ') ++v;
        if (h.at(i) == '=' && v < l.end && TomlValue(h, l, v)) {
            ++shape.typed;
            inArray = h.at(v) == '[' && h.at(l.end - 1) != ']';
        }
    }
    return true;
}

// ConfigLines once a call: its shape packed in the memo (0: other lines).
ConfigShape ConfigOf(FormatProbe &p) {
    FormatMemo &memo = p.memo(FormatMemoSlot::TextConfig);
    if (!memo.known) {
        memo.known = true;
        ConfigShape s;
        if (ConfigLines(p, s))
            memo.value = 1u | static_cast<uint64_t>(s.semicolons) << 1 | static_cast<uint64_t>(s.sections) << 2 |
                         static_cast<uint64_t>(s.keys) << 22 | static_cast<uint64_t>(s.typed) << 42;
    }
    ConfigShape s;
    if ((memo.value & 1) == 0) {
        s.keys = -1;  // no configuration
        return s;
    }
    s.semicolons = (memo.value >> 1 & 1) != 0;
    s.sections = static_cast<int>(memo.value >> 2 & 0xFFFFF);
    s.keys = static_cast<int>(memo.value >> 22 & 0xFFFFF);
    s.typed = static_cast<int>(memo.value >> 42 & 0xFFFFF);
    return s;
}

// TOML: a section at least and two keys, every value TOML's (a string,
// number, boolean, date, array, table); no ';' comment. (Keys alone are as
// much a Python module's assignments.)
bool Toml(FormatProbe &p, FormatHit &) {
    const ConfigShape s = ConfigOf(p);
    return !s.semicolons && s.typed == s.keys && s.sections >= 1 && s.keys >= 2;
}

// INI: sections and keys, at least one section and two keys (TOML's own
// files taken first).
bool Ini(FormatProbe &p, FormatHit &) {
    const ConfigShape s = ConfigOf(p);
    return s.sections >= 1 && s.keys >= 2;
}

// Lines of fields split by `delimiter` outside double quotes: at least
// four lines, each with the same count of at least `least` delimiters.
bool Delimited(FormatProbe &p, int delimiter, int least) {
    Lines lines(p);
    const HeaderView h = lines.view();
    Line l{};
    int rows = 0, count = -1;
    while (lines.Next(l)) {
        if (l.whole == l.begin) continue;
        int n = 0;
        bool quoted = false;
        for (int64_t i = l.begin; i < l.whole; ++i) {
            const int c = h.at(i);
            if (c == '"') quoted = !quoted;
            n += !quoted && c == delimiter;
        }
        if (quoted || n < least || (count >= 0 && n != count)) return false;
        count = n;
        ++rows;
    }
    return rows >= 4;
}

// Comma-separated values: at least four lines of three fields or more,
// the same count on each.
bool Csv(FormatProbe &p, FormatHit &) { return Delimited(p, ',', 2); }

// Tab-separated values: at least four lines of two fields or more, the
// same count on each.
bool Tsv(FormatProbe &p, FormatHit &) { return Delimited(p, '\t', 1); }

// A linker script: after white space and C comments, one of the linker's
// commands, then its parenthesised arguments (or a block for SECTIONS,
// MEMORY and PHDRS). No C or shell text starts with one of these words and
// a bracket.
bool LinkerScript(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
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
    {"xhtml",              "XHTML document",                  "application/xhtml+xml",              "xhtml\0html\0", S::Text, Xhtml,            "a first element html in the XHTML namespace"},
    {"xml",                "XML document",                    "text/xml",                           "xml\0",   S::Text,   Xml,              "<?xml first, after a byte order mark and white space; or a first element that is no HTML one and declares a namespace or is closed"},
    {"html",               "HTML document",                   "text/html",                          "html\0htm\0",  S::Text,   Html,             "a document type html, or a first element html, head or body (any case), after comments"},
    {"json",               "JSON text",                       "application/json",                   "json\0",  S::Text,   Json,             "an object or array, valid JSON to the end (or so far, where the read cut it)"},
    {"html-fragment",      "HTML document fragment",          "text/html",                          "html\0htm\0", S::Text, HtmlFragment,  "a first element of HTML's other than html, head and body, and an end tag", {}, ORV_STRENGTH_WEAK},
    {"gettext-po",         "GNU gettext message catalogue",   "text/x-po",                          "po\0pot\0", S::Text,   GettextPo,        "a first entry (after comments) of msgid or msgctxt, then msgstr"},
    {"diff",               "diff output",                     "text/x-diff",                        "diff\0patch\0", S::Text, Diff,           "a unified hunk (---, +++, @@ - on three lines running), or a context diff's first lines"},
    {"jsonl",              "JSON Lines text",                 "application/jsonl",                  "jsonl\0ndjson\0", S::Text, JsonLines,     "two lines or more, each a whole JSON object or array"},
    // Data and configuration in lines, weighed before the markers of code.
    {"yaml",               "YAML document",                   "application/yaml",                   "yaml\0yml\0", S::Text, Yaml,            "every line a key, a list item, a comment or a continuation, and a nested key, an item or ---", {}, ORV_STRENGTH_WEAK},
    {"toml",               "TOML document",                   "application/toml",                   "toml\0",  S::Text,   Toml,             "a section and keys whose values are all TOML's (strings, numbers, booleans, arrays)", {}, ORV_STRENGTH_WEAK},
    {"ini",                "INI configuration",               "text/plain",                         "ini\0",   S::Text,   Ini,              "sections [name] and keys name=value, a section and two keys at least", {}, ORV_STRENGTH_WEAK},
    {"csv",                "CSV text",                        "text/csv",                           "csv\0",   S::Text,   Csv,              "four lines or more of the same count (two or more) of commas outside quotes", {}, ORV_STRENGTH_WEAK},
    {"tsv",                "TSV text",                        "text/tab-separated-values",          "tsv\0",   S::Text,   Tsv,              "four lines or more of the same count of tabs", {}, ORV_STRENGTH_WEAK},
    {"linker-script",      "linker script",                   "text/plain",                         "ld\0lds\0",  S::Text,   LinkerScript,     "after comments, a linker command (OUTPUT_FORMAT, ENTRY, SECTIONS ...) and its bracket"},
};
// clang-format on

}  // namespace

extern const FormatGroup kTextKindFormats = GroupOf<kRows>();

}  // namespace orv
