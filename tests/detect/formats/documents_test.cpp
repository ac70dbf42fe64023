// SPDX-License-Identifier: MIT
// Documents, and the kinds of compound documents: built with 512-byte
// sectors by the compound builder, with 4096-byte sectors by hand, and
// damaged so that a walk would loop or leave the file.
#include <string>
#include <utility>

#include "detect/formats/format_cases.h"
#include "support/compound_builder.h"

namespace {

using namespace orvtest;
using namespace orvtest::formats;
namespace cfb = orvtest::cfb;

constexpr uint8_t kMsiClassId[16] = {0x84, 0x10, 0x0C, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};

Bytes Fib(uint16_t nFib) { return Cat({Le16(0xA5EC), Le16(nFib), Filler(200)}); }

Bytes Compound512(const std::vector<std::pair<std::string, Bytes>> &streams) {
    return cfb::Build(cfb::Streams(streams)).bytes;
}

Bytes Msi512() {
    cfb::Image img = cfb::Build(cfb::Streams({{"\x05SummaryInformation", Filler(300)}}));
    Put(img.bytes, img.EntryOffset(0) + 80, Bytes(kMsiClassId, kMsiClassId + 16));
    return img.bytes;
}

// A version 4 document: the header's sector, the FAT in sector 0, the
// directory in sector 1 (the root, then `names` as a chain of right
// siblings), one sector of data. `patch` damages it.
struct Big {
    Bytes bytes;
    static size_t Sector(uint32_t s) { return (size_t{s} + 1) * 4096; }
    size_t Entry(uint32_t i) const { return Sector(1) + i * 128; }
};

Big Compound4096(const std::vector<std::string> &names, const uint8_t *classId = nullptr) {
    Big d{Bytes(4 * 4096, 0)};
    Bytes &b = d.bytes;
    Put(b, 0, {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1});
    Put(b, 24, Cat({Le16(0x3E), Le16(4), Le16(0xFFFE), Le16(12), Le16(6)}));
    Put(b, 40,
        Cat({Le32(1), Le32(1), Le32(1), Le32(0), Le32(4096), Le32(0xFFFFFFFE), Le32(0), Le32(0xFFFFFFFE),
             Le32(0)}));
    Put(b, 76, Le32(0));
    for (uint32_t k = 1; k < 109; ++k) Put(b, 76 + 4 * k, Le32(0xFFFFFFFF));
    Put(b, Big::Sector(0), Cat({Le32(0xFFFFFFFD), Le32(0xFFFFFFFE), Le32(0xFFFFFFFE)}));
    for (uint32_t k = 3; k < 1024; ++k) Put(b, Big::Sector(0) + 4 * k, Le32(0xFFFFFFFF));
    auto entry = [&](uint32_t i, const std::string &name, uint8_t type, uint32_t right, uint32_t child) {
        Bytes n;
        for (char c : name) n.insert(n.end(), {static_cast<uint8_t>(c), 0});
        n.insert(n.end(), {0, 0});
        Put(b, d.Entry(i), n);
        Put(b, d.Entry(i) + 64,
            Cat({Le16(static_cast<uint16_t>(n.size())), Bytes{type, 1}, Le32(0xFFFFFFFF), Le32(right),
                 Le32(child)}));
        Put(b, d.Entry(i) + 116, Cat({Le32(type == 5 ? 0xFFFFFFFE : 2), Le32(type == 5 ? 0 : 16)}));
    };
    entry(0, "Root Entry", 5, 0xFFFFFFFF, names.empty() ? 0xFFFFFFFF : 1);
    if (classId != nullptr) Put(b, d.Entry(0) + 80, Bytes(classId, classId + 16));
    for (uint32_t i = 1; i <= names.size(); ++i)
        entry(i, names[i - 1], 2, i < names.size() ? i + 1 : 0xFFFFFFFF, 0xFFFFFFFF);
    return d;
}

TEST(FormatDocuments, EachFormatAndItsNearMisses) {
    ExpectCases({
        {"PDF 1.7", Lit("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n1 0 obj\n"), "pdf", "PDF 1.7 document"},
        {"PDF 1.4", Lit("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n"), "pdf", "PDF 1.4 document"},
        {"PDF 2.0", Lit("%PDF-2.0\n%\xE2\xE3\xCF\xD3\n1 0 obj\n"), "pdf", "PDF 2.0 document"},
        {"PDF 1.8: no such version", Lit("%PDF-1.8\n1 0 obj\n"), "text"},
        {"PDF 1.75", Lit("%PDF-1.75\n1 0 obj\n"), "text"},
        {"RTF", Lit("{\\rtf1\\ansi\\deff0 hello}\n"), "rtf"},
        {"DVI", Cat({Bytes{0xF7, 2}, Be32(254000), Be32(57816), Be32(1000), Bytes{0, 139}, Filler(44)}), "dvi"},
        {"DVI without magnification", Cat({Bytes{0xF7, 2}, Be32(254000), Be32(57816), Be32(0), Bytes{0, 139}}),
         "data"},
        {"DVI whose comment leads to no command",
         Cat({Bytes{0xF7, 2}, Be32(1), Be32(1), Be32(1), Bytes{1, 'x', 7}}), "data"},
        {"PCL",
         Lit("\x1B"
             "E\x1B&l0O\x1B&l26A\x1B*r0F"),
         "pcl"},
        // Text with escape sequences is text.
        {"a reset and text",
         Lit("\x1B"
             "Ehello world\n"),
         "text"},
        {"PJL", Lit("\x1B%-12345X@PJL SET RESOLUTION=600\n"), "pjl"},
        {"the universal exit alone", Lit("\x1B%-12345Xhello\n"), "text"},
        {"RTF without its version", Lit("{\\rtfx hello}\n"), "text"},
        {"DjVu page", Cat({Lit("AT&TFORM"), Be32(40), Lit("DJVUINFO"), Filler(40)}), "djvu",
         "DjVu single page document"},
        {"DjVu document", Cat({Lit("AT&TFORM"), Be32(40), Lit("DJVMDIRM"), Filler(40)}), "djvu",
         "DjVu multiple page document"},
        {"AT&T FORM of another type", Cat({Lit("AT&TFORM"), Be32(40), Lit("XXXXINFO"), Filler(40)}), "data"},
        {"Word 97", Compound512({{"WordDocument", Fib(0xC1)}, {"1Table", Filler(100)}}), "doc",
         "Microsoft Word 97 document"},
        {"Word 95", Compound512({{"WordDocument", Fib(0x65)}}), "doc", "Microsoft Word 6.0/95 document"},
        {"Excel 97", Compound512({{"\x05SummaryInformation", Filler(100)}, {"Workbook", Filler(5000)}}), "xls",
         "Microsoft Excel 97 workbook"},
        {"Excel 95", Compound512({{"Book", Filler(300)}}), "xls", "Microsoft Excel 5.0/95 workbook"},
        {"Outlook message", Compound512({{"__nameid_version1.0", {}}, {"__properties_version1.0", Filler(100)}}),
         "msg"},
        {"Outlook message by its property streams", Compound512({{"__substg1.0_0037001F", Filler(40)}}), "msg"},
        {"MSI", Msi512(), "msi"},
        {"MSI with 4096-byte sectors", Compound4096({"\x05SummaryInformation"}, kMsiClassId).bytes, "msi"},
        {"message with 4096-byte sectors", Compound4096({"__nameid_version1.0", "__properties_version1.0"}).bytes,
         "msg"},
        {"message with 4096-byte sectors, by prefix", Compound4096({"x", "__substg1.0_1000001F"}).bytes, "msg"},
        {"Word with 4096-byte sectors", Compound4096({"WordDocument"}).bytes, "doc"},
        {"compound document of other streams", Compound512({{"Contents", Filler(100)}, {"WordDoc", Filler(10)}}),
         "cfb"},
        {"4096-byte sectors, other streams", Compound4096({"Contents", "__properties"}).bytes, "cfb"},
    });
}

// A stream of a known name inside a storage, not the root's: not that kind.
TEST(FormatDocuments, OnlyTheRootStorageCounts) {
    cfb::Document d = cfb::Streams({});
    d.entries[0].child = 1;
    cfb::Entry storage;
    storage.name = "Attachment";
    storage.type = 1;
    storage.child = 2;
    cfb::Entry stream;
    stream.name = "WordDocument";
    stream.data = Fib(0xC1);
    d.entries.push_back(storage);
    d.entries.push_back(stream);
    ExpectCases({{"WordDocument in a storage", cfb::Build(d).bytes, "cfb"}});

    Big big = Compound4096({"Attachment", "__properties_version1.0"});
    Put(big.bytes, big.Entry(1) + 66, {1});               // a storage
    Put(big.bytes, big.Entry(1) + 72, Le32(0xFFFFFFFF));  // no right sibling
    Put(big.bytes, big.Entry(1) + 76, Le32(2));           // the message's name below it
    ExpectCases({{"4096-byte sectors, message names in a storage", big.bytes, "cfb"}});
}

// Hostile documents: sibling and sector chains that loop, sector numbers
// far past the end. Each answers, and as the bytes it could read say.
TEST(FormatDocuments, HostileDocumentsNeitherLoopNorReadOutside) {
    cfb::Image loop = cfb::Build(cfb::Streams({{"Contents", Filler(100)}, {"Other", Filler(100)}}));
    loop.PutEntry32(1, cfb::kEntLeft, 2);
    loop.PutEntry32(2, cfb::kEntRight, 1);
    loop.SetFat(loop.dirSectors[0], loop.dirSectors[0]);
    cfb::Image far = cfb::Build(cfb::Streams({{"Contents", Filler(100)}}));
    far.PutEntry32(1, cfb::kEntRight, 0x7FFFFFF0u);
    far.PutEntry32(1, cfb::kEntLeft, 0xFFFFFF00u);

    Big bigLoop = Compound4096({"Contents", "Other"});
    Put(bigLoop.bytes, Big::Sector(0) + 4, Le32(1));     // the directory's chain: 1, 1, 1...
    Put(bigLoop.bytes, bigLoop.Entry(1) + 68, Le32(2));  // 1 <-> 2
    Put(bigLoop.bytes, bigLoop.Entry(2) + 72, Le32(1));
    Put(bigLoop.bytes, bigLoop.Entry(2) + 68, Le32(2));  // and 2 its own sibling
    Big bigFar = Compound4096({"__properties_version1.0"});
    Put(bigFar.bytes, 44, Le32(0xFFFFFFFF));  // FAT sectors
    Put(bigFar.bytes, 76, Le32(0x7FFFFFFF));  // the first FAT sector
    Big bigDirFar = Compound4096({"__properties_version1.0"});
    Put(bigDirFar.bytes, 48, Le32(0xFFFFFF00));  // the first directory sector
    Big bigChildFar = Compound4096({"__properties_version1.0"});
    Put(bigChildFar.bytes, bigChildFar.Entry(0) + 76, Le32(0xFFFFFFF0));
    Big bigSiblingsFar = Compound4096({"Other", "__properties_version1.0"});
    Put(bigSiblingsFar.bytes, bigSiblingsFar.Entry(1) + 72, Le32(100000));  // past what was read
    Big bigCut = Compound4096({"__properties_version1.0"});
    bigCut.bytes.resize(2 * 4096);  // the directory's sector is missing

    ExpectCases({
        {"512: sibling loop and a directory chain to itself", loop.bytes, "cfb"},
        {"512: siblings far past the end", far.bytes, "cfb"},
        {"4096: directory chain to itself, sibling loops", bigLoop.bytes, "cfb"},
        // The FAT cannot be read, but the first directory sector is named
        // by the header itself.
        {"4096: FAT far past the end", bigFar.bytes, "msg"},
        {"4096: directory far past the end", bigDirFar.bytes, "data"},
        {"4096: root's child far past the end", bigChildFar.bytes, "cfb"},
        {"4096: sibling past the entries read", bigSiblingsFar.bytes, "cfb"},
        {"4096: cut before the directory", bigCut.bytes, "data"},
    });
}

}  // namespace
