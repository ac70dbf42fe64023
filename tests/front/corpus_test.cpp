// Real files made by other programs: each gives its expected code by path,
// from memory and through a callback.
#include <gtest/gtest.h>

#include <set>

#include "support/sources.h"

namespace {

// Families whose detectors have not landed yet; their files are not checked.
const std::set<uint16_t> kPendingFamilies = {
    0x0600, 0x1B00, 0x1D00, 0x7000, 0xE300, 0xE600,
};

TEST(Corpus, EveryFileGivesItsExpectedCode) {
    std::vector<orvtest::CorpusEntry> entries = orvtest::CorpusManifest();
    if (entries.empty()) GTEST_SKIP() << "corpus folder absent";
    int checked = 0;
    for (const orvtest::CorpusEntry &e : entries) {
        if (kPendingFamilies.count(e.expected & 0xFF00) != 0) continue;
        orvtest::Answers a = orvtest::IdentifyEveryWay(orvtest::ReadFile(e.path));
        uint16_t byPath = ORVGetFileType(nullptr, e.path.c_str(), nullptr, nullptr);
        EXPECT_EQ(byPath, e.expected) << e.path << " (" << e.format << ")";
        EXPECT_EQ(a.memory, e.expected) << e.path << " from memory";
        EXPECT_EQ(a.callback, e.expected) << e.path << " through a callback";
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

}  // namespace
