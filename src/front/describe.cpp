// SPDX-License-Identifier: MIT
#include "front/describe.h"

#include <cstddef>
#include <cstring>

#include "detect/detectors.h"
#include "detect/formats/format.h"
#include "detect/formats/text.h"
#include "detect/probe.h"
#include "front/families.h"
#include "front/family_table.h"
#include "front/type_names.h"
#include "stream/bytes.h"

namespace orv {

namespace {

static_assert(ORV_ERROR_NOT_REGULAR == kErrorNotRegular);

// Turns the answer of a list walk into a description. Describe opens the source, walks the list
// over one Probe and names the source through that same probe: by family when a record outside the
// catch-all family was accepted, otherwise by trying further formats and kinds of content.
// DescriptionCopy separately carries a filled description into a caller's struct, which may be
// shorter.
constexpr uint16_t kCatchAllFamily = 0x1200;
constexpr uint16_t kZipFamily = 0x1F00;

// `exts`: the extensions as a list, each ended by a NUL and the list by an
// empty one; `extension` is its first.
void Name(ORVDescription &d, uint16_t origin, const char *id, const char *name, const char *mime,
          const char *exts, const char *reason, uint16_t strength = ORV_STRENGTH_STRONG) {
    d.origin = origin;
    d.format = id;
    d.name = name;
    d.mime = mime;
    d.extension = exts;
    d.extensions = exts;
    d.reason = reason;
    d.strength = strength;
}

void NameRow(ORVDescription &d, const FormatRow &row, const FormatHit &hit) {
    Name(d, ORV_ORIGIN_TABLE, row.id, hit.name != nullptr ? hit.name : row.name, row.mime, row.exts, row.rule,
         row.strength);
}

// A CGM whose first element is BEGIN METAFILE (class 0, id 1) was taken by
// its binary encoding's element structure; clear text and the character
// encoding rest on a keyword or two bytes.
bool CgmBinary(HeaderView h) { return h.has(0, 2) && (h.be16(0) >> 5) == 1; }

// A binary DXF opens with its sentinel.
bool DxfBinary(HeaderView h) { return h.startsWith("AutoCAD Binary DXF"); }

// Real plotter files hold dozens of instructions in their first bytes (29
// to 232 over the real ones met); the texts the HP-GL rule takes by mistake,
// a word such as "Permission" read as PE swallowing the rest, a table of
// numbers, hold a few.
constexpr int32_t kHpglFewInstructions = 8;
bool HpglScant(HeaderView h) { return ReadHpgl(h).instructions < kHpglFewInstructions; }

// Built-in families whose test is a rule without a signature: bytes of
// other kinds can pass it. `image`: the format is binary (its header holds
// binary fields), so bytes that are text through the first kTextRead (the
// file's first window, read already) are text: a Scitex CT header is 2048
// bytes of text fields before its binary raster;
// a text format yields to a kind of text, a wide encoding, a text of a few
// bytes, or text where its reading is `scant`. `signature`: a form of the
// family that does rest on one.
struct WeakFamily {
    uint16_t family;
    bool image;
    bool (*signature)(HeaderView);
    bool (*scant)(HeaderView);
};
constexpr WeakFamily kWeakFamilies[] = {
    {codes::kHpgl, false, nullptr, HpglScant},   {codes::kDxf, false, DxfBinary, nullptr},
    {codes::kIges, false, nullptr, nullptr},     {codes::kCgm, false, CgmBinary, nullptr},
    {codes::kMacPaint, true, nullptr, nullptr},  {codes::kScitexCt, true, nullptr, nullptr},
    {codes::kPict, true, nullptr, nullptr},      {codes::kTarga, true, nullptr, nullptr},
    {codes::kGemRaster, true, nullptr, nullptr},  // two header bytes: PFB fonts pass it
};

// The family's entry where its answer for these bytes rests on a rule
// without a signature, else null.
const WeakFamily *WeakFamilyOf(uint16_t code, HeaderView h) {
    for (const WeakFamily &w : kWeakFamilies)
        if ((code & 0xFF00) == w.family) return w.signature != nullptr && w.signature(h) ? nullptr : &w;
    return nullptr;
}

// Texts this short are what people call text, whatever a plotter's grammar
// makes of them: the HP-GL rule takes any one to three bytes and many a
// one-word line. The shortest real plotter file met holds hundreds of bytes.
constexpr int32_t kFewBytes = 32;
// How far a source is read to tell it holds only zero bytes (from the page
// cache, well under a millisecond); a longer one keeps what named it.
constexpr int64_t kZerosBound = int64_t{4} << 20;

// Whether every byte of the source is zero, reading up to kZerosBound.
bool OnlyZeros(FormatProbe &fp) {
    const HeaderView h = fp.known();
    if (h.empty() || fp.size() > kZerosBound || h.findNot(0, 0, h.size()) >= 0) return false;
    uint8_t block[4096];
    for (int64_t at = h.size(); at < fp.size();) {
        const int32_t got = fp.ReadSourceAt(at, block, static_cast<int32_t>(sizeof block));
        if (got <= 0) return false;
        if (HeaderView(block, got).findNot(0, 0, got) >= 0) return false;
        at += got;
    }
    return true;
}

void NameZeros(ORVDescription &d, const char *reason) {
    Name(d, ORV_ORIGIN_DATA, "zeros", "zero bytes (data)", "application/octet-stream", nullptr, reason);
}

bool WideCharset(const char *charset) {
    return std::strncmp(charset, "utf-16", 6) == 0 || std::strncmp(charset, "utf-32", 6) == 0;
}

// The text check past the header, over the first kTextRead bytes (`spare`
// holds them where the source does not): its charset, or none where a byte
// past the header is no text. Where it holds, the text rows read those bytes.
TextCheck ReadText(FormatProbe &fp, const TextCheck &first, uint8_t *spare) {
    const HeaderView header = fp.known();
    const HeaderView bytes = fp.View(0, kTextRead, spare);
    const TextCheck wider = bytes.size() > header.size()
                                ? CheckTextPast(bytes, header.size(), first, fp.size() > bytes.size())
                                : first;
    if (wider.charset != nullptr) fp.SetText(bytes);
    return wider;
}

// A row that answered, unless its own evidence is weak too: one rule
// without a signature does not outweigh another.
const FormatRow *Stronger(const FormatRow *row) {
    return row != nullptr && row->strength != ORV_STRENGTH_WEAK ? row : nullptr;
}

// Names a reading of the source's bytes stronger than the weak family's rule
// that took them, and says whether one held: a format of the table, only
// zero bytes, a kind of text, text in a wide encoding, a text of a few
// bytes, and for an image family any text.
bool DescribeStronger(ORVDescription &d, const WeakFamily &w, FormatProbe &fp) {
    FormatHit hit;
    if (const FormatRow *row = Stronger(FormatFind(FormatStage::Binary, fp, hit))) {
        NameRow(d, *row, hit);
        d.reason = "a built-in rule without a signature took it, but a format of the table holds";
        return true;
    }
    if (OnlyZeros(fp)) {
        NameZeros(d, "a built-in rule without a signature took it, but every byte is zero");
        return true;
    }
    const TextCheck first = CheckText(fp.known(), fp.truncated());
    if (first.charset == nullptr || fp.known().empty()) return false;
    uint8_t spare[kTextRead];
    const TextCheck wider = ReadText(fp, first, spare);
    const TextCheck &text = wider.charset != nullptr ? wider : first;
    if (const FormatRow *row = Stronger(FormatFind(FormatStage::Text, fp, hit))) {
        NameRow(d, *row, hit);
        d.charset = text.charset;
        d.reason = "a built-in rule without a signature took it, but it is a kind of text";
        return true;
    }
    const char *reason = nullptr;
    if (WideCharset(text.charset))
        reason = "a built-in rule without a signature took it, but its bytes are text in a wide encoding";
    else if (fp.size() <= kFewBytes)
        reason = "a built-in rule without a signature took it, but it is a text of a few bytes";
    else if (w.image && wider.charset != nullptr)
        reason = "a built-in image rule without a signature took it, but its first bytes are all text";
    else if (w.scant != nullptr && w.scant(fp.known()))
        reason =
            "a built-in rule without a signature took it, but it is text that reads as next to none of its "
            "format";
    if (reason == nullptr) return false;
    Name(d, ORV_ORIGIN_TEXT, "text", "text", "text/plain", "txt\0", reason);
    d.charset = text.charset;
    return true;
}

// The type code of record `index` of a caller's list (which the walk reached,
// so every record before it has a length that leads on).
uint16_t RecordCode(const uint8_t *list, uint16_t index) {
    // A record's length counts from its own start. With lengths 4 and 6 before it, record 2 starts
    // at 10 and its code is read at 12.
    int32_t offset = 0;
    for (uint16_t i = 0; i < index; ++i) offset += LoadLe16(list + offset);
    return LoadLe16(list + offset + 2);
}

// The catch-all's answer, or no match on an open source: the table, text, a
// NAPLPS picture, data.
void DescribeFurther(ORVDescription &d, FormatProbe &fp) {
    const HeaderView header = fp.known();
    if (fp.size() == 0) {
        Name(d, ORV_ORIGIN_EMPTY, "empty", "empty", "application/x-empty", nullptr, "the source holds no bytes");
        return;
    }
    FormatHit hit;
    if (const FormatRow *row = FormatFind(FormatStage::Zip, fp, hit)) return NameRow(d, *row, hit);
    if (const FormatRow *row = FormatFind(FormatStage::Binary, fp, hit)) return NameRow(d, *row, hit);
    const TextCheck text = CheckText(header, fp.truncated());
    // A NAPLPS picture's escapes pass for text's: where text holds them, the
    // picture grammar is asked first.
    const bool naplps = (text.charset == nullptr || text.controls) && IsNaplpsPicture(header, fp.truncated());
    if (text.charset != nullptr && !header.empty() && !naplps) {
        // The charset and the kind from the first kTextRead bytes; where a
        // byte past the header is no text, the header's charset stands.
        uint8_t spare[kTextRead];
        const TextCheck wider = ReadText(fp, text, spare);
        d.charset = wider.charset != nullptr ? wider.charset : text.charset;
        if (const FormatRow *row = FormatFind(FormatStage::Text, fp, hit)) return NameRow(d, *row, hit);
        Name(d, ORV_ORIGIN_TEXT, "text", "text", "text/plain", "txt\0",
             "the first bytes are text, with no NUL and no control character but white space or those of "
             "escape sequences and overstrikes");
        return;
    }
    if (OnlyZeros(fp)) return NameZeros(d, "every byte of the source is zero");
    if (naplps) {
        Name(d, ORV_ORIGIN_NAPLPS, "naplps", "NAPLPS picture", "application/x-naplps", "nap\0",
             "a NAPLPS picture stream: its commands and their operands follow the picture grammar");
        return;
    }
    Name(d, ORV_ORIGIN_DATA, "data", "data", "application/octet-stream", nullptr,
         "not text, and no format of the table or NAPLPS picture", ORV_STRENGTH_WEAK);
}

void DescribeFamily(ORVDescription &d, uint16_t code, FormatProbe &fp) {
    const TypeName *entry = TypeNameFind(code);
    const TypeName *family = TypeFamilyFind(code);
    if (family == nullptr || entry == nullptr) {  // a caller's record of a family the library lacks
        Name(d, ORV_ORIGIN_FAMILY, "unknown", "unknown family", nullptr, nullptr,
             "the record's family is unknown", ORV_STRENGTH_WEAK);
        return;
    }
    const WeakFamily *weak = WeakFamilyOf(code, fp.known());
    Name(d, ORV_ORIGIN_FAMILY, family->id, entry->name, entry->mime, family->ext,
         "the built-in family's test accepted the source",
         weak != nullptr ? ORV_STRENGTH_WEAK : ORV_STRENGTH_STRONG);
    if (weak != nullptr && DescribeStronger(d, *weak, fp)) {
        d.familyCode = code;
        d.familyName = entry->name;
        return;
    }
    if ((code & 0xFF00) == kZipFamily) {
        FormatHit hit;
        if (const FormatRow *row = FormatFind(FormatStage::Zip, fp, hit)) NameRow(d, *row, hit);
    }
}

// The name behind a code: its built-in family's, else (the catch-all) what
// the table, the text check or the picture grammar say.
void DescribeCode(ORVDescription &d, uint16_t code, FormatProbe &fp) {
    if ((code & 0xFF00) != kCatchAllFamily) return DescribeFamily(d, code, fp);
    DescribeFurther(d, fp);
}

}  // namespace

void DescriptionCopy(const ORVDescription &full, ORVDescription *to) {
    const size_t room = to->size;
    const auto *from = reinterpret_cast<const unsigned char *>(&full);
    auto *into = reinterpret_cast<unsigned char *>(to);
    // Field by field, so that a struct cut inside one leaves it untouched.
    struct Field {
        size_t offset, size;
    };
    const Field fields[] = {
        {offsetof(ORVDescription, code), sizeof full.code},
        {offsetof(ORVDescription, origin), sizeof full.origin},
        {offsetof(ORVDescription, opened), sizeof full.opened},
        {offsetof(ORVDescription, reserved), sizeof full.reserved},
        {offsetof(ORVDescription, format), sizeof full.format},
        {offsetof(ORVDescription, name), sizeof full.name},
        {offsetof(ORVDescription, mime), sizeof full.mime},
        {offsetof(ORVDescription, extension), sizeof full.extension},
        {offsetof(ORVDescription, charset), sizeof full.charset},
        {offsetof(ORVDescription, reason), sizeof full.reason},
        {offsetof(ORVDescription, error), sizeof full.error},
        {offsetof(ORVDescription, strength), sizeof full.strength},
        {offsetof(ORVDescription, familyCode), sizeof full.familyCode},
        {offsetof(ORVDescription, familyName), sizeof full.familyName},
        {offsetof(ORVDescription, extensions), sizeof full.extensions},
    };
    for (const Field &f : fields)
        if (f.offset + f.size <= room) std::memcpy(into + f.offset, from + f.offset, f.size);
}

uint16_t Describe(const char *path, const void *list, int32_t listLength, void *blockOrContext,
                  StreamCallback callback, ORVDescription &d, WalkObserver *observer) {
    d = ORVDescription{};
    d.size = sizeof d;
    d.code = kNoMatch;
    d.familyCode = kNoMatch;
    const bool builtIn = list == nullptr;
    if (builtIn) {
        list = kDefaultTypeList.data();
        listLength = kDefaultTypeListLength;
    } else if (listLength <= 0) {
        d.reason = "no list was given";
        d.error = ORV_ERROR_NO_LIST;
        return kNoMatch;
    }
    Source source;
    if (!OpenSource(path, blockOrContext, callback, source)) {
        d.reason = "the source could not be opened";
        d.error = source.stream.error;
        return kNoMatch;
    }
    d.opened = 1;
    if (observer != nullptr) observer->OnSource(source.size, source.headerLength);
    {
        Probe probe = MakeProbe(source);
        const auto *records = static_cast<const uint8_t *>(list);
        const uint16_t index = WalkTypeList(probe, records, listLength, observer);
        FormatProbe fp(probe, source.size);
        if (index != kNoMatch) {
            const uint16_t code = builtIn ? DefaultTypeCode(index) : RecordCode(records, index);
            d.code = builtIn ? code : index;
            DescribeCode(d, code, fp);
        } else if (builtIn) {
            DescribeFurther(d, fp);
        } else {
            // A caller's list that holds none of it: the built-in list still
            // names it, and familyCode says which built-in answer that is.
            const uint16_t at = WalkTypeList(probe, kDefaultTypeList.data(), kDefaultTypeListLength, nullptr);
            if (at == kNoMatch) {
                DescribeFurther(d, fp);
            } else {
                const uint16_t code = DefaultTypeCode(at);
                DescribeCode(d, code, fp);
                d.familyCode = code;
                const TypeName *entry = TypeNameFind(code);
                d.familyName = entry != nullptr ? entry->name : nullptr;
            }
        }
    }
    d.error = source.stream.error;
    ReleaseSource(source);
    return d.code;
}

}  // namespace orv
