// SPDX-License-Identifier: MIT
// The table's rows as a whole: identifiers unique, lowercase and found by
// FormatById; every row with a name, a test and a line saying how.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "detect/formats/format.h"

namespace {

TEST(FormatTableRows, IdentifiersAreUniqueLowercaseAndEveryRowSaysHow) {
    const orv::FormatTable table = orv::Formats();
    std::set<std::string> ids;
    for (int i = 0; i < table.count; ++i) {
        const orv::FormatRow &row = table.rows[i];
        ASSERT_NE(row.id, nullptr) << "row " << i;
        EXPECT_TRUE(ids.insert(row.id).second) << row.id << " twice";
        for (const char *c = row.id; *c != '\0'; ++c)
            EXPECT_TRUE((*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9') || *c == '-') << row.id;
        EXPECT_EQ(orv::FormatById(row.id), &row) << row.id;
        EXPECT_NE(row.name, nullptr) << row.id;
        EXPECT_NE(row.test, nullptr) << row.id;
        EXPECT_TRUE(row.rule != nullptr && std::strlen(row.rule) > 0) << row.id;
        EXPECT_TRUE(row.exts == nullptr || std::strchr(row.exts, '.') == nullptr) << row.id;
    }
    EXPECT_EQ(orv::FormatById("no-such-format"), nullptr);
}

}  // namespace
