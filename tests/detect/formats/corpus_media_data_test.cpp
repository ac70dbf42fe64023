// SPDX-License-Identifier: MIT
// Real files of the images, fonts, audio, video, data and text kinds
// beyond the built-in list: each gets its format's identifier.
#include <gtest/gtest.h>

#include <map>

#include "detect/formats/described_cases.h"

namespace {

TEST(CorpusFormats, ImagesMediaDataAndTextKindsGetTheirIds) {
    // The manifest's format column, and the identifier it must get.
    const std::map<std::string, std::string> ids = {
        {"aiff", "aiff"}, {"au", "au"},     {"dds", "dds"},   {"fits", "fits"},        {"html", "html"},
        {"j2k", "j2k"},   {"jp2", "jp2"},   {"json", "json"}, {"pam", "pam"},          {"pbm", "pbm"},
        {"pgm", "pgm"},   {"ppm", "ppm"},   {"qoi", "qoi"},   {"sqlite", "sqlite"},    {"svg", "svg"},
        {"wav", "wav"},   {"webp", "webp"}, {"mng", "mng"},   {"hdr", "radiance-hdr"}, {"miff", "miff"},
        {"ilbm", "ilbm"}, {"dcx", "dcx"},   {"cur", "cur"},   {"bigtiff", "bigtiff"},
    };
    const std::vector<orvtest::CorpusEntry> entries = orvtest::CorpusManifest();
    if (entries.empty()) GTEST_SKIP() << "corpus folder absent";
    int checked = 0;
    for (const orvtest::CorpusEntry &e : entries) {
        const auto it = ids.find(e.format);
        if (it == ids.end()) continue;
        const ORVDescription d = orvtest::cases::DescribeBytes(orvtest::ReadFile(e.path));
        EXPECT_EQ(d.code, e.expected) << e.path;
        ASSERT_NE(d.format, nullptr) << e.path;
        EXPECT_EQ(d.format, it->second) << e.path;
        ++checked;
    }
    EXPECT_GE(checked, static_cast<int>(ids.size()));
}

}  // namespace
