// The family lookup is an index built at compile time; it must give exactly
// what a search of the table in order gives: the first slot of the family,
// and nothing for a code whose low byte is set or a family without a slot.
#include <gtest/gtest.h>

#include "front/family_table.h"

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

}  // namespace
