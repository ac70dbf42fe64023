// SPDX-License-Identifier: MIT
// The kinds of ZIP archives: archives written in code (stored entries, with
// or without data descriptors, behind a prefix), and the ZIPs the ZIP family
// misses.
#include <string>
#include <utility>

#include "detect/formats/format_cases.h"

namespace {

using namespace orvtest;
using namespace orvtest::formats;

struct ZipEntry {
    std::string name;
    std::string data;
    // A method of 8 changes only the header fields, which lets a case claim compression without
    // any compressed data.
    uint16_t method = 0;  // as stated; the data is always stored as given
};

struct ZipOptions {
    bool descriptors = false;  // sizes left to data descriptors (local sizes zero)
    size_t prefix = 0;         // bytes before the archive
};

// Builds the local entries in order while collecting the central directory, then appends that
// directory and an end record of 22 bytes without a comment. Offsets count from the start of the
// archive, not of the output: behind a prefix of 100 bytes the first entry is recorded at 0 though
// it lies at 100, so a reader has to work out the shift.
Bytes Zip(const std::vector<ZipEntry> &entries, ZipOptions o = {}) {
    Bytes out = Filler(o.prefix), central;
    for (const ZipEntry &e : entries) {
        const uint32_t offset = static_cast<uint32_t>(out.size() - o.prefix);
        const Bytes data = ToBytes(e.data);
        const uint32_t crc = Crc32(data.data(), data.size()), size = static_cast<uint32_t>(data.size());
        const uint16_t flags = o.descriptors ? 0x08 : 0;
        // Local and central headers hold these five fields in the same order, so one block serves
        // both.
        const Bytes common = Cat({Le16(20), Le16(flags), Le16(e.method), Le16(0), Le16(0x5A21)});
        const Bytes sizes = Cat({Le32(crc), Le32(size), Le32(size)});
        // With descriptors the CRC and both sizes are zero here, and the real values follow the
        // data behind PK 07 08. The central directory holds the real values in either case.
        out = Cat({out, Lit("PK\x03\x04"), common, o.descriptors ? Bytes(12, 0) : sizes,
                   Le16(static_cast<uint16_t>(e.name.size())), Le16(0), ToBytes(e.name), data});
        if (o.descriptors) out = Cat({out, Lit("PK\x07\x08"), sizes});
        central = Cat({central, Lit("PK\x01\x02"), Le16(0x031E), common, sizes,
                       Le16(static_cast<uint16_t>(e.name.size())), Le16(0), Le16(0), Le16(0), Le16(0), Le32(0),
                       Le32(offset), ToBytes(e.name)});
    }
    const uint32_t at = static_cast<uint32_t>(out.size() - o.prefix);
    const auto count = static_cast<uint16_t>(entries.size());
    return Cat({out, central, Lit("PK\x05\x06"), Le16(0), Le16(0), Le16(count), Le16(count),
                Le32(static_cast<uint32_t>(central.size())), Le32(at), Le16(0)});
}

// Leaves the method at 0, stored. The caller has to put this entry first, as the "mimetype not
// first" case shows.
ZipEntry Mime(const char *type) { return {"mimetype", type}; }

// HostileDirectories relies on word/document.xml being the last entry when it works out an offset
// from the end.
const std::vector<ZipEntry> kDocx = {
    {"[Content_Types].xml", "<Types/>"}, {"_rels/.rels", "<Relationships/>"}, {"word/document.xml", "<w/>"}};

TEST(FormatZipKinds, EachKindAndItsNearMisses) {
    // In the xlsx case the second local header starts at 30 + 19 + 3000 = 3049, so the part's name
    // has to be found outside the header bytes.
    const std::string big(3000, 'x');  // pushes later local headers past the header bytes
    // A near miss stays "zip", because only the kind is in doubt. Names match from the start of
    // the path and up to the slash, so wordx/ and lib/META-INF/ do not count, and a mimetype has
    // to match whole, which rules out the template. An Android manifest outranks the JAR manifest
    // beside it, wherever it stands.
    ExpectCases({
        {"docx", Zip(kDocx), "docx"},
        {"docx with data descriptors", Zip(kDocx, {true}), "docx"},
        {"docx behind 100 bytes", Zip(kDocx, {false, 100}), "docx"},
        {"xlsx, its parts past the header", Zip({{"[Content_Types].xml", big}, {"xl/workbook.xml", "<x/>"}}),
         "xlsx"},
        {"pptx", Zip({{"[Content_Types].xml", "<T/>"}, {"ppt/presentation.xml", "<p/>"}}, {true}), "pptx"},
        {"odt", Zip({Mime("application/vnd.oasis.opendocument.text"), {"content.xml", "<o/>"}}), "odt"},
        {"ods", Zip({Mime("application/vnd.oasis.opendocument.spreadsheet"), {"content.xml", "<o/>"}}), "ods"},
        {"odp", Zip({Mime("application/vnd.oasis.opendocument.presentation"), {"content.xml", "<o/>"}}), "odp"},
        {"odg", Zip({Mime("application/vnd.oasis.opendocument.graphics"), {"content.xml", "<o/>"}}), "odg"},
        {"epub", Zip({Mime("application/epub+zip"), {"META-INF/container.xml", "<c/>"}}), "epub"},
        {"jar", Zip({{"META-INF/", ""}, {"META-INF/MANIFEST.MF", "Manifest-Version: 1.0\n"}}), "jar"},
        {"apk", Zip({{"META-INF/MANIFEST.MF", "M"}, {"AndroidManifest.xml", "A"}, {"classes.dex", "d"}}), "apk"},
        {"apk, its manifest last",
         Zip({{"META-INF/MANIFEST.MF", big}, {"res/a", "r"}, {"AndroidManifest.xml", "A"}}, {true}), "apk"},
        {"word/ without content types", Zip({{"word/document.xml", "<w/>"}}), "zip"},
        {"content types without parts", Zip({{"[Content_Types].xml", "<T/>"}, {"wordx/a", "a"}}), "zip"},
        {"mimetype not first", Zip({{"a", "b"}, Mime("application/vnd.oasis.opendocument.text")}), "zip"},
        {"mimetype deflated", Zip({{"mimetype", "application/epub+zip", 8}}), "zip"},
        {"an ODF template", Zip({Mime("application/vnd.oasis.opendocument.text-template")}), "zip"},
        {"a manifest in another folder", Zip({{"lib/META-INF/MANIFEST.MF", "M"}}), "zip"},
        {"empty ZIP", Cat({Lit("PK\x05\x06"), Bytes(18, 0)}), "zip", "ZIP archive (empty)"},
        {"empty ZIP with a comment", Cat({Lit("PK\x05\x06"), Bytes(16, 0), Le16(3), Lit("abc")}), "zip"},
        {"end record whose count is not zero", Cat({Lit("PK\x05\x06"), Bytes(4, 0), Le16(1), Bytes(12, 0)}),
         "data"},
        {"split archive's first segment", Cat({Lit("PK\x07\x08"), Zip({{"a.txt", "hello"}})}), "zip",
         "ZIP archive, first segment of a split archive"},
    });
}

// Directories that lie: counts, sizes and offsets past the source. The
// answer comes, and no kind is made up from bytes outside the archive.
TEST(FormatZipKinds, HostileDirectories) {
    // These archives use data descriptors, so the local headers state sizes of zero and give no
    // way to step to word/document.xml once the directory is unusable.
    Bytes hugeCount = Zip(kDocx, {true});
    const size_t end = hugeCount.size() - 22;
    // Bytes 8 and 10 of the end record hold the entry counts and byte 12 the directory size. The
    // directory offset at byte 16 keeps its true value.
    Put(hugeCount, end + 8, Cat({Le16(0xFFFF), Le16(0xFFFF), Le32(0x7FFFFFF0)}));
    Bytes loopingSize = Zip(kDocx, {true});
    Put(loopingSize, loopingSize.size() - 22 + 12, Le32(0));  // a directory of no bytes
    Bytes zip64 = Zip(kDocx, {true});
    // FFFFFFFF says that the real size is in a ZIP64 record, and Zip writes none.
    Put(zip64, zip64.size() - 22 + 12, Le32(0xFFFFFFFF));
    Bytes cutEntry = Zip(kDocx, {true});
    // The last central entry's name length past the end record.
    const size_t lastName = cutEntry.size() - 22 - std::string("word/document.xml").size() - 46 + 28;
    // Counting back from the end, 22 bytes of end record, 17 of name and 46 of fixed fields lead
    // to the start of the last central entry, whose name length is at byte 28.
    Put(cutEntry, lastName, Le16(0xFFFF));
    // The answer has to remain "zip": damage to the directory costs the docx kind but not the
    // family.
    ExpectCases({
        {"directory size past the start", hugeCount, "zip"},
        {"directory of no bytes", loopingSize, "zip"},
        {"zip64 sizes", zip64, "zip"},
        {"a name running past the directory", cutEntry, "zip"},
    });
}

}  // namespace
