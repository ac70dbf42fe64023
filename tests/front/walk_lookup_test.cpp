// The walk's family lookup is made at compile time, and must give exactly
// what a search of the table in order gives; the walk answers alike with and
// without an observer.
#include <gtest/gtest.h>

#include "detect/detectors.h"
#include "front/driver.h"
#include "front/family_table.h"
#include "support/sources.h"

namespace {

TEST(FamilyFind, AgreesWithASearchInTableOrderForEveryCode) {
    for (uint32_t code = 0; code <= 0xFFFF; ++code) {
        const orv::FamilySlot *first = nullptr;
        for (const orv::FamilySlot &slot : orv::kFamilyTable) {
            if (slot.family == code) {
                first = &slot;
                break;
            }
        }
        ASSERT_EQ(orv::FamilyFind(static_cast<uint16_t>(code)), first) << std::hex << code;
    }
    EXPECT_EQ(orv::FamilyFind(0x0D00), &orv::kFamilyTable[32]);  // not its second slot
    EXPECT_EQ(orv::FamilyFind(0x0400)->family, 0x0400);
}

// The built-in list walked with and without an observer: both must answer
// alike on every file.
class Silent : public orv::WalkObserver {
public:
    void OnSource(int32_t, int32_t) override {}
    void OnStep(const orv::WalkStep &) override {}
};

TEST(DefaultWalk, AnswersAsTheGeneralWalkOnEveryCorpusFile) {
    const auto files = orvtest::CorpusManifest();
    if (files.empty()) GTEST_SKIP() << "no corpus";
    for (const auto &f : files) {
        Silent silent;
        EXPECT_EQ(orv::IdentifyDefault(f.path.c_str(), nullptr, nullptr),
                  orv::IdentifyDefault(f.path.c_str(), nullptr, nullptr, &silent))
            << f.path;
    }
    // And without a header: only the Stream-kind records run.
    orvtest::TempFile empty(orvtest::Bytes{});
    Silent silent;
    EXPECT_EQ(orv::IdentifyDefault(empty.path(), nullptr, nullptr),
              orv::IdentifyDefault(empty.path(), nullptr, nullptr, &silent));
}

}  // namespace
