// SPDX-License-Identifier: MIT
#include "front/type_names.h"

#include <algorithm>
#include <iterator>

namespace orv {

namespace {

// Media types: IANA registrations where the format has one, else the x-
// types that desktops and mail agents customarily use. A family that mixes
// formats with different types (placeable, standard and enhanced metafiles),
// or whose records mean no single format (0x1200, which takes whatever
// nothing else claims), has none rather than a wrong one.
constexpr const char *kBmp = "image/bmp";
constexpr const char *kDwg = "image/vnd.dwg";
constexpr const char *kPdf = "application/pdf";
constexpr const char *kPpt = "application/vnd.ms-powerpoint";

constexpr TypeName kTable[] = {
    {0x0100, "RIFF drawing (VKP)", nullptr, "riff-vkp", nullptr},
    {0x0103, "RIFF drawing (VKP), version 3", nullptr, nullptr, nullptr},
    {0x0104, "RIFF drawing (VKP), version 4", nullptr, nullptr, nullptr},
    {0x0105, "RIFF drawing (VKP), version 5", nullptr, nullptr, nullptr},
    {0x0106, "RIFF drawing (VKP), version 6", nullptr, nullptr, nullptr},
    {0x0107, "RIFF drawing (VKP), version 7", nullptr, nullptr, nullptr},
    {0x0108, "RIFF drawing (VKP), version 8", nullptr, nullptr, nullptr},
    {0x0200, "CGM metafile", "image/cgm", "cgm", "cgm"},
    {0x0300, "Nivra binary metafile", nullptr, "nivra-metafile", nullptr},
    {0x0305, "Nivra binary metafile, type 2", nullptr, nullptr, nullptr},
    {0x0307, "Nivra binary metafile, type 4", nullptr, nullptr, nullptr},
    {0x0400, "family 0x0400 (never recognised)", nullptr, "family-0400", nullptr},
    {0x0500, "fixed-byte format 0x0500", nullptr, "fixed-0500", nullptr},
    {0x0600, "Designer drawing", nullptr, "designer", "dsf"},
    {0x0700, "DWG drawing", kDwg, "dwg", "dwg"},
    {0x070A, "DWG drawing, release 10", kDwg, nullptr, nullptr},
    {0x070C, "DWG drawing, release 12", kDwg, nullptr, nullptr},
    {0x070D, "DWG drawing, release 13", kDwg, nullptr, nullptr},
    {0x070E, "DWG drawing, release 14", kDwg, nullptr, nullptr},
    {0x0800, "DXF drawing, text or binary", "image/vnd.dxf", "dxf", "dxf"},
    {0x0900, "MakerVector graphics", nullptr, "makervector", nullptr},
    {0x0A00, "raster data starting ESC *t1gW", nullptr, "esc-raster", nullptr},
    {0x0B00, "fixed-byte format 0x0B00", nullptr, "fixed-0b00", nullptr},
    {0x0C00, "fixed-byte format 0x0C00", nullptr, "fixed-0c00", nullptr},
    {0x0D00, "data tagged Falc, tplt or smbl", nullptr, "tagged-falc", nullptr},
    {0x0E00, "data tagged HGB3", nullptr, "tagged-hgb3", nullptr},
    {0x0F00, "HP-GL plotter file", "application/vnd.hp-hpgl", "hpgl", "plt"},
    {0x1000, "IGES drawing", "model/iges", "iges", "igs"},
    {0x1100, "fixed-byte format 0x1100", nullptr, "fixed-1100", nullptr},
    {0x1200, "NAPLPS picture or unclassified data", nullptr, "naplps", "nap"},
    {0x1300, "Macintosh PICT image", "image/x-pict", "pict", "pct"},
    {0x1400, "PDF document, version 1.0 to 1.2", kPdf, "pdf", "pdf"},
    {0x1410, "PDF 1.0 document", kPdf, nullptr, nullptr},
    {0x1411, "PDF 1.1 document", kPdf, nullptr, nullptr},
    {0x1412, "PDF 1.2 document", kPdf, nullptr, nullptr},
    {0x1500, "fixed-byte format 0x1500", nullptr, "fixed-1500", nullptr},
    {0x1600, "record walk format 0x1600", nullptr, "record-walk", nullptr},
    {0x1800, "PostScript or EPS document", "application/postscript", "postscript", "ps"},
    {0x1900, "AutoShade rendering slide", nullptr, "autoshade-slide", "sld"},
    {0x1A00, "Windows metafile, placeable, standard or enhanced", nullptr, "windows-metafile", nullptr},
    {0x1B00, "PerfectOffice product file, type 1", nullptr, "perfectoffice", nullptr},
    {0x1B01, "PerfectOffice product file, type 1, version 1", nullptr, nullptr, nullptr},
    {0x1B02, "PerfectOffice product file, type 1, version 2", nullptr, nullptr, nullptr},
    {0x1B07, "PerfectOffice product file, type 1, in a compound document", nullptr, nullptr, nullptr},
    {0x1C00, "DWF drawing", "model/vnd.dwf", "dwf", "dwf"},
    {0x1D00, "Visio document", "application/vnd.visio", "visio", "vsd"},
    {0x1F00, "ZIP archive", "application/zip", "zip", "zip"},
    {0x2000, "Interleaf ASCII document", nullptr, "interleaf", nullptr},
    {0x2006, "Interleaf ASCII document, version 8", nullptr, nullptr, nullptr},
    {0x20FF, "Interleaf ASCII document, other version", nullptr, nullptr, nullptr},
    {0x2100, "data starting with three digits, a space and a digit", nullptr, "digits-header", nullptr},
    {0x2200, "record chain of types 8, 9 and 10", nullptr, "record-chain", nullptr},
    {0x6100, "Windows or OS/2 bitmap", kBmp, "bmp", "bmp"},
    {0x6200, "GIF image", "image/gif", "gif", "gif"},
    {0x6300, "document with a srcdocid: prefix", nullptr, "srcdocid", nullptr},
    {0x6400, "GEM raster image (IMG)", nullptr, "gem-img", "img"},
    {0x6500, "JPEG image", "image/jpeg", "jpeg", "jpg"},
    {0x6600, "data starting with a run of 32 FF bytes", nullptr, "ff-run", nullptr},
    {0x6700, "PCX image", "image/vnd.zbrush.pcx", "pcx", "pcx"},
    {0x6800, "PNG image", "image/png", "png", "png"},
    {0x6900, "Sun raster image", "image/x-sun-raster", "sun-raster", "ras"},
    {0x6A00, "Targa image", "image/x-tga", "targa", "tga"},
    {0x6B00, "TIFF image", "image/tiff", "tiff", "tif"},
    {0x6C00, "X11 bitmap (XBM)", "image/x-xbitmap", "xbm", "xbm"},
    {0x6D00, "X11 pixmap (XPM)", "image/x-xpixmap", "xpm", "xpm"},
    {0x6E00, "X Window dump, version 7", "image/x-xwindowdump", "xwd", "xwd"},
    {0x6F00, "Photoshop image", "image/vnd.adobe.photoshop", "psd", "psd"},
    {0x7000, "compound document with a marked summary stream", nullptr, "summary-marked", nullptr},
    {0x7100, "data starting with the word 50 C3", nullptr, "word-50c3", nullptr},
    {0x7200, "Windows icon, or OS/2 bitmap array of icons", "image/vnd.microsoft.icon", "ico", "ico"},
    {0x7300, "MacPaint image", "image/x-macpaint", "macpaint", "mac"},
    {0x7400, "Scitex CT image", nullptr, "scitex-ct", "sct"},
    {0x7500, "SGI image", "image/x-sgi", "sgi", "sgi"},
    {0xE100, "data with DEBR at offset 4", nullptr, "debr", nullptr},
    {0xE200, "fixed-byte format 0xE200", nullptr, "fixed-e200", nullptr},
    {0xE300, "PowerPoint presentation", kPpt, "ppt", "ppt"},
    {0xE302, "PowerPoint presentation, plain file", kPpt, nullptr, nullptr},
    {0xE303, "PowerPoint presentation, plain file, type 3", kPpt, nullptr, nullptr},
    {0xE304, "PowerPoint presentation, PP40 stream", kPpt, nullptr, nullptr},
    {0xE305, "PowerPoint presentation, PP40 stream, version 4", kPpt, nullptr, nullptr},
    {0xE307, "PowerPoint presentation, PowerPoint Document stream", kPpt, nullptr, nullptr},
    {0xE308, "PowerPoint 97 presentation", kPpt, nullptr, nullptr},
    {0xE400, "data tagged SHOW", nullptr, "tagged-show", nullptr},
    {0xE500, "data tagged HGB1", nullptr, "tagged-hgb1", nullptr},
    {0xE600, "PerfectOffice product file, type 15", nullptr, "perfectoffice-15", nullptr},
    {0xE601, "PerfectOffice product file, type 15, version 1", nullptr, nullptr, nullptr},
    {0xE602, "PerfectOffice product file, type 15, version 2", nullptr, nullptr, nullptr},
    {0xE607, "PerfectOffice product file, type 15, in a compound document", nullptr, nullptr, nullptr},
};

constexpr bool Sorted() {
    for (size_t i = 1; i < std::size(kTable); ++i)
        if (kTable[i - 1].code >= kTable[i].code) return false;
    return true;
}
static_assert(Sorted(), "the lookup searches by halves");

const TypeName *Exact(uint16_t code) {
    const TypeName *end = kTable + std::size(kTable);
    const TypeName *it = std::lower_bound(kTable, end, code,
                                          [](const TypeName &entry, uint16_t c) { return entry.code < c; });
    return it != end && it->code == code ? it : nullptr;
}

}  // namespace

std::span<const TypeName> TypeNames() { return kTable; }

const TypeName *TypeNameFind(uint16_t code) {
    if (code == 0xFFFF) return nullptr;
    if (const TypeName *entry = Exact(code)) return entry;
    return Exact(code & 0xFF00);
}

const TypeName *TypeFamilyFind(uint16_t code) { return code == 0xFFFF ? nullptr : Exact(code & 0xFF00); }

}  // namespace orv
