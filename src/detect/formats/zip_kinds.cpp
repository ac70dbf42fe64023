// SPDX-License-Identifier: MIT
// The kinds of ZIP archives, by their entries: the first entry "mimetype"
// stored with its content (OpenDocument, EPUB), or the names the archive
// holds (Office Open XML, Java and Android archives).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "detect/formats/tests.h"

namespace orv {

namespace {

// What an archive's names show.
enum ZipFact : uint32_t {
    kContentTypes = 1u << 0,     // "[Content_Types].xml": an Open Packaging container
    kWordPart = 1u << 1,         // "word/..."
    kSheetPart = 1u << 2,        // "xl/..."
    kSlidePart = 1u << 3,        // "ppt/..."
    kJarManifest = 1u << 4,      // "META-INF/MANIFEST.MF"
    kAndroidManifest = 1u << 5,  // "AndroidManifest.xml"
    kClassesDex = 1u << 6,       // "classes.dex"
};

struct NameRule {
    const char *name;
    bool prefix;
    ZipFact fact;
};
constexpr NameRule kNameRules[] = {
    {"[Content_Types].xml", false, kContentTypes},
    {"word/", true, kWordPart},
    {"xl/", true, kSheetPart},
    {"ppt/", true, kSlidePart},
    {"META-INF/MANIFEST.MF", false, kJarManifest},
    {"AndroidManifest.xml", false, kAndroidManifest},
    {"classes.dex", false, kClassesDex},
};

// The facts of one name, of which the first `seen` of `length` bytes are at
// hand.
uint32_t FactsOf(const uint8_t *name, size_t seen, size_t length) {
    uint32_t facts = 0;
    for (const NameRule &rule : kNameRules) {
        const size_t n = std::strlen(rule.name);
        if ((rule.prefix ? seen >= n : length == n && seen == n) && std::memcmp(name, rule.name, n) == 0)
            facts |= rule.fact;
    }
    return facts;
}

// The first local file header ("PK" 03 04) in the header bytes: where the
// archive starts (0, or after a prefix the header holds); -1 when none.
// Found by its third byte, 03, which text hardly holds; once a call.
int64_t ArchiveStart(FormatProbe &p) {
    FormatMemo &memo = p.memo(FormatMemoSlot::ZipStart);
    if (!memo.known) {
        const HeaderView h = p.header();
        int64_t start = -1;
        for (int64_t at = h.find(0x03, 2, h.size()); at >= 0; at = h.find(0x03, at + 1, h.size())) {
            if (h.equals(at - 2, "PK\x03\x04")) {
                start = at - 2;
                break;
            }
        }
        memo.value = static_cast<uint64_t>(start);
        memo.known = true;
    }
    return static_cast<int64_t>(memo.value);
}

constexpr int kMaxLocalEntries = 64;
constexpr uint32_t kMaxCentralEntries = 65535;  // the end record's 16-bit count
constexpr int32_t kChunk = 4096;

// The facts of the local headers that lie in the header bytes, in order,
// until one's size is left to a data descriptor.
uint32_t LocalFacts(const HeaderView &h, int64_t at) {
    uint32_t facts = 0;
    for (int i = 0; i < kMaxLocalEntries && h.has(at, 30) && h.equals(at, "PK\x03\x04"); ++i) {
        const uint16_t nameLength = h.le16(at + 26), extraLength = h.le16(at + 28);
        const uint32_t compressed = h.le32(at + 18);
        if (!h.has(at + 30, nameLength)) break;
        facts |= FactsOf(h.data() + at + 30, nameLength, nameLength);
        if (((h.le16(at + 6) & 0x08) != 0 && compressed == 0) || compressed == 0xFFFFFFFFu) break;
        at += int64_t{30} + nameLength + extraLength + compressed;
    }
    return facts;
}

// The facts of the central directory, found through the end record
// ("PK" 05 06) in the last 4 KiB: the directory ends where the end record
// starts, which holds with a prefix before the archive too. Read in chunks,
// each entry's first 64 name bytes looked at; `enough` stops it early.
uint32_t CentralFacts(FormatProbe &p, uint32_t facts, bool (*enough)(uint32_t)) {
    const int64_t size = p.size();
    if (size < 22) return facts;
    uint8_t chunk[kChunk];  // the tail, then the directory's chunks
    const int64_t tailStart = size > kChunk ? size - kChunk : 0;
    const int32_t got = p.ReadAt(tailStart, chunk, static_cast<int32_t>(size - tailStart));
    const HeaderView t(chunk, got);
    int64_t end = -1;
    for (int64_t at = got - 22; at >= 0; --at) {
        if (t.equals(at, "PK\x05\x06") && tailStart + at + 22 + t.le16(at + 20) == size) {
            end = at;
            break;
        }
    }
    if (end < 0) return facts;
    const uint32_t directorySize = t.le32(end + 12);
    const uint16_t count = t.le16(end + 10);
    const int64_t endAt = tailStart + end;
    if (directorySize == 0xFFFFFFFFu || directorySize > endAt) return facts;
    int64_t at = endAt - directorySize;
    // One chunk serves every entry that lies wholly in it; a chunk never
    // reaches past the end record.
    int64_t base = 0;
    int32_t held = 0;
    auto inChunk = [&](int64_t from, int64_t n) { return from >= base && from + n <= base + held; };
    for (uint32_t i = 0; i < count && i < kMaxCentralEntries && at + 46 <= endAt; ++i) {
        if (!inChunk(at, 46) || !inChunk(at, 46 + std::min<int64_t>(LoadLe16(chunk + (at - base) + 28), 64))) {
            const int64_t want = endAt - at < kChunk ? endAt - at : kChunk;
            base = at;
            held = p.ReadAt(at, chunk, static_cast<int32_t>(want));
        }
        const HeaderView c(chunk + (at - base), static_cast<int32_t>(base + held - at));
        if (!c.equals(0, "PK\x01\x02") || !c.has(0, 46)) break;
        const uint16_t nameLength = c.le16(28), extraLength = c.le16(30), commentLength = c.le16(32);
        const uint16_t seen = nameLength < 64 ? nameLength : 64;
        if (!c.has(46, seen)) break;
        facts |= FactsOf(c.data() + 46, seen, nameLength);
        if (enough(facts)) break;
        at += int64_t{46} + nameLength + extraLength + commentLength;
    }
    return facts;
}

// The archive's facts until `enough` holds of them: the local headers in
// the header bytes first, then the central directory.
uint32_t ScanFacts(FormatProbe &p, bool (*enough)(uint32_t)) {
    const HeaderView h = p.header();
    const int64_t start = ArchiveStart(p);
    if (start < 0) return 0;
    const uint32_t facts = LocalFacts(h, start);
    return enough(facts) ? facts : CentralFacts(p, facts, enough);
}

bool IsDocx(uint32_t f);

// The facts every kind's test looks at, found once a call. A kind that
// holds of some facts holds of more of them, so the scan may stop only where
// the first kind tried (docx) holds; short of that it reads every name.
uint32_t ZipFacts(FormatProbe &p) {
    FormatMemo &memo = p.memo(FormatMemoSlot::ZipFacts);
    if (!memo.known) {
        memo.value = ScanFacts(p, IsDocx);
        memo.known = true;
    }
    return static_cast<uint32_t>(memo.value);
}

bool IsDocx(uint32_t f) { return (f & kContentTypes) != 0 && (f & kWordPart) != 0; }
bool IsXlsx(uint32_t f) { return (f & kContentTypes) != 0 && (f & kSheetPart) != 0; }
bool IsPptx(uint32_t f) { return (f & kContentTypes) != 0 && (f & kSlidePart) != 0; }
bool IsApk(uint32_t f) { return (f & (kAndroidManifest | kClassesDex)) != 0; }
bool IsJar(uint32_t f) { return (f & kJarManifest) != 0 && !IsApk(f); }

// The first entry is "mimetype", stored (method 0), its content the media
// type itself.
bool FirstEntryMime(FormatProbe &p, const char *mime) {
    const HeaderView h = p.header();
    const int64_t at = ArchiveStart(p);
    if (at < 0 || !h.has(at, 30) || !h.equals(at + 30, "mimetype") || h.le16(at + 26) != 8 || h.le16(at + 8) != 0)
        return false;
    const size_t n = std::strlen(mime);
    return h.le32(at + 22) == n && h.equals(at + 38 + h.le16(at + 28), mime, n);
}

bool Docx(FormatProbe &p, FormatHit &) { return IsDocx(ZipFacts(p)); }
bool Xlsx(FormatProbe &p, FormatHit &) { return IsXlsx(ZipFacts(p)); }
bool Pptx(FormatProbe &p, FormatHit &) { return IsPptx(ZipFacts(p)); }
bool Odt(FormatProbe &p, FormatHit &) { return FirstEntryMime(p, "application/vnd.oasis.opendocument.text"); }
bool Ods(FormatProbe &p, FormatHit &) {
    return FirstEntryMime(p, "application/vnd.oasis.opendocument.spreadsheet");
}
bool Odp(FormatProbe &p, FormatHit &) {
    return FirstEntryMime(p, "application/vnd.oasis.opendocument.presentation");
}
bool Odg(FormatProbe &p, FormatHit &) { return FirstEntryMime(p, "application/vnd.oasis.opendocument.graphics"); }
bool Epub(FormatProbe &p, FormatHit &) { return FirstEntryMime(p, "application/epub+zip"); }
bool Apk(FormatProbe &p, FormatHit &) { return IsApk(ZipFacts(p)); }
// Every name is looked at: an Android manifest after the Java one makes an apk.
bool Jar(FormatProbe &p, FormatHit &) { return IsJar(ZipFacts(p)); }

// A ZIP without a local header at its start: an archive of no entries (only
// the end record "PK" 05 06, its counts and sizes zero, its comment
// reaching the end of the source), or the first segment of a split archive
// (the spanning marker "PK" 07 08, then a local header).
bool ZipUnheaded(FormatProbe &p, FormatHit &hit) {
    const HeaderView h = p.header();
    if (h.startsWith("PK\x07\x08PK\x03\x04")) {
        hit.name = "ZIP archive, first segment of a split archive";
        return true;
    }
    if (!h.has(0, 22) || !h.startsWith("PK\x05\x06") || p.size() != 22 + h.le16(20)) return false;
    for (int64_t at = 4; at < 20; ++at)
        if (h.at(at) != 0) return false;
    hit.name = "ZIP archive (empty)";
    return true;
}

using S = FormatStage;

// clang-format off
constexpr FormatRow kRows[] = {
    {"docx",     "Microsoft Word 2007+ document", "application/vnd.openxmlformats-officedocument.wordprocessingml.document", "docx\0", S::Zip, Docx, "a ZIP holding \"[Content_Types].xml\" and \"word/\" parts"},
    {"xlsx",     "Microsoft Excel 2007+ workbook", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", "xlsx\0", S::Zip, Xlsx, "a ZIP holding \"[Content_Types].xml\" and \"xl/\" parts"},
    {"pptx",     "Microsoft PowerPoint 2007+ presentation", "application/vnd.openxmlformats-officedocument.presentationml.presentation", "pptx\0", S::Zip, Pptx, "a ZIP holding \"[Content_Types].xml\" and \"ppt/\" parts"},
    {"odt",      "OpenDocument text",         "application/vnd.oasis.opendocument.text", "odt\0", S::Zip, Odt, "a ZIP whose first entry \"mimetype\" is stored and names the text type"},
    {"ods",      "OpenDocument spreadsheet",  "application/vnd.oasis.opendocument.spreadsheet", "ods\0", S::Zip, Ods, "a ZIP whose first entry \"mimetype\" is stored and names the spreadsheet type"},
    {"odp",      "OpenDocument presentation", "application/vnd.oasis.opendocument.presentation", "odp\0", S::Zip, Odp, "a ZIP whose first entry \"mimetype\" is stored and names the presentation type"},
    {"odg",      "OpenDocument drawing",      "application/vnd.oasis.opendocument.graphics", "odg\0", S::Zip, Odg, "a ZIP whose first entry \"mimetype\" is stored and names the graphics type"},
    {"epub",     "EPUB document",             "application/epub+zip", "epub\0", S::Zip, Epub,  "a ZIP whose first entry \"mimetype\" is stored and is \"application/epub+zip\""},
    {"apk",      "Android package",           "application/vnd.android.package-archive", "apk\0", S::Zip, Apk, "a ZIP holding \"AndroidManifest.xml\" or \"classes.dex\""},
    {"jar",      "Java archive",              "application/java-archive", "jar\0", S::Zip, Jar, "a ZIP holding \"META-INF/MANIFEST.MF\", and no Android entries"},
    {"zip",      "ZIP archive",               "application/zip",    "zip\0",  S::Binary, ZipUnheaded, "an empty archive's end record alone, or a split archive's marker and a local header", Magic("PK")},
};
// clang-format on

}  // namespace

extern const FormatGroup kZipKindFormats = GroupOf<kRows>();

}  // namespace orv
