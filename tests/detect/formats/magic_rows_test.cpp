// SPDX-License-Identifier: MIT
// The rows whose magic number is their whole test: each alternative, at its
// place behind binary filler, names the row; the magic with its last byte
// changed does not. And the order of evidence: a weak row answers only
// where no strong one does.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "detect/formats/described_cases.h"
#include "detect/formats/format.h"

namespace {

using orvtest::Bytes;
using orvtest::cases::Build;
using orvtest::formats::Filler;
using orvtest::formats::Put;

TEST(MagicRows, EachAlternativeNamesItsRowAndANearMissDoesNot) {
    const orv::FormatTable table = orv::Formats();
    std::set<std::string> underWeakFamily;
    int rows = 0;
    for (int g = 0; g < table.count; ++g) {
        for (int i = 0; i < table.groups[g]->count; ++i) {
            const orv::FormatRow &row = table.groups[g]->rows[i];
            if (row.test != nullptr || row.stage != orv::FormatStage::Binary) continue;
            ++rows;
            for (int a = 0; a < row.magic.count; ++a) {
                Bytes b = Filler(1500);
                const Bytes magic(row.magic.alternatives[a], row.magic.alternatives[a] + row.magic.sizes[a]);
                Put(b, row.magic.at, magic);
                const orvtest::formats::Described d = orvtest::formats::DescribeMemory(b);
                EXPECT_EQ(d.code, d.plain) << row.id;
                ASSERT_NE(d.d.format, nullptr) << row.id;
                if (d.d.origin == ORV_ORIGIN_FAMILY && d.d.strength == ORV_STRENGTH_WEAK) {
                    underWeakFamily.insert(row.id);  // a built-in rule without a signature answered first
                    continue;
                }
                EXPECT_STREQ(d.d.format, row.id) << "alternative " << a << " origin " << d.d.origin;
                EXPECT_EQ(d.d.strength, ORV_STRENGTH_STRONG) << row.id;
                Bytes miss = b;
                miss[row.magic.at + magic.size() - 1] ^= 0x80;  // a byte no other alternative has there
                const orvtest::formats::Described m = orvtest::formats::DescribeMemory(miss);
                EXPECT_EQ(m.code, m.plain) << row.id;
                EXPECT_STRNE(m.d.format, row.id)
                    << row.id << " alternative " << a << " with its last byte changed";
                // Cut one byte short of the magic, the row cannot answer.
                const Bytes cut(b.begin(),
                                b.begin() + static_cast<std::ptrdiff_t>(row.magic.at + magic.size() - 1));
                EXPECT_STRNE(orvtest::formats::DescribeMemory(cut).d.format, row.id) << "cut, alternative " << a;
            }
        }
    }
    EXPECT_GT(rows, 50);
    // A weak built-in answer (HP-GL's rule takes idl-save's "SR") yields to a
    // row's magic number.
    EXPECT_EQ(underWeakFamily, std::set<std::string>{});
}

// A master boot record's shape (a weak row of an earlier group) around a
// registry hive's header (a strong row of a later one): the hive answers.
TEST(MagicRows, AStrongRowOfALaterGroupWinsOverAWeakOne) {
    Bytes mbr = Filler(512);
    Put(mbr, 446, Build{}.byte(0x80).fill(3).byte(0x83).fill(3).le32(2048).le32(4096));
    Put(mbr, 462, Bytes(48, 0));
    Put(mbr, 510, {0x55, 0xAA});
    const ORVDescription weak = orvtest::cases::DescribeBytes(mbr);
    EXPECT_STREQ(weak.format, "mbr");
    EXPECT_EQ(weak.strength, ORV_STRENGTH_WEAK);
    Bytes hive = mbr;
    Put(hive, 0, Build{}.text("regf").le32(1).le32(1).fill(8).le32(1).le32(5).le32(0));
    const ORVDescription strong = orvtest::cases::DescribeBytes(hive);
    EXPECT_STREQ(strong.format, "registry-hive");
    EXPECT_EQ(strong.strength, ORV_STRENGTH_STRONG);
}

}  // namespace
