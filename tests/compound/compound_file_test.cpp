// SPDX-License-Identifier: MIT
// The compound document reader over documents built in code: header checks,
// DIFAT and FAT loading, the directory lookup, streams read through their
// sector chains, and layouts built to hurt the reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "compound/compound_file.h"
#include "platform/memory_fault.h"
#include "support/compound_builder.h"
#include "support/compound_fixtures.h"
#include "support/hooks.h"

namespace {

using namespace orvtest;
using namespace orvtest::cfb;

// Nothing a test opened is left open.
class CompoundTest : public ::testing::Test {
protected:
    void TearDown() override {
        const orv::CompoundCounts c = orv::CompoundCountsGet();
        EXPECT_EQ(c.files, 0);
    }
};

Bytes Cut(Bytes b, size_t size) {
    b.resize(size);
    return b;
}

// The document opens from every kind of source and its stream `name` reads
// as `data`.
void ExpectStreamOnEverySource(const Bytes &document, const char *name, const Bytes &data) {
    for (SourceKind kind : kAllSourceKinds) {
        SCOPED_TRACE(SourceKindName(kind));
        OpenDocument doc(document, kind);
        ASSERT_NE(doc.file, nullptr);
        Bytes got;
        ASSERT_TRUE(doc.Read(name, got));
        EXPECT_EQ(got, data);
    }
}

TEST_F(CompoundTest, StreamsOfEverySizeReadTheirBytesOverEverySource) {
    const Bytes tiny = Pattern(100, 1), mini = Pattern(4095, 2), regular = Pattern(4096, 3),
                large = Pattern(9000, 4);
    const Image img = Build(
        Streams({{"tiny", tiny}, {"mini", mini}, {"regular", regular}, {"large", large}, {"empty", {}}}));
    for (SourceKind kind : kAllSourceKinds) {
        SCOPED_TRACE(SourceKindName(kind));
        OpenDocument doc(img.bytes, kind);
        ASSERT_NE(doc.file, nullptr);
        Bytes got;
        ASSERT_TRUE(doc.Read("tiny", got));
        EXPECT_EQ(got, tiny);
        ASSERT_TRUE(doc.Read("mini", got));
        EXPECT_EQ(got, mini);
        ASSERT_TRUE(doc.Read("regular", got));
        EXPECT_EQ(got, regular);
        ASSERT_TRUE(doc.Read("large", got));
        EXPECT_EQ(got, large);
        ASSERT_TRUE(doc.Read("empty", got));
        EXPECT_TRUE(got.empty());
        EXPECT_FALSE(doc.Read("missing", got));
    }
}

TEST_F(CompoundTest, ReadsAndSeeksStopAtTheStreamsSize) {
    const Bytes data = Pattern(100, 9);
    const Image img = Build(Streams({{"s", data}}));
    for (SourceKind kind : kAllSourceKinds) {
        SCOPED_TRACE(SourceKindName(kind));
        OpenDocument doc(img.bytes, kind);
        ASSERT_NE(doc.file, nullptr);
        orv::CompoundStream sValue;
        orv::CompoundStream *s = orv::CompoundOpenStream(doc.file, "s", &sValue) ? &sValue : nullptr;
        ASSERT_NE(s, nullptr);
        uint8_t buf[16];
        EXPECT_EQ(orv::StreamRead(s, buf, 16), 16);
        EXPECT_EQ(orv::StreamSeek(s, 0, ORV_SEEK_END), 100);
        EXPECT_EQ(orv::StreamSeek(s, 96, ORV_SEEK_SET), 96);
        EXPECT_EQ(orv::StreamRead(s, buf, 16), 4);
        EXPECT_EQ(0, std::memcmp(buf, data.data() + 96, 4));
        EXPECT_EQ(orv::StreamSeek(s, -5, ORV_SEEK_SET), 0);
        EXPECT_EQ(orv::StreamSeek(s, 500, ORV_SEEK_SET), 100);
        EXPECT_EQ(orv::StreamSeek(s, -10, ORV_SEEK_CUR), 90);
        EXPECT_EQ(orv::StreamSeek(s, 10, 3), -1);
        EXPECT_EQ(orv::StreamSeek(s, 0, ORV_SEEK_CUR), 90);  // a refused origin changes nothing
    }
}

TEST_F(CompoundTest, ReadsCrossSectorBoundariesWhereverTheChainLeads) {
    // "a" takes over "b"'s chain after its first sector: its second sector
    // lies elsewhere in the file.
    const Bytes a = Pattern(4096, 1), b = Pattern(4096, 2);
    const Bytes smallA = Pattern(1000, 3), smallB = Pattern(200, 4);
    Image img = Build(Streams({{"a", a}, {"b", b}, {"m0", smallB}, {"m", smallA}}));
    const std::vector<uint32_t> chainA = img.Chain(1), chainB = img.Chain(2);
    img.SetFat(chainA[0], chainB[0]);
    for (SourceKind kind : kAllSourceKinds) {
        SCOPED_TRACE(SourceKindName(kind));
        OpenDocument doc(img.bytes, kind);
        ASSERT_NE(doc.file, nullptr);
        orv::CompoundStream sValue;
        orv::CompoundStream *s = orv::CompoundOpenStream(doc.file, "a", &sValue) ? &sValue : nullptr;
        ASSERT_NE(s, nullptr);
        orv::StreamSeek(s, 500, ORV_SEEK_SET);
        Bytes got = ReadSome(s, 24);
        Bytes want(a.begin() + 500, a.begin() + 512);
        want.insert(want.end(), b.begin(), b.begin() + 12);
        EXPECT_EQ(got, want);

        // Mini sectors: across a 64-byte mini sector and across a 512-byte
        // sector of the mini stream ("m" starts 256 bytes into it).
        s = orv::CompoundOpenStream(doc.file, "m", &sValue) ? &sValue : nullptr;
        ASSERT_NE(s, nullptr);
        for (int32_t at : {60, 250, 500}) {
            orv::StreamSeek(s, at, ORV_SEEK_SET);
            EXPECT_EQ(ReadSome(s, 20), Bytes(smallA.begin() + at, smallA.begin() + at + 20)) << at;
        }
    }
}

TEST_F(CompoundTest, StreamsBelow4096BytesLiveInTheMiniStream) {
    // Without a mini FAT the 4095-byte stream delivers nothing; the 4096-byte
    // one reads normally.
    const Bytes mini = Pattern(4095, 1), regular = Pattern(4096, 2);
    Image img = Build(Streams({{"mini", mini}, {"regular", regular}}));
    img.Put32(kHdrMiniFatCount, 0);
    for (SourceKind kind : kAllSourceKinds) {
        SCOPED_TRACE(SourceKindName(kind));
        OpenDocument doc(img.bytes, kind);
        ASSERT_NE(doc.file, nullptr);
        EXPECT_EQ(doc.file->miniFat.entries, nullptr);
        Bytes got;
        ASSERT_TRUE(doc.Read("mini", got));
        EXPECT_TRUE(got.empty());
        ASSERT_TRUE(doc.Read("regular", got));
        EXPECT_EQ(got, regular);
    }
}

TEST_F(CompoundTest, HeaderChecks) {
    struct Case {
        const char *name;
        size_t offset;
        uint32_t value;
        int width;
        bool opens;
    };
    const Case cases[] = {
        {"plain", 0, 0, 0, true},
        {"version 4, 4096-byte sectors", kHdrSectorShift, 12, 2, false},
        {"major version 4 alone", kHdrMajorVersion, 4, 2, true},
        {"cutoff 8192", kHdrCutoff, 8192, 4, false},
        {"byte order swapped", kHdrByteOrder, 0xFEFF, 2, false},
        {"mini sector shift 7", kHdrMiniSectorShift, 7, 2, false},
        {"signature", 4, 0, 1, false},
        {"class identifier", 8, 0x12345678, 4, true},
        {"minor version", 24, 0xFFFF, 2, true},
        {"transaction signature", 52, 0xDEADBEEF, 4, true},
    };
    const Image plain = Build(Streams({{"s", Pattern(10)}}));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Image img = plain;
        if (c.width == 4) img.Put32(c.offset, c.value);
        if (c.width == 2) img.Put16(c.offset, static_cast<uint16_t>(c.value));
        if (c.width == 1) img.bytes[c.offset] = static_cast<uint8_t>(c.value);
        for (SourceKind kind : kAllSourceKinds) {
            OpenDocument doc(img.bytes, kind);
            EXPECT_EQ(doc.file != nullptr, c.opens) << SourceKindName(kind);
        }
    }
    for (size_t size : {0, 8, 75, 76, 511}) {
        OpenDocument doc(Cut(plain.bytes, size), SourceKind::Memory);
        EXPECT_EQ(doc.file, nullptr) << size;
    }
}

TEST_F(CompoundTest, FatCutOffInsideItsLastSectorFailsToOpen) {
    // The second FAT sector is moved to the end of the file, then the file
    // is cut inside it.
    Image img = Build(Document{Streams({{"s", Pattern(5000)}}).entries, 2});
    const uint32_t moved = static_cast<uint32_t>(img.bytes.size() / 512 - 1);
    const size_t from = Image::SectorOffset(img.fatSectors[1]);
    img.bytes.insert(img.bytes.end(), img.bytes.begin() + from, img.bytes.begin() + from + 512);
    img.Put32(kHdrDifat + 4, moved);
    {
        OpenDocument whole(img.bytes, SourceKind::Memory);
        EXPECT_NE(whole.file, nullptr);
    }
    for (SourceKind kind : kAllSourceKinds) {
        OpenDocument cut(Cut(img.bytes, img.bytes.size() - 100), kind);
        EXPECT_EQ(cut.file, nullptr) << SourceKindName(kind);
    }
}

TEST_F(CompoundTest, MoreThan109FatSectorsAreFoundThroughTheDifatChain) {
    // 237 FAT sectors: 109 in the header, 127 in the first DIFAT sector, one
    // in the second. The FAT sector that describes every chain is swapped
    // with the one the first DIFAT sector names, so the streams read only if
    // that sector's numbers are used.
    const Bytes data = Pattern(6000, 7);
    Image img = Build(Document{Streams({{"s", data}, {"t", Pattern(300)}}).entries, 237});
    ASSERT_EQ(img.difatSectors.size(), 2u);
    const uint32_t first = img.fatSectors[0], other = img.fatSectors[109];
    std::swap_ranges(img.bytes.begin() + Image::SectorOffset(first),
                     img.bytes.begin() + Image::SectorOffset(first) + 512,
                     img.bytes.begin() + Image::SectorOffset(other));
    img.Put32(kHdrDifat, other);
    img.Put32(Image::SectorOffset(img.difatSectors[0]), first);
    ExpectStreamOnEverySource(img.bytes, "s", data);
    // The second DIFAT sector is reached through the first one's last value.
    Image broken = img;
    broken.Put32(Image::SectorOffset(img.difatSectors[0]) + 508, 0x00FFFFFF);
    OpenDocument doc(broken.bytes, SourceKind::Memory);
    EXPECT_EQ(doc.file, nullptr);
}

// A Visio document stream: the magic, then the subtype at offset 26.
Bytes VisioStream() {
    Bytes b = Pattern(64, 5);
    const uint8_t magic[4] = {'V', 'i', 's', 'i'};
    std::copy(magic, magic + 4, b.begin());
    b[26] = 0x0B;
    b[27] = 0x00;
    return b;
}

// Through the C ABI: the one record 0x1D00 takes the document.
bool VisioAccepted(const Bytes &document) { return IdentifyMemoryInstalled(document, {0x1D00}) == 0; }

TEST_F(CompoundTest, DifatSectorsExactlyFullOrOneEntryBeyond) {
    // 363 FAT sectors fill the header and two DIFAT sectors exactly; 238
    // leave one entry in the second. Each DIFAT sector holds 127 numbers and
    // then the next DIFAT sector's, which is no FAT sector.
    for (uint32_t fatSectors : {363u, 238u}) {
        SCOPED_TRACE(fatSectors);
        const Bytes data = Pattern(5000, 3);
        const Image img = Build(
            Document{Streams({{"VisioDocument", VisioStream()}, {"s", data}}).entries, fatSectors});
        ASSERT_EQ(img.fatSectors.size(), fatSectors);
        ASSERT_EQ(img.difatSectors.size(), 2u);
        EXPECT_TRUE(VisioAccepted(img.bytes));
        OpenDocument doc(img.bytes, SourceKind::Memory);
        ASSERT_NE(doc.file, nullptr);
        Bytes got;
        ASSERT_TRUE(doc.Read("s", got));
        EXPECT_EQ(got, data);
    }
}

TEST_F(CompoundTest, DirectoryChainThroughTheLastFatSector) {
    // A stream of 129 sectors puts the document past what one FAT sector
    // covers; the directory's two sectors are then moved behind it, so that
    // the link from its first sector to its second lies in the last FAT
    // sector. The Visio stream is entry 5, in the directory's second sector.
    Document d = Streams(
        {{"pad", Pattern(129 * 512)}, {"a", {}}, {"b", {}}, {"c", {}}, {"VisioDocument", VisioStream()}});
    Image img = Build(Document{d.entries, 2});
    ASSERT_EQ(img.fatSectors.size(), 2u);
    ASSERT_EQ(img.dirSectors.size(), 2u);
    const auto moved = static_cast<uint32_t>(img.bytes.size() / 512 - 1);
    ASSERT_GE(moved, 128u);
    for (uint32_t s : img.dirSectors) {
        const size_t from = Image::SectorOffset(s);
        img.bytes.insert(img.bytes.end(), img.bytes.begin() + static_cast<long>(from),
                         img.bytes.begin() + static_cast<long>(from) + 512);
        img.SetFat(s, kNone);
    }
    img.Put32(kHdrFirstDir, moved);
    img.SetFat(moved, moved + 1);
    img.SetFat(moved + 1, kEndOfChain);
    EXPECT_TRUE(VisioAccepted(img.bytes));
    // The same link cleared: the second directory sector is out of reach.
    img.SetFat(moved, kEndOfChain);
    EXPECT_FALSE(VisioAccepted(img.bytes));
}

TEST_F(CompoundTest, MiniFatSpreadOverSectorsThatAreNotContiguous) {
    // 141 mini sectors need two mini FAT sectors; the second is moved to the
    // end of the document and its old place filled with free entries, so
    // the chains of mini sectors 128 on are found only by following the mini
    // FAT's own chain through the FAT.
    const Bytes a = Pattern(3000, 1), b = Pattern(3000, 2), c = Pattern(3000, 3);
    Image img = Build(Document{Streams({{"a", a}, {"b", b}, {"c", c}}).entries, 2});
    ASSERT_EQ(img.miniFatSectors.size(), 2u);
    const uint32_t old = img.miniFatSectors[1];
    const auto moved = static_cast<uint32_t>(img.bytes.size() / 512 - 1);
    const size_t from = Image::SectorOffset(old);
    img.bytes.insert(img.bytes.end(), img.bytes.begin() + static_cast<long>(from),
                     img.bytes.begin() + static_cast<long>(from) + 512);
    std::fill(img.bytes.begin() + static_cast<long>(from), img.bytes.begin() + static_cast<long>(from) + 512,
              0xFF);
    img.SetFat(img.miniFatSectors[0], moved);
    img.SetFat(moved, kEndOfChain);
    img.SetFat(old, kNone);
    for (SourceKind kind : kAllSourceKinds) {
        SCOPED_TRACE(SourceKindName(kind));
        OpenDocument doc(img.bytes, kind);
        ASSERT_NE(doc.file, nullptr);
        Bytes got;
        ASSERT_TRUE(doc.Read("c", got));
        EXPECT_EQ(got, c);
        ASSERT_TRUE(doc.Read("a", got));
        EXPECT_EQ(got, a);
    }
}

TEST_F(CompoundTest, LookupFoldsAsciiLettersOnly) {
    Document d = Streams({{"visiodocument", Pattern(10, 1)}, {"\xC9t\xE9", Pattern(10, 2)}});
    const Image img = Build(d);
    OpenDocument doc(img.bytes, SourceKind::Memory);
    ASSERT_NE(doc.file, nullptr);
    Bytes got;
    EXPECT_TRUE(doc.Read("VisioDocument", got));
    EXPECT_TRUE(doc.Read("VISIODOCUMENT", got));
    EXPECT_FALSE(doc.Read("VisioDocumen", got));
    EXPECT_FALSE(doc.Read("VisioDocuments", got));
    EXPECT_TRUE(doc.Read("\xC9T\xE9", got));
    EXPECT_FALSE(doc.Read("\xE9T\xE9", got));  // bytes beyond ASCII stand as they are
}

TEST_F(CompoundTest, NamesKeepTheLowByteOfEachUnitWithinTheirLength) {
    Document d = Streams({{"abcdef", Pattern(10, 1)}, {"ghij", Pattern(10, 2)}});
    d.entries[1].nameLength = 6;   // three units: "abc"
    d.entries[2].nameLength = 80;  // above 64: skipped
    Image img = Build(d);
    img.bytes[img.EntryOffset(1) + 1] = 0x30;  // a high byte is dropped
    OpenDocument doc(img.bytes, SourceKind::Memory);
    ASSERT_NE(doc.file, nullptr);
    Bytes got;
    EXPECT_FALSE(doc.Read("abcdef", got));
    EXPECT_TRUE(doc.Read("abc", got));
    EXPECT_FALSE(doc.Read("ghij", got));
}

TEST_F(CompoundTest, NameWithoutTerminatorEndsWithItsField) {
    // 32 units "AA": their low bytes fill the first 32 bytes of the field,
    // the rest stays as stored, and no zero byte ends the name.
    Document d = Streams({{"", Pattern(10)}});
    d.entries[1].nameLength = 64;
    Image img = Build(d);
    std::fill_n(img.bytes.begin() + static_cast<long>(img.EntryOffset(1)), 64, 'A');
    OpenDocument doc(img.bytes, SourceKind::Memory);
    ASSERT_NE(doc.file, nullptr);
    Bytes got;
    EXPECT_TRUE(doc.Read(std::string(64, 'A').c_str(), got));
    EXPECT_FALSE(doc.Read(std::string(65, 'A').c_str(), got));
}

TEST_F(CompoundTest, RootEntryIsTheEntryOfObjectType5WhateverItsName) {
    Document d = Streams({{"s", Pattern(10)}});
    d.entries[0].name = "Wurzel";
    {
        OpenDocument doc(Build(d).bytes, SourceKind::Memory);
        EXPECT_NE(doc.file, nullptr);
    }
    // No entry of type 5: an entry named "Root Entry" still serves.
    d.entries[0].name = "ROOT ENTRY";
    Image img = Build(d);
    img.bytes[img.EntryOffset(0) + kEntType] = 1;
    {
        OpenDocument doc(img.bytes, SourceKind::Memory);
        EXPECT_NE(doc.file, nullptr);
    }
    d.entries[0].name = "Other";
    img = Build(d);
    img.bytes[img.EntryOffset(0) + kEntType] = 1;
    OpenDocument doc(img.bytes, SourceKind::Memory);
    EXPECT_EQ(doc.file, nullptr);
}

TEST_F(CompoundTest, EntriesOfASubStorageAreNotFoundFromTheRoot) {
    Document d = Streams({{"Sub", {}}, {"Top", Pattern(20)}});
    d.entries[1].type = 1;
    d.entries[1].child = 3;
    Entry inner;
    inner.name = "Inner";
    inner.data = Pattern(30);
    d.entries.push_back(inner);
    const Image img = Build(d);
    OpenDocument doc(img.bytes, SourceKind::Memory);
    ASSERT_NE(doc.file, nullptr);
    Bytes got;
    EXPECT_FALSE(doc.Read("Inner", got));
    EXPECT_TRUE(doc.Read("Top", got));
    // The storage itself opens as a stream of the size its entry states.
    ASSERT_TRUE(doc.Read("Sub", got));
    EXPECT_TRUE(got.empty());
}

TEST_F(CompoundTest, FirstMatchInSearchOrderWins) {
    // Entry 1 (the root's child) has left subtree {2, its right 4} and right
    // sibling 3. Order: 1, 2, 4, 3.
    struct Case {
        const char *name;
        std::vector<const char *> names;  // entries 1 to 4
        uint8_t expected;                 // first byte of the stream found
    };
    const Case cases[] = {
        {"an entry before its left subtree", {"dup", "dup", "x", "x"}, 1},
        {"left subtree before right sibling", {"x", "dup", "dup", "x"}, 2},
        {"deep left before right sibling", {"x", "x", "dup", "dup"}, 4},
        {"right sibling last", {"x", "y", "dup", "z"}, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Document d = Streams({});
        d.entries[0].child = 1;
        for (int i = 0; i < 4; ++i) {
            Entry e;
            e.name = c.names[i];
            e.data = Bytes(8, static_cast<uint8_t>(i + 1));
            d.entries.push_back(e);
        }
        d.entries[1].left = 2;
        d.entries[1].right = 3;
        d.entries[2].right = 4;
        OpenDocument doc(Build(d).bytes, SourceKind::Memory);
        ASSERT_NE(doc.file, nullptr);
        Bytes got;
        ASSERT_TRUE(doc.Read("dup", got));
        EXPECT_EQ(got.at(0), c.expected);

        // The index, built by one walk for several names at once, finds the
        // same entries, and a name that is absent stays absent.
        OpenSource source(Build(d).bytes, SourceKind::Memory);
        const char *const names[] = {"x", "DUP", "missing", "z"};
        bool present[4];
        orv::CompoundStream found[4];
        const orv::CompoundIndex index{names, 4, present, found};
        orv::CompoundFile *indexed = orv::CompoundOpen(source.get(), &index);
        ASSERT_NE(indexed, nullptr);
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(names[k]);
            // The same name at another address is not the index's: a walk.
            const std::string name = names[k];
            orv::CompoundStream viaIndex, viaWalk;
            const bool walked = orv::CompoundOpenStream(indexed, name.c_str(), &viaWalk);
            ASSERT_EQ(orv::CompoundOpenStream(indexed, names[k], &viaIndex), walked);
            if (walked) {
                EXPECT_EQ(ReadSome(&viaIndex), ReadSome(&viaWalk));
            }
        }
        orv::CompoundStream s;
        ASSERT_TRUE(orv::CompoundOpenStream(indexed, names[1], &s));
        EXPECT_EQ(ReadSome(&s).at(0), c.expected);
        orv::CompoundClose(indexed);
    }
}

TEST_F(CompoundTest, SameNameOpenedTwiceGivesIndependentStreams) {
    const Bytes data = Pattern(5000, 3);
    const Image img = Build(Streams({{"s", data}}));
    for (SourceKind kind : kAllSourceKinds) {
        SCOPED_TRACE(SourceKindName(kind));
        OpenDocument doc(img.bytes, kind);
        ASSERT_NE(doc.file, nullptr);
        orv::CompoundStream oneValue;
        orv::CompoundStream *one = orv::CompoundOpenStream(doc.file, "s", &oneValue) ? &oneValue : nullptr;
        orv::CompoundStream twoValue;
        orv::CompoundStream *two = orv::CompoundOpenStream(doc.file, "s", &twoValue) ? &twoValue : nullptr;
        ASSERT_NE(one, nullptr);
        ASSERT_NE(two, nullptr);
        orv::StreamSeek(one, 4000, ORV_SEEK_SET);
        EXPECT_EQ(ReadSome(one, 4), Bytes(data.begin() + 4000, data.begin() + 4004));
        EXPECT_EQ(ReadSome(two, 4), Bytes(data.begin(), data.begin() + 4));
        EXPECT_EQ(ReadSome(one, 4), Bytes(data.begin() + 4004, data.begin() + 4008));
    }
}

TEST_F(CompoundTest, CloseLeavesTheSourceOpenAndReadable) {
    const Image img = Build(Streams({{"s", Pattern(5000)}}));
    for (SourceKind kind : kAllSourceKinds) {
        SCOPED_TRACE(SourceKindName(kind));
        OpenSource source(img.bytes, kind);
        orv::CompoundFile *file = orv::CompoundOpen(source.get());
        ASSERT_NE(file, nullptr);
        orv::CompoundStream sValue;
        orv::CompoundStream *s = orv::CompoundOpenStream(file, "s", &sValue) ? &sValue : nullptr;
        ASSERT_NE(s, nullptr);
        ReadSome(s, 100);
        orv::CompoundClose(file);
        EXPECT_EQ(orv::StreamSeek(source.get(), 0, 0), 0);
        EXPECT_EQ(ReadSome(source.get(), 8), Bytes(img.bytes.begin(), img.bytes.begin() + 8));
        if (source.host() != nullptr) {
            EXPECT_EQ(source.host()->openHandles, 1);
            EXPECT_EQ(source.host()->writes, 0);
        }
    }
}

TEST_F(CompoundTest, DocumentEndingInsideASectorGivesAShortRead) {
    const Bytes data = Pattern(5000, 2);
    const Image img = Build(Streams({{"s", data}}));
    const size_t cut = img.bytes.size() - 200;  // the stream's data ends 120 bytes before the file
    for (SourceKind kind : kAllSourceKinds) {
        SCOPED_TRACE(SourceKindName(kind));
        OpenDocument doc(Cut(img.bytes, cut), kind);
        ASSERT_NE(doc.file, nullptr);
        orv::CompoundStream sValue;
        orv::CompoundStream *s = orv::CompoundOpenStream(doc.file, "s", &sValue) ? &sValue : nullptr;
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(ReadSome(s), Bytes(data.begin(), data.begin() + 4920));
        EXPECT_EQ(orv::StreamSeek(s, 0, ORV_SEEK_CUR), 4920);
    }
}

TEST_F(CompoundTest, NoFatSectorsOpensWithTheFirstDirectorySectorOnly) {
    Image img = Build(Streams(
        {{"a", Pattern(100, 1)}, {"b", Pattern(100, 2)}, {"c", Pattern(100, 3)}, {"d", Pattern(100, 4)}}));
    img.Put32(kHdrFatCount, 0);
    OpenDocument doc(img.bytes, SourceKind::Memory);
    ASSERT_NE(doc.file, nullptr);
    Bytes got;
    EXPECT_TRUE(doc.Read("c", got));
    EXPECT_FALSE(doc.Read("d", got));  // entry 4 lies in the second directory sector
}

// Reads made through the file layer while `body` runs (counted with the
// testing hooks only; the caller checks that they count).
template <typename Body>
uint64_t FileReadsOf(Body body) {
    const orv::FileCallCounts before = orv::FileCallCountsGet();
    body();
    return orv::FileCallCountsGet().reads - before.reads;
}

bool FileReadsCounted() {
    return FileReadsOf([] {
               OpenDocument doc(Build(Streams({{"s", Pattern(10)}})).bytes, SourceKind::Path);
           }) > 0;
}

TEST_F(CompoundTest, FatSectorsAreReadWhereAChainNeedsThem) {
    // 40 FAT sectors, all but the first moved to the end of the file, each a
    // window's length from the next: a reader of the whole table at open
    // makes a read for each; the chains all lie in the first.
    const Bytes data = Pattern(5000, 6);
    Image img = Build(Document{Streams({{"s", data}}).entries, 40});
    for (uint32_t i = 1; i < 40; ++i) {
        const size_t from = Image::SectorOffset(img.fatSectors[i]);
        const Bytes sector(img.bytes.begin() + from, img.bytes.begin() + from + 512);
        img.bytes.resize(img.bytes.size() + 24 * 512);
        const auto moved = static_cast<uint32_t>(img.bytes.size() / 512 - 1);
        img.bytes.insert(img.bytes.end(), sector.begin(), sector.end());
        img.Put32(kHdrDifat + 4 * i, moved);
    }
    ExpectStreamOnEverySource(img.bytes, "s", data);
    if (!FileReadsCounted()) GTEST_SKIP() << "file reads are counted with the testing hooks only";
    // The header's window holds the first FAT sector, the directory and the
    // stream.
    EXPECT_LE(FileReadsOf([&] {
                  OpenDocument doc(img.bytes, SourceKind::Path);
                  Bytes got;
                  EXPECT_TRUE(doc.Read("s", got));
              }),
              2u);
    // A FAT sector beyond the end still refuses the open, before any read of
    // the table.
    Image cut = img;
    cut.Put32(kHdrDifat + 4 * 39, static_cast<uint32_t>(img.bytes.size() / 512 - 1));
    for (SourceKind kind : kAllSourceKinds) {
        OpenDocument doc(cut.bytes, kind);
        EXPECT_EQ(doc.file, nullptr) << SourceKindName(kind);
    }
}

TEST_F(CompoundTest, AChainHoppingBetweenFatSectorsCostsNoMoreThanTheWholeTable) {
    // A stream of 20 sectors, each link described in a FAT sector of its own,
    // read 512 bytes at a time: each read follows the chain from its start,
    // visiting more FAT sectors than a document keeps at hand.
    const Bytes data = Pattern(20 * 512, 8);
    Image img = Build(Document{Streams({{"s", data}}).entries, 22});
    const std::vector<uint32_t> chain = img.Chain(1);
    ASSERT_EQ(chain.size(), 20u);
    std::vector<uint32_t> spread;
    for (uint32_t j = 0; j < 20; ++j) spread.push_back(128 * (j + 1) + 64);
    img.bytes.resize(Image::SectorOffset(spread.back() + 1), 0);
    for (uint32_t j = 0; j < 20; ++j) {
        std::copy_n(img.bytes.begin() + static_cast<long>(Image::SectorOffset(chain[j])), 512,
                    img.bytes.begin() + static_cast<long>(Image::SectorOffset(spread[j])));
        img.SetFat(spread[j], j + 1 < 20 ? spread[j + 1] : kEndOfChain);
    }
    img.PutEntry32(1, kEntStart, spread[0]);
    // The table itself moves behind the stream, out of the header's window,
    // each of its sectors a window from the next.
    for (uint32_t i = 0; i < 22; ++i) {
        const auto from = static_cast<long>(Image::SectorOffset(img.fatSectors[i]));
        const Bytes sector(img.bytes.begin() + from, img.bytes.begin() + from + 512);
        img.bytes.resize(img.bytes.size() + 24 * 512);
        img.Put32(kHdrDifat + 4 * i, static_cast<uint32_t>(img.bytes.size() / 512 - 1));
        img.bytes.insert(img.bytes.end(), sector.begin(), sector.end());
    }
    auto readBySectors = [&](SourceKind kind) {
        OpenDocument doc(img.bytes, kind);
        orv::CompoundStream s;
        Bytes got;
        if (doc.file == nullptr || !orv::CompoundOpenStream(doc.file, "s", &s)) return got;
        uint8_t buffer[512];
        for (int32_t n; (n = orv::StreamRead(&s, buffer, 512)) > 0;) got.insert(got.end(), buffer, buffer + n);
        return got;
    };
    for (SourceKind kind : kAllSourceKinds) EXPECT_EQ(readBySectors(kind), data) << SourceKindName(kind);
    if (!FileReadsCounted()) GTEST_SKIP() << "file reads are counted with the testing hooks only";
    // The header, the stream's 20 sectors and the table's 22, each a window
    // apart: a reader of the whole table at open makes 43 reads; read where
    // needed, the table costs at most twice its 22 (96 reads if every hop
    // read its FAT sector again).
    EXPECT_LE(FileReadsOf([&] { readBySectors(SourceKind::Path); }), 1u + 20 + 2 * 22);

    // With no memory for the whole table, the read ends, and the table is
    // not asked for again at every later hop.
    OpenDocument doc(img.bytes, SourceKind::Memory);
    orv::CompoundStream stream;
    ASSERT_TRUE(doc.file != nullptr && orv::CompoundOpenStream(doc.file, "s", &stream));
    orv::MemFaultArm(1, UINT64_MAX);
    uint8_t buffer[512];
    int32_t total = 0;
    for (int k = 0; k < 20; ++k) total += std::max(orv::StreamRead(&stream, buffer, 512), 0);
    const orv::MemFaultCounts shortage = orv::MemFaultCountsGet();
    orv::MemFaultArm(0);
    EXPECT_LT(total, 20 * 512);
    EXPECT_EQ(shortage.calls, 1u);
}

// Layouts built to hurt the reader end quickly, without a crash, and leave
// every answer that does not depend on the damage as it was.
class HostileCompoundTest : public CompoundTest {
protected:
    // Runs `body` over every source kind and checks it ends within a bound far
    // above what a sound reader needs, even under the sanitizers.
    template <typename Body>
    void Quickly(const Bytes &bytes, Body body) {
        for (SourceKind kind : kAllSourceKinds) {
            SCOPED_TRACE(SourceKindName(kind));
            const auto start = std::chrono::steady_clock::now();
            {
                OpenDocument doc(bytes, kind);
                body(doc);
            }
            EXPECT_LT(MillisSince(start), 2000.0);
        }
    }
};

TEST_F(HostileCompoundTest, SiblingCyclesEndTheSearch) {
    Document d = Streams({{"a", Pattern(10, 1)}, {"b", Pattern(10, 2)}, {"c", Pattern(10, 3)}});
    d.entries[1].left = 1;  // self
    d.entries[2].left = 1;  // back to the start
    d.entries[2].right = 3;
    d.entries[3].right = 2;
    Quickly(Build(d).bytes, [](OpenDocument &doc) {
        ASSERT_NE(doc.file, nullptr);
        Bytes got;
        EXPECT_FALSE(doc.Read("missing", got));
        EXPECT_TRUE(doc.Read("c", got));
        EXPECT_EQ(got, Pattern(10, 3));
    });
}

TEST_F(HostileCompoundTest, SharedBranchesAreSearchedOnce) {
    // A lattice: every entry links left and right to the next two, so the
    // recursive search would meet entries exponentially often.
    Document d = Streams({});
    d.entries[0].child = 1;
    for (uint32_t i = 1; i <= 60; ++i) {
        Entry e;
        e.name = "e" + std::to_string(i);
        e.data = Pattern(8, static_cast<uint8_t>(i));
        e.left = i + 1 <= 60 ? i + 1 : kNone;
        e.right = i + 2 <= 60 ? i + 2 : kNone;
        d.entries.push_back(e);
    }
    Quickly(Build(d).bytes, [](OpenDocument &doc) {
        ASSERT_NE(doc.file, nullptr);
        Bytes got;
        EXPECT_FALSE(doc.Read("missing", got));
        EXPECT_TRUE(doc.Read("e60", got));
    });
}

TEST_F(HostileCompoundTest, LongSiblingChainDoesNotExhaustTheStack) {
    Document d = Streams({});
    d.entries[0].child = 1;
    const uint32_t count = 30000;
    for (uint32_t i = 1; i <= count; ++i) {
        Entry e;
        e.name = "n" + std::to_string(i);
        e.left = i < count ? i + 1 : kNone;
        d.entries.push_back(e);
    }
    d.entries.back().data = Pattern(5);
    const Bytes bytes = Build(d).bytes;
    OpenDocument doc(bytes, SourceKind::Memory);
    ASSERT_NE(doc.file, nullptr);
    Bytes got;
    EXPECT_TRUE(doc.Read(("n" + std::to_string(count)).c_str(), got));
    EXPECT_EQ(got, Pattern(5));
}

TEST_F(HostileCompoundTest, SelfLinkedDirectoryChain) {
    // Entries 4 on lie in the "next" directory sector, which is the first
    // one again: the root's child 5 is entry 1 read a second time.
    Image img = Build(Streams({{"a", Pattern(10)}, {"b", Pattern(10)}}));
    img.SetFat(img.dirSectors[0], img.dirSectors[0]);
    img.PutEntry32(0, kEntChild, 5);
    img.PutEntry32(1, kEntLeft, 0xFFFFFFF0u);
    img.PutEntry32(2, kEntRight, 0x7FFFFFFCu);
    Quickly(img.bytes, [](OpenDocument &doc) {
        ASSERT_NE(doc.file, nullptr);
        Bytes got;
        EXPECT_TRUE(doc.Read("b", got));
        EXPECT_FALSE(doc.Read("missing", got));
    });
}

TEST_F(HostileCompoundTest, SelfLinkedStreamChainAndHugeSizes) {
    const Bytes data = Pattern(5000, 1);
    Image img = Build(Streams({{"big", data}, {"small", Pattern(200, 2)}}));
    img.SetFat(img.start[1], img.start[1]);
    img.PutEntry32(1, kEntSize, 0xFFFFFFFFu);
    img.PutEntry32(2, kEntStart, 0xFFFFFFF0u);  // a mini sector far beyond the mini stream
    Quickly(img.bytes, [&](OpenDocument &doc) {
        ASSERT_NE(doc.file, nullptr);
        orv::CompoundStream sValue;
        orv::CompoundStream *s = orv::CompoundOpenStream(doc.file, "big", &sValue) ? &sValue : nullptr;
        ASSERT_NE(s, nullptr);
        // The one sector over and over, as the chain says.
        Bytes got = ReadSome(s, 1536);
        ASSERT_EQ(got.size(), 1536u);
        EXPECT_EQ(Bytes(got.begin() + 1024, got.end()), Bytes(data.begin(), data.begin() + 512));
        EXPECT_EQ(orv::StreamSeek(s, 0, ORV_SEEK_END), 0x7FFFFFFF);
        EXPECT_EQ(orv::StreamSeek(s, -100, ORV_SEEK_CUR), 0x7FFFFFFF - 100);
        EXPECT_TRUE(ReadSome(s, 16).empty());  // the walk to that sector loops
        Bytes small;
        ASSERT_TRUE(doc.Read("small", small));
        EXPECT_TRUE(small.empty());
    });
}

TEST_F(HostileCompoundTest, TableCountsBeyondTheFile) {
    const Image plain = Build(Streams({{"mini", Pattern(100)}, {"regular", Pattern(5000, 3)}}));
    {
        Image img = plain;
        img.Put32(kHdrFatCount, 0xFFFFFFFFu);
        Quickly(img.bytes, [](OpenDocument &doc) { EXPECT_EQ(doc.file, nullptr); });
    }
    {
        // Just more FAT sectors than the file holds.
        Image img = plain;
        img.Put32(kHdrFatCount, static_cast<uint32_t>(img.bytes.size() / 512 + 1));
        Quickly(img.bytes, [](OpenDocument &doc) { EXPECT_EQ(doc.file, nullptr); });
    }
    {
        // A mini FAT too large is dropped; the rest of the document reads.
        Image img = plain;
        img.Put32(kHdrMiniFatCount, 0xFFFFFFFFu);
        Quickly(img.bytes, [](OpenDocument &doc) {
            ASSERT_NE(doc.file, nullptr);
            Bytes got;
            ASSERT_TRUE(doc.Read("mini", got));
            EXPECT_TRUE(got.empty());
            ASSERT_TRUE(doc.Read("regular", got));
            EXPECT_EQ(got, Pattern(5000, 3));
        });
    }
    {
        // A DIFAT count far beyond the file, its chain linked to itself: the
        // loop ends once no FAT sector number is missing.
        Image img = Build(Document{Streams({{"s", Pattern(10)}}).entries, 237});
        img.Put32(kHdrDifatCount, 0xFFFFFFFFu);
        img.Put32(Image::SectorOffset(img.difatSectors[0]) + 508, img.difatSectors[0]);
        Quickly(img.bytes, [](OpenDocument &doc) { EXPECT_NE(doc.file, nullptr); });
    }
    {
        // FAT and directory sectors numbered beyond the file are sectors that
        // did not arrive, not bytes taken from elsewhere.
        Image img = plain;
        img.Put32(kHdrDifat, 0x00800000);
        Quickly(img.bytes, [](OpenDocument &doc) { EXPECT_EQ(doc.file, nullptr); });
        img = plain;
        img.Put32(kHdrFirstDir, 0xFFFFFFFAu);
        Quickly(img.bytes, [](OpenDocument &doc) { EXPECT_EQ(doc.file, nullptr); });
    }
}

}  // namespace
