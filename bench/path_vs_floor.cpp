// SPDX-License-Identifier: MIT
// By path against the floor, alternated in one process: each round times the
// floor (open, read the first 12288 bytes, close), the floor with the
// regular-file check (fstat) and ORVGetFileType over the same files, one
// after the other, and the ratios of the round are kept; the median of the
// rounds is printed. Steadier than timing each method on its own on a busy
// machine, since a load that comes and goes touches the three alike.
//   path_vs_floor [ROUNDS] FILE...
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "orvtype/orvtype.h"

namespace {

uint8_t gBlock[12288];

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char **argv) {
    int first = 1, rounds = 40;
    if (argc > 1 && std::atoi(argv[1]) > 0) rounds = std::atoi(argv[first++]);
    const std::vector<std::string> files(argv + first, argv + argc);
    if (files.empty()) {
        std::fprintf(stderr, "usage: path_vs_floor [ROUNDS] FILE...\n");
        return 2;
    }
    using Clock = std::chrono::steady_clock;
    std::vector<double> floorRatio, fstatRatio, perFile;
    uint64_t sink = 0;
    for (int r = 0; r < rounds; ++r) {
        const auto t0 = Clock::now();
        for (const std::string &f : files) {
            const int fd = ::open(f.c_str(), O_RDONLY | O_CLOEXEC);
            sink += static_cast<uint64_t>(::read(fd, gBlock, sizeof gBlock));
            ::close(fd);
        }
        const auto t1 = Clock::now();
        for (const std::string &f : files) {
            const int fd = ::open(f.c_str(), O_RDONLY | O_CLOEXEC);
            struct stat st;
            if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
                sink += static_cast<uint64_t>(::read(fd, gBlock, sizeof gBlock));
            ::close(fd);
        }
        const auto t2 = Clock::now();
        for (const std::string &f : files) sink += ORVGetFileType(nullptr, f.c_str(), nullptr, nullptr);
        const auto t3 = Clock::now();
        const double floor = std::chrono::duration<double>(t1 - t0).count();
        const double withStat = std::chrono::duration<double>(t2 - t1).count();
        const double path = std::chrono::duration<double>(t3 - t2).count();
        floorRatio.push_back(path / floor);
        fstatRatio.push_back(path / withStat);
        perFile.push_back(path * 1e6 / static_cast<double>(files.size()));
    }
    std::printf(
        "%zu files, %d rounds (median): by path %.2f x the floor, %.2f x the floor with fstat, %.1f us a "
        "file; worst round %.2f x and %.2f x%s\n",
        files.size(), rounds, Median(floorRatio), Median(fstatRatio), Median(perFile),
        *std::max_element(floorRatio.begin(), floorRatio.end()),
        *std::max_element(fstatRatio.begin(), fstatRatio.end()), sink == 0 ? " (nothing read)" : "");
    return 0;
}
