// SPDX-License-Identifier: MIT
// The walk over a type list, the three sources and their precedence, and the
// release: every stream the driver opens is closed exactly once.
#include <gtest/gtest.h>

#include "front/driver.h"
#include "front/family_table.h"
#include "support/family_tables.h"
#include "support/sources.h"

using orvtest::Bytes;
using orvtest::CallbackHost;
using orvtest::TempFile;

namespace {

// A family table of test detectors: each records what it saw.
struct Seen {
    int calls = 0;
    int32_t headerLength = -1;
    int32_t streamPosition = -2;
};
Seen gHeaderSeen, gStreamSeen;
uint16_t gHeaderResult = 1;

uint16_t HeaderProbe(orv::HeaderView header) {
    ++gHeaderSeen.calls;
    gHeaderSeen.headerLength = header.size();
    return gHeaderResult;
}
uint16_t StreamProbe(orv::Probe &probe) {
    ++gStreamSeen.calls;
    gStreamSeen.streamPosition = orv::StreamSeek(probe.stream(), 0, 1);
    return 0;
}
uint16_t Gives0x1FF(orv::HeaderView) { return 0x01FF; }

const orv::FamilySlot kProbeTable[] = {
    {0x4100, orv::DetectorKind::Stream, nullptr, StreamProbe, {}},
    {0x4200, orv::DetectorKind::Header, HeaderProbe, nullptr, {}},
    {0x4300, orv::DetectorKind::Header, Gives0x1FF, nullptr, {}},
};

struct Walk {
    uint16_t index;
    std::vector<orv::WalkStep> steps;
};

class Recorder : public orv::WalkObserver {
public:
    std::vector<orv::WalkStep> steps;
    void OnSource(int32_t, int32_t) override {}
    void OnStep(const orv::WalkStep &step) override { steps.push_back(step); }
};

Walk RunWalk(const Bytes &source, const Bytes &list, int32_t listLength) {
    gHeaderSeen = gStreamSeen = Seen{};
    ORVMemorySource memory{source.data(), static_cast<uint32_t>(source.size())};
    orv::Source opened;
    EXPECT_TRUE(orv::OpenSource(nullptr, &memory, nullptr, opened));
    Recorder recorder;
    uint16_t index = orv::WalkTypeList(opened, list.data(), listLength, &recorder,
                                       orvtest::kTableOf<kProbeTable>);
    orv::ReleaseSource(opened);
    return {index, recorder.steps};
}

Bytes Record(uint16_t length, uint16_t code, size_t extra = 0) {
    Bytes r{static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(code),
            static_cast<uint8_t>(code >> 8)};
    r.resize(4 + extra, 0xEE);
    return r;
}
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes &p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

const Bytes kData = orvtest::ToBytes("some data of no family");

TEST(Walk, ListBoundsAndRecordLengths) {
    gHeaderResult = 0;
    // Three 4-byte records in 10 bytes: the heads at 0 and 4 lie inside.
    Bytes three = Cat({Record(4, 0x4200), Record(4, 0x4200), Record(4, 0x4200)});
    EXPECT_EQ(RunWalk(kData, three, 10).steps.size(), 2u);
    // A record of length 0 is tested, then ends the walk.
    EXPECT_EQ(RunWalk(kData, Cat({Record(0, 0x4200), Record(4, 0x4200)}), 8).steps.size(), 1u);
    // A record reaching past the list is tested, then ends the walk.
    EXPECT_EQ(RunWalk(kData, Cat({Record(9, 0x4200), Record(4, 0x4200)}), 8).steps.size(), 1u);
    // Longer records carry caller data that is skipped, never read.
    Walk longer = RunWalk(kData, Cat({Record(7, 0x4200, 3), Record(4, 0x4200)}), 11);
    ASSERT_EQ(longer.steps.size(), 2u);
    EXPECT_EQ(longer.steps[1].offset, 7);
    EXPECT_EQ(longer.steps[1].index, 1);
    // A family without a slot is skipped without a call.
    Walk unknown = RunWalk(kData, Cat({Record(4, 0x9900), Record(4, 0x4200)}), 8);
    ASSERT_EQ(unknown.steps.size(), 2u);
    EXPECT_FALSE(unknown.steps[0].called);
    EXPECT_EQ(unknown.steps[0].slot, -1);
}

TEST(Walk, SubtypesAndLargeResults) {
    gHeaderResult = 2;
    EXPECT_EQ(RunWalk(kData, Cat({Record(4, 0x4201), Record(4, 0x4202)}), 8).index, 1);
    EXPECT_EQ(RunWalk(kData, Record(4, 0x4200), 4).index, 0);
    EXPECT_EQ(RunWalk(kData, Record(4, 0x4201), 4).index, orv::kNoMatch);
    // 0x1FF: the low byte equals 0xFF, but only subtype 0 takes a result above 0xFF.
    EXPECT_EQ(RunWalk(kData, Cat({Record(4, 0x43FF), Record(4, 0x4300)}), 8).index, 1);
    gHeaderResult = 1;
}

TEST(Walk, ARowOfOneFamilyLongerThanARunAsksItsDetectorOnce) {
    gHeaderResult = 2;
    Bytes list;
    for (int i = 0; i < 3 * orv::kMaxRunRecords; ++i) list = Cat({list, Record(4, 0x4201)});
    list = Cat({list, Record(4, 0x4202), Record(4, 0x4100), Record(4, 0x4202)});
    const auto length = static_cast<int32_t>(list.size());
    Walk walk = RunWalk(kData, list, length);
    EXPECT_EQ(walk.index, 3 * orv::kMaxRunRecords);
    EXPECT_EQ(gHeaderSeen.calls, 1);
    ASSERT_EQ(walk.steps.size(), static_cast<size_t>(3 * orv::kMaxRunRecords + 1));
    for (const orv::WalkStep &step : walk.steps) EXPECT_EQ(step.offset, step.index * 4);
    // Another family between them: the same detector asked again.
    gHeaderResult = 0;
    RunWalk(kData, Cat({Record(4, 0x4201), Record(4, 0x4100), Record(4, 0x4201)}), 12);
    EXPECT_EQ(gHeaderSeen.calls, 2);
    gHeaderResult = 1;
}

TEST(Walk, NoHeaderSkipsHeaderKindDetectors) {
    Walk empty = RunWalk({}, Cat({Record(4, 0x4200), Record(4, 0x4100)}), 8);
    EXPECT_EQ(gHeaderSeen.calls, 0);
    EXPECT_EQ(gStreamSeen.calls, 1);
    EXPECT_EQ(empty.index, orv::kNoMatch);
    ASSERT_EQ(empty.steps.size(), 2u);
    EXPECT_FALSE(empty.steps[0].called);
}

TEST(Walk, HeaderIsCappedAt2000AndStreamFollowsThePrefetch) {
    RunWalk(Bytes(5, 'x'), Cat({Record(4, 0x4100), Record(4, 0x4200)}), 8);
    EXPECT_EQ(gHeaderSeen.headerLength, 5);
    EXPECT_EQ(gStreamSeen.streamPosition, 5);
    RunWalk(Bytes(5000, 'x'), Cat({Record(4, 0x4100), Record(4, 0x4200)}), 8);
    EXPECT_EQ(gHeaderSeen.headerLength, 2000);
    EXPECT_EQ(gStreamSeen.streamPosition, 2000);
}

TEST(Walk, ListArgumentsCheckedBeforeTheSourceIsOpened) {
    CallbackHost host(kData);
    Bytes list = orvtest::TypeList({0x6100});
    EXPECT_EQ(ORVGetFileTypeInstalled(nullptr, "", nullptr, 4, &host, &CallbackHost::Callback), ORV_NO_MATCH);
    EXPECT_EQ(ORVGetFileTypeInstalled(nullptr, "", list.data(), 0, &host, &CallbackHost::Callback), ORV_NO_MATCH);
    EXPECT_EQ(ORVGetFileTypeInstalled(nullptr, "", list.data(), -4, &host, &CallbackHost::Callback),
              ORV_NO_MATCH);
    EXPECT_EQ(host.opens, 0);
}

TEST(Walk, CallerListGivesIndexBuiltInGivesCode) {
    Bytes bmp = orvtest::ToBytes("BM and the rest of a bitmap");
    EXPECT_EQ(orvtest::IdentifyMemoryInstalled(bmp, {0x6B00, 0x6100}), 1);
    EXPECT_EQ(orvtest::IdentifyEveryWay(bmp).memory, 0x6100);
}

TEST(Sources, SameBytesSameAnswerEveryWay) {
    // Two bytes "BM" by memory: the memory stream delivers exactly its size.
    for (const Bytes &bytes :
         {orvtest::ToBytes("BM"), Bytes{'B', 'M', 0, 0}, Bytes{0x89, 'P', 'N', 'G', 13, 10, 26, 10}}) {
        orvtest::Answers a = orvtest::IdentifyEveryWay(bytes);
        EXPECT_EQ(a.path, a.memory);
        EXPECT_EQ(a.path, a.callback);
        EXPECT_NE(a.path, ORV_NO_MATCH);
    }
}

TEST(Sources, Precedence) {
    Bytes png{0x89, 'P', 'N', 'G', 13, 10, 26, 10};
    Bytes gif = orvtest::Lit("GIF89a\1\0\1\0");
    TempFile gifFile(gif);

    // A callback present wins over a memory source and a path.
    CallbackHost host(png);
    EXPECT_EQ(ORVGetFileType(nullptr, gifFile.path(), &host, &CallbackHost::Callback), 0x6800);
    EXPECT_EQ(host.openedPath, gifFile.path());
    EXPECT_EQ(host.opens, 1);
    EXPECT_EQ(host.closes, 1);

    // A callback whose open declines falls back to the path, and is not called again.
    CallbackHost declining(png);
    declining.declineOpen = true;
    EXPECT_EQ(ORVGetFileType(nullptr, gifFile.path(), &declining, &CallbackHost::Callback), 0x6200);
    EXPECT_EQ(declining.opens, 1);
    EXPECT_EQ(declining.reads + declining.seeks + declining.closes, 0);
    // ... and with an empty path there is nothing to fall back to.
    EXPECT_EQ(ORVGetFileType(nullptr, "", &declining, &CallbackHost::Callback), ORV_NO_MATCH);

    // A non-empty path with a memory source is a file; the block is not read.
    ORVMemorySource memory{png.data(), static_cast<uint32_t>(png.size())};
    EXPECT_EQ(ORVGetFileType(nullptr, gifFile.path(), &memory, nullptr), 0x6200);
    EXPECT_EQ(ORVGetFileType(nullptr, "", &memory, nullptr), 0x6800);

    // Nothing to open.
    EXPECT_EQ(ORVGetFileType(nullptr, "", nullptr, nullptr), ORV_NO_MATCH);
    EXPECT_EQ(ORVGetFileType(nullptr, "/nonexistent/orvtype-test", nullptr, nullptr), ORV_NO_MATCH);
    ORVMemorySource nowhere{nullptr, 10};
    EXPECT_EQ(ORVGetFileType(nullptr, "", &nowhere, nullptr), ORV_NO_MATCH);
}

TEST(Sources, EmptySourceHasNoHeader) {
    Bytes none;
    orvtest::Answers a = orvtest::IdentifyEveryWay(none);
    EXPECT_EQ(a.path, ORV_NO_MATCH);
    EXPECT_EQ(a.memory, ORV_NO_MATCH);
    EXPECT_EQ(a.callback, ORV_NO_MATCH);
}

// A host that cannot give its size: no header is read, and the Stream-kind
// records alone decide, on the built-in list as on a caller's.
uint64_t NoSizeCallback(uint64_t handle, uint32_t operation, void *data, uint32_t count) {
    if (operation == ORV_OP_SEEK && count == ORV_SEEK_END) return static_cast<uint64_t>(-1);
    return CallbackHost::Callback(handle, operation, data, count);
}

TEST(Sources, WithoutASizeOnlyStreamKindRecordsDecide) {
    Bytes zip = orvtest::ToBytes("PK");
    zip.insert(zip.end(), {3, 4});
    zip.resize(64, 0);
    CallbackHost host(zip);
    EXPECT_EQ(ORVGetFileType(nullptr, "", &host, NoSizeCallback), 0x1F00);
    const Bytes list = orvtest::TypeList({0x6100, 0x1F00});
    EXPECT_EQ(ORVGetFileTypeInstalled(nullptr, "", list.data(), static_cast<int32_t>(list.size()), &host,
                                      NoSizeCallback),
              1);
    // A header detector's signature is not seen without the header.
    Bytes bitmap = orvtest::ToBytes("BM");
    bitmap.resize(64, 0);
    CallbackHost bitmapHost(bitmap);
    EXPECT_EQ(ORVGetFileType(nullptr, "", &bitmapHost, NoSizeCallback), ORV_NO_MATCH);
    EXPECT_EQ(host.opens, host.closes);
}

TEST(Sources, CallbackStreamClosedOnceAndNeverWritten) {
    CallbackHost host(orvtest::ToBytes("plain words, no format"));
    ORVGetFileType(nullptr, "", &host, &CallbackHost::Callback);
    EXPECT_EQ(host.opens, 1);
    EXPECT_EQ(host.closes, 1);
    EXPECT_EQ(host.openHandles, 0);
    EXPECT_EQ(host.writes, 0);
}

// One minimal file of each signature family through all three source kinds.
TEST(Sources, MinimalFileOfEachSignatureFamily) {
    auto at = [](Bytes b, size_t n, size_t offset, const Bytes &what) {
        b.resize(n, 0);
        std::copy(what.begin(), what.end(), b.begin() + static_cast<long>(offset));
        return b;
    };
    auto t = [](const std::string &text) { return orvtest::ToBytes(text); };
    Bytes xwd(100, 0);
    xwd[7] = 7, xwd[15] = 1, xwd[35] = 8, xwd[43] = 8;
    Bytes pict(600, 0);
    pict[522] = 0x11, pict[523] = 0x02, pict[524] = 0xFF;
    Bytes targa(18, 0);
    targa[2] = 2, targa[16] = 24;
    Bytes ico = {0, 0, 1, 0, 1, 0, 16, 16};

    struct Case {
        const char *name;
        Bytes bytes;
        uint16_t code;
    } cases[] = {
        {"bmp", t("BM"), 0x6100},
        {"gif", orvtest::Lit("GIF87a\1\0\1\0"), 0x6200},
        {"psd", at(t("8BPS\1"), 26, 5, {}), 0x6F00},
        {"gem", Bytes{0, 1, 0, 8, 0, 1, 0, 1}, 0x6400},
        {"jpeg", Bytes{0xFF, 0xD8, 0xFF, 0xE0}, 0x6500},
        {"ff run", at(Bytes(32, 0xFF), 40, 32, {1}), 0x6600},
        {"pcx", Bytes{0x0A, 5, 1, 8}, 0x6700},
        {"png", Bytes{0x89, 'P', 'N', 'G', 13, 10, 26, 10}, 0x6800},
        {"sun", at({0x59, 0xA6, 0x6A, 0x95}, 32, 0, {}), 0x6900},
        {"tiff", Bytes{'M', 'M', 0, 42, 0, 0, 0, 8}, 0x6B00},
        {"xwd", xwd, 0x6E00},
        {"50C3", Bytes{0x50, 0xC3}, 0x7100},
        {"icon", ico, 0x7200},
        {"scitex", at({}, 82, 80, t("CT")), 0x7400},
        {"sgi", Bytes{0x01, 0xDA, 0, 1}, 0x7500},
        {"riff 3", orvtest::Lit("RIFF\0\0\0\0VKP "), 0x0103},
        {"riff 8", orvtest::Lit("RIFF\0\0\0\0vkp8"), 0x0108},
        {"0500", Bytes{1, 0xFF, 0, 4, 3, 0, 0, 2}, 0x0500},
        {"0B00", Bytes{1, 0x12, 0, 4}, 0x0B00},
        {"0C00", Bytes{0xFF, 0xFF, 0, 0, 0, 0, 0, 0}, 0x0C00},
        {"0D00", t("tplt"), 0x0D00},
        {"0E00", t("HGB3"), 0x0E00},
        {"1100", Bytes{0, 0, 0xD3, 0xA8, 0xA8}, 0x1100},
        {"pict", pict, 0x1300},
        // Long enough that the plotter test, which passes any header of 1 or 2
        // bytes and comes earlier in the list, meets a pair that is no mnemonic.
        {"1600", Bytes{1, 1, 0, 1, 1, 0x41}, 0x1600},
        {"wmf", at({0xD7, 0xCD, 0xC6, 0x9A}, 40, 0, {}), 0x1A00},
        {"E100", orvtest::Lit("\0\0\0\0DEBR\x40\0\4\0"), 0xE100},
        {"E200", Bytes{0xDC, 0xFE, 0x18, 0x02}, 0xE200},
        {"E400", t("SHOW"), 0xE400},
        {"E500", t("HGB1"), 0xE500},
        {"targa", targa, 0x6A00},
    };
    for (const Case &c : cases) {
        orvtest::Answers a = orvtest::IdentifyEveryWay(c.bytes);
        EXPECT_EQ(a.path, c.code) << c.name;
        EXPECT_EQ(a.memory, c.code) << c.name;
        EXPECT_EQ(a.callback, c.code) << c.name;
    }
}

}  // namespace
