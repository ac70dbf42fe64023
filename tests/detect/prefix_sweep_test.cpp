// SPDX-License-Identifier: MIT
// Every header detector over every prefix of a few headers, each prefix
// against a guard page, so that a read past the end of the header faults in
// any build; and each answer the same when the rest of the header lies
// readable behind the prefix, so that no answer depends on a byte past the
// length it was given.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "front/family_table.h"
#include "support/detector_checks.h"
#include "support/sources.h"

namespace {

using orvtest::Bytes;

constexpr size_t kMaxHeader = 2000;

Bytes Repeat(const std::string &unit, size_t n = kMaxHeader) {
    Bytes b;
    while (b.size() < n) b.insert(b.end(), unit.begin(), unit.end());
    b.resize(n);
    return b;
}

// Headers built in code that drive the parsers deep: long runs of their own
// syntax, and bytes of no syntax at all.
std::vector<std::pair<std::string, Bytes>> SyntheticHeaders() {
    std::vector<std::pair<std::string, Bytes>> headers;
    headers.emplace_back("zeros", Bytes(kMaxHeader, 0));
    headers.emplace_back("FF", Bytes(kMaxHeader, 0xFF));
    Bytes noise(kMaxHeader);
    uint32_t x = 12345;
    for (uint8_t &b : noise) {
        x = x * 1103515245u + 12345u;
        b = static_cast<uint8_t>(x >> 16);
    }
    headers.emplace_back("noise", noise);
    headers.emplace_back("hpgl escapes", Repeat("\x1b%-1B\x1b.I81;;17:\x1b*c5T\x1b.P12;IN;DT*;LBab*SMx;PE<=a;"));
    headers.emplace_back("interleaf", Repeat("<!OPS, Version = 8.0>\n<!Page, Top Margin = 1 inches>\n"));
    headers.emplace_back("group codes", Repeat("  0\nSECTION\n  2\nHEADER\n999\ncomment\n"));
    headers.emplace_back("columns", Repeat(std::string(72, ' ') + "S      1\n"));
    return headers;
}

std::vector<std::pair<std::string, Bytes>> CorpusHeaders() {
    std::vector<std::pair<std::string, Bytes>> headers;
    const std::string dir = orvtest::CorpusDir();
    if (dir.empty()) return headers;
    for (const char *name :
         {"hpgl/pstoedit_plot-hpgl.hpgl", "pcl/gnuplot_pcl5.pcl", "ps/a2ps.ps", "cgm/gnuplot_binary.cgm",
          "cgm/fig2dev_cleartext.cgm", "dxf/fig2dev_dxf.dxf", "text/groff_ascii.txt", "tiff/gimp.tif"}) {
        Bytes bytes = orvtest::ReadFile(dir + "/" + name);
        if (bytes.size() > kMaxHeader) bytes.resize(kMaxHeader);
        if (!bytes.empty()) headers.emplace_back(name, bytes);
    }
    return headers;
}

TEST(PrefixSweep, EveryHeaderDetectorOverEveryPrefix) {
    auto headers = SyntheticHeaders();
    auto corpus = CorpusHeaders();
    headers.insert(headers.end(), corpus.begin(), corpus.end());

    orvtest::GuardedBuffer guarded(kMaxHeader);
    for (const auto &[name, bytes] : headers) {
        SCOPED_TRACE(name);
        for (size_t length = 1; length <= bytes.size(); ++length) {
            const uint8_t *prefix = guarded.Place(bytes.data(), length);
            for (int slot = 0; slot < orv::kFamilySlotCount; ++slot) {
                const orv::FamilySlot &s = orv::kFamilyTable[slot];
                if (s.kind != orv::DetectorKind::Header) continue;
                const int32_t n = static_cast<int32_t>(length);
                ASSERT_EQ(s.header(orv::HeaderView(prefix, n)), s.header(orv::HeaderView(bytes.data(), n)))
                    << "slot " << slot << ", length " << length;
            }
        }
    }
    if (corpus.empty()) GTEST_SKIP() << "corpus absent: synthetic headers only";
}

}  // namespace
