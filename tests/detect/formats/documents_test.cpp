// SPDX-License-Identifier: MIT
// Documents, and the kinds of compound documents: built with 512-byte
// sectors by the compound builder, with 4096-byte sectors by hand, and
// damaged so that a walk would loop or leave the file.
#include <string>
#include <utility>
#include <vector>

#include "detect/formats/described_cases.h"
#include "detect/formats/format_cases.h"
#include "support/compound_builder.h"

namespace {

using namespace orvtest;
using namespace orvtest::formats;
namespace cfb = orvtest::cfb;

// Put at offset 80 of the root entry by both the 512-byte and the 4096-byte builds. It has to
// decide the kind, since the one stream those documents hold, "\x05SummaryInformation", also
// occurs in the Excel 97 case.
constexpr uint8_t kMsiClassId[16] = {0x84, 0x10, 0x0C, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};

// The second word is the version that tells the Word cases apart: 0xC1 is expected as Word 97 and
// 0x65 as Word 6.0/95.
Bytes Fib(uint16_t nFib) { return Cat({Le16(0xA5EC), Le16(nFib), Filler(200)}); }

Bytes Compound512(const std::vector<std::pair<std::string, Bytes>> &streams) {
    // Keeps the bytes alone. Tests that patch a document call the builder themselves, because they
    // need the image's entry and sector positions.
    return cfb::Build(cfb::Streams(streams)).bytes;
}

Bytes Msi512() {
    cfb::Image img = cfb::Build(cfb::Streams({{"\x05SummaryInformation", Filler(300)}}));
    // The class identifier is patched in after the build, when the root entry's place in the file
    // is known.
    Put(img.bytes, img.EntryOffset(0) + 80, Bytes(kMsiClassId, kMsiClassId + 16));
    return img.bytes;
}

// A version 4 document: the header's sector, the FAT in sector 0, the
// directory in sector 1 (the root, then `names` as a chain of right
// siblings), one sector of data. `patch` damages it.
struct Big {
    Bytes bytes;
    // The header fills the first 4096 bytes, hence the + 1: sector 0 starts at 4096 and sector 1
    // at 8192. Widening `s` first keeps the product from wrapping at 32 bits.
    static size_t Sector(uint32_t s) { return (size_t{s} + 1) * 4096; }
    // Directory entries are 128 bytes, so entry 1 is at 8320. The single directory sector holds 32
    // of them, which limits Compound4096 to 31 names beside the root.
    size_t Entry(uint32_t i) const { return Sector(1) + i * 128; }
};

Big Compound4096(const std::vector<std::string> &names, const uint8_t *classId = nullptr) {
    Big d{Bytes(4 * 4096, 0)};
    Bytes &b = d.bytes;
    Put(b, 0, {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1});
    // Major version 4 goes with a sector shift of 12 (2^12 = 4096); 0xFFFE marks little-endian,
    // and the shift of 6 gives 64-byte mini sectors.
    Put(b, 24, Cat({Le16(0x3E), Le16(4), Le16(0xFFFE), Le16(12), Le16(6)}));
    // From offset 40: one directory sector, one FAT sector (44), the directory starting at sector
    // 1 (48), and no mini FAT or further FAT list, both marked 0xFFFFFFFE. The hostile tests below
    // overwrite 44 and 48.
    Put(b, 40,
        Cat({Le32(1), Le32(1), Le32(1), Le32(0), Le32(4096), Le32(0xFFFFFFFE), Le32(0), Le32(0xFFFFFFFE),
             Le32(0)}));
    Put(b, 76, Le32(0));
    // The header lists 109 FAT sectors, filling 76 to 511. Slot 0 names sector 0 and the rest are
    // marked free.
    for (uint32_t k = 1; k < 109; ++k) Put(b, 76 + 4 * k, Le32(0xFFFFFFFF));
    // One FAT slot per sector: sector 0 is marked as the FAT itself, and the directory and the
    // data are chains of one sector. The loop below frees the remaining slots up to 4096 / 4 =
    // 1024.
    Put(b, Big::Sector(0), Cat({Le32(0xFFFFFFFD), Le32(0xFFFFFFFE), Le32(0xFFFFFFFE)}));
    for (uint32_t k = 3; k < 1024; ++k) Put(b, Big::Sector(0) + 4 * k, Le32(0xFFFFFFFF));
    auto entry = [&](uint32_t i, const std::string &name, uint8_t type, uint32_t right, uint32_t child) {
        Bytes n;
        // Widens each character to UTF-16LE, which is right for ASCII names. The field is 64 bytes
        // with its terminator, so a name may have 31 characters; more would run into the fields
        // written at 64. The stored length counts bytes and the terminator: 23 characters give 48.
        for (char c : name) n.insert(n.end(), {static_cast<uint8_t>(c), 0});
        n.insert(n.end(), {0, 0});
        Put(b, d.Entry(i), n);
        Put(b, d.Entry(i) + 64,
            Cat({Le16(static_cast<uint16_t>(n.size())), Bytes{type, 1}, Le32(0xFFFFFFFF), Le32(right),
                 Le32(child)}));
        // The root gets no data; each stream claims the same 16 bytes of sector 2, as these cases
        // turn on the names.
        Put(b, d.Entry(i) + 116, Cat({Le32(type == 5 ? 0xFFFFFFFE : 2), Le32(type == 5 ? 0 : 16)}));
    };
    entry(0, "Root Entry", 5, 0xFFFFFFFF, names.empty() ? 0xFFFFFFFF : 1);
    if (classId != nullptr) Put(b, d.Entry(0) + 80, Bytes(classId, classId + 16));
    // Entry i holds names[i - 1], since entry 0 is the root. Two names give root -> 1 -> 2 ->
    // none, so a reader must follow right siblings to reach the second.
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

// A version 4 document laid out as a writer may: FAT and directory sectors
// anywhere, a directory of several sectors in any order, entries at any
// index of it. Entry 0 is the root; `names` are entries 1, 2 ... unless
// `at` places them elsewhere, linked as a chain of right siblings from the
// root's child unless `link` is false (the test links them itself).
struct Layout4096 {
    uint32_t sectors = 4;             // after the header's
    std::vector<uint32_t> fat = {0};  // FAT sectors, as the header's DIFAT lists them
    std::vector<uint32_t> dir = {1};  // the directory's chain
    uint32_t headerFatCount = 0;      // the header's count, when not fat.size()
    std::vector<std::string> names;
    std::vector<uint32_t> at;  // the entry index of each name
    bool link = true;

    static size_t Sector(uint32_t s) { return (size_t{s} + 1) * 4096; }
    size_t Entry(uint32_t i) const { return Sector(dir[i / 32]) + (i % 32) * 128; }

    Bytes Build() const {
        Bytes b((size_t{sectors} + 1) * 4096, 0);
        Put(b, 0, {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1});
        Put(b, 24, Cat({Le16(0x3E), Le16(4), Le16(0xFFFE), Le16(12), Le16(6)}));
        Put(b, 40,
            Cat({Le32(0), Le32(headerFatCount != 0 ? headerFatCount : static_cast<uint32_t>(fat.size())),
                 Le32(dir[0]), Le32(0), Le32(4096), Le32(0xFFFFFFFE), Le32(0), Le32(0xFFFFFFFE), Le32(0)}));
        for (uint32_t k = 0; k < 109; ++k) Put(b, 76 + 4 * k, Le32(k < fat.size() ? fat[k] : 0xFFFFFFFF));
        auto setFat = [&](uint32_t sector, uint32_t next) {
            if (sector / 1024 < fat.size()) Put(b, Sector(fat[sector / 1024]) + (sector % 1024) * 4, Le32(next));
        };
        for (const uint32_t f : fat)
            for (uint32_t k = 0; k < 1024; ++k) Put(b, Sector(f) + 4 * k, Le32(0xFFFFFFFF));
        for (const uint32_t f : fat) setFat(f, 0xFFFFFFFD);
        for (size_t k = 0; k < dir.size(); ++k) setFat(dir[k], k + 1 < dir.size() ? dir[k + 1] : 0xFFFFFFFE);
        auto entry = [&](uint32_t i, const std::string &name, uint8_t type, uint32_t right, uint32_t child) {
            Bytes n;
            for (char c : name) n.insert(n.end(), {static_cast<uint8_t>(c), 0});
            n.insert(n.end(), {0, 0});
            Put(b, Entry(i), n);
            Put(b, Entry(i) + 64,
                Cat({Le16(static_cast<uint16_t>(n.size())), Bytes{type, 1}, Le32(0xFFFFFFFF), Le32(right),
                     Le32(child)}));
        };
        auto index = [&](size_t k) { return k < at.size() ? at[k] : static_cast<uint32_t>(k + 1); };
        entry(0, "Root Entry", 5, 0xFFFFFFFF, names.empty() || !link ? 0xFFFFFFFF : index(0));
        for (size_t k = 0; k < names.size(); ++k)
            entry(index(k), names[k], 2, link && k + 1 < names.size() ? index(k + 1) : 0xFFFFFFFF, 0xFFFFFFFF);
        return b;
    }
};

// The root's sibling tree: entry `i`'s left and right siblings.
void Siblings(Bytes &b, const Layout4096 &l, uint32_t i, uint32_t left, uint32_t right) {
    Put(b, l.Entry(i) + 68, Cat({Le32(left), Le32(right)}));
}

std::vector<std::string> Others(size_t n, const std::string &last) {
    std::vector<std::string> names(n, "Other");
    names.back() = last;
    return names;
}

// Every layout the reader of 4096-byte-sector documents allows: up to 8
// directory sectors (256 entries) anywhere and in any order, the FAT
// anywhere, a sibling tree of any shape, names up to their 64-byte bound,
// each beside the first value past its bound.
TEST(FormatDocuments, EveryLayoutOfA4096ByteSectorDocument) {
    const std::string msg = "__properties_version1.0";
    Layout4096 fatLast;  // the FAT in the last sector, the directory first
    fatLast.fat = {3};
    fatLast.dir = {0};
    fatLast.names = {"Other", msg};

    Layout4096 scattered;  // the directory's chain 5, 2, 7, its third sector holding the name
    scattered.sectors = 9;
    scattered.dir = {5, 2, 7};
    scattered.names = {"A", "B", msg};
    scattered.at = {1, 33, 64};

    Layout4096 eight;  // eight directory sectors: the last entry is the 255th
    eight.sectors = 10;
    eight.dir = {1, 2, 3, 4, 5, 6, 7, 8};
    eight.names = Others(255, msg);
    Layout4096 nine = eight;  // a ninth: entry 256 is past what is read
    nine.dir.push_back(9);
    nine.names = Others(256, msg);

    Layout4096 tree;  // the name at the left of the left of the right of the root's child
    tree.sectors = 3;
    tree.names = {"M", "R", "Q", "P", msg};
    tree.link = false;
    Bytes treeBytes = tree.Build();
    Put(treeBytes, tree.Entry(0) + 76, Le32(1));
    Siblings(treeBytes, tree, 1, 0xFFFFFFFF, 2);
    Siblings(treeBytes, tree, 2, 3, 0xFFFFFFFF);
    Siblings(treeBytes, tree, 3, 4, 0xFFFFFFFF);
    Siblings(treeBytes, tree, 4, 5, 0xFFFFFFFF);

    Layout4096 longest;  // a name of 31 characters: 64 bytes with its terminator
    longest.names = {"__substg1.0_0037001F0123456789A"};
    Layout4096 tooLong = longest;  // 32: 66 bytes, past an entry's name field
    tooLong.names = {"__substg1.0_0037001F0123456789AB"};

    Layout4096 folded;  // names compare with ASCII letters folded
    folded.names = {"WORDDOCUMENT"};

    Layout4096 capped;  // a count of FAT sectors past the header's 109 is read as 109
    capped.headerFatCount = 200;
    capped.dir = {1, 2};  // the name in the second directory sector, which the FAT leads to
    capped.names = {"A", msg};
    capped.at = {1, 32};

    ExpectCases({
        {"4096: the FAT last, the directory first", fatLast.Build(), "msg"},
        {"4096: the directory in three sectors, out of order", scattered.Build(), "msg"},
        {"4096: the 255th entry of eight directory sectors", eight.Build(), "msg"},
        {"4096: the 256th entry, in a ninth sector", nine.Build(), "cfb"},
        {"4096: the name deep in the sibling tree", treeBytes, "msg"},
        {"4096: a name of 31 characters", longest.Build(), "msg"},
        {"4096: a name of 32 characters", tooLong.Build(), "cfb"},
        {"4096: upper-case names", folded.Build(), "doc"},
        {"4096: more FAT sectors than the header holds", capped.Build(), "msg"},
    });

    // The directory's first sector past the first FAT sector's 1024: its link
    // to the next is in the second FAT sector, which only a count of 2 lets
    // the reader use.
    Layout4096 far;
    far.sectors = 1100;
    far.fat = {0, 1};
    far.dir = {1090, 2};
    far.names = {"A", msg};
    far.at = {1, 32};
    const Described two = DescribeMemory(far.Build());
    ASSERT_NE(two.d.format, nullptr);
    EXPECT_STREQ(two.d.format, "msg");
    far.headerFatCount = 1;
    const Described one = DescribeMemory(far.Build());
    ASSERT_NE(one.d.format, nullptr);
    EXPECT_STREQ(one.d.format, "cfb");
}

// Headers the reader refuses, each beside the one it takes.
TEST(FormatDocuments, A4096ByteSectorHeaderThatDoesNotHold) {
    Layout4096 l;
    l.names = {"WordDocument"};
    const Bytes good = l.Build();
    struct {
        const char *label;
        size_t offset;
        Bytes value;
    } damage[] = {
        {"version 5", 26, Le16(5)},
        {"byte order FEFF", 28, Le16(0xFEFF)},
        {"sector shift 13", 30, Le16(13)},
        {"mini sector shift 7", 32, Le16(7)},
        {"the directory in no sector of the file", 48, Le32(4)},
        {"the root entry a storage", l.Entry(0) + 66, {1}},
    };
    ExpectCases({{"4096: as written", good, "doc"}});
    for (const auto &d : damage) {
        Bytes bad = good;
        Put(bad, d.offset, d.value);
        const Described r = DescribeMemory(bad);
        ASSERT_NE(r.d.format, nullptr) << d.label;
        EXPECT_STRNE(r.d.format, "doc") << d.label;
        EXPECT_STRNE(r.d.format, "cfb") << d.label;
    }
    // The shortest document: the header and one directory sector, with no
    // FAT (a one-sector directory needs none); one byte less cuts it.
    Layout4096 one;
    one.sectors = 1;
    one.fat = {};
    one.dir = {0};
    one.names = {"WordDocument"};
    Bytes shortest = one.Build();
    ExpectCases({{"4096: the header and one sector", shortest, "doc"}});
    shortest.pop_back();
    EXPECT_STREQ(DescribeMemory(shortest).d.format, "data");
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
    // The order of these two calls sets the numbers used above: the storage becomes entry 1, the
    // root's child, and the stream entry 2, the storage's child.
    d.entries.push_back(storage);
    d.entries.push_back(stream);
    ExpectCases({{"WordDocument in a storage", cfb::Build(d).bytes, "cfb"}});

    // Starts with both names as siblings under the root. Clearing the right sibling matters as
    // much as setting the child: otherwise entry 2 would still be reached from the root and make
    // this a message.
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
    // Neither number is 0xFFFFFFFF, the mark for no sibling, so both look like real links and must
    // be caught by their range.
    far.PutEntry32(1, cfb::kEntRight, 0x7FFFFFF0u);
    far.PutEntry32(1, cfb::kEntLeft, 0xFFFFFF00u);

    Big bigLoop = Compound4096({"Contents", "Other"});
    Put(bigLoop.bytes, Big::Sector(0) + 4, Le32(1));     // the directory's chain: 1, 1, 1...
    Put(bigLoop.bytes, bigLoop.Entry(1) + 68, Le32(2));  // 1 <-> 2
    Put(bigLoop.bytes, bigLoop.Entry(2) + 72, Le32(1));
    Put(bigLoop.bytes, bigLoop.Entry(2) + 68, Le32(2));  // and 2 its own sibling
    // The directory is still found, because the header names its first sector at offset 48, so the
    // message name can be read without the FAT.
    Big bigFar = Compound4096({"__properties_version1.0"});
    Put(bigFar.bytes, 44, Le32(0xFFFFFFFF));  // FAT sectors
    Put(bigFar.bytes, 76, Le32(0x7FFFFFFF));  // the first FAT sector
    Big bigDirFar = Compound4096({"__properties_version1.0"});
    Put(bigDirFar.bytes, 48, Le32(0xFFFFFF00));  // the first directory sector
    // The message name stays in entry 1, but nothing leads to it from the root, so it must not
    // count.
    Big bigChildFar = Compound4096({"__properties_version1.0"});
    Put(bigChildFar.bytes, bigChildFar.Entry(0) + 76, Le32(0xFFFFFFF0));
    Big bigSiblingsFar = Compound4096({"Other", "__properties_version1.0"});
    Put(bigSiblingsFar.bytes, bigSiblingsFar.Entry(1) + 72, Le32(100000));  // past what was read
    Big bigCut = Compound4096({"__properties_version1.0"});
    // Leaves the header and the FAT, 8192 bytes, which is exactly where the directory would start.
    bigCut.bytes.resize(2 * 4096);  // the directory's sector is missing

    // The expected answers follow how far a walk can get: "data" where the root entry cannot be
    // read, "cfb" where it can but leads to no known name, and "msg" where the name is still
    // reached.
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

// Help files, word processors' and e-books' formats: each header and near
// misses.
TEST(FormatDocuments, HelpFilesWordProcessorsAndBooks) {
    using orvtest::cases::Build;
    Bytes mobi = Build{}.text("My_Book").to(60, 0).text("BOOKMOBI").to(200, 0);
    Bytes mobiBadName = mobi;
    mobiBadName[3] = 0x01;
    ExpectCases({
        {"chm", Build{}.text("ITSF").le32(3).le32(0x60).le32(1).to(200, 0), "chm"},
        {"chm, header of 0x70", Build{}.text("ITSF").le32(3).le32(0x70).to(200, 0), "data"},
        {"hlp", Build{}.le32(0x00035F3F).le32(100).le32(0xFFFFFFFF).le32(200).to(200, 0), "hlp"},
        {"hlp, a size past the source", Build{}.le32(0x00035F3F).le32(100).le32(0xFFFFFFFF).le32(900).to(200, 0),
         "data"},
        {"wordperfect", Build{}.text("\xFFWPC").le32(16).byte(1).byte(10).byte(2).byte(1).to(200, 0), "wpd"},
        {"wordperfect, product type 2", Build{}.text("\xFFWPC").le32(16).byte(2).byte(10).to(200, 0), "data"},
        {"mobi", mobi, "mobi"},
        {"mobi, a name with a control byte", mobiBadName, "data"},
    });
}

}  // namespace
