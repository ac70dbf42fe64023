// SPDX-License-Identifier: MIT
// By path against the floor, alternated in one process: each round times the
// floor (open, read the first 12288 bytes, close), the floor with the
// regular-file check (fstat) and ORVGetFileType over the same files, one
// after the other, and the ratios of the round are kept; the median of the
// rounds is printed. Steadier than timing each method on its own on a busy
// machine, since a load that comes and goes touches the three alike.
// Each compound document is then timed against its own floor: the reads any
// reader must make to find a stream by name (the first 12288 bytes, the FAT
// sector that holds the directory's first link, the directory's first
// sector, 512 bytes each where the first read did not bring them).
//   path_vs_floor [ROUNDS] FILE...
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "orvtype/orvtype.h"

namespace {

uint8_t gBlock[12288];

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

uint32_t Le32(const uint8_t *p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

// Where a compound document must be read beyond its first 12288 bytes;
// empty for any other file.
std::vector<off_t> CompoundPlaces(const std::string &f) {
    std::vector<off_t> places;
    uint8_t header[512];
    const int fd = ::open(f.c_str(), O_RDONLY | O_CLOEXEC);
    const bool read = fd >= 0 && ::pread(fd, header, sizeof header, 0) == static_cast<ssize_t>(sizeof header);
    if (fd >= 0) ::close(fd);
    static const uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    if (!read || std::memcmp(header, kSignature, 8) != 0 || header[30] != 9) return places;
    const uint32_t fatSectors = Le32(header + 44), firstDir = Le32(header + 48);
    const uint32_t fatIndex = firstDir / 128;
    const auto sector = [](uint32_t n) { return static_cast<off_t>(n + 1) * 512; };
    if (fatIndex < fatSectors && fatIndex < 109) places.push_back(sector(Le32(header + 76 + 4 * fatIndex)));
    places.push_back(sector(firstDir));
    places.erase(std::remove_if(places.begin(), places.end(),
                                [](off_t at) { return at + 512 <= static_cast<off_t>(sizeof gBlock); }),
                 places.end());
    return places;
}

uint64_t OwnFloor(const std::string &f, const std::vector<off_t> &places) {
    const int fd = ::open(f.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    uint64_t n = 0;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        n += static_cast<uint64_t>(::pread(fd, gBlock, sizeof gBlock, 0));
        for (off_t at : places) n += static_cast<uint64_t>(::pread(fd, gBlock, 512, at));
    }
    ::close(fd);
    return n;
}

// Each compound document by path against its own floor, alternated: the
// median ratio of each, the worst first.
void CompoundDocuments(const std::vector<std::string> &files, int rounds, uint64_t &sink) {
    using Clock = std::chrono::steady_clock;
    struct Doc {
        std::string path;
        std::vector<off_t> places;
        double median;
    };
    std::vector<Doc> docs;
    for (const std::string &f : files) {
        std::vector<off_t> places = CompoundPlaces(f);
        uint8_t first[8] = {};
        const int fd = ::open(f.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            sink += static_cast<uint64_t>(::read(fd, first, sizeof first));
            ::close(fd);
        }
        if (first[0] == 0xD0 && first[1] == 0xCF) docs.push_back({f, std::move(places), 0});
    }
    if (docs.empty()) return;
    constexpr int kEach = 50;
    for (Doc &d : docs) {
        std::vector<double> ratios;
        for (int r = 0; r < rounds; ++r) {
            const auto t0 = Clock::now();
            for (int k = 0; k < kEach; ++k) sink += OwnFloor(d.path, d.places);
            const auto t1 = Clock::now();
            for (int k = 0; k < kEach; ++k) sink += ORVGetFileType(nullptr, d.path.c_str(), nullptr, nullptr);
            const auto t2 = Clock::now();
            ratios.push_back(std::chrono::duration<double>(t2 - t1).count() /
                             std::chrono::duration<double>(t1 - t0).count());
        }
        d.median = Median(ratios);
    }
    std::sort(docs.begin(), docs.end(), [](const Doc &a, const Doc &b) { return a.median > b.median; });
    std::printf("compound documents by path against their own floor (median of %d rounds of %d):\n", rounds,
                kEach);
    for (const Doc &d : docs) {
        const size_t slash = d.path.rfind('/');
        std::printf("  %.2f x  %zu reads  %s\n", d.median, 1 + d.places.size(),
                    d.path.substr(slash == std::string::npos ? 0 : slash + 1).c_str());
    }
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
    CompoundDocuments(files, rounds, sink);
    return 0;
}
