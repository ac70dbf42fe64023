// SPDX-License-Identifier: MIT
// The table's rows: identifiers stable in form and unique, each row whole.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "detect/formats/format.h"

namespace {

TEST(FormatTable, IdentifiersAreUniqueLowercaseWordsAndRowsAreWhole) {
    const orv::FormatTable table = orv::Formats();
    std::set<std::string> seen;
    for (int i = 0; i < table.count; ++i) {
        const orv::FormatRow &row = table.rows[i];
        ASSERT_NE(row.id, nullptr) << "row " << i;
        const std::string id = row.id;
        EXPECT_TRUE(seen.insert(id).second) << id << " twice";
        EXPECT_FALSE(id.empty());
        for (char c : id) EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-') << id;
        EXPECT_NE(row.name, nullptr) << id;
        EXPECT_NE(row.test, nullptr) << id;
        ASSERT_NE(row.rule, nullptr) << id;
        EXPECT_GT(std::strlen(row.rule), 0u) << id;
        EXPECT_TRUE(row.mime == nullptr || std::strchr(row.mime, '/') != nullptr) << id;
        EXPECT_TRUE(row.exts == nullptr || std::strchr(row.exts, '.') == nullptr) << id;
        EXPECT_EQ(orv::FormatById(row.id), &row) << id;
    }
    // The names the caller gives outside the table stay its own.
    for (const char *reserved : {"text", "data", "empty", "naplps", "unknown"})
        EXPECT_EQ(seen.count(reserved), 0u) << reserved;
}

}  // namespace
