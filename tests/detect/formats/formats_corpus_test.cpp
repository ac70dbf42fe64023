// SPDX-License-Identifier: MIT
// Real files of the archive, executable, document and ZIP-kind formats:
// each gets its format's identifier, and its code stays the manifest's.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/sources.h"

namespace {

// The manifest's format, and the identifier a description gives it; a null
// identifier: the file's extension is its identifier (the kinds of ZIP).
struct Expected {
    const char *format, *id;
};
constexpr Expected kExpected[] = {
    {"7z", "7z"},           {"ar", "ar"},
    {"bzip2", "bzip2"},     {"cpio", "cpio"},
    {"gzip", "gzip"},       {"tar", "tar"},
    {"xz", "xz"},           {"zstd", "zstd"},
    {"elf", "elf"},         {"java-class", "java-class"},
    {"pyc", "pyc"},         {"sh", "shell-script"},
    {"pdf-1.3", "pdf"},     {"pdf-1.4", "pdf"},
    {"pdf-1.5", "pdf"},     {"pdf-1.6", "pdf"},
    {"pdf-1.7", "pdf"},     {"pdf-2.0", "pdf"},
    {"rtf", "rtf"},         {"djvu", "djvu"},
    {"doc97", "doc"},       {"xls97", "xls"},
    {"xls95", "xls"},       {"msi", "msi"},
    {"ole-generic", "cfb"}, {"zip-empty", "zip"},
    {"zip-split", "zip"},   {"zip-odf", nullptr},
    {"zip-ooxml", nullptr},
};

TEST(FormatCorpus, EachFileGetsItsFormat) {
    const std::vector<orvtest::CorpusEntry> entries = orvtest::CorpusManifest();
    if (entries.empty()) GTEST_SKIP() << "corpus folder absent";
    int checked = 0;
    for (const orvtest::CorpusEntry &e : entries) {
        for (const Expected &x : kExpected) {
            if (e.format != x.format) continue;
            std::string id = x.id != nullptr ? x.id : e.path.substr(e.path.rfind('.') + 1);
            ORVDescription d{};
            d.size = sizeof d;
            const uint16_t code = ORVDescribe(nullptr, e.path.c_str(), nullptr, 0, nullptr, nullptr, &d);
            EXPECT_EQ(code, e.expected) << e.path;
            EXPECT_STREQ(d.format, id.c_str()) << e.path << " (named " << (d.name ? d.name : "null") << ")";
            // The same through a host that delivers 3 bytes a read: the
            // reads beyond the header (a directory, a descriptor) arrive whole.
            orvtest::CallbackHost host(orvtest::ReadFile(e.path));
            host.maxChunk = 3;
            ORVDescription c{};
            c.size = sizeof c;
            EXPECT_EQ(ORVDescribe(nullptr, "", nullptr, 0, &host, &orvtest::CallbackHost::Callback, &c), code);
            EXPECT_STREQ(c.format, d.format) << e.path << " through a callback";
            EXPECT_STREQ(c.name, d.name) << e.path << " through a callback";
            ++checked;
        }
    }
    EXPECT_GT(checked, 0);
}

}  // namespace
