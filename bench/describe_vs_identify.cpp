// SPDX-License-Identifier: MIT
// Describing against identifying, by path, alternated in one process: each
// round times ORVGetFileType and ORVDescribe over the same files, one after
// the other (which goes first alternates between rounds, so that neither
// always meets the cache the other warmed), and keeps the round's ratio; the
// medians of the rounds are printed: over all the files, then over the files
// of each origin of their description (a built-in family, the table, text...).
//   describe_vs_identify [ROUNDS] FILE...
//   describe_vs_identify [ROUNDS] --files-from LIST   (one path a line)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "orvtype/orvtype.h"

namespace {

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

using Clock = std::chrono::steady_clock;

double Identify(const std::vector<std::string> &files, uint64_t &sink) {
    const auto t0 = Clock::now();
    for (const std::string &f : files) sink += ORVGetFileType(nullptr, f.c_str(), nullptr, nullptr);
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

double Describe(const std::vector<std::string> &files, uint64_t &sink) {
    const auto t0 = Clock::now();
    for (const std::string &f : files) {
        ORVDescription d{};
        d.size = sizeof d;
        sink += ORVDescribe(nullptr, f.c_str(), nullptr, 0, nullptr, nullptr, &d);
        sink += d.format != nullptr ? static_cast<uint8_t>(d.format[0]) : 0u;
    }
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

void Report(const char *label, const std::vector<std::string> &files, int rounds) {
    std::vector<double> ratio, identifyUs, describeUs;
    uint64_t sink = 0;
    for (int r = 0; r < rounds; ++r) {
        double identify = 0, describe = 0;
        if (r % 2 == 0) {
            identify = Identify(files, sink);
            describe = Describe(files, sink);
        } else {
            describe = Describe(files, sink);
            identify = Identify(files, sink);
        }
        ratio.push_back(describe / identify);
        identifyUs.push_back(identify * 1e6 / static_cast<double>(files.size()));
        describeUs.push_back(describe * 1e6 / static_cast<double>(files.size()));
    }
    std::printf(
        "%-7s %6zu files, %d rounds (median): describe %.3f x identify; identify %.2f us, describe %.2f us a "
        "file%s\n",
        label, files.size(), rounds, Median(ratio), Median(identifyUs), Median(describeUs),
        sink == 0 ? " (nothing read)" : "");
}

}  // namespace

int main(int argc, char **argv) {
    int first = 1, rounds = 21;
    if (argc > 1 && std::atoi(argv[1]) > 0) rounds = std::atoi(argv[first++]);
    std::vector<std::string> files;
    if (argc == first + 2 && std::strcmp(argv[first], "--files-from") == 0) {
        std::ifstream list(argv[first + 1]);
        for (std::string line; std::getline(list, line);)
            if (!line.empty()) files.push_back(line);
    } else {
        files.assign(argv + first, argv + argc);
    }
    if (files.empty()) {
        std::fprintf(stderr, "usage: describe_vs_identify [ROUNDS] (FILE... | --files-from LIST)\n");
        return 2;
    }
    Report("all", files, rounds);
    // The files grouped by the origin of their description.
    static const char *const kOrigins[] = {"none", "family", "table", "text", "naplps", "data", "empty"};
    std::vector<std::vector<std::string>> byOrigin(std::size(kOrigins));
    for (const std::string &f : files) {
        ORVDescription d{};
        d.size = sizeof d;
        ORVDescribe(nullptr, f.c_str(), nullptr, 0, nullptr, nullptr, &d);
        if (d.origin < byOrigin.size()) byOrigin[d.origin].push_back(f);
    }
    for (size_t o = 0; o < byOrigin.size(); ++o)
        if (!byOrigin[o].empty()) Report(kOrigins[o], byOrigin[o], rounds);
    return 0;
}
