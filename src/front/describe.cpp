// SPDX-License-Identifier: MIT
#include "front/describe.h"

#include <cstddef>
#include <cstring>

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

// Built-in families whose test is a rule without a signature: bytes of
// other kinds can pass it.
constexpr uint16_t kWeakFamilies[] = {
    codes::kHpgl, codes::kMacPaint, codes::kDxf, codes::kScitexCt, codes::kPict, codes::kIges, codes::kTarga,
};

uint16_t FamilyStrength(uint16_t code) {
    for (const uint16_t family : kWeakFamilies)
        if ((code & 0xFF00) == family) return ORV_STRENGTH_WEAK;
    return ORV_STRENGTH_STRONG;
}

// The type code of record `index` of a caller's list (which the walk reached,
// so every record before it has a length that leads on).
uint16_t RecordCode(const uint8_t *list, uint16_t index) {
    int32_t offset = 0;
    for (uint16_t i = 0; i < index; ++i) offset += LoadLe16(list + offset);
    return LoadLe16(list + offset + 2);
}

// The catch-all's answer, or no match on an open source: the table, text, a
// NAPLPS picture, data.
void DescribeFurther(ORVDescription &d, FormatProbe &fp) {
    const HeaderView header = fp.header();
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
        const HeaderView bytes = fp.View(0, kTextRead, spare);
        const TextCheck wider = bytes.size() > header.size()
                                    ? CheckTextPast(bytes, header.size(), text, fp.size() > bytes.size())
                                    : text;
        d.charset = wider.charset != nullptr ? wider.charset : text.charset;
        if (wider.charset != nullptr) fp.SetText(bytes);
        if (const FormatRow *row = FormatFind(FormatStage::Text, fp, hit)) return NameRow(d, *row, hit);
        Name(d, ORV_ORIGIN_TEXT, "text", "text", "text/plain", "txt\0",
             "the first bytes are text, with no NUL and no control character but white space or those of "
             "escape sequences and overstrikes");
        return;
    }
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
    Name(d, ORV_ORIGIN_FAMILY, family->id, entry->name, entry->mime, family->ext,
         "the built-in family's test accepted the source", FamilyStrength(code));
    if ((code & 0xFF00) == kZipFamily) {
        FormatHit hit;
        if (const FormatRow *row = FormatFind(FormatStage::Zip, fp, hit)) NameRow(d, *row, hit);
    }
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
        uint16_t family = kCatchAllFamily;
        if (index != kNoMatch) {
            const uint16_t code = builtIn ? DefaultTypeCode(index) : RecordCode(records, index);
            d.code = builtIn ? code : index;
            family = code & 0xFF00;
            FormatProbe fp(probe, source.size);
            if (family != kCatchAllFamily) DescribeFamily(d, code, fp);
        }
        if (index == kNoMatch || family == kCatchAllFamily) {
            FormatProbe fp(probe, source.size);
            DescribeFurther(d, fp);
        }
    }
    d.error = source.stream.error;
    ReleaseSource(source);
    return d.code;
}

}  // namespace orv
