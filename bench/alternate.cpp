// SPDX-License-Identifier: MIT
// Alternated comparisons in one process, and the series behind the bench's
// plot:
//   alternate magic ROUNDS FILE...   ORVGetFileType over the bytes against
//       libmagic's magic_buffer over the same bytes, block by block (the
//       side that goes first alternates); each block gives one speed-up,
//       and the median and the worst block are printed. In a block each
//       side runs passes over the files for at least 20 ms, the time one
//       pass of magic_buffer over a few hundred files already takes, so
//       both are timed in the cache state their own work leaves; the first
//       pass of ORVGetFileType after magic_buffer's, the library's code and
//       tables evicted, is reported apart.
//   alternate series CSV FILE...     per-file time by path against the
//       file's size, and per-file time from memory against the length of a
//       caller's list (the built-in list's first N records), as CSV rows
//       "size,BYTES,NS" and "list,RECORDS,NS".
// Files are read whole, once, before any timing.
#include <magic.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "front/family_table.h"
#include "orvtype/orvtype.h"

namespace {

using Clock = std::chrono::steady_clock;

struct File {
    std::string path;
    std::vector<char> bytes;
};

std::vector<File> Load(char **begin, char **end) {
    std::vector<File> files;
    for (char **a = begin; a != end; ++a) {
        std::ifstream in(*a, std::ios::binary);
        if (!in) continue;
        files.push_back({*a, std::vector<char>(std::istreambuf_iterator<char>(in), {})});
    }
    return files;
}

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

uint64_t gSink = 0;

double TimeOrv(const std::vector<File> &files) {
    const auto t0 = Clock::now();
    for (const File &f : files) {
        ORVMemorySource m{f.bytes.data(), static_cast<uint32_t>(f.bytes.size())};
        gSink += ORVGetFileType(nullptr, "", &m, nullptr);
    }
    return Seconds(t0, Clock::now());
}

double TimeMagic(magic_t magic, const std::vector<File> &files) {
    const auto t0 = Clock::now();
    for (const File &f : files) {
        const char *answer = magic_buffer(magic, f.bytes.data(), f.bytes.size());
        gSink += answer != nullptr ? static_cast<uint64_t>(answer[0]) : 0;
    }
    return Seconds(t0, Clock::now());
}

// Passes of `pass` for at least kBlockSeconds: the seconds a pass. The
// first pass's own time goes to `first` when given.
constexpr double kBlockSeconds = 0.02;
template <typename Pass>
double Block(Pass pass, double *first = nullptr) {
    double total = 0;
    int passes = 0;
    do {
        const double t = pass();
        if (passes == 0 && first != nullptr) *first = t;
        total += t;
        ++passes;
    } while (total < kBlockSeconds);
    return total / passes;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

int Magic(int rounds, const std::vector<File> &files) {
    magic_t magic = magic_open(MAGIC_NONE);
    if (magic == nullptr || magic_load(magic, nullptr) != 0) {
        std::fprintf(stderr, "alternate: libmagic could not load its database\n");
        return 1;
    }
    TimeOrv(files);  // warm-up
    TimeMagic(magic, files);
    std::vector<double> speedUps, coldSpeedUps;
    double orvTotal = 0;
    const auto orvPass = [&] { return TimeOrv(files); };
    const auto magicPass = [&] { return TimeMagic(magic, files); };
    for (int r = 0; r < rounds; ++r) {
        double orv, other, cold = 0;
        if (r % 2 == 0) {
            orv = Block(orvPass, &cold);
            other = Block(magicPass);
        } else {
            other = Block(magicPass);
            orv = Block(orvPass, &cold);
        }
        orvTotal += orv;
        speedUps.push_back(other / orv);
        // Only where magic_buffer ran just before.
        if (r % 2 == 1) coldSpeedUps.push_back(other / cold);
    }
    magic_close(magic);
    std::sort(speedUps.begin(), speedUps.end());
    std::printf(
        "%zu files, %d alternated blocks: from memory %.0f x magic_buffer (median), worst block %.0f x; "
        "%.2f us a file; the first pass after magic_buffer's %.0f x (median)%s\n",
        files.size(), rounds, speedUps[speedUps.size() / 2], speedUps.front(),
        orvTotal * 1e6 / rounds / static_cast<double>(files.size()),
        coldSpeedUps.empty() ? 0.0 : Median(coldSpeedUps), gSink == 0 ? " (nothing read)" : "");
    return 0;
}

// The median of `repeats` timings of one call, in nanoseconds.
template <typename Call>
double MedianNs(int repeats, Call call) {
    std::vector<double> t;
    for (int i = 0; i < repeats; ++i) {
        const auto t0 = Clock::now();
        call();
        t.push_back(Seconds(t0, Clock::now()) * 1e9);
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

int Series(const char *out, const std::vector<File> &files) {
    std::FILE *csv = std::fopen(out, "w");
    if (csv == nullptr) return 1;
    std::fprintf(csv, "series,x,ns\n");
    // By path, each file on its own: its size and its median time.
    for (const File &f : files) {
        const double ns = MedianNs(31,
                                   [&] { gSink += ORVGetFileType(nullptr, f.path.c_str(), nullptr, nullptr); });
        std::fprintf(csv, "size,%zu,%.0f\n", f.bytes.size(), ns);
    }
    // A caller's list of the built-in list's first N records, over every
    // file from memory: the median time a file.
    // A copy, so that even the whole list goes the way of a caller's.
    const int records = orv::kDefaultTypeCount;
    const std::vector<uint8_t> whole(orv::kDefaultTypeList.begin(), orv::kDefaultTypeList.end());
    for (int n = 1; n <= records; ++n) {
        const double ns = MedianNs(15, [&] {
            for (const File &f : files) {
                ORVMemorySource m{f.bytes.data(), static_cast<uint32_t>(f.bytes.size())};
                gSink += ORVGetFileTypeInstalled(nullptr, nullptr, whole.data(), n * 4, &m, nullptr);
            }
        });
        std::fprintf(csv, "list,%d,%.0f\n", n, ns / static_cast<double>(files.size()));
    }
    std::fclose(csv);
    return gSink == 0 ? 1 : 0;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc >= 4 && std::strcmp(argv[1], "magic") == 0 && std::atoi(argv[2]) > 0) {
        const std::vector<File> files = Load(argv + 3, argv + argc);
        if (files.empty()) return 2;
        return Magic(std::atoi(argv[2]), files);
    }
    if (argc >= 4 && std::strcmp(argv[1], "series") == 0) {
        const std::vector<File> files = Load(argv + 3, argv + argc);
        if (files.empty()) return 2;
        return Series(argv[2], files);
    }
    std::fprintf(stderr, "usage: alternate magic ROUNDS FILE... | alternate series CSV FILE...\n");
    return 2;
}
