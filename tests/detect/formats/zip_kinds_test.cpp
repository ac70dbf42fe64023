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

// Builds small ZIP archives byte by byte and checks which kind the detection names for each. Zip
// turns a list of entries into local headers, data, a central directory and an end record, and
// ExpectCases compares the results with the expected names. Most kinds stand beside a near miss
// that differs in one path, letter or position and has to stay a plain ZIP. The last test
// overwrites fields of finished archives at offsets counted back from the end, so it depends on
// the exact layout that Zip writes.
struct ZipEntry {
    std::string name;
    std::string data;
    uint16_t method = 0;  // as stated; the data is always stored as given
};

// The tests fill this by position, as in {true} or {false, 100}, so the order of the fields
// matters.
struct ZipOptions {
    bool descriptors = false;  // sizes left to data descriptors (local sizes zero)
    size_t prefix = 0;         // bytes before the archive
};

// Makes one pass over the entries: out grows by the local parts while central collects the
// directory, which is appended after the last entry and followed by the end record.
Bytes Zip(const std::vector<ZipEntry> &entries, ZipOptions o = {}) {
    Bytes out = Filler(o.prefix), central;
    for (const ZipEntry &e : entries) {
        // Offsets count from the start of the archive, not of the file. Behind a prefix of 100 the
        // first entry still states 0 although it lies at byte 100, so a reader has to work out the
        // shift for itself.
        const uint32_t offset = static_cast<uint32_t>(out.size() - o.prefix);
        const Bytes data = ToBytes(e.data);
        const uint32_t crc = Crc32(data.data(), data.size()), size = static_cast<uint32_t>(data.size());
        // Bit 3 tells a reader that the checksum and sizes follow the data in a descriptor.
        const uint16_t flags = o.descriptors ? 0x08 : 0;
        // The ten bytes that local header and central entry have in common: version needed, flags,
        // method, time and date. Building them once keeps the two records in agreement.
        const Bytes common = Cat({Le16(20), Le16(flags), Le16(e.method), Le16(0), Le16(0x5A21)});
        // Checksum, packed size and unpacked size. The two sizes are equal because the data is
        // stored as given, even where the entry states method 8.
        const Bytes sizes = Cat({Le32(crc), Le32(size), Le32(size)});
        // With descriptors these twelve bytes are zero, so the local header alone does not tell
        // where the next entry begins. The fixed part is 30 bytes long, with the name and data
        // right after it.
        out = Cat({out, Lit("PK\x03\x04"), common, o.descriptors ? Bytes(12, 0) : sizes,
                   Le16(static_cast<uint16_t>(e.name.size())), Le16(0), ToBytes(e.name), data});
        // The descriptor adds 16 bytes to out, which the next entry's offset then takes in by
        // itself.
        if (o.descriptors) out = Cat({out, Lit("PK\x07\x08"), sizes});
        // The directory states the true sizes even when the local header has zeros. The fixed part
        // is 46 bytes with the name length at 28; HostileDirectories relies on both numbers.
        central = Cat({central, Lit("PK\x01\x02"), Le16(0x031E), common, sizes,
                       Le16(static_cast<uint16_t>(e.name.size())), Le16(0), Le16(0), Le16(0), Le16(0), Le32(0),
                       Le32(offset), ToBytes(e.name)});
    }
    const uint32_t at = static_cast<uint32_t>(out.size() - o.prefix);
    const auto count = static_cast<uint16_t>(entries.size());
    // The end record has no comment and so is exactly 22 bytes, with the counts at 8 and 10, the
    // directory's size at 12 and its offset at 16.
    return Cat({out, central, Lit("PK\x05\x06"), Le16(0), Le16(0), Le16(count), Le16(count),
                Le32(static_cast<uint32_t>(central.size())), Le32(at), Le16(0)});
}

ZipEntry Mime(const char *type) { return {"mimetype", type}; }

// The word part has to stay last: HostileDirectories uses the length of its name to find the last
// directory entry.
const std::vector<ZipEntry> kDocx = {
    {"[Content_Types].xml", "<Types/>"}, {"_rels/.rels", "<Relationships/>"}, {"word/document.xml", "<w/>"}};

TEST(FormatZipKinds, EachKindAndItsNearMisses) {
    const std::string big(3000, 'x');  // pushes later local headers past the header bytes
    // A row gives a name, the bytes and the expected kind, and some add the expected description.
    // The rows for empty archives are bare end records of 22 bytes: a count of 1 at offset 8
    // contradicts the missing directory and gives "data". In the split archive the four leading
    // bytes come before the output of Zip, so its stated offsets are all 4 too low.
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
        {"an ODF template", Zip({Mime("application/vnd.oasis.opendocument.text-template")}), "ott"},
        {"a manifest in another folder", Zip({{"lib/META-INF/MANIFEST.MF", "M"}}), "zip"},
        {"empty ZIP", Cat({Lit("PK\x05\x06"), Bytes(18, 0)}), "zip", "ZIP archive (empty)"},
        {"empty ZIP with a comment", Cat({Lit("PK\x05\x06"), Bytes(16, 0), Le16(3), Lit("abc")}), "zip"},
        {"end record whose count is not zero", Cat({Lit("PK\x05\x06"), Bytes(4, 0), Le16(1), Bytes(12, 0)}),
         "data"},
        {"split archive's first segment", Cat({Lit("PK\x07\x08"), Zip({{"a.txt", "hello"}})}), "zip",
         "ZIP archive, first segment of a split archive"},
    });
}

// The kinds named by their entries, each with the structures its writers
// emit (data descriptors, a prefix, long names past the local headers,
// directory entries, another order) and the contrast that stays "zip".
TEST(FormatZipKinds, KindsByTheirEntries) {
    const std::string big(3000, 'x');
    const std::string longDir(120, 'd');  // a name longer than the scan's old 64 bytes
    // Part of many packages here and never enough alone. The rows without it show that
    // xl/workbook.bin or a nuspec then names nothing.
    const ZipEntry types{"[Content_Types].xml", "<Types/>"};
    // Paths are compared exactly and with case: 3D/ makes a 3mf and 3d/ does not. The exact path
    // xl/workbook.bin makes an xlsb, while any other part under xl/ leaves xlsx. For npz every
    // file has to end in .npy and folders do not count, so one README is enough to lose it. An
    // EPUB whose mimetype is deflated or not first needs both its container and an .opf file.
    ExpectCases({
        {"xlsb", Zip({types, {"xl/workbook.bin", "b"}, {"xl/styles.bin", "s"}}), "xlsb"},
        {"xlsb's parts without content types", Zip({{"xl/workbook.bin", "b"}}), "zip"},
        {"xlsx with a workbook.bin elsewhere", Zip({types, {"xl/sub/workbook.bin", "b"}}), "xlsx"},
        {"vsdx", Zip({types, {"visio/document.xml", "<v/>"}}, {true}), "vsdx"},
        {"3mf", Zip({types, {"_rels/.rels", "<r/>"}, {"3D/3dmodel.model", "<model/>"}}), "3mf"},
        {"3mf's model in another folder", Zip({types, {"3d/3dmodel.model", "<model/>"}}), "zip"},
        {"vsix", Zip({{"extension.vsixmanifest", "<P/>"}, types}), "vsix"},
        {"msix", Zip({{"AppxManifest.xml", "<P/>"}, {"AppxBlockMap.xml", "<B/>"}, types}), "msix"},
        {"nupkg", Zip({{"_rels/.rels", "<r/>"}, {"pkg.nuspec", "<n/>"}, types}), "nupkg"},
        {"nuspec alone is not a package", Zip({{"pkg.nuspec", "<n/>"}}), "zip"},
        {"xps", Zip({{"FixedDocSeq.fdseq", "<F/>"}, {"Documents/1/FixedDoc.fdoc", "<D/>"}}), "xps"},
        {"openxps behind content types, descriptors",
         Zip({types, {"FixedDocumentSequence.fdseq", "<F/>"}}, {true}), "xps"},
        {"a name ending fdseqx", Zip({{"a.fdseqx", "<F/>"}}), "zip"},
        {"wheel",
         Zip({{"pkg/__init__.py", big},
              {"pkg-1.0.dist-info/METADATA", "M"},
              {"pkg-1.0.dist-info/WHEEL", "Wheel-Version: 1.0"}}),
         "whl"},
        {"wheel whose name is long", Zip({{longDir + "/a.py", "a"}, {longDir + ".dist-info/WHEEL", "W"}}, {true}),
         "whl"},
        {"WHEEL outside a dist-info folder", Zip({{"pkg/WHEEL", "W"}}), "zip"},
        {"ipa", Zip({{"Payload/", ""}, {"Payload/App.app/Info.plist", "p"}}), "ipa"},
        {"pytorch", Zip({{"archive/data.pkl", "\x80\x02."}, {"archive/version", "3"}, {"archive/data/0", big}}),
         "pytorch"},
        {"data.pkl at the top", Zip({{"data.pkl", "\x80\x02."}}), "zip"},
        {"npz", Zip({{"a.npy", "\x93NUMPY"}, {"b.npy", "\x93NUMPY"}}), "npz"},
        {"npz with a folder", Zip({{"arrays/", ""}, {"arrays/a.npy", "\x93NUMPY"}}), "npz"},
        {"npy beside another file", Zip({{"a.npy", "\x93NUMPY"}, {"README", "r"}}), "zip"},
        {"xpi, legacy", Zip({{"install.rdf", "<RDF/>"}, {"chrome.manifest", "c"}}), "xpi"},
        {"xpi, signed web extension",
         Zip({{"manifest.json", "{}"}, {"META-INF/manifest.mf", "m"}, {"META-INF/mozilla.rsa", "r"}}), "xpi"},
        {"a web extension unsigned", Zip({{"manifest.json", "{}"}, {"background.js", "b"}}), "zip"},
        {"signed like a jar", Zip({{"META-INF/MANIFEST.MF", "M"}, {"META-INF/mozilla.rsa", "r"}}), "jar"},
        {"epub, mimetype after the container",
         Zip({{"META-INF/container.xml", "<c/>"}, Mime("application/epub+zip"), {"OEBPS/content.opf", "<p/>"}}),
         "epub", "EPUB document (mimetype not first)"},
        {"epub, mimetype deflated",
         Zip({{"mimetype", "application/epub+zip", 8}, {"META-INF/container.xml", "c"}, {"content.opf", "<p/>"}},
             {true}),
         "epub", "EPUB document (mimetype not first)"},
        {"a container without a package", Zip({{"META-INF/container.xml", "<c/>"}, {"a.xhtml", "<h/>"}}), "zip"},
    });
}

// The central directory's scan looks at a name's first 160 bytes: a suffix
// is matched on a name of 160 bytes, not on one of 161, whose end it does
// not see (the local headers lie past the header bytes).
TEST(FormatZipKinds, ASuffixWithinTheNameBytesTheScanSees) {
    // As the first entry's data, it puts the second local header beyond byte 3000, so that the
    // long name can be seen only in the directory.
    const std::string big(3000, 'x');
    auto archive = [&big](size_t nameLength) {
        // "/data.pkl" has 9 characters, so the name comes out at exactly nameLength: 151 letters
        // and the suffix for 160. A length below 9 would wrap around.
        const std::string name = std::string(nameLength - 9, 'd') + "/data.pkl";
        return Zip({{"archive/version", big}, {name, "\x80\x02."}});
    };
    // Of the 161 bytes the scan sees all but the last letter, so the name seems to end in
    // "data.pk" and the suffix does not match.
    ExpectCases({
        {"a name of 160 bytes", archive(160), "pytorch"},
        {"a name of 161 bytes", archive(161), "zip"},
    });
}

// The kinds whose first entry "mimetype" names them, each beside the kind
// a neighbouring media type names.
TEST(FormatZipKinds, KindsByTheirFirstEntry) {
    // Each row holds a media type and the kind it names; the kind also serves as the name of its
    // cases. Some types begin with the same words, such as text-template, text-master and
    // text-web, so a comparison of the beginning alone would confuse them.
    const char *const kinds[][2] = {
        {"application/vnd.oasis.opendocument.text-template", "ott"},
        {"application/vnd.oasis.opendocument.spreadsheet-template", "ots"},
        {"application/vnd.oasis.opendocument.presentation-template", "otp"},
        {"application/vnd.oasis.opendocument.graphics-template", "otg"},
        {"application/vnd.oasis.opendocument.base", "odb"},
        {"application/vnd.oasis.opendocument.chart", "odc"},
        {"application/vnd.oasis.opendocument.formula", "odf-formula"},
        {"application/vnd.oasis.opendocument.image", "odi"},
        {"application/vnd.oasis.opendocument.text-master", "odm"},
        {"application/vnd.oasis.opendocument.text-web", "oth"},
        {"application/vnd.sun.xml.writer", "sxw"},
        {"application/vnd.sun.xml.calc", "sxc"},
        {"application/vnd.sun.xml.impress", "sxi"},
        {"application/vnd.sun.xml.draw", "sxd"},
        {"application/x-krita", "kra"},
        {"image/openraster", "ora"},
    };
    std::vector<FormatCase> cases;
    // Five cases for each of the 16 rows: the type followed by content, the type behind a prefix,
    // one character more, one character less, and the type as second entry.
    for (const auto &kind : kinds) {
        const std::string mime = kind[0];
        cases.push_back({kind[1], Zip({Mime(kind[0]), {"content.xml", "<o/>"}}), kind[1]});
        // With 40 bytes in front, the mimetype entry is first in the archive but not at the start
        // of the file, and it still has to name the kind.
        cases.push_back({kind[1], Zip({Mime(kind[0]), {"META-INF/manifest.xml", "<m/>"}}, {false, 40}), kind[1]});
        // One byte more or less is another type, or none.
        cases.push_back({"a longer type", Zip({Mime((mime + "x").c_str()), {"c", "c"}}), "zip"});
        // The pointer from c_str() belongs to a temporary string that lives until the end of this
        // statement, and Mime copies the text into its entry before that.
        cases.push_back(
            {"a shorter type", Zip({Mime(mime.substr(0, mime.size() - 1).c_str()), {"c", "c"}}), "zip"});
        // These kinds have no second way to be recognised, unlike an EPUB, so a type that is not
        // first leaves a plain ZIP.
        cases.push_back({"the type second", Zip({{"thumbnail.png", "p"}, Mime(kind[0])}), "zip"});
    }
    ExpectCases(cases);
}

// Directories that lie: counts, sizes and offsets past the source. The
// answer comes, and no kind is made up from bytes outside the archive.
TEST(FormatZipKinds, HostileDirectories) {
    // All four archives use descriptors. Their local sizes are zero, so the damaged directory has
    // to decide, and the same archive undamaged is a docx in the first test.
    Bytes hugeCount = Zip(kDocx, {true});
    const size_t end = hugeCount.size() - 22;
    // Overwrites both counts and the directory's size in one go, bytes 8 to 15 of the end record.
    // Counting 0x7FFFFFF0 bytes back from there would begin long before the file does.
    Put(hugeCount, end + 8, Cat({Le16(0xFFFF), Le16(0xFFFF), Le32(0x7FFFFFF0)}));
    Bytes loopingSize = Zip(kDocx, {true});
    // The counts still state three entries, so a reader that trusts them would look for entries in
    // an empty directory.
    Put(loopingSize, loopingSize.size() - 22 + 12, Le32(0));  // a directory of no bytes
    Bytes zip64 = Zip(kDocx, {true});
    // In the ZIP format this value says that the real size is in a ZIP64 record, and this archive
    // has none.
    Put(zip64, zip64.size() - 22 + 12, Le32(0xFFFFFFFF));
    Bytes cutEntry = Zip(kDocx, {true});
    // The last central entry's name length past the end record.
    const size_t lastName = cutEntry.size() - 22 - std::string("word/document.xml").size() - 46 + 28;
    // A name of 65535 bytes would run past the end of the file. The two entries before it stay
    // whole, but content types without a word/ part make only a plain ZIP.
    Put(cutEntry, lastName, Le16(0xFFFF));
    ExpectCases({
        {"directory size past the start", hugeCount, "zip"},
        {"directory of no bytes", loopingSize, "zip"},
        {"zip64 sizes", zip64, "zip"},
        {"a name running past the directory", cutEntry, "zip"},
    });
}

}  // namespace
