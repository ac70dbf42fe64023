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
    kBinaryWorkbook = 1u << 7,   // "xl/workbook.bin": an Excel binary workbook
    kVisioPart = 1u << 8,        // "visio/..."
    kFixedDocuments = 1u << 9,   // "....fdseq": an XPS document's sequence
    kModel3d = 1u << 10,         // "3D/3dmodel.model" (or another "3D/....model")
    kVsixManifest = 1u << 11,    // "extension.vsixmanifest"
    kWheel = 1u << 12,           // "....dist-info/WHEEL"
    kMozillaSigned = 1u << 13,   // "META-INF/mozilla.rsa"
    kInstallRdf = 1u << 14,      // "install.rdf": a legacy browser extension
    kWebManifest = 1u << 15,     // "manifest.json"
    kContainerXml = 1u << 16,    // "META-INF/container.xml": an OCF container
    kPackageOpf = 1u << 17,      // "....opf": an EPUB's package document
    kAppxManifest = 1u << 18,    // "AppxManifest.xml"
    kIosPayload = 1u << 19,      // "Payload/..."
    kNuspec = 1u << 20,          // "....nuspec"
    kPickleData = 1u << 21,      // ".../data.pkl": a PyTorch archive's pickle
    kNumpyArray = 1u << 22,      // "....npy"
    kOtherEntry = 1u << 23,      // a name of none of the others (NumPy's npz holds none)
};

enum class Match : uint8_t { Exact, Prefix, Suffix };

struct NameRule {
    const char *name;
    Match match;
    ZipFact fact;
};
constexpr NameRule kNameRules[] = {
    {"[Content_Types].xml", Match::Exact, kContentTypes},
    {"word/", Match::Prefix, kWordPart},
    {"xl/", Match::Prefix, kSheetPart},
    {"ppt/", Match::Prefix, kSlidePart},
    {"META-INF/MANIFEST.MF", Match::Exact, kJarManifest},
    {"AndroidManifest.xml", Match::Exact, kAndroidManifest},
    {"classes.dex", Match::Exact, kClassesDex},
    {"xl/workbook.bin", Match::Exact, kBinaryWorkbook},
    {"visio/", Match::Prefix, kVisioPart},
    {".fdseq", Match::Suffix, kFixedDocuments},
    {"3D/3dmodel.model", Match::Exact, kModel3d},
    {"extension.vsixmanifest", Match::Exact, kVsixManifest},
    {".dist-info/WHEEL", Match::Suffix, kWheel},
    {"META-INF/mozilla.rsa", Match::Exact, kMozillaSigned},
    {"install.rdf", Match::Exact, kInstallRdf},
    {"manifest.json", Match::Exact, kWebManifest},
    {"META-INF/container.xml", Match::Exact, kContainerXml},
    {".opf", Match::Suffix, kPackageOpf},
    {"AppxManifest.xml", Match::Exact, kAppxManifest},
    {"Payload/", Match::Prefix, kIosPayload},
    {".nuspec", Match::Suffix, kNuspec},
    {"/data.pkl", Match::Suffix, kPickleData},
    {".npy", Match::Suffix, kNumpyArray},
};

// The facts of one name, of which the first `seen` of `length` bytes are at
// hand (a suffix only where the whole name is).
uint32_t FactsOf(const uint8_t *name, size_t seen, size_t length) {
    uint32_t facts = 0;
    for (const NameRule &rule : kNameRules) {
        const size_t n = std::strlen(rule.name);
        bool holds = false;
        switch (rule.match) {
            case Match::Exact: holds = length == n && seen == n && std::memcmp(name, rule.name, n) == 0; break;
            case Match::Prefix: holds = seen >= n && std::memcmp(name, rule.name, n) == 0; break;
            case Match::Suffix:
                holds = seen == length && length > n && std::memcmp(name + length - n, rule.name, n) == 0;
                break;
        }
        if (holds) facts |= rule.fact;
    }
    // A directory entry ("name/") names no part of its own.
    const bool directory = seen == length && length > 0 && name[length - 1] == '/';
    return facts != 0 || directory ? facts : kOtherEntry;
}

// The first local file header ("PK" 03 04) in the header bytes: where the
// archive starts (0, or after a prefix the header holds); -1 when none.
// Found by its third byte, 03, which text hardly holds; once a call.
int64_t ArchiveStart(FormatProbe &p) {
    FormatMemo &memo = p.memo(FormatMemoSlot::ZipStart);
    if (!memo.known) {
        const HeaderView h = p.known();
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
constexpr uint16_t kNameSeen = 160;  // a name's bytes the central directory's scan looks at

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
// each entry's first kNameSeen name bytes looked at; `enough` stops it early.
uint32_t CentralFacts(FormatProbe &p, uint32_t facts, bool (*enough)(uint32_t)) {
    const int64_t size = p.size();
    if (size < 22) return facts;
    uint8_t chunk[kChunk];  // the tail, then the directory's chunks
    const int64_t tailStart = size > kChunk ? size - kChunk : 0;
    const int32_t got = p.ReadSourceAt(tailStart, chunk, static_cast<int32_t>(size - tailStart));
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
        if (!inChunk(at, 46) ||
            !inChunk(at, 46 + std::min<int64_t>(LoadLe16(chunk + (at - base) + 28), kNameSeen))) {
            const int64_t want = endAt - at < kChunk ? endAt - at : kChunk;
            base = at;
            held = p.ReadSourceAt(at, chunk, static_cast<int32_t>(want));
        }
        const HeaderView c(chunk + (at - base), static_cast<int32_t>(base + held - at));
        if (!c.equals(0, "PK\x01\x02") || !c.has(0, 46)) break;
        const uint16_t nameLength = c.le16(28), extraLength = c.le16(30), commentLength = c.le16(32);
        const uint16_t seen = nameLength < kNameSeen ? nameLength : kNameSeen;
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
    const HeaderView h = p.known();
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

// The archive's names show every fact of `All` and none of `None`.
template <uint32_t All, uint32_t None = 0>
bool FactsHold(FormatProbe &p, FormatHit &) {
    const uint32_t f = ZipFacts(p);
    return (f & All) == All && (f & None) == 0;
}

// An Android package: its manifest or its compiled classes.
bool Apk(FormatProbe &p, FormatHit &) { return (ZipFacts(p) & (kAndroidManifest | kClassesDex)) != 0; }

// A browser extension: a legacy install manifest, or a web manifest signed
// the way the browser's add-on site signs.
bool Xpi(FormatProbe &p, FormatHit &) {
    const uint32_t f = ZipFacts(p);
    return (f & kInstallRdf) != 0 || (f & (kMozillaSigned | kWebManifest)) == (kMozillaSigned | kWebManifest);
}

// The first entry is "mimetype", stored (method 0), its content the media
// type itself.
bool FirstEntryMime(FormatProbe &p, const char *mime) {
    const HeaderView h = p.known();
    const int64_t at = ArchiveStart(p);
    if (at < 0 || !h.has(at, 30) || !h.equals(at + 30, "mimetype") || h.le16(at + 26) != 8 || h.le16(at + 8) != 0)
        return false;
    const size_t n = std::strlen(mime);
    return h.le32(at + 22) == n && h.equals(at + 38 + h.le16(at + 28), mime, n);
}

// The first entry "mimetype" holds the row's own media type (OpenDocument
// and the packages that follow it).
bool MimetypeFirst(FormatProbe &p, FormatHit &) { return FirstEntryMime(p, p.row().mime); }

// EPUB: "mimetype" first as the container format requires, or, as some
// writers leave it, anywhere, beside the container file and a package
// document.
bool Epub(FormatProbe &p, FormatHit &hit) {
    if (FirstEntryMime(p, "application/epub+zip")) return true;
    if ((ZipFacts(p) & (kContainerXml | kPackageOpf)) != (kContainerXml | kPackageOpf)) return false;
    hit.name = "EPUB document (mimetype not first)";
    return true;
}

// NumPy's npz: arrays only (".npy" entries, and no other name).
bool Npz(FormatProbe &p, FormatHit &) { return (ZipFacts(p) & (kNumpyArray | kOtherEntry)) == kNumpyArray; }

// A ZIP without a local header at its start: an archive of no entries (only
// the end record "PK" 05 06, its counts and sizes zero, its comment
// reaching the end of the source), or the first segment of a split archive
// (the spanning marker "PK" 07 08, then a local header).
bool ZipUnheaded(FormatProbe &p, FormatHit &hit) {
    const HeaderView h = p.known();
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
    {"docx",     "Microsoft Word 2007+ document", "application/vnd.openxmlformats-officedocument.wordprocessingml.document", "docx\0", S::Zip, FactsHold<kContentTypes | kWordPart>, "a ZIP holding \"[Content_Types].xml\" and \"word/\" parts"},
    {"xlsb",     "Microsoft Excel 2007+ binary workbook", "application/vnd.ms-excel.sheet.binary.macroenabled.12", "xlsb\0", S::Zip, FactsHold<kContentTypes | kBinaryWorkbook>, "a ZIP holding \"[Content_Types].xml\" and \"xl/workbook.bin\""},
    {"xlsx",     "Microsoft Excel 2007+ workbook", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", "xlsx\0", S::Zip, FactsHold<kContentTypes | kSheetPart>, "a ZIP holding \"[Content_Types].xml\" and \"xl/\" parts"},
    {"pptx",     "Microsoft PowerPoint 2007+ presentation", "application/vnd.openxmlformats-officedocument.presentationml.presentation", "pptx\0", S::Zip, FactsHold<kContentTypes | kSlidePart>, "a ZIP holding \"[Content_Types].xml\" and \"ppt/\" parts"},
    {"vsdx",     "Microsoft Visio 2013+ drawing", "application/vnd.ms-visio.drawing.main+xml", "vsdx\0", S::Zip, FactsHold<kContentTypes | kVisioPart>, "a ZIP holding \"[Content_Types].xml\" and \"visio/\" parts"},
    {"3mf",      "3D Manufacturing Format model", "model/3mf", "3mf\0", S::Zip, FactsHold<kContentTypes | kModel3d>, "a ZIP holding \"[Content_Types].xml\" and \"3D/3dmodel.model\""},
    {"vsix",     "Visual Studio extension",   "application/vsix", "vsix\0", S::Zip, FactsHold<kContentTypes | kVsixManifest>, "a ZIP holding \"[Content_Types].xml\" and \"extension.vsixmanifest\""},
    {"msix",     "Windows app package",       "application/msix", "msix\0appx\0", S::Zip, FactsHold<kContentTypes | kAppxManifest>, "a ZIP holding \"[Content_Types].xml\" and \"AppxManifest.xml\""},
    {"nupkg",    "NuGet package",             "application/x-nupkg", "nupkg\0", S::Zip, FactsHold<kContentTypes | kNuspec>, "a ZIP holding \"[Content_Types].xml\" and a \".nuspec\" manifest"},
    {"xps",      "XPS document",              "application/vnd.ms-xpsdocument", "xps\0oxps\0", S::Zip, FactsHold<kFixedDocuments>, "a ZIP holding a fixed document sequence (\".fdseq\")"},
    {"odt", "OpenDocument text", "application/vnd.oasis.opendocument.text", "odt\0", S::Zip, MimetypeFirst, "a ZIP whose first entry \"mimetype\" is stored and names the text type"},
    {"ods", "OpenDocument spreadsheet", "application/vnd.oasis.opendocument.spreadsheet", "ods\0", S::Zip, MimetypeFirst, "a ZIP whose first entry \"mimetype\" is stored and names the spreadsheet type"},
    {"odp", "OpenDocument presentation", "application/vnd.oasis.opendocument.presentation", "odp\0", S::Zip, MimetypeFirst, "a ZIP whose first entry \"mimetype\" is stored and names the presentation type"},
    {"odg", "OpenDocument drawing", "application/vnd.oasis.opendocument.graphics", "odg\0", S::Zip, MimetypeFirst, "a ZIP whose first entry \"mimetype\" is stored and names the graphics type"},
    {"ott", "OpenDocument text template", "application/vnd.oasis.opendocument.text-template", "ott\0", S::Zip, MimetypeFirst, "a ZIP whose first entry \"mimetype\" is stored and names the text-template type"},
    {"ots", "OpenDocument spreadsheet template", "application/vnd.oasis.opendocument.spreadsheet-template", "ots\0", S::Zip, MimetypeFirst, "a ZIP whose first entry \"mimetype\" is stored and names the spreadsheet-template type"},
    {"otp", "OpenDocument presentation template", "application/vnd.oasis.opendocument.presentation-template", "otp\0", S::Zip, MimetypeFirst, "a ZIP whose first entry \"mimetype\" is stored and names the presentation-template type"},
    {"otg", "OpenDocument drawing template", "application/vnd.oasis.opendocument.graphics-template", "otg\0", S::Zip, MimetypeFirst, "a ZIP whose first entry \"mimetype\" is stored and names the graphics-template type"},
    {"odb", "OpenDocument database", "application/vnd.oasis.opendocument.base", "odb\0", S::Zip, MimetypeFirst, "a ZIP whose first entry \"mimetype\" is stored and names the base type"},
    {"odc", "OpenDocument chart", "application/vnd.oasis.opendocument.chart", "odc\0", S::Zip, MimetypeFirst, "a ZIP whose first entry \"mimetype\" is stored and names the chart type"},
    {"odf-formula", "OpenDocument formula", "application/vnd.oasis.opendocument.formula", "odf\0", S::Zip, MimetypeFirst, "a ZIP whose first entry \"mimetype\" is stored and names the formula type"},
    {"odi", "OpenDocument image", "application/vnd.oasis.opendocument.image", "odi\0", S::Zip, MimetypeFirst, "a ZIP whose first entry \"mimetype\" is stored and names the image type"},
    {"odm", "OpenDocument master document", "application/vnd.oasis.opendocument.text-master", "odm\0", S::Zip, MimetypeFirst, "a ZIP whose first entry \"mimetype\" is stored and names the text-master type"},
    {"oth", "OpenDocument HTML template", "application/vnd.oasis.opendocument.text-web", "oth\0", S::Zip, MimetypeFirst, "a ZIP whose first entry \"mimetype\" is stored and names the text-web type"},
    {"sxw",      "OpenOffice.org 1.x text",   "application/vnd.sun.xml.writer", "sxw\0", S::Zip, MimetypeFirst, "a ZIP whose first entry \"mimetype\" is stored and names the writer type"},
    {"sxc",      "OpenOffice.org 1.x spreadsheet", "application/vnd.sun.xml.calc", "sxc\0", S::Zip, MimetypeFirst, "a ZIP whose first entry \"mimetype\" is stored and names the calc type"},
    {"sxi",      "OpenOffice.org 1.x presentation", "application/vnd.sun.xml.impress", "sxi\0", S::Zip, MimetypeFirst, "a ZIP whose first entry \"mimetype\" is stored and names the impress type"},
    {"sxd",      "OpenOffice.org 1.x drawing", "application/vnd.sun.xml.draw", "sxd\0", S::Zip, MimetypeFirst, "a ZIP whose first entry \"mimetype\" is stored and names the draw type"},
    {"kra",      "Krita image",               "application/x-krita", "kra\0", S::Zip, MimetypeFirst, "a ZIP whose first entry \"mimetype\" is stored and is \"application/x-krita\""},
    {"ora",      "OpenRaster image",          "image/openraster", "ora\0", S::Zip, MimetypeFirst, "a ZIP whose first entry \"mimetype\" is stored and is \"image/openraster\""},
    {"epub",     "EPUB document",             "application/epub+zip", "epub\0", S::Zip, Epub,  "a ZIP whose first entry \"mimetype\" is stored and is \"application/epub+zip\", or holding \"META-INF/container.xml\" and an \".opf\" package"},
    {"apk",      "Android package",           "application/vnd.android.package-archive", "apk\0", S::Zip, Apk, "a ZIP holding \"AndroidManifest.xml\" or \"classes.dex\""},
    {"xpi",      "browser extension (XPI)",   "application/x-xpinstall", "xpi\0", S::Zip, Xpi, "a ZIP holding \"install.rdf\", or \"manifest.json\" and \"META-INF/mozilla.rsa\""},
    {"jar",      "Java archive",              "application/java-archive", "jar\0", S::Zip, FactsHold<kJarManifest>, "a ZIP holding \"META-INF/MANIFEST.MF\", and no Android entries"},
    {"whl",      "Python wheel",              "application/x-wheel+zip", "whl\0", S::Zip, FactsHold<kWheel>, "a ZIP holding a \".dist-info/WHEEL\" entry"},
    {"ipa",      "iOS application archive",   "application/x-ios-app", "ipa\0", S::Zip, FactsHold<kIosPayload>, "a ZIP holding \"Payload/\" entries"},
    {"pytorch",  "PyTorch model archive",     "application/x-pytorch", "pt\0pth\0", S::Zip, FactsHold<kPickleData>, "a ZIP holding a \".../data.pkl\" pickle"},
    {"npz",      "NumPy array archive",       "application/x-npz", "npz\0", S::Zip, Npz, "a ZIP of \".npy\" entries only"},
    {"zip",      "ZIP archive",               "application/zip",    "zip\0",  S::Binary, ZipUnheaded, "an empty archive's end record alone, or a split archive's marker and a local header", Magic("PK")},
};
// clang-format on

}  // namespace

extern const FormatGroup kZipKindFormats = GroupOf<kRows>();

}  // namespace orv
