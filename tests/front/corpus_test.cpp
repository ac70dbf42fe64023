// SPDX-License-Identifier: MIT
// Real files made by other programs: each gives its expected code by path,
// from memory and through a callback.
#include <gtest/gtest.h>

#include "support/sources.h"

namespace {

TEST(Corpus, EveryFileGivesItsExpectedCode) {
    std::vector<orvtest::CorpusEntry> entries = orvtest::CorpusManifest();
    if (entries.empty()) GTEST_SKIP() << "corpus folder absent";
    int checked = 0;
    for (const orvtest::CorpusEntry &e : entries) {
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
