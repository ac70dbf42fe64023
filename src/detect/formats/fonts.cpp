// SPDX-License-Identifier: MIT
// Fonts: the sfnt table directory (TrueType, OpenType), collections of
// them, and the web font wrappers.
#include "detect/formats/tests.h"

namespace orv {

namespace {

constexpr uint32_t kTrueType = 0x00010000;
constexpr uint32_t kAppleTrue = 0x74727565;  // "true"
constexpr uint32_t kOpenType = 0x4F54544F;   // "OTTO"
constexpr int kMaxTables = 100;              // real fonts hold a few dozen

// A table directory that holds: 1 to 100 tables, the binary-search fields
// as the count fixes them, printable tags, every table inside the source.
bool SaneDirectory(HeaderView d, int64_t size) {
    const uint32_t tables = d.be16(4);
    if (tables < 1 || tables > kMaxTables || !d.has(0, 12 + 16 * tables)) return false;
    uint32_t selector = 0;
    while ((2u << selector) <= tables) ++selector;
    const uint32_t range = 16u << selector;
    if (d.be16(6) != range || d.be16(8) != selector || d.be16(10) != tables * 16 - range) return false;
    for (uint32_t t = 0; t < tables; ++t) {
        const int64_t record = 12 + 16 * static_cast<int64_t>(t);
        for (int64_t i = record; i < record + 4; ++i)
            if (d.at(i) < 0x20 || d.at(i) > 0x7E) return false;
        const uint64_t offset = d.be32(record + 8), length = d.be32(record + 12);
        if (offset < 12 + 16 * static_cast<uint64_t>(tables) || offset + length > static_cast<uint64_t>(size))
            return false;
    }
    return true;
}

// The directory at `at` with the version wanted, from the header or read.
bool DirectoryAt(FormatProbe &p, int64_t at, bool (*version)(uint32_t)) {
    const HeaderView h = p.known();
    uint8_t buffer[12 + 16 * kMaxTables];
    HeaderView d = h.from(at);
    if (at > 0 && !(d.has(0, 6) && d.has(0, 12 + 16 * static_cast<int64_t>(d.be16(4)))))
        d = HeaderView(buffer, p.ReadSourceAt(at, buffer, sizeof buffer));
    return version(d.be32(0)) && SaneDirectory(d, p.size());
}

bool IsTrueType(uint32_t v) { return v == kTrueType || v == kAppleTrue; }
bool IsOpenType(uint32_t v) { return v == kOpenType; }
bool IsAnySfnt(uint32_t v) { return IsTrueType(v) || IsOpenType(v); }

// WOFF and WOFF2: signature, an sfnt flavour, the total length (inside the
// source), a table count and the reserved zero.
bool WebFont(FormatProbe &p, const char (&signature)[5], uint32_t headerSize, bool collections) {
    const HeaderView h = p.known();
    if (!h.startsWith(signature) || !h.has(0, 16)) return false;
    const uint32_t flavour = h.be32(4), length = h.be32(8);
    return (IsAnySfnt(flavour) || (collections && flavour == 0x74746366)) && length >= headerSize &&
           length <= static_cast<uint32_t>(p.size()) && h.be16(12) >= 1 && h.be16(14) == 0;
}

bool TrueType(FormatProbe &p, FormatHit &) { return DirectoryAt(p, 0, IsTrueType); }

bool OpenType(FormatProbe &p, FormatHit &) { return DirectoryAt(p, 0, IsOpenType); }

// "ttcf", version 1 or 2, 1 to 4096 fonts whose offsets lie inside the
// source, and a sane directory for the first.
bool FontCollection(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    const uint32_t version = h.be32(4), fonts = h.be32(8);
    if (!h.startsWith("ttcf") || (version != 0x00010000 && version != 0x00020000) || fonts < 1 || fonts > 4096)
        return false;
    if (!h.has(12, 4)) return false;
    for (uint32_t i = 0; i < fonts && h.has(12 + 4 * i, 4); ++i)
        if (h.be32(12 + 4 * i) < 12 + 4 * fonts || h.be32(12 + 4 * i) >= static_cast<uint32_t>(p.size()))
            return false;
    return DirectoryAt(p, h.be32(12), IsAnySfnt);
}

bool Woff(FormatProbe &p, FormatHit &) { return WebFont(p, "wOFF", 44, false); }

bool Woff2(FormatProbe &p, FormatHit &) { return WebFont(p, "wOF2", 48, true); }

// Type 1 in binary (PFB): the first segment's marker 80 01 and its length
// inside the source, its text opening "%!PS-AdobeFont" or "%!FontType1".
bool Pfb(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    return h.le32(2) <= static_cast<uint32_t>(p.size()) &&
           (h.equals(6, "%!PS-AdobeFont") || h.equals(6, "%!FontType1"));
}

// Embedded OpenType: a total size the source holds, a known version and
// the magic 504C at 34.
bool Eot(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    const uint32_t version = h.le32(8);
    return h.le32(0) <= static_cast<uint32_t>(p.size()) && h.le32(0) >= 82 &&
           (version == 0x00010000 || version == 0x00020001 || version == 0x00020002);
}

// X11 PCF: a table count of 1 to 64 whose table of contents the source holds.
bool Pcf(FormatProbe &p, FormatHit &) {
    const uint32_t tables = p.known().le32(4);
    return tables >= 1 && tables <= 64 && 8 + 16 * static_cast<int64_t>(tables) <= p.size();
}

// Linux console fonts: PSF 1 (mode bits 0-2, a character height) and PSF 2
// (version 0, a header of 32 bytes and glyphs of some size).
bool Psf1(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    return h.at(2) >= 0 && h.at(2) <= 7 && h.at(3) > 0;
}
bool Psf2(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    return h.le32(4) == 0 && h.le32(8) == 32 && h.le32(16) > 0 && h.le32(20) > 0;
}

// TeX packed font: the preamble (247), identifier 89 and a comment.
// TeX virtual fonts share the preamble with identifier 202.
bool PkFont(FormatProbe &p, FormatHit &) { return p.known().has(2); }

using S = FormatStage;

// clang-format off
constexpr FormatRow kRows[] = {
    {"ttf",                "TrueType font",                   "font/ttf",                           "ttf\0",   S::Binary, TrueType,         "00 01 00 00 or true, and a table directory that holds", Magic("\0\x01\0\0", "true")},
    {"otf",                "OpenType font",                   "font/otf",                           "otf\0",   S::Binary, OpenType,         "OTTO and a table directory that holds", Magic("OTTO")},
    {"ttc",                "TrueType font collection",        "font/collection",                    "ttc\0",   S::Binary, FontCollection,   "ttcf version 1 or 2, font offsets in the source, and the first font's sane directory", Magic("ttcf")},
    {"woff",               "WOFF font",                       "font/woff",                          "woff\0",  S::Binary, Woff,             "wOFF, an sfnt flavour, a length the source holds and reserved zero", Magic("wOFF")},
    {"woff2",              "WOFF2 font",                      "font/woff2",                         "woff2\0", S::Binary, Woff2,            "wOF2, an sfnt or collection flavour, a length the source holds and reserved zero", Magic("wOF2")},
    {"pfb",                "PostScript Type 1 font (binary)", "application/x-font-type1",          "pfb\0",   S::Binary, Pfb,              "80 01, a segment length inside the source and \"%!PS-AdobeFont\" or \"%!FontType1\"", Magic("\x80\x01")},
    {"afm",                "Adobe font metrics",              "application/x-font-afm",             "afm\0",   S::Binary, nullptr,          "\"StartFontMetrics \" first", Magic("StartFontMetrics ")},
    {"eot",                "Embedded OpenType font",          "application/vnd.ms-fontobject",      "eot\0",   S::Binary, Eot,              "a total size, a known version and 4C 50 at 34", Magic(34, "LP")},
    {"bdf",                "X11 BDF font",                    "application/x-font-bdf",             "bdf\0",   S::Binary, nullptr,          "\"STARTFONT 2.\" first", Magic("STARTFONT 2.")},
    {"pcf",                "X11 PCF font",                    "application/x-font-pcf",             "pcf\0",   S::Binary, Pcf,              "01 \"fcp\" and a table of contents of 1 to 64 tables", Magic("\x01" "fcp")},
    {"psf1",               "Linux console font (PSF 1)",      "application/x-font-linux-psf",       "psf\0psfu\0", S::Binary, Psf1,         "36 04, a mode and a character height", Magic("\x36\x04")},
    {"psf2",               "Linux console font (PSF 2)",      "application/x-font-linux-psf",       "psf\0psfu\0", S::Binary, Psf2,         "72 B5 4A 86, version 0, a header of 32 bytes and glyphs", Magic("\x72\xB5\x4A\x86")},
    {"pk-font",            "TeX packed font",                 "application/x-tex-pk",               "pk\0",    S::Binary, PkFont,           "the preamble F7 and identifier 59", Magic("\xF7\x59")},
    {"vf-font",            "TeX virtual font",                "application/x-tex-vf",               "vf\0",    S::Binary, PkFont,           "the preamble F7 and identifier CA", Magic("\xF7\xCA")},
    {"gf-font",            "TeX generic font",                "application/x-tex-gf",               "gf\0",    S::Binary, PkFont,           "the preamble F7 and identifier 83", Magic("\xF7\x83")},
    {"grub-font",          "GRUB font",                       "application/x-grub-font",            "pf2\0",   S::Binary, nullptr,          "\"FILE\", length 4 and \"PFF2\"", Magic("FILE\0\0\0\x04PFF2")},
};
// clang-format on

}  // namespace

extern const FormatGroup kFontFormats = GroupOf<kRows>();

}  // namespace orv
