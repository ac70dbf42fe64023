// SPDX-License-Identifier: MIT
// Evaluation of the NAPLPS picture rule and the text check on many inputs
// (built by scripts/naplps-eval.py, against the static library):
//   naplps_eval files   < paths, one a line: PATH TAB CODE TAB ORIGIN TAB CHARSET TAB
//     PICTURE (the rule alone on the first bytes)
//   naplps_eval random COUNT SEED: random sources of several lengths
//   naplps_eval samples < records (uint32 LE length, uint8 truncated, bytes)
// The last two print each source named a NAPLPS picture and a count.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "detect/formats/text.h"
#include "orvtype/orvtype.h"

namespace {

constexpr size_t kHeader = 2000;

bool Picture(const std::vector<uint8_t> &bytes, bool truncated) {
    const size_t n = bytes.size() < kHeader ? bytes.size() : kHeader;
    return orv::IsNaplpsPicture(orv::HeaderView(bytes.data(), static_cast<int32_t>(n)),
                                truncated || bytes.size() > kHeader);
}

void Report(const char *kind, size_t index, const std::vector<uint8_t> &bytes) {
    std::printf("HIT %s %zu len %zu:", kind, index, bytes.size());
    for (size_t i = 0; i < bytes.size() && i < 64; ++i) std::printf(" %02X", bytes[i]);
    std::printf("\n");
}

int Files() {
    std::string path;
    while (std::getline(std::cin, path)) {
        ORVDescription d{};
        d.size = sizeof d;
        const uint16_t code = ORVDescribe(nullptr, path.c_str(), nullptr, 0, nullptr, nullptr, &d);
        // The rule on its own, also where the table or text named the file first.
        std::vector<uint8_t> bytes(kHeader + 1);
        FILE *f = std::fopen(path.c_str(), "rb");
        bytes.resize(f != nullptr ? std::fread(bytes.data(), 1, bytes.size(), f) : 0);
        if (f != nullptr) std::fclose(f);
        const bool picture = !bytes.empty() && Picture(bytes, false);
        std::printf("%s\t0x%04X\t%u\t%s\t%d\n", path.c_str(), code, d.origin,
                    d.charset != nullptr ? d.charset : "-", picture ? 1 : 0);
    }
    return 0;
}

int Random(long count, unsigned seed) {
    std::mt19937_64 random(seed);
    const size_t lengths[][2] = {{1, 16}, {17, 64}, {65, 512}, {513, 2000}, {2001, 8000}};
    long hits = 0;
    std::vector<uint8_t> bytes;
    for (long i = 0; i < count; ++i) {
        const auto &range = lengths[i % 5];
        bytes.resize(range[0] + random() % (range[1] - range[0] + 1));
        for (uint8_t &b : bytes) b = static_cast<uint8_t>(random());
        if (Picture(bytes, false)) {
            ++hits;
            Report("random", static_cast<size_t>(i), bytes);
        }
    }
    std::printf("random %ld hits %ld\n", count, hits);
    return 0;
}

int Samples() {
    long count = 0, hits = 0;
    std::vector<uint8_t> bytes;
    for (;;) {
        uint8_t head[5];
        if (std::fread(head, 1, 5, stdin) != 5) break;
        const uint32_t n = head[0] | head[1] << 8 | head[2] << 16 | static_cast<uint32_t>(head[3]) << 24;
        bytes.resize(n);
        if (std::fread(bytes.data(), 1, n, stdin) != n) break;
        if (Picture(bytes, head[4] != 0)) {
            ++hits;
            Report("sample", static_cast<size_t>(count), bytes);
        }
        ++count;
    }
    std::printf("samples %ld hits %ld\n", count, hits);
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "files") return Files();
    if (mode == "random" && argc > 3)
        return Random(std::atol(argv[2]), static_cast<unsigned>(std::atol(argv[3])));
    if (mode == "samples") return Samples();
    std::fprintf(stderr, "usage: naplps_eval files | random COUNT SEED | samples\n");
    return 2;
}
