// SPDX-License-Identifier: MIT
// Compound documents through the whole identification: the walk of the
// built-in list over a presentation, and the real documents of the corpus,
// by path, from memory and through a callback that returns 3 bytes a read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compound/compound_file.h"
#include "front/driver.h"
#include "support/compound_builder.h"
#include "support/compound_fixtures.h"
#include "support/hooks.h"
#include "support/sources.h"

namespace {

using namespace orvtest;

// Families recognised through compound documents.
const std::vector<uint16_t> kCompoundFamilies = {0x0600, 0x7000, 0x1D00, 0x1B00, 0xE600, 0xE300};

bool IsCompoundFamily(uint16_t code) {
    for (uint16_t f : kCompoundFamilies)
        if ((code & 0xFF00) == f) return true;
    return false;
}

// What a caller list of the compound families answers, every way.
Answers InstalledEveryWay(const Bytes &bytes) {
    const Bytes list = TypeList(kCompoundFamilies);
    const auto length = static_cast<int32_t>(list.size());
    Answers a{};
    {
        TempFile file(bytes);
        a.path = ORVGetFileTypeInstalled(nullptr, file.path(), list.data(), length, nullptr, nullptr);
    }
    a.memory = IdentifyMemoryInstalled(bytes, kCompoundFamilies);
    CallbackHost host(bytes);
    host.maxChunk = 3;
    a.callback = ORVGetFileTypeInstalled(nullptr, "", list.data(), length, &host, &CallbackHost::Callback);
    EXPECT_EQ(host.opens, host.closes);
    return a;
}

void ExpectNothingOpen() {
    const orv::CompoundCounts c = orv::CompoundCountsGet();
    EXPECT_EQ(c.files, 0);
}

// A presentation as a presentation program writes one: summary streams,
// a current-user stream, and "PowerPoint Document" whose second 16-bit
// value is 1000.
Bytes Presentation() {
    Bytes summary(300, 0);
    summary[0] = 0xFE, summary[1] = 0xFF;  // property set header, class identifier zero
    Bytes document = cfb::Pattern(7000, 5);
    document[0] = 0x0F, document[1] = 0x00, document[2] = 0xE8, document[3] = 0x03;
    return cfb::Build(cfb::Streams({{"\x05SummaryInformation", summary},
                                    {"\x05DocumentSummaryInformation", summary},
                                    {"Current User", Bytes(60, 0x14)},
                                    {"PowerPoint Document", document},
                                    {"Pictures", cfb::Pattern(9000, 1)}}))
        .bytes;
}

class Recorder : public orv::WalkObserver {
public:
    void OnSource(int32_t, int32_t) override {}
    void OnStep(const orv::WalkStep &step) override { steps.push_back(step); }
    std::vector<orv::WalkStep> steps;
};

TEST(CompoundWalk, PresentationIsFoundByRecord68EveryWay) {
    const Bytes bytes = Presentation();
    const Answers a = IdentifyEveryWay(bytes);
    EXPECT_EQ(a.path, 0xE308);
    EXPECT_EQ(a.memory, 0xE308);
    EXPECT_EQ(a.callback, 0xE308);
    ExpectNothingOpen();
}

TEST(CompoundWalk, EveryPresentationRecordAsksAfreshAndOnlyE308Accepts) {
    const Bytes bytes = Presentation();
    ORVMemorySource memory{bytes.data(), static_cast<uint32_t>(bytes.size())};
    Recorder recorder;
    EXPECT_EQ(orv::IdentifyDefault("", &memory, nullptr, &recorder), 0xE308);
    ASSERT_EQ(recorder.steps.size(), 69u);
    EXPECT_EQ(recorder.steps[1].code, 0x7000);
    EXPECT_TRUE(recorder.steps[1].called);
    EXPECT_EQ(recorder.steps[1].result, 0);
    for (int i = 63; i <= 67; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(recorder.steps[i].code, 0xE302 + (i == 67 ? 5 : i - 63));
        EXPECT_TRUE(recorder.steps[i].called);
        EXPECT_EQ(recorder.steps[i].result, 8);
        EXPECT_FALSE(recorder.steps[i].accepted);
    }
    EXPECT_TRUE(recorder.steps[68].accepted);
    for (const orv::WalkStep &s : recorder.steps) {
        if (s.index < 63 && IsCompoundFamily(s.code)) {
            EXPECT_EQ(s.result, 0) << std::hex << s.code;
        }
    }
    ExpectNothingOpen();
}

// Every detector of one identification shares one compound document: a
// presentation is asked about by the summary, designer, product-file, Visio
// and presentation detectors, and opened once, by each entry point and
// source kind.
TEST(CompoundWalk, OneCompoundOpenPerIdentification) {
    if (!orv::CompoundCountsGet().counted) GTEST_SKIP() << "built without ORV_COUNT_COMPOUND";
    const Bytes bytes = Presentation();
    const int64_t before = orv::CompoundCountsGet().opens;
    const Answers a = IdentifyEveryWay(bytes);
    EXPECT_EQ(a.memory, 0xE308);
    EXPECT_EQ(orv::CompoundCountsGet().opens - before, 3) << "one open for each of the three identifications";
    const int64_t installedBefore = orv::CompoundCountsGet().opens;
    InstalledEveryWay(bytes);
    EXPECT_EQ(orv::CompoundCountsGet().opens - installedBefore, 3);
    // A failed open is not retried either: a damaged document is opened
    // (and refused) once, whatever the number of detectors that ask.
    Bytes damaged = bytes;
    damaged[30] = 10;  // sector shift
    const orv::CompoundCounts damagedBefore = orv::CompoundCountsGet();
    IdentifyEveryWay(damaged);
    EXPECT_EQ(orv::CompoundCountsGet().opens, damagedBefore.opens);
    EXPECT_EQ(orv::CompoundCountsGet().attempts - damagedBefore.attempts, 3);
    ExpectNothingOpen();
}

TEST(CompoundCorpus, RealDocumentsGiveTheirCodesEveryWay) {
    const std::vector<CorpusEntry> manifest = CorpusManifest();
    if (manifest.empty()) GTEST_SKIP() << "corpus folder absent";
    int documents = 0;
    for (const CorpusEntry &e : manifest) {
        const bool inOle = e.path.find("/ole/") != std::string::npos;
        if (!inOle && !IsCompoundFamily(e.expected)) continue;
        SCOPED_TRACE(e.path);
        const Bytes bytes = ReadFile(e.path);
        if (IsCompoundFamily(e.expected)) {
            const Answers a = IdentifyEveryWay(bytes);
            EXPECT_EQ(a.path, e.expected);
            EXPECT_EQ(a.memory, e.expected);
            EXPECT_EQ(a.callback, e.expected);
        } else {
            // Left to later families: none of the compound ones claims it.
            const Answers a = InstalledEveryWay(bytes);
            EXPECT_EQ(a.path, 0xFFFF);
            EXPECT_EQ(a.memory, 0xFFFF);
            EXPECT_EQ(a.callback, 0xFFFF);
        }
        if (inOle) {
            ++documents;
            // The reader opens each of them, and a stream read through its
            // chains gives the same bytes over every kind of source.
            Bytes first;
            bool firstFound = false;
            for (SourceKind kind : kAllSourceKinds) {
                SCOPED_TRACE(SourceKindName(kind));
                OpenDocument doc(bytes, kind);
                EXPECT_NE(doc.file, nullptr);
                Bytes got;
                const bool found = doc.Read("\x05SummaryInformation", got) || doc.Read("Book", got) ||
                                   doc.Read("Workbook", got);
                if (kind == SourceKind::Path) {
                    first = got;
                    firstFound = found;
                } else {
                    EXPECT_EQ(found, firstFound);
                    EXPECT_EQ(got, first);
                }
            }
        }
        ExpectNothingOpen();
    }
    EXPECT_GT(documents, 0);
}

}  // namespace
