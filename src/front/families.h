// SPDX-License-Identifier: MIT
// The built-in families, one record each: the code, the detector and the
// first bytes it can accept, the name, media type, identifier and extension,
// the named subtypes, and the places in the built-in list with the reason
// for them. The family table (its slots in this order), the built-in list,
// the type names and the documents' tables of codes all come from here or
// are checked against it (tests/front/families_test.cpp).
//
// A new family here changes ORVGetFileType's answers; a new format goes
// beyond the list instead (the rows of detect/formats/).
#pragma once

#include <cstdint>

#include "detect/byte_set.h"
#include "detect/detector.h"
#include "detect/detectors.h"
#include "detect/signatures.h"

namespace orv {

// The family codes (a type code with its low byte 0).
namespace codes {
// The high byte names the family and the low byte stays 0, leaving room for a subtype: DWG release
// 10 is 0x0700 + 0x0A = 0x070A. A new code must keep its low byte clear and its high byte unique,
// or two families' typed codes would collide. The constants stand in the order of kFamilies, which
// isn't numeric (0x6200 is followed by 0x6F00), so a search can't assume sorted codes.
inline constexpr uint16_t kBitmap = 0x6100;
inline constexpr uint16_t kGif = 0x6200;
// Third in this block but record 7 of the built-in list: the order here follows the family table
// and says nothing about precedence, which only the places decide.
inline constexpr uint16_t kPhotoshop = 0x6F00;
inline constexpr uint16_t kSrcDocId = 0x6300;
inline constexpr uint16_t kGemRaster = 0x6400;
// Three families can start with FF: this one at record 5, kFfRun at 6 and kPrefixFFFF at 41. The
// first-byte set can't tell them apart, so each detector runs in that order until one accepts.
inline constexpr uint16_t kJpeg = 0x6500;
inline constexpr uint16_t kFfRun = 0x6600;
inline constexpr uint16_t kPcx = 0x6700;
inline constexpr uint16_t kPng = 0x6800;
inline constexpr uint16_t kSunRaster = 0x6900;
inline constexpr uint16_t kTiff = 0x6B00;
inline constexpr uint16_t kXbm = 0x6C00;
inline constexpr uint16_t kXpm = 0x6D00;
inline constexpr uint16_t kXWindowDump = 0x6E00;
inline constexpr uint16_t kWord50C3 = 0x7100;
// Two unlike openings share this code, a zero byte for an icon and B for a bitmap array of icons,
// so the B case competes with kBitmap and depends on the order of the list.
inline constexpr uint16_t kIcon = 0x7200;
inline constexpr uint16_t kScitexCt = 0x7400;
// One of five families whose first byte can be 01. The list asks them in the order kSgi (12),
// kPrefix01FF (30), kPrefix0112Or010A (40), kPrefix01000000 (52), kRecordsOfTypes1And2 (53), so
// loosening the test of an earlier one can take files from a later one.
inline constexpr uint16_t kSgi = 0x7500;
// The low byte is the version itself, so the list holds 0x0103 to 0x0108 at records 19 to 24.
inline constexpr uint16_t kRiffDrawing = 0x0100;
inline constexpr uint16_t kCgm = 0x0200;
// The low byte isn't the metafile's type number: 0x0305 stands for type 2 and 0x0307 for type 4.
// Translate it through the subtype names, never by reading the digits.
inline constexpr uint16_t kBinaryMetafile = 0x0300;
inline constexpr uint16_t kNever = 0x0400;
inline constexpr uint16_t kRecordsOfTypes8To10 = 0x2200;
inline constexpr uint16_t kPrefix01FF = 0x0500;
inline constexpr uint16_t kDesigner = 0x0600;
inline constexpr uint16_t kDwf = 0x1C00;
// The low byte is the release number in hexadecimal: 0x070A is release 10, 0x070C is 12, 0x070D is
// 13 and 0x070E is 14. Release 11 has neither a name nor a record.
inline constexpr uint16_t kDwg = 0x0700;
inline constexpr uint16_t kDxf = 0x0800;
inline constexpr uint16_t kMakerVector = 0x0900;
inline constexpr uint16_t kEscTransferRaster = 0x0A00;
inline constexpr uint16_t kPrefix0112Or010A = 0x0B00;
inline constexpr uint16_t kPrefixFFFF = 0x0C00;
// Has two records in the list, 42 and 43, and two slots, and so differs from most families, where
// one slot serves however many records there are.
inline constexpr uint16_t kTagFalcTpltSmbl = 0x0D00;
// Shares the first byte H with kTagHgb1, so both detectors must look at the whole tag. This family
// is asked at records 44 and 45, the other at 71.
inline constexpr uint16_t kTagHgb3 = 0x0E00;
inline constexpr uint16_t kHpgl = 0x0F00;
// Two subtypes have names but only one has a record: 0x2006, version 8, is in the list at 47,
// while 0x20FF, any other version, can be named yet is not matched by that record.
inline constexpr uint16_t kInterleaf = 0x2000;
inline constexpr uint16_t kIges = 0x1000;
inline constexpr uint16_t kD3A8A8At2 = 0x1100;
inline constexpr uint16_t kPict = 0x1300;
// The low byte packs the version as two hex digits, major then minor: 0x10 is 1.0 and 0x12 is 1.2.
// The family's single record, 51, takes any subtype, so its own type code is plain 0x1400 and
// doesn't carry the version.
inline constexpr uint16_t kPdf = 0x1400;
inline constexpr uint16_t kPrefix01000000 = 0x1500;
inline constexpr uint16_t kRecordsOfTypes1And2 = 0x1600;
inline constexpr uint16_t kPostScript = 0x1800;
// Can start with A, as kDwg does. The DWG records at 33 to 36 are tested before this one at 56.
inline constexpr uint16_t kAutoShadeSlide = 0x1900;
inline constexpr uint16_t kWindowsMetafile = 0x1A00;
// Listed by subtype at records 58, 59 and 60 (0x1B01, 0x1B02, 0x1B07), whereas
// kPerfectOfficeType15 has the same three subtypes under one record, 72, that takes any of them.
inline constexpr uint16_t kPerfectOfficeType1 = 0x1B00;
// The tag lies at offset 4, so the bytes before it are free and the family can't have a first-byte
// set; its detector is called for any header that gets as far as record 61.
inline constexpr uint16_t kDebr = 0xE100;
inline constexpr uint16_t kPrefixDCFE = 0xE200;
// Subtypes run 2, 3, 4, 5, 7, 8 with no 6, so code that loops over them should read the subtype
// array and not count upwards.
inline constexpr uint16_t kPresentation = 0xE300;
inline constexpr uint16_t kDigitsHeader = 0x2100;
inline constexpr uint16_t kTagShow = 0xE400;
inline constexpr uint16_t kTagHgb1 = 0xE500;
inline constexpr uint16_t kPerfectOfficeType15 = 0xE600;
// Near the end of the family table but record 1 of the list, the widest gap between the two
// orders. Sorting either one to match the other would change slot numbers or answers.
inline constexpr uint16_t kSummaryMarked = 0x7000;
inline constexpr uint16_t kVisio = 0x1D00;
inline constexpr uint16_t kZip = 0x1F00;
// This code and the next two close the list at records 75, 76 and 77, because their tests are the
// weakest and would claim files that belong to stricter families.
inline constexpr uint16_t kTarga = 0x6A00;
inline constexpr uint16_t kMacPaint = 0x7300;
inline constexpr uint16_t kNaplps = 0x1200;
}  // namespace codes

// A subtype with a name of its own (the low byte of its code).
struct Subtype {
    // Zero marks an unused entry, so a reader of the array can stop there, and a real subtype
    // can't be 0. Values needn't be consecutive: Interleaf uses 0x06 and 0xFF.
    uint8_t value = 0;  // 0: none
    // Stays null in unused entries, so check the value before printing it. A full description
    // replaces the family's name; it isn't a suffix to add to it.
    const char *name = nullptr;
};

// A record of the built-in list: its index there, and the subtype it takes
// (0: any).
struct Place {
    // The default has to be -1 because 0 is a real record, the bitmap's. Array entries that a
    // family leaves out take this default, so a family with one place has five entries of -1 after
    // it.
    int index = -1;  // -1: none
    // A nonzero value makes the record refuse the family's other subtypes. For a version 5 RIFF
    // drawing, records 19 and 20 (versions 3 and 4) don't match and record 21 does.
    uint8_t subtype = 0;
};

// Room for the largest family (six versions of the RIFF drawing, six forms
// of the presentation); a family with more raises the bound.
constexpr int kMaxSubtypes = 6;
// Kept apart from kMaxSubtypes since the two counts are independent: PDF has three subtypes and
// one place, PostScript two places and no named subtype. Giving a family more entries than the
// bound fails to compile.
constexpr int kMaxPlaces = 6;

// Must remain an aggregate, because kFamilies fills it with designated initializers. C++ requires
// these in declaration order, so moving a field here breaks each entry that names it together with
// a field it has passed. A new field should have a default, so that existing entries keep their
// meaning without being edited.
struct Family {
    // The one field without a default. It is a value from codes, with no subtype in the low byte;
    // subtypes are given separately in the arrays below.
    uint16_t code;
    // Which detector the family has (said here, not read from which pointer
    // is set: a sanitizer build cannot compare a function's address with
    // null at compile time).
    InputKind input = InputKind::Header;
    // Header kind: the detector, and the first bytes it can accept (any
    // other gives 0 without a call; each set is implied by the detector's
    // own test, and left out when any byte can start the format).
    HeaderDetector header = nullptr;
    // Exactly one of the two detector pointers is set in each record, and it must agree with
    // input. The eight Stream families set this one, leave header null and give no first-byte set,
    // since that set belongs to Header detectors.
    StreamDetector stream = nullptr;  // Stream kind: the detector
    // Too wide a set costs only a needless call, but one that is too narrow loses files without a
    // trace, so widen it together with the detector. In the icon's set the literal is split after
    // \x00 because a hex escape swallows every hex digit that follows: written as one piece, \x00B
    // would be the single byte 0x0B and not a zero byte and a B.
    ByteSet first{};
    // Set in each record, including the families known only by their bytes. It has to fit any
    // subtype, as it is the only description for a family that names none.
    const char *name = nullptr;  // short English description
    // Null where no single type fits, as for Windows metafiles, so a reader must be ready for
    // families without one.
    const char *mime = nullptr;  // registered or customary media type, shared by its subtypes
    // Different for each family, so it can serve as a key: perfectoffice and perfectoffice-15 are
    // separate families. It covers the whole family and has no form for a subtype.
    const char *id = nullptr;    // short lowercase identifier
    // The usual extensions without the dot, the preferred first, each ended
    // by a NUL and the list by an empty one ("tif\0tiff\0").
    const char *ext = nullptr;
    // Names only; an entry here doesn't put the subtype in the list. PerfectOffice type 15 names
    // three subtypes and has one place that takes them all. Unused entries at the end keep value
    // 0.
    Subtype subtypes[kMaxSubtypes]{};
    // Taken over all families, the indices cover 0 to 77 with no gap and no repeat. Inserting a
    // record therefore means renumbering the later ones, and the index is what a walk returns.
    Place places[kMaxPlaces]{};
    // Explains the order to a reader and takes no part in it: moving a family means changing its
    // places, and then this text if the reason no longer holds.
    const char *why = nullptr;  // the reason for those places
    // Slots in the family table: 2 where a second, never reached, slot is
    // kept so that slot numbers stay those hosts and tools know.
    int slots = 1;
};

namespace families_detail {

// Media types: IANA registrations where the format has one, else the x-
// types that desktops and mail agents customarily use. A family that mixes
// formats with different types (placeable, standard and enhanced metafiles),
// or whose records mean no single format (0x1200, which takes whatever
// nothing else claims), has none rather than a wrong one.
constexpr const char *kBmp = "image/bmp";
// Has the same name as codes::kDwg but is a string and not a number. The separate namespaces keep
// them apart, so entries must qualify both; kPdf is in the same position.
constexpr const char *kDwg = "image/vnd.dwg";
// Serves PDF 1.0, 1.1 and 1.2 alike, as the media type doesn't depend on the version.
constexpr const char *kPdf = "application/pdf";
// One type for all six presentation subtypes, from the plain files to PowerPoint 97.
constexpr const char *kPpt = "application/vnd.ms-powerpoint";

// The built-in list's order is the precedence between formats for
// ORVGetFileType: the first record accepted wins. It is the order hosts
// have always had, so that no answer changes; where tests overlap, the
// reason says which record wins.
constexpr const char *kWhyKept = "the list's own order, which answers depend on";
// Both families have B in their first-byte sets, so that filter can't separate them and only the
// order does: record 0 is asked before record 18. With the two swapped, such an array would be
// answered as 0x7200.
constexpr const char *kWhyBitmap =
    "first: a \"BA\" bitmap array whose first member is an icon passes the icon's test (0x7200) too, and is a "
    "bitmap";
// The counterpart of the bitmap's reason: only the B form depends on it. An icon that starts with
// a zero byte can't be taken by the bitmap, whose set holds B alone.
constexpr const char *kWhyIcon = "after the bitmap (0x6100), which takes the \"BA\" arrays";
// Compound documents can also satisfy later families, such as the presentation at records 63 to 68
// or PerfectOffice at 60. Placed after those, this family would lose any marked document that also
// holds their streams. Standing behind the bitmap costs nothing, because a compound document
// starts with D0 and not B.
constexpr const char *kWhySummary =
    "second, before the other compound-document families: a document with the marked summary stream is this "
    "family whatever other streams it holds";
// A detector may recognise a subtype that no record asks for. The walk then goes on to the later
// families: an Interleaf document of another version (0xFF) doesn't match record 47, which takes
// 0x06 alone, and continues at 48.
constexpr const char *kWhySubtypes =
    "one record a subtype, in the list's own order: the only subtypes this entry point reports";
// Both records run the same detector over the same source and take any subtype, so whatever the
// second could accept the first has already taken. Removing it would still shift the indices after
// it: without record 43, HGB3 would move from 44 to 43.
constexpr const char *kWhyTwice = "twice, as the list has always had it; the second record never accepts";
// Holds index 28. Without it the record chain would move from 29 to 28, and so on to the end of
// the list, changing the indices a walk returns.
constexpr const char *kWhyNever = "never recognised; kept so that the later records keep their indices";
// Applies to Targa at 75 and MacPaint at 76. A MacPaint file starts with a zero byte, as an icon
// does, so asking for it early could take files from formats with a firmer test.
constexpr const char *kWhyNoMagic =
    "late: no magic number, only plausible fields, which headers of earlier formats can have";
// Record 77 works as the catch-all, so a record added after it would hardly ever be reached, and a
// walk of the whole list seldom ends without a match.
constexpr const char *kWhyLast = "last: accepts nearly every header";

}  // namespace families_detail

// In the order of the family table's slots.
inline constexpr Family kFamilies[] = {
    {.code = codes::kBitmap,
     .header = DetectBitmap,
     .first = ByteSetOf("B"),
     .name = "Windows or OS/2 bitmap",
     .mime = families_detail::kBmp,
     .id = "bmp",
     .ext = "bmp\0",
     .places = {{0, 0x00}},
     .why = families_detail::kWhyBitmap},
    {.code = codes::kGif,
     .header = DetectGif,
     .first = ByteSetOf("G"),
     .name = "GIF image",
     .mime = "image/gif",
     .id = "gif",
     .ext = "gif\0",
     .places = {{2, 0x00}},
     .why = families_detail::kWhyKept},
    {.code = codes::kPhotoshop,
     .header = DetectPhotoshop,
     .first = ByteSetOf("8"),
     .name = "Photoshop image",
     .mime = "image/vnd.adobe.photoshop",
     .id = "psd",
     .ext = "psd\0",
     .places = {{7, 0x00}},
     .why = families_detail::kWhyKept},
    {.code = codes::kSrcDocId,
     .header = DetectSrcDocId,
     .first = ByteSetOf("s"),
     .name = "document with a srcdocid: prefix",
     .id = "srcdocid",
     .places = {{3, 0x00}},
     .why = families_detail::kWhyKept},
    {.code = codes::kGemRaster,
     .header = DetectGemRaster,
     .name = "GEM raster image (IMG)",
     .id = "gem-img",
     .ext = "img\0",
     .places = {{4, 0x00}},
     .why = families_detail::kWhyKept},
    {.code = codes::kJpeg,
     .header = DetectJpeg,
     .first = ByteSetOf("\xFF"),
     .name = "JPEG image",
     .mime = "image/jpeg",
     .id = "jpeg",
     .ext = "jpg\0jpeg\0jpe\0jfif\0",
     .places = {{5, 0x00}},
     .why = families_detail::kWhyKept},
    {.code = codes::kFfRun,
     .header = DetectFfRun,
     .first = ByteSetOf("\xFF"),
     .name = "data starting with a run of 32 FF bytes",
     .id = "ff-run",
     .places = {{6, 0x00}},
     .why = families_detail::kWhyKept},
    {.code = codes::kPcx,
     .header = DetectPcx,
     .first = ByteSetOf("\x0A"),
     .name = "PCX image",
     .mime = "image/vnd.zbrush.pcx",
     .id = "pcx",
     .ext = "pcx\0",
     .places = {{8, 0x00}},
     .why = families_detail::kWhyKept},
    {.code = codes::kPng,
     .header = DetectPng,
     .first = ByteSetOf("\x89"),
     .name = "PNG image",
     .mime = "image/png",
     .id = "png",
     .ext = "png\0",
     .places = {{9, 0x00}},
     .why = families_detail::kWhyKept},
    {.code = codes::kSunRaster,
     .header = DetectSunRaster,
     .first = ByteSetOf("\x59"),
     .name = "Sun raster image",
     .mime = "image/x-sun-raster",
     .id = "sun-raster",
     .ext = "ras\0sun\0",
     .places = {{10, 0x00}},
     .why = families_detail::kWhyKept},
    {.code = codes::kTiff,
     .header = DetectTiff,
     .first = ByteSetOf("IM"),
     .name = "TIFF image",
     .mime = "image/tiff",
     .id = "tiff",
     .ext = "tif\0tiff\0",
     .places = {{13, 0x00}},
     .why = families_detail::kWhyKept},
    {.code = codes::kXbm,
     .header = DetectXbm,
     .name = "X11 bitmap (XBM)",
     .mime = "image/x-xbitmap",
     .id = "xbm",
     .ext = "xbm\0",
     .places = {{14, 0x00}},
     .why = families_detail::kWhyKept},
    {.code = codes::kXpm,
     .header = DetectXpm,
     .first = ByteSetOf("/"),
     .name = "X11 pixmap (XPM)",
     .mime = "image/x-xpixmap",
     .id = "xpm",
     .ext = "xpm\0",
     .places = {{15, 0x00}},
     .why = families_detail::kWhyKept},
    {.code = codes::kXWindowDump,
     .header = DetectXWindowDump,
     .name = "X Window dump, version 7",
     .mime = "image/x-xwindowdump",
     .id = "xwd",
     .ext = "xwd\0",
     .places = {{16, 0x00}},
     .why = families_detail::kWhyKept},
    {.code = codes::kWord50C3,
     .header = DetectWord50C3,
     .first = ByteSetOf("\x50"),
     .name = "data starting with the word 50 C3",
     .id = "word-50c3",
     .places = {{17, 0x00}},
     .why = families_detail::kWhyKept},
    {.code = codes::kIcon,
     .header = DetectIcon,
     .first = ByteSetOf("\x00"
                        "B"),
     .name = "Windows icon, or OS/2 bitmap array of icons",
     .mime = "image/vnd.microsoft.icon",
     .id = "ico",
     .ext = "ico\0",
     .places = {{18, 0x00}},
     .why = families_detail::kWhyIcon},
    {.code = codes::kScitexCt,
     .header = DetectScitexCt,
     .name = "Scitex CT image",
     .id = "scitex-ct",
     .ext = "sct\0",
     .places = {{11, 0x00}},
     .why = families_detail::kWhyKept},
    {.code = codes::kSgi,
     .header = DetectSgi,
     .first = ByteSetOf("\x01"),
     .name = "SGI image",
     .mime = "image/x-sgi",
     .id = "sgi",
     .ext = "sgi\0rgb\0bw\0",
     .places = {{12, 0x00}},
     .why = families_detail::kWhyKept},
    {.code = codes::kRiffDrawing,
     .header = DetectRiffDrawing,
     .first = ByteSetOf("RW"),
     .name = "RIFF drawing (VKP)",
     .id = "riff-vkp",
     .subtypes = {{0x03, "RIFF drawing (VKP), version 3"},
                  {0x04, "RIFF drawing (VKP), version 4"},
                  {0x05, "RIFF drawing (VKP), version 5"},
                  {0x06, "RIFF drawing (VKP), version 6"},
                  {0x07, "RIFF drawing (VKP), version 7"},
                  {0x08, "RIFF drawing (VKP), version 8"}},
     .places = {{19, 0x03}, {20, 0x04}, {21, 0x05}, {22, 0x06}, {23, 0x07}, {24, 0x08}},
     .why = families_detail::kWhySubtypes},
    {.code = codes::kCgm,
     .header = DetectCgm,
     .name = "CGM metafile",
     .mime = "image/cgm",
     .id = "cgm",
     .ext = "cgm\0",
     .places = {{25, 0x00}},
     .why = families_detail::kWhyKept},
    {.code = codes::kBinaryMetafile,
     .header = DetectBinaryMetafile,
     .name = "Nivra binary metafile",
     .id = "nivra-metafile",
     .subtypes = {{0x05, "Nivra binary metafile, type 2"}, {0x07, "Nivra binary metafile, type 4"}},
     .places = {{26, 0x05}, {27, 0x07}},
     .why = families_detail::kWhySubtypes},
    {.code = codes::kNever,
     .header = DetectNever,
     .first = ByteSetOf(""),
     .name = "family 0x0400 (never recognised)",
     .id = "family-0400",
     .places = {{28, 0x00}},
     .why = families_detail::kWhyNever},
    {.code = codes::kRecordsOfTypes8To10,
     .input = InputKind::Stream,
     .stream = DetectRecordsOfTypes8To10,
     .name = "record chain of types 8, 9 and 10",
     .id = "record-chain",
     .places = {{29, 0x00}},
     .why = families_detail::kWhyKept},
    {.code = codes::kPrefix01FF,
     .header = DetectPrefix01FF,
     .first = ByteSetOf("\x01"),
     .name = "fixed-byte format 0x0500",
     .id = "fixed-0500",
     .places = {{30, 0x00}},
     .why = families_detail::kWhyKept},
    {.code = codes::kDesigner,
     .input = InputKind::Stream,
     .stream = DetectDesigner,
     .name = "Designer drawing",
     .id = "designer",
     .ext = "dsf\0",
     .places = {{31, 0x00}},
     .why = families_detail::kWhyKept},
    {.code = codes::kDwf,
     .header = DetectDwf,
     .first = ByteSetOf("("),
     .name = "DWF drawing",
     .mime = "model/vnd.dwf",
     .id = "dwf",
     .ext = "dwf\0",
     .places = {{32, 0x00}},
     .why = families_detail::kWhyKept},
    {.code = codes::kDwg,
     .header = DetectDwg,
     .first = ByteSetOf("A"),
     .name = "DWG drawing",
     .mime = families_detail::kDwg,
     .id = "dwg",
     .ext = "dwg\0",
     .subtypes = {{0x0A, "DWG drawing, release 10"},
                  {0x0C, "DWG drawing, release 12"},
                  {0x0D, "DWG drawing, release 13"},
                  {0x0E, "DWG drawing, release 14"}},
     .places = {{33, 0x0A}, {34, 0x0C}, {35, 0x0D}, {36, 0x0E}},
     .why = families_detail::kWhySubtypes},
    {.code = codes::kDxf,
     .header = DetectDxf,
     .name = "DXF drawing, text or binary",
     .mime = "image/vnd.dxf",
     .id = "dxf",
     .ext = "dxf\0",
     .places = {{37, 0x00}},
     .why = families_detail::kWhyKept},
    {.code = codes::kMakerVector,
     .header = DetectMakerVector,
     .name = "MakerVector graphics",
     .id = "makervector",
     .places = {{38, 0x00}},
     .why = families_detail::kWhyKept},
    {.code = codes::kEscTransferRaster,
     .header = DetectEscTransferRaster,
     .first = ByteSetOf("\x1B"),
     .name = "raster data starting ESC *t1gW",
     .id = "esc-raster",
     .places = {{39, 0x00}},
     .why = families_detail::kWhyKept},
    {.code = codes::kPrefix0112Or010A,
     .header = DetectPrefix0112Or010A,
     .first = ByteSetOf("\x01"),
     .name = "fixed-byte format 0x0B00",
     .id = "fixed-0b00",
     .places = {{40, 0x00}},
     .why = families_detail::kWhyKept},
    {.code = codes::kPrefixFFFF,
     .header = DetectPrefixFFFF,
     .first = ByteSetOf("\xFF"),
     .name = "fixed-byte format 0x0C00",
     .id = "fixed-0c00",
     .places = {{41, 0x00}},
     .why = families_detail::kWhyKept},
    {.code = codes::kTagFalcTpltSmbl,
     .header = DetectTagFalcTpltSmbl,
     .first = ByteSetOf("Fts"),
     .name = "data tagged Falc, tplt or smbl",
     .id = "tagged-falc",
     .places = {{42, 0x00}, {43, 0x00}},
     .why = families_detail::kWhyTwice,
     .slots = 2},
    {.code = codes::kTagHgb3,
     .header = DetectTagHgb3,
     .first = ByteSetOf("H"),
     .name = "data tagged HGB3",
     .id = "tagged-hgb3",
     .places = {{44, 0x00}, {45, 0x00}},
     .why = families_detail::kWhyTwice,
     .slots = 2},
    {.code = codes::kHpgl,
     .header = DetectHpgl,
     .name = "HP-GL plotter file",
     .mime = "application/vnd.hp-hpgl",
     .id = "hpgl",
     .ext = "plt\0hpgl\0hgl\0",
     .places = {{46, 0x00}},
     .why = families_detail::kWhyKept},
    {.code = codes::kInterleaf,
     .header = DetectInterleaf,
     .name = "Interleaf ASCII document",
     .id = "interleaf",
     .subtypes = {{0x06, "Interleaf ASCII document, version 8"},
                  {0xFF, "Interleaf ASCII document, other version"}},
     .places = {{47, 0x06}},
     .why = families_detail::kWhySubtypes},
    {.code = codes::kIges,
     .header = DetectIges,
     .name = "IGES drawing",
     .mime = "model/iges",
     .id = "iges",
     .ext = "igs\0iges\0",
     .places = {{48, 0x00}},
     .why = families_detail::kWhyKept},
    {.code = codes::kD3A8A8At2,
     .header = DetectD3A8A8At2,
     .name = "fixed-byte format 0x1100",
     .id = "fixed-1100",
     .places = {{49, 0x00}},
     .why = families_detail::kWhyKept},
    {.code = codes::kPict,
     .header = DetectPict,
     .name = "Macintosh PICT image",
     .mime = "image/x-pict",
     .id = "pict",
     .ext = "pct\0pict\0",
     .places = {{50, 0x00}},
     .why = families_detail::kWhyKept},
    {.code = codes::kPdf,
     .header = DetectPdf,
     .first = ByteSetOf("%"),
     .name = "PDF document, version 1.0 to 1.2",
     .mime = families_detail::kPdf,
     .id = "pdf",
     .ext = "pdf\0",
     .subtypes = {{0x10, "PDF 1.0 document"}, {0x11, "PDF 1.1 document"}, {0x12, "PDF 1.2 document"}},
     .places = {{51, 0x00}},
     .why = families_detail::kWhyKept},
    {.code = codes::kPrefix01000000,
     .header = DetectPrefix01000000,
     .first = ByteSetOf("\x01"),
     .name = "fixed-byte format 0x1500",
     .id = "fixed-1500",
     .places = {{52, 0x00}},
     .why = families_detail::kWhyKept},
    {.code = codes::kRecordsOfTypes1And2,
     .header = DetectRecordsOfTypes1And2,
     .first = ByteSetOf("\x01\x02"),
     .name = "record walk format 0x1600",
     .id = "record-walk",
     .places = {{53, 0x00}},
     .why = families_detail::kWhyKept},
    {.code = codes::kPostScript,
     .header = DetectPostScript,
     .name = "PostScript or EPS document",
     .mime = "application/postscript",
     .id = "postscript",
     .ext = "ps\0eps\0",
     .places = {{54, 0x00}, {55, 0x00}},
     .why = families_detail::kWhyTwice,
     .slots = 2},
    {.code = codes::kAutoShadeSlide,
     .header = DetectAutoShadeSlide,
     .first = ByteSetOf("Aa"),
     .name = "AutoShade rendering slide",
     .id = "autoshade-slide",
     .ext = "sld\0",
     .places = {{56, 0x00}},
     .why = families_detail::kWhyKept},
    {.code = codes::kWindowsMetafile,
     .header = DetectWindowsMetafile,
     .name = "Windows metafile, placeable, standard or enhanced",
     .id = "windows-metafile",
     .places = {{57, 0x00}},
     .why = families_detail::kWhyKept},
    {.code = codes::kPerfectOfficeType1,
     .input = InputKind::Stream,
     .stream = DetectPerfectOfficeType1,
     .name = "PerfectOffice product file, type 1",
     .id = "perfectoffice",
     .subtypes = {{0x01, "PerfectOffice product file, type 1, version 1"},
                  {0x02, "PerfectOffice product file, type 1, version 2"},
                  {0x07, "PerfectOffice product file, type 1, in a compound document"}},
     .places = {{58, 0x01}, {59, 0x02}, {60, 0x07}},
     .why = families_detail::kWhySubtypes},
    {.code = codes::kDebr,
     .header = DetectDebr,
     .name = "data with DEBR at offset 4",
     .id = "debr",
     .places = {{61, 0x00}},
     .why = families_detail::kWhyKept},
    {.code = codes::kPrefixDCFE,
     .header = DetectPrefixDCFE,
     .first = ByteSetOf("\xDC"),
     .name = "fixed-byte format 0xE200",
     .id = "fixed-e200",
     .places = {{62, 0x00}},
     .why = families_detail::kWhyKept},
    {.code = codes::kPresentation,
     .input = InputKind::Stream,
     .stream = DetectPresentation,
     .name = "PowerPoint presentation",
     .mime = families_detail::kPpt,
     .id = "ppt",
     .ext = "ppt\0pps\0pot\0",
     .subtypes = {{0x02, "PowerPoint presentation, plain file"},
                  {0x03, "PowerPoint presentation, plain file, type 3"},
                  {0x04, "PowerPoint presentation, PP40 stream"},
                  {0x05, "PowerPoint presentation, PP40 stream, version 4"},
                  {0x07, "PowerPoint presentation, PowerPoint Document stream"},
                  {0x08, "PowerPoint 97 presentation"}},
     .places = {{63, 0x02}, {64, 0x03}, {65, 0x04}, {66, 0x05}, {67, 0x07}, {68, 0x08}},
     .why = families_detail::kWhySubtypes},
    {.code = codes::kDigitsHeader,
     .header = DetectDigitsHeader,
     .first = ByteSetOf("0123456789"),
     .name = "data starting with three digits, a space and a digit",
     .id = "digits-header",
     .places = {{69, 0x00}},
     .why = families_detail::kWhyKept},
    {.code = codes::kTagShow,
     .header = DetectTagShow,
     .first = ByteSetOf("S"),
     .name = "data tagged SHOW",
     .id = "tagged-show",
     .places = {{70, 0x00}},
     .why = families_detail::kWhyKept},
    {.code = codes::kTagHgb1,
     .header = DetectTagHgb1,
     .first = ByteSetOf("H"),
     .name = "data tagged HGB1",
     .id = "tagged-hgb1",
     .places = {{71, 0x00}},
     .why = families_detail::kWhyKept},
    {.code = codes::kPerfectOfficeType15,
     .input = InputKind::Stream,
     .stream = DetectPerfectOfficeType15,
     .name = "PerfectOffice product file, type 15",
     .id = "perfectoffice-15",
     .subtypes = {{0x01, "PerfectOffice product file, type 15, version 1"},
                  {0x02, "PerfectOffice product file, type 15, version 2"},
                  {0x07, "PerfectOffice product file, type 15, in a compound document"}},
     .places = {{72, 0x00}},
     .why = families_detail::kWhyKept},
    {.code = codes::kSummaryMarked,
     .input = InputKind::Stream,
     .stream = DetectSummaryMarked,
     .name = "compound document with a marked summary stream",
     .id = "summary-marked",
     .places = {{1, 0x00}},
     .why = families_detail::kWhySummary},
    {.code = codes::kVisio,
     .input = InputKind::Stream,
     .stream = DetectVisio,
     .name = "Visio document",
     .mime = "application/vnd.visio",
     .id = "visio",
     .ext = "vsd\0vss\0vst\0",
     .places = {{73, 0x00}},
     .why = families_detail::kWhyKept},
    {.code = codes::kZip,
     .input = InputKind::Stream,
     .stream = DetectZip,
     .name = "ZIP archive",
     .mime = "application/zip",
     .id = "zip",
     .ext = "zip\0",
     .places = {{74, 0x00}},
     .why = families_detail::kWhyKept},
    {.code = codes::kTarga,
     .header = DetectTarga,
     .name = "Targa image",
     .mime = "image/x-tga",
     .id = "targa",
     .ext = "tga\0icb\0vda\0",
     .places = {{75, 0x00}},
     .why = families_detail::kWhyNoMagic},
    {.code = codes::kMacPaint,
     .header = DetectMacPaint,
     .first = ByteSetOf("\x00"),
     .name = "MacPaint image",
     .mime = "image/x-macpaint",
     .id = "macpaint",
     .ext = "mac\0pntg\0",
     .places = {{76, 0x00}},
     .why = families_detail::kWhyNoMagic},
    {.code = codes::kNaplps,
     .header = DetectNaplps,
     .name = "NAPLPS picture or unclassified data",
     .id = "naplps",
     .ext = "nap\0naplps\0",
     .places = {{77, 0x00}},
     .why = families_detail::kWhyLast},
};

// Counts families, 59 of them, and is neither the number of slots nor of list records: three
// families keep a second slot, which makes 62 slots, and the places add up to 78 records. Loops
// over slots or records need their own bounds. The cast gives a signed count that compares with
// int indices without a warning.
inline constexpr int kFamilyCount = static_cast<int>(sizeof kFamilies / sizeof kFamilies[0]);

}  // namespace orv
