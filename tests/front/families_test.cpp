// SPDX-License-Identifier: MIT
// The family records against what is made from them and what documents
// them: docs/c-api.md's table of built-in codes and the manual page's list of
// codes without a media type must be those of the built-in list.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "front/families.h"
#include "front/family_table.h"
#include "orvtype/orvtype.h"

namespace {

std::string ReadText(const std::string &relative) {
    std::ifstream in(std::string(ORV_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The code "0xXXXX" (four upper-case hex digits) at `at`, or -1.
long CodeAt(const std::string &text, size_t at) {
    if (text.compare(at, 2, "0x") != 0 || at + 6 > text.size()) return -1;
    long value = 0;
    for (size_t i = at + 2; i < at + 6; ++i) {
        const char c = text[i];
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit < 0) return -1;
        value = value * 16 + digit;
    }
    return value;
}

// The codes a document writes: 0xXXXX, and ranges "0xA–0xB" or "0xA to 0xB".
std::vector<uint16_t> CodesIn(const std::string &text) {
    std::vector<uint16_t> codes;
    for (size_t at = text.find("0x"); at != std::string::npos; at = text.find("0x", at + 1)) {
        const long first = CodeAt(text, at);
        if (first < 0) continue;
        long last = first;
        for (const char *dash : {"\xE2\x80\x93", " to "}) {
            const size_t n = std::char_traits<char>::length(dash);
            if (text.compare(at + 6, n, dash) == 0 && CodeAt(text, at + 6 + n) >= 0) {
                last = CodeAt(text, at + 6 + n);
                at += 6 + n;
            }
        }
        for (long c = first; c <= last; ++c) codes.push_back(static_cast<uint16_t>(c));
    }
    return codes;
}

// The built-in list's codes in order, a code repeated at once written once.
std::vector<uint16_t> BuiltInCodes() {
    std::vector<uint16_t> codes;
    for (int i = 0; i < orv::kDefaultTypeCount; ++i)
        if (codes.empty() || codes.back() != orv::DefaultTypeCode(i)) codes.push_back(orv::DefaultTypeCode(i));
    return codes;
}

TEST(Families, EachRecordMakesItsSlotsAndTheListItsRecords) {
    int slots = 0;
    for (const orv::Family &f : orv::kFamilies) {
        EXPECT_EQ(f.code & 0xFF, 0) << std::hex << f.code;
        EXPECT_NE(f.header == nullptr, f.stream == nullptr) << "one detector, of one kind: " << f.name;
        EXPECT_EQ(f.kind == orv::DetectorKind::Stream, f.stream != nullptr) << "the kind it says: " << f.name;
        ASSERT_EQ(orv::FamilyFind(f.code), &orv::kFamilyTable[static_cast<size_t>(slots)]) << f.name;
        slots += f.slots;
        EXPECT_NE(f.id, nullptr) << f.name;
        EXPECT_STREQ(ORVGetTypeName(f.code), f.name);
    }
    EXPECT_EQ(slots, orv::kFamilySlotCount);
    // The list's records in order, as the built-in list's bytes and its codes.
    ASSERT_EQ(orv::kDefaultTypeCount, orv::kBuiltInCount);
    for (int i = 0; i < orv::kBuiltInCount; ++i) {
        const uint16_t code = orv::kBuiltInList[i].code;
        EXPECT_EQ(orv::DefaultTypeCode(i), code) << i;
        EXPECT_EQ(orv::kDefaultTypeList[static_cast<size_t>(i) * 4 + 2] |
                      orv::kDefaultTypeList[static_cast<size_t>(i) * 4 + 3] << 8,
                  code)
            << i;
        EXPECT_NE(orv::kBuiltInList[i].why, nullptr) << i;
    }
}

// Slot numbers are what hosts and tools know: the three families that have
// always had two keep both, the second right after the first.
TEST(Families, SecondSlotsStayWhereTheyWere) {
    std::vector<uint16_t> doubled;
    for (const orv::Family &f : orv::kFamilies)
        if (f.slots != 1) doubled.push_back(f.code);
    EXPECT_EQ(doubled, (std::vector<uint16_t>{0x0D00, 0x0E00, 0x1800}));
    for (uint16_t code : doubled) {
        const orv::FamilySlot *first = orv::FamilyFind(code);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first[1].family, code);
        EXPECT_EQ(first[1].header, first->header);
    }
}

TEST(Families, TheDocsTableListsTheBuiltInCodesInOrder) {
    const std::string doc = ReadText("docs/c-api.md");
    const size_t start = doc.find("## Built-in type codes");
    ASSERT_NE(start, std::string::npos);
    const size_t end = doc.find("\n## ", start + 1);
    std::vector<uint16_t> codes;
    std::istringstream lines(doc.substr(start, end - start));
    for (std::string line; std::getline(lines, line);) {
        // The first cell of each row of the table.
        if (line.rfind("| 0x", 0) != 0) continue;
        for (uint16_t c : CodesIn(line.substr(0, line.find('|', 1)))) codes.push_back(c);
    }
    EXPECT_EQ(codes, BuiltInCodes());
}

TEST(Families, TheManualListsTheBuiltInCodesWithoutAMediaType) {
    const std::string page = ReadText("cli/orvtype.1");
    const std::string lead = "for their formats (";
    const size_t start = page.find(lead);
    ASSERT_NE(start, std::string::npos);
    const size_t end = page.find(')', start);
    std::vector<uint16_t> expected;
    for (uint16_t code : BuiltInCodes()) {
        // Named apart after the list: one code for formats of two types, and
        // the catch-all.
        if (ORVGetTypeMime(code) == nullptr && code != 0x1A00 && code != 0x1200) expected.push_back(code);
    }
    std::vector<uint16_t> listed = CodesIn(page.substr(start, end - start));
    std::sort(listed.begin(), listed.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(ORVGetTypeMime(0x1A00), nullptr);
    EXPECT_EQ(ORVGetTypeMime(0x1200), nullptr);
}

}  // namespace
