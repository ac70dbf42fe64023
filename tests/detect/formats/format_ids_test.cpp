// SPDX-License-Identifier: MIT
// The table's rows, across every family's group: identifiers stable in form
// and unique, found by FormatById, each row whole and its strength its
// evidence's.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "detect/formats/format.h"

namespace {

std::vector<const orv::FormatRow *> AllRows() {
    std::vector<const orv::FormatRow *> rows;
    const orv::FormatTable table = orv::Formats();
    for (int g = 0; g < table.count; ++g)
        for (int i = 0; i < table.groups[g]->count; ++i) rows.push_back(&table.groups[g]->rows[i]);
    return rows;
}

TEST(FormatTable, IdentifiersAreUniqueLowercaseWordsAndRowsAreWhole) {
    std::set<std::string> seen;
    for (const orv::FormatRow *row : AllRows()) {
        ASSERT_NE(row->id, nullptr) << "a row without an id";
        const std::string id = row->id;
        EXPECT_TRUE(seen.insert(id).second) << id << " twice";
        EXPECT_FALSE(id.empty());
        for (char c : id) EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-') << id;
        EXPECT_NE(row->name, nullptr) << id;
        EXPECT_TRUE(row->test != nullptr || row->magic.count > 0) << id << " accepts anything";
        ASSERT_NE(row->rule, nullptr) << id;
        EXPECT_GT(std::strlen(row->rule), 0u) << id;
        EXPECT_TRUE(row->mime == nullptr || std::strchr(row->mime, '/') != nullptr) << id;
        EXPECT_TRUE(row->exts == nullptr || std::strchr(row->exts, '.') == nullptr) << id;
        EXPECT_EQ(orv::FormatById(row->id), row) << id;
        // A magic number is a signature: its row is strong.
        EXPECT_TRUE(row->strength == ORV_STRENGTH_STRONG ||
                    (row->strength == ORV_STRENGTH_WEAK && row->magic.count == 0))
            << id;
    }
    // The names the caller gives outside the table stay its own.
    for (const char *reserved : {"text", "data", "empty", "naplps", "unknown"})
        EXPECT_EQ(seen.count(reserved), 0u) << reserved;
    EXPECT_EQ(orv::FormatById("no-such-format"), nullptr);
}

// The first-byte masks the groups work out from the magic numbers: a row
// whose magic lies at offset 0 is live for its alternatives' first bytes
// only, any other row for every byte and for an empty header; each in its
// stage and its strength's pass only.
TEST(FormatTable, FirstByteMasksFollowTheMagicNumbers) {
    const orv::FormatTable table = orv::Formats();
    int rows = 0;
    for (int g = 0; g < table.count; ++g) {
        const orv::FormatGroup &group = *table.groups[g];
        for (int i = 0; i < group.count; ++i, ++rows) {
            const orv::FormatRow &row = group.rows[i];
            const auto stage = static_cast<size_t>(row.stage);
            const size_t pass = row.strength == ORV_STRENGTH_WEAK ? 1 : 0;
            for (size_t b = 0; b <= 256; ++b) {
                bool want = row.magic.count == 0 || row.magic.at != 0;
                for (int a = 0; b < 256 && a < row.magic.count && row.magic.at == 0; ++a)
                    want = want || static_cast<uint8_t>(row.magic.alternatives[a][0]) == b;
                for (size_t s = 0; s < 3; ++s) {
                    for (size_t q = 0; q < 2; ++q) {
                        const uint8_t slice = group.slice[s * 2 + q];
                        if (s == stage && q == pass) {
                            ASSERT_NE(slice, orv::format_group::kNoSlice) << row.id << " has no slice";
                        }
                        if (slice == orv::format_group::kNoSlice) continue;
                        const uint64_t word =
                            group.live[(static_cast<size_t>(slice) * 257 + b) * group.words + i / 64];
                        EXPECT_EQ((word >> (i % 64) & 1) != 0, want && s == stage && q == pass)
                            << row.id << " byte " << b << " stage " << s << " pass " << q;
                    }
                }
            }
        }
    }
    EXPECT_GT(rows, 0);
}

}  // namespace
