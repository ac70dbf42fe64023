// SPDX-License-Identifier: MIT
// Every allocation an identification makes is made to fail in turn, alone and
// as the start of a lasting shortage: nothing may crash, no heap block and no
// descriptor may be left behind (both are counted), and the
// answer must be the normal one or the failure of whoever lost the
// allocation: no match when the source stream cannot be had, 0 from the
// detector that was running.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "front/driver.h"
#include "front/family_table.h"
#include "platform/file.h"
#include "platform/memory_fault.h"
#include "stream/byte_stream.h"
#include "support/compound_builder.h"
#include "support/hooks.h"
#include "support/sources.h"

namespace {

using orvtest::Bytes;

// What one identification did, with the allocation count after each step.
struct Recorder : orv::WalkObserver {
    bool opened = false;
    int32_t headerLength = 0;
    uint64_t callsAtSource = 0;
    std::vector<orv::WalkStep> steps;
    std::vector<uint64_t> callsAfter;

    void OnSource(int32_t, int32_t length) override {
        opened = true;
        headerLength = length;
        callsAtSource = orv::MemFaultCountsGet().calls;
    }
    void OnStep(const orv::WalkStep &step) override {
        steps.push_back(step);
        callsAfter.push_back(orv::MemFaultCountsGet().calls);
    }
};

using Run = std::function<uint16_t(orv::WalkObserver *)>;

bool HeaderKind(const orv::WalkStep &s) {
    return s.slot >= 0 && orv::kFamilyTable[s.slot].kind == orv::DetectorKind::Header;
}

// Allocation sites reached by the runs of the current test, by code address.
std::set<const void *> &SitesSeen() {
    static std::set<const void *> sites;
    return sites;
}

// Says how many distinct allocation sites the test's runs reached, as
// offsets into the binary (addr2line names them), and starts afresh.
void ReportSites() {
    std::string list;
    for (const void *site : SitesSeen()) {
        const uintptr_t offset = orvtest::ModuleOffset(site);
        char text[32];
        std::snprintf(text, sizeof text, " +0x%zx", static_cast<size_t>(offset));
        list += text;
    }
    ::testing::Test::RecordProperty("allocation_sites", static_cast<int>(SitesSeen().size()));
    std::printf("allocation sites reached: %zu:%s\n", SitesSeen().size(), list.c_str());
    SitesSeen().clear();
}

// A Windows bitmap: file header, info header, two palette entries, 8x2 pixels.
Bytes Bitmap() {
    Bytes b = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 62, 0, 0,    0,    40,   0, 0,    0, 8, 0, 0,    0, 2, 0, 0,
               0,   1,   0,  1, 0, 0, 0, 0, 0, 8, 0,  0, 0,    0,    0,    0, 0,    0, 0, 0, 0,    0, 0, 0, 0,
               0,   0,   0,  0, 0, 0, 0, 0, 0, 0, 0,  0, 0xFF, 0xFF, 0xFF, 0, 0xAA, 0, 0, 0, 0x55, 0, 0, 0};
    return b;
}

// Runs `run` once clean, then once with each allocation k failing; adds the
// number of allocations of the clean run to `total`.
void CheckEveryAllocationFails(const std::string &what, const Run &run, uint64_t &sum) {
    const int64_t live0 = orv::MemFaultCountsGet().live;
    const int fds0 = orvtest::OpenDescriptors();
    orv::MemFaultArm(0);
    Recorder clean;
    const uint16_t normal = run(&clean);
    const uint64_t total = orv::MemFaultCountsGet().calls;
    EXPECT_EQ(orv::MemFaultCountsGet().live, live0) << what << ": clean run leaks";
    EXPECT_EQ(orvtest::OpenDescriptors(), fds0) << what << ": clean run leaves a descriptor open";
    EXPECT_TRUE(clean.opened) << what;
    for (uint64_t n = 1; n <= total; ++n) SitesSeen().insert(orv::MemFaultCaller(n));
    sum += total;

    for (uint64_t k = 1; k <= total; ++k) {
        SCOPED_TRACE(what + ": allocation " + std::to_string(k) + " of " + std::to_string(total));
        orv::MemFaultArm(k);
        Recorder r;
        const uint16_t got = run(&r);
        const orv::MemFaultCounts c = orv::MemFaultCountsGet();
        // Everything before call k ran as in the clean run, so call k is made.
        ASSERT_EQ(c.failed, 1u);
        ASSERT_EQ(c.live, live0) << "leak";
        ASSERT_EQ(orvtest::OpenDescriptors(), fds0) << "descriptor left open";

        if (k <= clean.callsAtSource) {
            if (!r.opened) {
                // The stream record or the file buffer.
                EXPECT_EQ(got, orv::kNoMatch);
                continue;
            }
            // The header block: the walk runs on without a header, so only
            // Stream-kind detectors are asked.
            EXPECT_EQ(r.headerLength, 0);
            for (const orv::WalkStep &s : r.steps) {
                EXPECT_FALSE(HeaderKind(s) && s.called) << s.index;
            }
            continue;
        }
        size_t i = 0;
        while (i < clean.callsAfter.size() && clean.callsAfter[i] < k) ++i;
        ASSERT_LT(i, clean.steps.size()) << "allocation outside the walk";
        ASSERT_GT(r.steps.size(), i);
        for (size_t j = 0; j < i; ++j) {
            EXPECT_EQ(r.steps[j].result, clean.steps[j].result) << "record " << j;
        }
        const uint16_t failedResult = r.steps[i].result;
        EXPECT_TRUE(failedResult == 0 || failedResult == clean.steps[i].result)
            << "record " << i << " gave " << failedResult;
        // Header detectors see the same bytes after the failure.
        for (size_t j = i + 1; j < r.steps.size() && j < clean.steps.size(); ++j) {
            if (HeaderKind(r.steps[j])) {
                EXPECT_EQ(r.steps[j].result, clean.steps[j].result) << j;
            }
        }
        if (failedResult != 0) {
            EXPECT_EQ(got, normal);
        }
    }

    // A lasting shortage from allocation k on.
    for (uint64_t k = 1; k <= total; ++k) {
        SCOPED_TRACE(what + ": allocations from " + std::to_string(k) + " on");
        orv::MemFaultArm(k, ~uint64_t{0});
        Recorder r;
        const uint16_t got = run(&r);
        ASSERT_EQ(orv::MemFaultCountsGet().live, live0) << "leak";
        ASSERT_EQ(orvtest::OpenDescriptors(), fds0) << "descriptor left open";
        if (!r.opened) {
            EXPECT_EQ(got, orv::kNoMatch);
        }
    }
    orv::MemFaultArm(0);
}

void CheckPath(const std::string &what, const char *path, uint64_t &sum) {
    CheckEveryAllocationFails(
        what, [&](orv::WalkObserver *o) { return orv::IdentifyDefault(path, nullptr, nullptr, o); }, sum);
}

void CheckMemory(const std::string &what, const Bytes &bytes, uint64_t &sum) {
    ORVMemorySource memory{bytes.data(), static_cast<uint32_t>(bytes.size())};
    CheckEveryAllocationFails(
        what, [&](orv::WalkObserver *o) { return orv::IdentifyDefault("", &memory, nullptr, o); }, sum);
}

void CheckCallback(const std::string &what, const Bytes &bytes, uint64_t &sum) {
    orvtest::CallbackHost host(bytes);
    host.maxChunk = 3;
    CheckEveryAllocationFails(
        what,
        [&](orv::WalkObserver *o) {
            uint16_t got = orv::IdentifyDefault("", &host, &orvtest::CallbackHost::Callback, o);
            EXPECT_EQ(host.openHandles, 0) << "callback handle left open";
            EXPECT_EQ(host.opens, host.closes);
            return got;
        },
        sum);
}

// The allocations the three ways make, together.
uint64_t CheckEveryWay(const std::string &what, const Bytes &bytes) {
    orvtest::TempFile file(bytes);
    uint64_t sum = 0;
    CheckPath(what + " by path", file.path(), sum);
    CheckMemory(what + " in memory", bytes, sum);
    CheckCallback(what + " by callback", bytes, sum);
    return sum;
}

// A plain file is identified with no allocation at all, every way: the
// first window lies in the identification's own frame.
TEST(AllocationFailure, PlainFileEveryWay) {
    EXPECT_EQ(CheckEveryWay("bitmap", Bitmap()), 0u);
    EXPECT_EQ(CheckEveryWay("text", orvtest::ToBytes("%!PS-Adobe-3.0\n%%EOF\n")), 0u);
    ReportSites();
}

// A file stream given no window makes its own; when that fails, the file it
// opened is closed and nothing is left open.
TEST(AllocationFailure, FileStreamWithoutAWindowOfItsCaller) {
    orvtest::TempFile file(Bitmap());
    const int64_t live0 = orv::MemFaultCountsGet().live;
    const orv::FileCallCounts before = orv::FileCallCountsGet();
    orv::MemFaultArm(1);
    orv::ByteStream stream;
    EXPECT_FALSE(orv::StreamOpenFile(&stream, file.path()));
    orv::MemFaultArm(0);
    const orv::FileCallCounts after = orv::FileCallCountsGet();
    EXPECT_EQ(after.opens - before.opens, 1u);
    EXPECT_EQ(after.closes - before.closes, 1u) << "the file was left open";
    EXPECT_EQ(orv::MemFaultCountsGet().live, live0);
}

// A presentation: "PowerPoint Document" in the mini stream, and a summary
// stream of regular sectors beside it that is not the marked kind.
// A presentation, its FAT of `fatSectors` sectors (beyond 109, the DIFAT
// chain lists the rest, and a file's or memory's list of them is allocated).
Bytes Presentation(uint32_t fatSectors = 0) {
    namespace cfb = orvtest::cfb;
    const cfb::Document streams = cfb::Streams({{"\x05SummaryInformation", cfb::Pattern(5000)},
                                                {"PowerPoint Document", {0x0F, 0x00, 0xE8, 0x03, 0, 0, 0, 0}}});
    return cfb::Build(cfb::Document{streams.entries, fatSectors}).bytes;
}

TEST(AllocationFailure, CompoundDocumentEveryWay) {
    for (uint32_t fatSectors : {0u, 110u}) {
        const Bytes doc = Presentation(fatSectors);
        ASSERT_EQ(orvtest::IdentifyEveryWay(doc).memory, 0xE308);
        const uint64_t n = CheckEveryWay("presentation, " + std::to_string(fatSectors) + " FAT sectors", doc);
        EXPECT_GT(n, 0u);
        std::printf("allocations made by path, memory and callback: %llu\n", static_cast<unsigned long long>(n));
    }
    ReportSites();
}

TEST(AllocationFailure, CorpusCompoundDocuments) {
    int checked = 0;
    for (const orvtest::CorpusEntry &e : orvtest::CorpusManifest()) {
        if (e.path.find("/ole/") == std::string::npos) continue;
        uint64_t sum = 0;
        CheckPath(e.path, e.path.c_str(), sum);
        ++checked;
    }
    if (checked == 0) GTEST_SKIP() << "corpus absent";
    ReportSites();
}

}  // namespace
