// SPDX-License-Identifier: MIT
// Documents, and the kinds of compound documents the built-in list leaves to
// its catch-all.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "compound/compound_file.h"
#include "compound/compound_stream.h"
#include "detect/formats/tests.h"

namespace orv {

namespace {

// "%PDF-" and a version 1.0-1.7 or 2.0.
bool Pdf(FormatProbe &p, FormatHit &hit) {
    static constexpr const char *kOne[] = {"PDF 1.0 document", "PDF 1.1 document", "PDF 1.2 document",
                                           "PDF 1.3 document", "PDF 1.4 document", "PDF 1.5 document",
                                           "PDF 1.6 document", "PDF 1.7 document"};
    const HeaderView h = p.known();
    if (h.at(6) != '.') return false;
    const int major = h.at(5), minor = h.at(7);
    if (major == '1' && minor >= '0' && minor <= '7') {
        hit.name = kOne[minor - '0'];
    } else if (major == '2' && minor == '0') {
        hit.name = "PDF 2.0 document";
    } else {
        return false;
    }
    return !IsDigit(h.at(8));
}

// "{\rtf" and the format's version digit.
bool Rtf(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    return IsDigit(h.at(5));
}

// An IFF-like "AT&T" "FORM" whose form type is DJVU (one page), DJVM
// (several) or DJVI (shared data).
bool Djvu(FormatProbe &p, FormatHit &hit) {
    const HeaderView h = p.known();
    if (!h.has(12, 4)) return false;
    if (h.equals(12, "DJVU")) {
        hit.name = "DjVu single page document";
    } else if (h.equals(12, "DJVM")) {
        hit.name = "DjVu multiple page document";
    } else if (h.equals(12, "DJVI")) {
        hit.name = "DjVu shared data";
    } else {
        return false;
    }
    return true;
}

// The root storage's names the compound-document kinds look for.
enum RootName { kWordDocument, kWorkbook, kBook, kMsgProperties, kMsgSubstorage };
struct RootNameRule {
    const char *name;
    bool prefix;
};
constexpr RootNameRule kRootNames[] = {
    {"WordDocument", false}, {"Workbook", false}, {"Book", false}, {"__properties_version1.0", false},
    {"__substg1.0_", true},
};

// An installer database's root entry CLSID 000C1084-0000-0000-C000-000000000046
// as stored (the first three fields little-endian).
constexpr uint8_t kMsiClassId[16] = {0x84, 0x10, 0x0C, 0x00, 0x00, 0x00, 0x00, 0x00,
                                     0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

constexpr uint8_t kSignature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
bool IsCompoundDocument(const HeaderView &h) { return h.startsWith(kSignature, sizeof kSignature); }

// Version 4 documents (4096-byte sectors), which the compound reader does
// not open, read here by their header, the FAT sectors the header's DIFAT
// names, and the first directory sectors: enough for the root entry and
// the root storage's names. Every chain step and entry visit is bounded.
constexpr uint32_t kBigSector = 4096;
constexpr uint32_t kEntriesPerBigSector = kBigSector / 128;
constexpr int kMaxDirSectors = 8;
constexpr uint32_t kMaxEntries = kMaxDirSectors * kEntriesPerBigSector;

class BigCompound {
public:
    explicit BigCompound(FormatProbe &p) : p_(p) {
        const HeaderView h = p.known();
        if (!IsCompoundDocument(h) || !h.has(0, 512) || h.le16(26) != 4 || h.le16(28) != 0xFFFE ||
            h.le16(30) != 12 || h.le16(32) != 6)
            return;
        sectors_ = static_cast<uint32_t>(p.size() / kBigSector);  // the header takes the first
        if (sectors_ < 2) return;
        --sectors_;
        fatSectors_ = h.le32(44) < 109 ? h.le32(44) : 109;
        uint32_t sector = h.le32(48);
        while (dirCount_ < kMaxDirSectors && sector < sectors_) {
            dir_[dirCount_++] = sector;
            if (!Next(sector)) break;
        }
        uint8_t root[128];
        ok_ = Entry(0, root) && root[66] == kEntryRoot;
        if (ok_) {
            std::memcpy(classId_, root + 80, sizeof classId_);
            rootChild_ = LoadLe32(root + 76);
        }
    }

    bool ok() const { return ok_; }
    const uint8_t *classId() const { return classId_; }

    // An entry of the root storage (its sibling tree from the root's child)
    // answers the rule.
    bool Has(const RootNameRule &rule) {
        if (!ok_) return false;
        uint8_t visited[kMaxEntries / 8] = {};
        uint32_t pending[64];
        int count = 0;
        pending[count++] = rootChild_;
        for (uint32_t steps = 0; count > 0 && steps < kMaxEntries; ++steps) {
            const uint32_t i = pending[--count];
            if (i >= kMaxEntries || (visited[i / 8] & (1u << (i % 8))) != 0) continue;
            visited[i / 8] = static_cast<uint8_t>(visited[i / 8] | (1u << (i % 8)));
            uint8_t e[128];
            if (!Entry(i, e)) continue;
            if (Matches(e, rule)) return true;
            for (const uint32_t next : {LoadLe32(e + 68), LoadLe32(e + 72)})
                if (next < kMaxEntries && count < 64) pending[count++] = next;
        }
        return false;
    }

private:
    // The FAT's link from `sector`; false where it leaves the file.
    bool Next(uint32_t &sector) {
        const uint32_t k = sector / (kBigSector / 4);
        if (k >= fatSectors_) return false;
        const uint32_t fat = p_.known().le32(76 + int64_t{k} * 4);
        if (fat >= sectors_) return false;
        uint8_t link[4];
        const int64_t at = (int64_t{fat} + 1) * kBigSector + int64_t{sector % (kBigSector / 4)} * 4;
        if (p_.ReadSourceAt(at, link, 4) != 4) return false;
        sector = LoadLe32(link);
        return true;
    }

    bool Entry(uint32_t i, uint8_t (&e)[128]) {
        if (i / kEntriesPerBigSector >= static_cast<uint32_t>(dirCount_)) return false;
        const int64_t at = (int64_t{dir_[i / kEntriesPerBigSector]} + 1) * kBigSector +
                           int64_t{i % kEntriesPerBigSector} * 128;
        return p_.ReadSourceAt(at, e, 128) == 128;
    }

    // The UTF-16 name (its stated length, terminator included) is the
    // rule's ASCII name, or begins with it.
    static bool Matches(const uint8_t (&e)[128], const RootNameRule &rule) {
        const uint16_t bytes = LoadLe16(e + 64);
        if (bytes < 2 || bytes > 64 || bytes % 2 != 0) return false;
        const size_t units = bytes / 2 - 1, n = std::strlen(rule.name);
        if (rule.prefix ? units < n : units != n) return false;
        for (size_t k = 0; k < n; ++k)
            if (e[2 * k + 1] != 0 || FoldUpper(e[2 * k]) != FoldUpper(static_cast<uint8_t>(rule.name[k])))
                return false;
        return true;
    }

    FormatProbe &p_;
    uint32_t sectors_ = 0, fatSectors_ = 0, rootChild_ = 0;
    uint32_t dir_[kMaxDirSectors] = {};
    int dirCount_ = 0;
    uint8_t classId_[16] = {};
    bool ok_ = false;
};

// The root storage holds the name: through the probe's compound document
// (512-byte sectors), else a version 4 document read here.
bool RootHas(FormatProbe &p, RootName which, CompoundStream *stream = nullptr) {
    const RootNameRule &rule = kRootNames[which];
    if (!IsCompoundDocument(p.known())) return false;
    if (CompoundFile *doc = p.probe().Compound()) {
        if (rule.prefix) return CompoundRootHasPrefix(doc, rule.name);
        CompoundStream found;
        if (!CompoundOpenStream(doc, rule.name, &found)) return false;
        if (stream != nullptr) *stream = found;
        return true;
    }
    BigCompound big(p);
    return big.Has(rule);
}

// The root entry's CLSID is an installer database's.
bool Msi(FormatProbe &p, FormatHit &) {
    if (!IsCompoundDocument(p.known())) return false;
    if (const CompoundFile *doc = p.probe().Compound())
        return std::memcmp(doc->rootClassId, kMsiClassId, sizeof kMsiClassId) == 0;
    BigCompound big(p);
    return big.ok() && std::memcmp(big.classId(), kMsiClassId, sizeof kMsiClassId) == 0;
}

// A message's property stream, or its "__substg1.0_" property streams.
bool OutlookMsg(FormatProbe &p, FormatHit &) { return RootHas(p, kMsgProperties) || RootHas(p, kMsgSubstorage); }

// "WordDocument"; its FIB's nFib (offset 2) below 0xC1 is Word 6.0 or 95.
bool Word97(FormatProbe &p, FormatHit &hit) {
    CompoundStream stream;
    if (!RootHas(p, kWordDocument, &stream)) return false;
    uint8_t fib[4];
    if (stream.doc != nullptr && StreamRead(&stream, fib, 4) == 4 && LoadLe16(fib + 2) < 0xC1)
        hit.name = "Microsoft Word 6.0/95 document";
    return true;
}

// "Workbook" (BIFF8), or "Book" (BIFF5, Excel 5.0 and 95).
bool Excel97(FormatProbe &p, FormatHit &hit) {
    if (RootHas(p, kWorkbook)) return true;
    if (!RootHas(p, kBook)) return false;
    hit.name = "Microsoft Excel 5.0/95 workbook";
    return true;
}

// Any other compound document that opens: its header and directory hold.
bool CompoundDocument(FormatProbe &p, FormatHit &) {
    if (!IsCompoundDocument(p.known())) return false;
    if (p.probe().Compound() != nullptr) return true;
    BigCompound big(p);
    return big.ok();
}

// TeX DVI: the preamble (247), format identifier 2, then the numerator,
// denominator and magnification, none zero, and a comment whose length
// leaves the next command inside the header's reach: the first page (139),
// a font definition (243-246) or the postamble (248).
bool Dvi(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    if (!h.has(2, 13)) return false;
    if (h.be32(2) == 0 || h.be32(6) == 0 || h.be32(10) == 0) return false;
    if (h.be32(2) > INT32_MAX || h.be32(6) > INT32_MAX) return false;
    const int next = h.at(15 + h.at(14), -1);
    return next == 139 || (next >= 243 && next <= 246) || next == 248 || (next == -1 && p.truncated());
}

// One parameterised PCL command at `i`: ESC, a group character (! to /),
// a parameter character (` to ~), an optional signed decimal value, and a
// terminating upper-case letter or @. Returns the offset after it, or -1.
int64_t PclCommand(const HeaderView &h, int64_t i) {
    if (h.at(i) != 0x1B) return -1;
    const int group = h.at(i + 1), parameter = h.at(i + 2);
    if (group < 0x21 || group > 0x2F || parameter < 0x60 || parameter > 0x7E) return -1;
    i += 3;
    for (int c = h.at(i); c >= 0 && c != 0x1B; c = h.at(++i)) {
        if (c >= 0x40 && c <= 0x5E) return i + 1;  // the end of the command
        if (!(IsDigit(c) || c == '+' || c == '-' || c == '.' || (c >= 0x60 && c <= 0x7E))) return -1;
        if (i > 64) return -1;
    }
    return -1;
}

// HP PCL: a printer reset (ESC E) or a parameterised command, followed by
// another parameterised command.
bool Pcl(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    int64_t i = h.equals(0,
                         "\x1B"
                         "E")
                    ? 2
                    : 0;
    for (int commands = 0; commands < 2; ++commands) {
        i = PclCommand(h, i);
        if (i < 0) return false;
    }
    return true;
}

// A print job in HP's job language: the universal exit, then "@PJL".
bool Pjl(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    int64_t i = 9;
    while (h.at(i) == '\r' || h.at(i) == '\n') ++i;
    return h.equals(i, "@PJL");
}

// Compiled HTML help: version 2 or 3 and a header of 0x58 or 0x60 bytes.
bool Chm(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    return (h.le32(4) == 2 || h.le32(4) == 3) && (h.le32(8) == 0x58 || h.le32(8) == 0x60);
}

// Windows help: the directory's offset inside the file and the file size
// stated as it is (within what the source holds).
bool WinHelp(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    return h.le32(4) >= 16 && h.le32(4) < h.le32(12) && h.le32(12) <= static_cast<uint32_t>(p.size());
}

// WordPerfect: FF "WPC", a document area offset past the 16-byte prefix,
// product type 1 and a file type.
bool WordPerfect(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    return h.le32(4) >= 16 && h.at(8) == 1 && h.at(9) >= 1;
}

// A Palm database's type and creator at 60: a Mobipocket book.
bool Mobi(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    for (int64_t i = 0; i < 31; ++i)
        if (h.at(i) != 0 && !IsPrintable(h.at(i))) return false;
    return true;
}

using S = FormatStage;

// The compound document's signature.
constexpr Magic kCompound("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");

// clang-format off
constexpr FormatRow kRows[] = {
    {"pdf",      "PDF document",              "application/pdf",    "pdf\0",  S::Binary, Pdf,      "\"%PDF-\" and a version 1.0-1.7 or 2.0", Magic("%PDF-")},
    {"rtf",      "Rich Text Format document", "text/rtf",           "rtf\0",  S::Binary, Rtf,      "\"{\\rtf\" and a version digit", Magic("{\\rtf")},
    {"djvu",     "DjVu document",             "image/vnd.djvu",     "djvu\0djv\0", S::Binary, Djvu,     "\"AT&TFORM\", a length, and the form type DJVU, DJVM or DJVI", Magic("AT&TFORM")},
    {"msi",      "Windows Installer package", "application/x-msi",  "msi\0",  S::Binary, Msi,      "a compound document whose root entry's CLSID is 000C1084-...-000000000046", kCompound},
    {"msg",      "Outlook message",           "application/vnd.ms-outlook", "msg\0", S::Binary, OutlookMsg, "a compound document whose root holds \"__properties_version1.0\" or \"__substg1.0_\" entries", kCompound},
    {"doc",      "Microsoft Word 97 document", "application/msword", "doc\0", S::Binary, Word97,   "a compound document whose root holds a \"WordDocument\" stream", kCompound},
    {"xls",      "Microsoft Excel 97 workbook", "application/vnd.ms-excel", "xls\0", S::Binary, Excel97, "a compound document whose root holds a \"Workbook\" or \"Book\" stream", kCompound},
    {"cfb",      "compound document",         "application/x-ole-storage", nullptr, S::Binary, CompoundDocument, "a compound document of other streams whose header and directory hold", kCompound},
    {"dvi",      "TeX DVI file",              "application/x-dvi",  "dvi\0",  S::Binary, Dvi,      "F7 02, nonzero units and magnification, and a command after the comment", Magic("\xF7\x02")},
    {"pjl",      "HP PJL print job",          "application/vnd.hp-pjl", "pjl\0", S::Binary, Pjl,    "the universal exit ESC %-12345X, then \"@PJL\"", Magic("\x1B%-12345X")},
    {"pcl",      "HP PCL printer data",       "application/vnd.hp-pcl", "pcl\0", S::Binary, Pcl,    "ESC E or a parameterised command, then another", Magic("\x1B")},
    {"chm",      "Microsoft compiled HTML help", "application/vnd.ms-htmlhelp", "chm\0", S::Binary, Chm,      "\"ITSF\", version 2 or 3 and its header size", Magic("ITSF")},
    {"hlp",      "Windows help file",         "application/winhlp", "hlp\0",  S::Binary, WinHelp,  "3F 5F 03 00, a directory offset and a file size inside the source", Magic("\x3F\x5F\x03\0")},
    {"wpd",      "WordPerfect document",      "application/vnd.wordperfect", "wpd\0wp\0", S::Binary, WordPerfect, "FF \"WPC\", a document offset, product type 1 and a file type", Magic("\xFFWPC")},
    {"mobi",     "Mobipocket e-book",         "application/x-mobipocket-ebook", "mobi\0prc\0azw\0", S::Binary, Mobi, "\"BOOKMOBI\" at 60 and a printable database name", Magic(60, "BOOKMOBI")},
    {"lit",      "Microsoft Reader e-book",   "application/x-ms-reader", "lit\0", S::Binary, nullptr,  "\"ITOLITLS\"", Magic("ITOLITLS")},
    {"fdf",      "PDF form data",             "application/vnd.fdf", "fdf\0", S::Binary, nullptr,      "\"%FDF-1.\"", Magic("%FDF-1.")},
    {"mif",      "FrameMaker interchange document", "application/vnd.mif", "mif\0", S::Binary, nullptr, "\"<MIFFile \" first", Magic("<MIFFile ")},
    {"framemaker", "FrameMaker document",     "application/vnd.framemaker", "fm\0book\0", S::Binary, nullptr, "\"<MakerFile \" or \"<BookFile \" first", Magic("<MakerFile ", "<BookFile ", "<MakerScreenFont")},
    {"ppd",      "PostScript printer description", "application/vnd.cups-ppd", "ppd\0", S::Binary, nullptr, "\"*PPD-Adobe:\" first", Magic("*PPD-Adobe:")},
    {"lyx",      "LyX document",              "application/x-lyx",  "lyx\0",  S::Binary, nullptr,  "\"#LyX \" first", Magic("#LyX ")},
    {"onenote",  "OneNote section",           "application/onenote", "one\0", S::Binary, nullptr,  "the revision store's GUID E4 52 5C 7B 8C D8 A7 4D AE B1 53 78 D0 29 96 D3", Magic("\xE4\x52\x5C\x7B\x8C\xD8\xA7\x4D\xAE\xB1\x53\x78\xD0\x29\x96\xD3")},
    {"indesign", "Adobe InDesign document",   "application/x-indesign", "indd\0", S::Binary, nullptr, "the database GUID 06 06 ED F5 D8 1D 46 E5 BD 31 EF E7 FE 74 B7 1D", Magic("\x06\x06\xED\xF5\xD8\x1D\x46\xE5\xBD\x31\xEF\xE7\xFE\x74\xB7\x1D")},
    {"desktop-entry", "desktop entry",        "application/x-desktop", "desktop\0", S::Binary, nullptr, "\"[Desktop Entry]\" first", Magic("[Desktop Entry]")},
    {"url-shortcut", "Internet shortcut",     "application/x-mswinurl", "url\0", S::Binary, nullptr, "\"[InternetShortcut]\" first", Magic("[InternetShortcut]")},
};
// clang-format on

}  // namespace

extern const FormatGroup kDocumentFormats = GroupOf<kRows>();

}  // namespace orv
