// The walk's lookups are made at compile time: the family index, and the
// slots of the built-in list's records. Both must give exactly what a search
// of the table in order gives.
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

// The built-in list walked without an observer takes the precomputed
// records; with one, the general walk. Both must answer alike on every file.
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

// The walk takes one answer for a run of records with the same detector.
// That holds for a Stream-kind detector only when it positions the source
// itself before reading: these two do. A new run of another Stream-kind
// detector must be checked for that before it is added here.
TEST(DefaultWalk, RunsOfStreamKindRecordsAreOnlyThoseThatPositionTheSource) {
    for (int i = 1; i < orv::kDefaultTypeCount; ++i) {
        const orv::DefaultRecord &r = orv::kDefaultRecords[static_cast<size_t>(i)];
        if (r.inputKind != orv::InputKind::Stream || r.detector != orv::kDefaultRecords[i - 1].detector) continue;
        EXPECT_TRUE(r.detector == orv::DetectPresentation || r.detector == orv::DetectPerfectOfficeType1)
            << "record " << i;
    }
}

TEST(DefaultWalk, RecordsCarryTheirFamiliesFirstSlotsAndSubtypes) {
    for (int i = 0; i < orv::kDefaultTypeCount; ++i) {
        const uint16_t code = orv::DefaultTypeCode(i);
        const orv::FamilySlot *slot = orv::FamilyFind(code & 0xFF00);
        const orv::DefaultRecord &r = orv::kDefaultRecords[static_cast<size_t>(i)];
        EXPECT_EQ(r.detector, slot != nullptr ? slot->detector : nullptr) << i;
        if (slot != nullptr) {
            EXPECT_EQ(r.inputKind, slot->inputKind) << i;
        }
        EXPECT_EQ(r.subtype, code & 0xFF) << i;
    }
}

}  // namespace
