// SPDX-License-Identifier: MIT
// Images beyond the built-in list.
#include <cstring>

#include "detect/formats/markup.h"
#include "detect/formats/tests.h"

namespace orv {

namespace {

// An ISO base media file's ftyp box at `at`: its size covers the major
// brand, the minor version and whole compatible brands, and stays small.
struct Ftyp {
    uint32_t major = 0;
    int64_t compat = 0;  // offset of the first compatible brand
    int count = 0;       // compatible brands inside the header
};

bool ReadFtyp(HeaderView h, int64_t at, int32_t size, Ftyp &f) {
    const uint32_t box = h.be32(at);
    if (!h.equals(at + 4, "ftyp") || box < 16 || box > 1024 || (box - 16) % 4 != 0 || at + box > size)
        return false;
    f.major = h.be32(at + 8);
    f.compat = at + 16;
    const int64_t end = h.has(at, box) ? at + box : h.size();
    f.count = end > f.compat ? static_cast<int>((end - f.compat) / 4) : 0;
    return true;
}

bool HasBrand(HeaderView h, const Ftyp &f, uint32_t brand) {
    if (f.major == brand) return true;
    for (int i = 0; i < f.count; ++i)
        if (h.be32(f.compat + 4 * static_cast<int64_t>(i)) == brand) return true;
    return false;
}

// HEIF and its kinds. The major brand names the kind, unless it is the
// structural brand alone (mif1, msf1, miaf): then a compatible brand does.
enum class Heif { None, Avif, AvifSequence, Heic, HeicSequence, Heif, HeifSequence };

Heif HeifKind(FormatProbe &p) {
    const HeaderView h = p.known();
    Ftyp f;
    if (!ReadFtyp(h, 0, p.size(), f)) return Heif::None;
    const bool structural = f.major == Tag("mif1") || f.major == Tag("msf1") || f.major == Tag("miaf");
    auto brand = [&](uint32_t b) { return structural ? HasBrand(h, f, b) : f.major == b; };
    if (brand(Tag("avif"))) return Heif::Avif;
    if (brand(Tag("avis"))) return Heif::AvifSequence;
    for (uint32_t b : {Tag("heic"), Tag("heix"), Tag("heim"), Tag("heis")})
        if (brand(b)) return Heif::Heic;
    for (uint32_t b : {Tag("hevc"), Tag("hevx"), Tag("hevm"), Tag("hevs")})
        if (brand(b)) return Heif::HeicSequence;
    if (f.major == Tag("mif1")) return Heif::Heif;
    if (f.major == Tag("msf1")) return Heif::HeifSequence;
    return Heif::None;
}

// The JPEG 2000 family's signature box, then its ftyp box with the brand.
bool Jp2Brand(FormatProbe &p, uint32_t brand) {
    static constexpr uint8_t kSignature[12] = {0, 0, 0, 12, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};
    const HeaderView h = p.known();
    Ftyp f;
    return h.startsWith(kSignature, sizeof kSignature) && ReadFtyp(h, 12, p.size(), f) && f.major == brand;
}

// A decimal number at `i` (1 to 9 digits) that white space or a comment
// ends; i is left after it.
bool PnmNumber(HeaderView h, int64_t &i, uint32_t &value) {
    value = 0;
    int digits = 0;
    while (IsDigit(h.at(i))) {
        if (++digits > 9) return false;
        value = value * 10 + static_cast<uint32_t>(h.at(i) - '0');
        ++i;
    }
    return digits > 0 && (IsSpace(h.at(i)) || h.at(i) == '#');
}

// White space and '#' comments to the end of their line; at least one.
bool PnmSkip(HeaderView h, int64_t &i) {
    const int64_t start = i;
    while (i < h.size()) {
        if (IsSpace(h.at(i))) {
            ++i;
        } else if (h.at(i) == '#') {
            const int64_t eol = h.findEither('\n', '\r', i, h.size());
            if (eol < 0) return false;
            i = eol;
        } else {
            break;
        }
    }
    return i > start;
}

// Netpbm P1 to P6: the magic, then width and height (and for the grey and
// colour kinds the largest sample value), each after white space or comments.
bool PnmHeader(HeaderView h, int plain, int raw, bool maxval, bool &isPlain) {
    if (h.at(0) != 'P' || (h.at(1) != plain && h.at(1) != raw)) return false;
    isPlain = h.at(1) == plain;
    int64_t i = 2;
    uint32_t width = 0, height = 0, top = 1;
    if (!PnmSkip(h, i) || !PnmNumber(h, i, width) || !PnmSkip(h, i) || !PnmNumber(h, i, height)) return false;
    if (maxval && (!PnmSkip(h, i) || !PnmNumber(h, i, top))) return false;
    return width > 0 && height > 0 && top > 0 && top <= 65535;
}

// RIFF, the form type WEBP and its first chunk: lossy, lossless or extended.
bool Webp(FormatProbe &p, FormatHit &hit) {
    const HeaderView h = p.known();
    if (!h.startsWith("RIFF") || !h.equals(8, "WEBP")) return false;
    if (h.equals(12, "VP8L")) hit.name = "WebP image, lossless";
    return h.equals(12, "VP8 ") || h.equals(12, "VP8L") || h.equals(12, "VP8X");
}

bool Avif(FormatProbe &p, FormatHit &hit) {
    const Heif kind = HeifKind(p);
    if (kind == Heif::AvifSequence) hit.name = "AVIF image sequence";
    return kind == Heif::Avif || kind == Heif::AvifSequence;
}

bool Heic(FormatProbe &p, FormatHit &) { return HeifKind(p) == Heif::Heic; }

bool HeicSequence(FormatProbe &p, FormatHit &) { return HeifKind(p) == Heif::HeicSequence; }

bool HeifImage(FormatProbe &p, FormatHit &) { return HeifKind(p) == Heif::Heif; }

bool HeifSequence(FormatProbe &p, FormatHit &) { return HeifKind(p) == Heif::HeifSequence; }

// The bare codestream (FF 0A) or the container's signature box.
bool JpegXl(FormatProbe &p, FormatHit &hit) {
    static constexpr uint8_t kBox[12] = {0, 0, 0, 12, 'J', 'X', 'L', ' ', 0x0D, 0x0A, 0x87, 0x0A};
    const HeaderView h = p.known();
    if (h.startsWith(kBox, sizeof kBox)) {
        hit.name = "JPEG XL image, container";
        return true;
    }
    return h.at(0) == 0xFF && h.at(1) == 0x0A;
}

bool Jp2(FormatProbe &p, FormatHit &) { return Jp2Brand(p, Tag("jp2 ")); }
bool Jpx(FormatProbe &p, FormatHit &) { return Jp2Brand(p, Tag("jpx ")); }
bool Jpm(FormatProbe &p, FormatHit &) { return Jp2Brand(p, Tag("jpm ")); }
bool Mj2(FormatProbe &p, FormatHit &) { return Jp2Brand(p, Tag("mjp2")); }

// SOC, then SIZ whose length is 38 and 3 bytes a component (1 to 16384).
bool J2k(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    if (h.be32(0) != 0xFF4FFF51 || !h.has(40, 2)) return false;
    const uint32_t components = h.be16(40);
    return components >= 1 && components <= 16384 && h.be16(4) == 38 + 3 * components;
}

// "qoif", width and height (at most 400 million pixels, as decoders take),
// 3 or 4 channels, colour space 0 (sRGB) or 1 (linear).
bool Qoi(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    if (!h.has(13)) return false;
    const uint64_t width = h.be32(4), height = h.be32(8);
    return width > 0 && height > 0 && width * height <= 400000000u && (h.at(12) == 3 || h.at(12) == 4) &&
           (h.at(13) == 0 || h.at(13) == 1);
}

// "icns" and the file's length, which the source must hold; the first
// element, where there is one, has a printable type and a length of 8 or more.
bool Icns(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    if (!h.has(4, 4)) return false;
    const uint32_t length = h.be32(4);
    if (length < 8 || length > static_cast<uint32_t>(p.size())) return false;
    if (length == 8 || !h.has(8, 8)) return true;
    for (int i = 8; i < 12; ++i)
        if (!IsPrintable(h.at(i))) return false;
    return h.be32(12) >= 8 && h.be32(12) <= length - 8;
}

// The magic, version 2 and only the defined flag bits (9 to 12).
bool OpenExr(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    return h.has(7) && (h.at(5) & ~0x1E) == 0 && h.at(6) == 0 && h.at(7) == 0;
}

// "DDS ", the header's size 124 and its pixel format's size 32.
bool Dds(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    return h.le32(4) == 124 && h.le32(76) == 32;
}

// The 12-byte identifier; version 1 then states its byte order.
bool Ktx(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    return (h.le32(12) == 0x04030201 || h.be32(12) == 0x04030201);
}

bool Pbm(FormatProbe &p, FormatHit &hit) {
    bool plain = false;
    if (!PnmHeader(p.known(), '1', '4', false, plain)) return false;
    if (plain) hit.name = "PBM image, plain";
    return true;
}

bool Pgm(FormatProbe &p, FormatHit &hit) {
    bool plain = false;
    if (!PnmHeader(p.known(), '2', '5', true, plain)) return false;
    if (plain) hit.name = "PGM image, plain";
    return true;
}

bool Ppm(FormatProbe &p, FormatHit &hit) {
    bool plain = false;
    if (!PnmHeader(p.known(), '3', '6', true, plain)) return false;
    if (plain) hit.name = "PPM image, plain";
    return true;
}

// "P7" alone on its line, then lines of known keywords (or comments) that
// give WIDTH and HEIGHT before ENDHDR or the header's end.
bool Pam(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    int64_t i = 2;
    while (h.at(i) == ' ' || h.at(i) == '\t' || h.at(i) == '\r') ++i;
    if (h.at(i) != '\n') return false;
    static constexpr const char *kKeys[] = {"WIDTH", "HEIGHT", "DEPTH", "MAXVAL", "TUPLTYPE", "ENDHDR"};
    bool width = false, height = false;
    for (int line = 0; line < 64 && i < h.size(); ++line) {
        ++i;  // past the newline
        while (h.at(i) == ' ' || h.at(i) == '\t') ++i;
        const int64_t eol = h.find('\n', i, h.size());
        if (eol < 0) break;  // a line the header cuts
        if (h.at(i) == '#' || i == eol) {
            i = eol;
            continue;
        }
        int key = -1;
        for (int k = 0; k < 6 && key < 0; ++k) {
            const size_t n = std::strlen(kKeys[k]);
            if (h.equals(i, kKeys[k], n) && (IsSpace(h.at(i + static_cast<int64_t>(n))))) key = k;
        }
        if (key < 0) return false;
        if (key == 5) break;
        if (key <= 1) {
            int64_t j = i + static_cast<int64_t>(std::strlen(kKeys[key]));
            while (h.at(j) == ' ' || h.at(j) == '\t') ++j;
            uint32_t value = 0;
            if (!PnmNumber(h, j, value) || value == 0) return false;
            (key == 0 ? width : height) = true;
        }
        i = eol;
    }
    return width && height;
}

// The first 80-byte card: "SIMPLE  =", the value field's spaces and the
// logical T at column 30, printable throughout.
bool Fits(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    if (!h.has(0, 80) || h.at(29) != 'T') return false;
    for (int i = 9; i < 29; ++i)
        if (h.at(i) != ' ') return false;
    for (int i = 30; i < 80; ++i)
        if (!IsPrintable(h.at(i))) return false;
    return true;
}

// The PNG-style 8-byte signature, then the header chunk (MHDR of 28 bytes,
// JHDR of 16).
bool Mng(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    return h.be32(8) == 28 && h.equals(12, "MHDR");
}

bool Jng(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    return h.be32(8) == 16 && h.equals(12, "JHDR");
}

// The first key of the header, "id=ImageMagick", then white space.
bool Miff(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    return IsSpace(h.at(14));
}

// IFF: "FORM", the form type ILBM or PBM and its BMHD chunk of 20 bytes first.
bool Ilbm(FormatProbe &p, FormatHit &hit) {
    const HeaderView h = p.known();
    if (!h.equals(12, "BMHD") || h.be32(16) != 20) return false;
    if (h.equals(8, "PBM ")) hit.name = "IFF PBM image";
    return h.equals(8, "ILBM") || h.equals(8, "PBM ");
}

// The DCX magic, then page offsets: the first past the table of up to 1024
// offsets, where a PCX page (0A) starts.
bool Dcx(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    const uint32_t first = h.le32(4);
    if (h.le32(0) != 0x3ADE68B1 || first < 8 || first > 4 + 1024 * 4 + 4) return false;
    uint8_t page = 0;
    return h.has(first) ? h.at(first) == 0x0A : p.ReadSourceAt(first, &page, 1) == 1 && page == 0x0A;
}

// Reserved 0, type 2 and a count, then directory entries whose reserved
// byte is 0 and whose images lie after the directory, inside the source.
bool Cursor(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    const uint32_t count = h.le16(4);
    if (h.le16(0) != 0 || h.le16(2) != 2 || count == 0 || !h.has(6, 16 * static_cast<int64_t>(count)))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        const int64_t entry = 6 + 16 * static_cast<int64_t>(i);
        const uint64_t size = h.le32(entry + 8), offset = h.le32(entry + 12);
        if (h.at(entry + 3) != 0 || size == 0 || offset < 6 + 16 * static_cast<uint64_t>(count) ||
            offset + size > static_cast<uint64_t>(p.size()))
            return false;
    }
    return true;
}

// TIFF's byte order, version 43, offsets of 8 bytes and the reserved zero.
bool BigTiff(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    if (h.startsWith("II")) return h.le16(2) == 43 && h.le16(4) == 8 && h.le16(6) == 0;
    return h.startsWith("MM") && h.be16(2) == 43 && h.be16(4) == 8 && h.be16(6) == 0;
}

// Markup whose first element is svg (after the prolog), plain or prefixed.
bool Svg(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    int64_t doctype = -1;
    const int64_t at = MarkupFirstElement(h, doctype);
    return at >= 0 && (MarkupNameIs(h, at + 1, "svg", false) || MarkupNameIs(h, at + 1, "svg:svg", false));
}

// An X Window dump (version 7) of a visual class the built-in family does
// not take (5, DirectColor): header size, version, pixmap format and depth
// as the family reads them, all big-endian.
bool XWindowDump(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    if (!h.has(0, 100)) return false;
    const uint32_t headerSize = h.be32(0);
    return headerSize >= 100 && headerSize <= 4096 && h.be32(4) == 7 && h.be32(8) <= 2 && h.be32(12) >= 1 &&
           h.be32(12) <= 32 && h.be32(52) <= 5;
}

// GIMP's XCF: "file" (version 0) or "v" and three digits, then NUL.
bool Xcf(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    return (h.equals(9, "file") && h.at(13) == 0) ||
           (h.at(9) == 'v' && IsDigit(h.at(10)) && IsDigit(h.at(11)) && IsDigit(h.at(12)) && h.at(13) == 0);
}

// GIMP brushes and patterns: a header size past the fixed fields (28 or
// 24) and below 4 KiB, version 1 to 3 (brushes) or 1 (patterns), a width,
// a height and bytes a pixel of 1 to 4.
bool GimpBrush(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    return h.be32(0) >= 28 && h.be32(0) < 4096 && h.be32(4) >= 2 && h.be32(4) <= 3 && h.be32(8) > 0 &&
           h.be32(12) > 0 && h.be32(16) >= 1 && h.be32(16) <= 4;
}
bool GimpPattern(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    return h.be32(0) >= 24 && h.be32(0) < 4096 && h.be32(4) == 1 && h.be32(8) > 0 && h.be32(12) > 0 &&
           h.be32(16) >= 1 && h.be32(16) <= 4;
}

// X cursor: a header of 16 bytes, version 1.0 and 1 to 4096 table entries.
bool XCursor(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    return h.le32(4) == 16 && h.le32(8) == 0x10000 && h.le32(12) >= 1 && h.le32(12) <= 4096;
}

// An animated cursor: RIFF with the form type ACON.
bool AnimatedCursor(FormatProbe &p, FormatHit &) { return p.known().equals(8, "ACON"); }

// An ICC profile: a size of 128 or more, "acsp" at 36, a major version 2
// to 5 and a known profile class.
bool IccProfile(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    static constexpr const char *kClasses[] = {"scnr", "mntr", "prtr", "link", "spac", "abst", "nmcl"};
    bool known = false;
    for (const char *c : kClasses) known = known || h.equals(12, c, 4);
    return h.be32(0) >= 128 && h.at(8) >= 2 && h.at(8) <= 5 && known;
}

// Portable float map: "PF" (colour) or "Pf" (grey), a line end, a width.
bool Pfm(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    return (h.at(2) == '\n' || h.at(2) == '\r') && IsDigit(h.at(3));
}

// FLI and FLC animations: the magic at 4, frames, a width and a height of
// 1 to 4096 and a depth of 8.
bool Flic(FormatProbe &p, FormatHit &hit) {
    const HeaderView h = p.known();
    if (h.le16(4) == 0xAF12) hit.name = "FLC animation";
    return h.le16(6) > 0 && h.le16(8) >= 1 && h.le16(8) <= 4096 && h.le16(10) >= 1 && h.le16(10) <= 4096 &&
           h.le16(12) == 8;
}

// Softimage: the picture's tag at 88.
bool Softimage(FormatProbe &p, FormatHit &) { return p.known().equals(88, "PICT"); }

// xfig: "#FIG" and a version "3.2" (or 1.x, 2.x, 3.x).
bool Xfig(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    return h.at(4) == ' ' && IsDigit(h.at(5)) && h.at(6) == '.' && IsDigit(h.at(7));
}

using S = FormatStage;

// clang-format off
constexpr FormatRow kRows[] = {
    {"xwd",                "X Window dump, version 7",        "image/x-xwindowdump",                "xwd\0",   S::Binary, XWindowDump,      "header size, version 7, pixmap format and depth big-endian, any visual class", Magic("\0")},
    {"webp",               "WebP image",                      "image/webp",                         "webp\0",  S::Binary, Webp,             "RIFF with the form type WEBP and a VP8, VP8L or VP8X chunk first", Magic("RIFF")},
    {"avif",               "AVIF image",                      "image/avif",                         "avif\0",  S::Binary, Avif,             "an ftyp box whose brand is avif or avis (major, or compatible after mif1/msf1/miaf)"},
    {"heic",               "HEIC image",                      "image/heic",                         "heic\0",  S::Binary, Heic,             "an ftyp box whose brand is heic, heix, heim or heis (major, or compatible after mif1/msf1/miaf)"},
    {"heic-sequence",      "HEIC image sequence",             "image/heic-sequence",                "heics\0", S::Binary, HeicSequence,     "an ftyp box whose brand is hevc, hevx, hevm or hevs (major, or compatible after mif1/msf1/miaf)"},
    {"heif",               "HEIF image",                      "image/heif",                         "heif\0",  S::Binary, HeifImage,        "an ftyp box whose major brand is mif1, with no AVIF or HEIC brand"},
    {"heif-sequence",      "HEIF image sequence",             "image/heif-sequence",                "heifs\0", S::Binary, HeifSequence,     "an ftyp box whose major brand is msf1, with no AVIF or HEIC brand"},
    {"jxl",                "JPEG XL image",                   "image/jxl",                          "jxl\0",   S::Binary, JpegXl,           "the codestream's FF 0A, or the container's JXL signature box", Magic("\xFF\x0A", "\0\0\0\x0CJXL \r\n\x87\n")},
    {"jp2",                "JPEG 2000 image",                 "image/jp2",                          "jp2\0",   S::Binary, Jp2,              "the JPEG 2000 signature box, then an ftyp box of brand jp2", Magic("\0\0\0\x0CjP  \r\n\x87\n")},
    {"jpx",                "JPEG 2000 image, extended (JPX)", "image/jpx",                          "jpf\0jpx\0",   S::Binary, Jpx,              "the JPEG 2000 signature box, then an ftyp box of brand jpx", Magic("\0\0\0\x0CjP  \r\n\x87\n")},
    {"jpm",                "JPEG 2000 compound image (JPM)",  "image/jpm",                          "jpm\0",   S::Binary, Jpm,              "the JPEG 2000 signature box, then an ftyp box of brand jpm", Magic("\0\0\0\x0CjP  \r\n\x87\n")},
    {"mj2",                "Motion JPEG 2000 video",          "video/mj2",                          "mj2\0",   S::Binary, Mj2,              "the JPEG 2000 signature box, then an ftyp box of brand mjp2", Magic("\0\0\0\x0CjP  \r\n\x87\n")},
    {"j2k",                "JPEG 2000 codestream",            "image/x-jp2-codestream",             "j2k\0",   S::Binary, J2k,              "FF 4F FF 51 (SOC, SIZ) and a SIZ length of 38 plus 3 a component", Magic("\xFF\x4F\xFF\x51")},
    {"qoi",                "QOI image",                       "image/x-qoi",                        "qoi\0",   S::Binary, Qoi,              "qoif, a width and height, 3 or 4 channels and colour space 0 or 1", Magic("qoif")},
    {"icns",               "Apple icon image",                "image/x-icns",                       "icns\0",  S::Binary, Icns,             "icns and a length of 8 or more that the source holds", Magic("icns")},
    {"exr",                "OpenEXR image",                   "image/x-exr",                        "exr\0",   S::Binary, OpenExr,          "76 2F 31 01, version 2 and only defined flags", Magic("\x76\x2F\x31\x01\x02")},
    {"dds",                "DirectDraw Surface texture",      "image/vnd.ms-dds",                   "dds\0",   S::Binary, Dds,              "DDS, a header size of 124 and a pixel format size of 32", Magic("DDS ")},
    {"ktx",                "KTX texture",                     "image/ktx",                          "ktx\0",   S::Binary, Ktx,              "the KTX 11 identifier and its byte-order mark", Magic("\xABKTX 11\xBB\r\n\x1A\n")},
    {"ktx2",               "KTX 2 texture",                   "image/ktx2",                         "ktx2\0",  S::Binary, nullptr,             "the KTX 20 identifier", Magic("\xABKTX 20\xBB\r\n\x1A\n")},
    {"pbm",                "PBM image",                       "image/x-portable-bitmap",            "pbm\0",   S::Binary, Pbm,              "P1 or P4, then a width and height after white space or comments", Magic("P1", "P4")},
    {"pgm",                "PGM image",                       "image/x-portable-graymap",           "pgm\0",   S::Binary, Pgm,              "P2 or P5, then a width, height and largest value after white space or comments", Magic("P2", "P5")},
    {"ppm",                "PPM image",                       "image/x-portable-pixmap",            "ppm\0",   S::Binary, Ppm,              "P3 or P6, then a width, height and largest value after white space or comments", Magic("P3", "P6")},
    {"pam",                "PAM image",                       "image/x-portable-arbitrarymap",      "pam\0",   S::Binary, Pam,              "P7 on its own line, then header lines giving WIDTH and HEIGHT", Magic("P7")},
    {"fits",               "FITS image",                      "image/fits",                         "fits\0fit\0fts\0",  S::Binary, Fits,             "an 80-byte card SIMPLE  = with the logical T at column 30", Magic("SIMPLE  =")},
    {"mng",                "MNG animation",                   "video/x-mng",                        "mng\0",   S::Binary, Mng,              "the MNG signature, then an MHDR chunk of 28 bytes", Magic("\x8AMNG\r\n\x1A\n")},
    {"jng",                "JNG image",                       "image/x-jng",                        "jng\0",   S::Binary, Jng,              "the JNG signature, then a JHDR chunk of 16 bytes", Magic("\x8BJNG\r\n\x1A\n")},
    {"radiance-hdr",       "Radiance HDR image",              "image/vnd.radiance",                 "hdr\0pic\0",   S::Binary, nullptr,      "#?RADIANCE or #?RGBE alone on the first line", Magic("#?RADIANCE\n", "#?RGBE\n")},
    {"miff",               "MIFF image",                      "image/x-miff",                       "miff\0",  S::Binary, Miff,             "id=ImageMagick, then white space", Magic("id=ImageMagick")},
    {"ilbm",               "IFF ILBM image",                  "image/x-ilbm",                       "iff\0ilbm\0lbm\0",   S::Binary, Ilbm,             "FORM with the form type ILBM or PBM and a 20-byte BMHD chunk first", Magic("FORM")},
    {"dcx",                "DCX multi-page PCX image",        "image/x-dcx",                        "dcx\0",   S::Binary, Dcx,              "B1 68 DE 3A, then a first page offset past the table where a PCX page starts", Magic("\xB1\x68\xDE\x3A")},
    {"cur",                "Windows cursor",                  "image/x-win-bitmap",                 "cur\0",   S::Binary, Cursor,           "reserved 0, type 2, entries with reserved 0 and their images inside the source", Magic("\0\0\x02\0")},
    {"bigtiff",            "BigTIFF image",                   "image/tiff",                         "tif\0tiff\0",   S::Binary, BigTiff,          "II or MM, version 43, offsets of 8 bytes and the reserved zero", Magic("II\x2B\0", "MM\0\x2B")},
    {"svg",                "SVG image",                       "image/svg+xml",                      "svg\0",   S::Text,   Svg,              "markup whose first element, after the prolog, is svg"},
    {"xcf",                "GIMP image",                      "image/x-xcf",                        "xcf\0",   S::Binary, Xcf,              "\"gimp xcf \", then \"file\" or a three-digit version, and NUL", Magic("gimp xcf ")},
    {"gimp-brush",         "GIMP brush",                      "image/x-gimp-gbr",                   "gbr\0",   S::Binary, GimpBrush,        "\"GIMP\" at 20, a header size, version 2 or 3, a size and bytes a pixel", Magic(20, "GIMP")},
    {"gimp-pattern",       "GIMP pattern",                    "image/x-gimp-pat",                   "pat\0",   S::Binary, GimpPattern,      "\"GPAT\" at 20, a header size, version 1, a size and bytes a pixel", Magic(20, "GPAT")},
    {"xcursor",            "X11 cursor",                      "image/x-xcursor",                    nullptr,   S::Binary, XCursor,          "\"Xcur\", a header of 16 bytes, version 1.0 and a table of entries", Magic("Xcur")},
    {"ani",                "Windows animated cursor",         "application/x-navi-animation",       "ani\0",   S::Binary, AnimatedCursor,   "RIFF with the form type ACON", Magic("RIFF")},
    {"icc",                "ICC colour profile",              "application/vnd.iccprofile",         "icc\0icm\0", S::Binary, IccProfile,    "\"acsp\" at 36, a size of 128 or more, version 2-5 and a profile class", Magic(36, "acsp")},
    {"farbfeld",           "farbfeld image",                  "image/x-farbfeld",                   "ff\0",    S::Binary, nullptr,          "\"farbfeld\"", Magic("farbfeld")},
    {"jbig2",              "JBIG2 image",                     "image/x-jbig2",                      "jb2\0jbig2\0", S::Binary, nullptr,     "97 \"JB2\" 0D 0A 1A 0A", Magic("\x97JB2\r\n\x1A\n")},
    {"flif",               "FLIF image",                      "image/flif",                         "flif\0",  S::Binary, nullptr,          "\"FLIF\" and an interlacing and channel byte", Magic("FLIF1", "FLIF3", "FLIF4", "FLIFA", "FLIFC", "FLIFD")},
    {"bpg",                "BPG image",                       "image/bpg",                          "bpg\0",   S::Binary, nullptr,          "\"BPG\" FB", Magic("BPG\xFB")},
    {"cineon",             "Cineon image",                    "image/cineon",                       "cin\0",   S::Binary, nullptr,          "80 2A 5F D7", Magic("\x80\x2A\x5F\xD7")},
    {"dpx",                "DPX image",                       "image/x-dpx",                        "dpx\0",   S::Binary, nullptr,          "\"SDPX\" or \"XPDS\" and a version \"V1.0\" or \"V2.0\" at 8", Magic("SDPXV1.0", "SDPXV2.0", "XPDSV1.0", "XPDSV2.0")},
    {"vtf",                "Valve texture",                   "image/x-vtf",                        "vtf\0",   S::Binary, nullptr,          "\"VTF\" 00 and major version 7", Magic("VTF\0\x07\0\0\0")},
    {"pvr",                "PowerVR texture",                 "image/x-pvr",                        "pvr\0",   S::Binary, nullptr,          "\"PVR\" 03 (version 3, either byte order)", Magic("PVR\x03", "\x03RVP")},
    {"astc",               "ASTC texture",                    "image/astc",                         "astc\0",  S::Binary, nullptr,          "13 AB A1 5C", Magic("\x13\xAB\xA1\x5C")},
    {"pfm",                "Portable float map",              "image/x-portable-floatmap",          "pfm\0",   S::Binary, Pfm,              "\"PF\" or \"Pf\", a line end and a width", Magic("PF", "Pf")},
    {"fli",                "FLI animation",                   "video/x-fli",                        "fli\0flc\0", S::Binary, Flic,          "AF11 or AF12 at 4, frames, a size of 1-4096 and depth 8", Magic(4, "\x11\xAF", "\x12\xAF")},
    {"jxr",                "JPEG XR image",                   "image/jxr",                          "jxr\0wdp\0hdp\0", S::Binary, nullptr,  "\"II\" BC 01", Magic("II\xBC\x01")},
    {"softimage-pic",      "Softimage image",                 "image/x-softimage-pic",              "pic\0",   S::Binary, Softimage,        "53 80 F6 34 and \"PICT\" at 88", Magic("\x53\x80\xF6\x34")},
    {"xfig",               "xfig drawing",                    "image/x-xfig",                       "fig\0",   S::Binary, Xfig,             "\"#FIG\" and a version", Magic("#FIG")},
    {"gd2",                "GD2 image",                       "image/x-gd2",                        "gd2\0",   S::Binary, nullptr,          "\"gd2\" 00 and version 1 or 2", Magic("gd2\0\0\x01", "gd2\0\0\x02")},
};
// clang-format on

}  // namespace

extern const FormatGroup kImageFormats = GroupOf<kRows>();

}  // namespace orv
