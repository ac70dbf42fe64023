// SPDX-License-Identifier: MIT
// orvtype against the cost of just reading a file, and against libmagic, over
// the real files of the corpus.
//
// Per file, and over the whole corpus in one pass:
//   floor        open, read the first 12288 bytes, close
//   floor+fstat  the same with the regular-file check (a reference, no goal)
//   path         ORVGetFileType by path
//   memory       ORVGetFileType over the bytes in memory
//   callback     ORVGetFileType through a host callback over those bytes
//   magic_file   libmagic by path     (one magic_t, loaded outside the timing)
//   magic_buffer libmagic over the bytes
// then a table of files per second with the ratios, the per-file worst ratio
// of path against its own floor, and the file calls of one identification.
//
// Extra options (before the Google Benchmark ones):
//   --counts-only     print the call counts and stop
//   --trace FILE      identify FILE once by path between two marker writes to
//                     stderr, for strace to frame the system calls
//   --repeat METHOD N run METHOD over the corpus N times, untimed, for a
//                     profiler (valgrind --tool=callgrind, perf record)
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <magic.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "orvtype/orvtype.h"
#include "orvtype/orvtype_static.h"
#include "platform/file.h"

namespace {

constexpr size_t kFloorBlock = 12288;

struct CorpusFile {
    std::string rel;   // as the manifest names it
    std::string path;  // openable
    std::string format;
    std::vector<uint8_t> bytes;
    uint16_t expected = 0;
};

std::vector<CorpusFile> gFiles;
magic_t gMagic = nullptr;

std::string CorpusDir() {
    const char *env = std::getenv("ORV_CORPUS_DIR");
    return env != nullptr && env[0] != '\0' ? env : ORV_BENCH_CORPUS_DIR;
}

bool LoadCorpus(const std::string &dir) {
    std::ifstream manifest(dir + "/manifest.tsv");
    if (!manifest) return false;
    std::string line;
    std::getline(manifest, line);  // column names
    while (std::getline(manifest, line)) {
        std::istringstream fields(line);
        CorpusFile f;
        std::string expected;
        if (!std::getline(fields, f.rel, '\t') || !std::getline(fields, f.format, '\t') ||
            !std::getline(fields, expected, '\t'))
            continue;
        f.path = dir + "/" + f.rel;
        f.expected = static_cast<uint16_t>(std::strtoul(expected.c_str(), nullptr, 16));
        std::ifstream in(f.path, std::ios::binary);
        if (!in) continue;
        f.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        gFiles.push_back(std::move(f));
    }
    return !gFiles.empty();
}

// A host's callback over bytes in memory: what the library costs through a
// callback, without the host's own I/O.
struct MemoryHost {
    const std::vector<uint8_t> *bytes;
    int64_t position = 0;
    unsigned seeks = 0, reads = 0;

    static bool Open(const char *) { return true; }
    int64_t ReadAt(int64_t at, void *to, uint32_t count) const {
        const int64_t n = std::min<int64_t>(count, std::max<int64_t>(0, Size() - at));
        if (n > 0) std::memcpy(to, bytes->data() + at, static_cast<size_t>(n));
        return n;
    }
    int64_t Size() const { return static_cast<int64_t>(bytes->size()); }
    static void Close() {}
};

// The shared adapter, with the host's reads and seeks counted.
uint64_t HostCallback(uint64_t handle, uint32_t op, void *data, uint32_t count) {
    auto *h = reinterpret_cast<MemoryHost *>(handle);
    h->reads += op == ORV_OP_READ;
    h->seeks += op == ORV_OP_SEEK;
    return orvtype::StreamCallback<MemoryHost>(handle, op, data, count);
}

// One identification or floor per method; the result feeds DoNotOptimize.
uint64_t Floor(const CorpusFile &f) {
    static thread_local uint8_t block[kFloorBlock];
    int fd = ::open(f.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    ssize_t n = ::read(fd, block, sizeof block);
    ::close(fd);
    return static_cast<uint64_t>(n) + block[0];
}
// The floor with the check every open by path makes (is it a regular file,
// how long is it): one more system call, which no identification can skip.
uint64_t FloorStat(const CorpusFile &f) {
    static thread_local uint8_t block[kFloorBlock];
    int fd = ::open(f.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return 0;
    }
    ssize_t n = ::read(fd, block, sizeof block);
    ::close(fd);
    return static_cast<uint64_t>(n) + block[0];
}
uint64_t ByPath(const CorpusFile &f) { return ORVGetFileType(nullptr, f.path.c_str(), nullptr, nullptr); }
uint64_t ByMemory(const CorpusFile &f) {
    ORVMemorySource source{f.bytes.data(), static_cast<uint32_t>(f.bytes.size())};
    return ORVGetFileType(nullptr, "", &source, nullptr);
}
uint64_t ByCallback(const CorpusFile &f) {
    MemoryHost host{&f.bytes};
    return ORVGetFileType(nullptr, "", &host, HostCallback);
}
uint64_t MagicFile(const CorpusFile &f) {
    return reinterpret_cast<uintptr_t>(magic_file(gMagic, f.path.c_str()));
}
uint64_t MagicBuffer(const CorpusFile &f) {
    return reinterpret_cast<uintptr_t>(magic_buffer(gMagic, f.bytes.data(), f.bytes.size()));
}

struct Method {
    const char *name;
    uint64_t (*run)(const CorpusFile &);
    bool perFile;  // also measured file by file
};
const Method kMethods[] = {
    {"floor", Floor, true},
    {"floor+fstat", FloorStat, false},
    {"path", ByPath, true},
    {"memory", ByMemory, false},
    {"callback", ByCallback, false},
    {"magic_file", MagicFile, false},
    {"magic_buffer", MagicBuffer, false},
};

void CorpusPass(benchmark::State &state, const Method *m) {
    for (auto _ : state) {
        for (const CorpusFile &f : gFiles) benchmark::DoNotOptimize(m->run(f));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * gFiles.size()));
}

void OneFile(benchmark::State &state, const Method *m, const CorpusFile *f) {
    for (auto _ : state) benchmark::DoNotOptimize(m->run(*f));
}

// Keeps the fastest time per iteration of every benchmark (the least
// disturbed by other load when repetitions are asked for), and shows only the
// corpus passes on the console: the per-file runs are summed up below.
class Collector : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> seconds;  // per iteration

    Collector() : ConsoleReporter(isatty(1) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run> &runs) override {
        std::vector<Run> shown;
        for (const Run &r : runs) {
            if (r.run_type != Run::RT_Iteration || r.iterations == 0) continue;
            double s = r.real_accumulated_time / static_cast<double>(r.iterations);
            std::string name = r.run_name.function_name;
            auto it = seconds.find(name);
            if (it == seconds.end() || s < it->second) seconds[name] = s;
            if (name.rfind("corpus/", 0) == 0) shown.push_back(r);
        }
        if (!shown.empty()) ConsoleReporter::ReportRuns(shown);
    }
};

void PrintSummary(const Collector &c) {
    auto corpus = [&](const char *m) {
        auto it = c.seconds.find(std::string("corpus/") + m);
        return it == c.seconds.end() ? 0.0 : it->second;
    };
    const double n = static_cast<double>(gFiles.size());
    const double floor = corpus("floor");
    std::printf("\n%zu files. Files per second over the whole corpus (fastest repetition):\n\n", gFiles.size());
    std::printf("  %-14s %12s %14s %18s\n", "method", "files/s", "time/floor", "libmagic/orvtype");
    struct Row {
        const char *m;
        const char *peer;
    };
    const Row rows[] = {{"floor", nullptr},        {"floor+fstat", nullptr}, {"path", nullptr},
                        {"memory", nullptr},       {"callback", nullptr},    {"magic_file", "path"},
                        {"magic_buffer", "memory"}};
    for (const Row &r : rows) {
        double t = corpus(r.m);
        if (t <= 0) continue;
        char peer[48] = "";
        if (r.peer != nullptr && corpus(r.peer) > 0)
            std::snprintf(peer, sizeof peer, "%.1fx (vs %s)", t / corpus(r.peer), r.peer);
        std::printf("  %-14s %12.0f %13.2fx %18s\n", r.m, n / t, floor > 0 ? t / floor : 0.0, peer);
    }

    // Each file against its own floor.
    struct Ratio {
        double r;
        const CorpusFile *f;
    };
    std::vector<Ratio> ratios;
    for (const CorpusFile &f : gFiles) {
        auto fl = c.seconds.find("file/floor/" + f.rel), p = c.seconds.find("file/path/" + f.rel);
        if (fl != c.seconds.end() && p != c.seconds.end() && fl->second > 0)
            ratios.push_back({p->second / fl->second, &f});
    }
    if (ratios.empty()) return;
    std::sort(ratios.begin(), ratios.end(), [](const Ratio &a, const Ratio &b) { return a.r > b.r; });
    size_t over3 = std::count_if(ratios.begin(), ratios.end(), [](const Ratio &a) { return a.r > 3.0; });
    std::printf("\nPath against each file's own floor: median %.2fx, worst %.2fx, %zu of %zu above 3x.\n",
                ratios[ratios.size() / 2].r, ratios.front().r, over3, ratios.size());
    std::printf("Worst files, and the worst that are not compound documents:\n");
    size_t shown = 0, plain = 0;
    for (const Ratio &r : ratios) {
        const bool compound = r.f->rel.rfind("ole/", 0) == 0;
        if (shown < 8 || (!compound && plain < 5)) {
            std::printf("  %6.2fx  %8zu bytes  %s\n", r.r, r.f->bytes.size(), r.f->rel.c_str());
            ++shown;
            if (!compound) ++plain;
        }
        if (shown >= 8 && plain >= 5) break;
    }
}

// Results must be right before their speed means anything.
void CheckResults() {
    size_t wrong = 0, uneven = 0;
    for (const CorpusFile &f : gFiles) {
        auto p = ByPath(f), m = ByMemory(f), cb = ByCallback(f);
        if (p != m || p != cb) ++uneven;
        if (p != f.expected && ++wrong <= 5)
            std::printf("  %s: 0x%04X, manifest 0x%04X\n", f.rel.c_str(), static_cast<unsigned>(p), f.expected);
    }
    std::printf(
        "Results: %zu of %zu files differ from the manifest; %zu differ between path, memory and callback.\n",
        wrong, gFiles.size(), uneven);
}

const CorpusFile *Pick(const char *label) {
    const CorpusFile *best = nullptr;
    for (const CorpusFile &f : gFiles) {
        const bool compound = f.rel.rfind("ole/", 0) == 0;
        if (std::strcmp(label, "compound") == 0) {
            // The largest; a presentation before its template of the same size.
            if (compound && (best == nullptr || f.bytes.size() > best->bytes.size() ||
                             (f.bytes.size() == best->bytes.size() && f.rel.ends_with(".ppt"))))
                best = &f;
        } else if (std::strcmp(label, "large") == 0) {
            if (!compound && (best == nullptr || f.bytes.size() > best->bytes.size())) best = &f;
        } else if (f.format == "png" && (best == nullptr || f.bytes.size() < best->bytes.size())) {
            best = &f;  // small: the smallest PNG
        }
    }
    return best;
}

void PrintCallCounts() {
    std::printf(
        "\nFile calls of one identification (platform layer counters; the callback host's operations):\n");
    orv::FileCallCounts probe = orv::FileCallCountsGet();
    ORVGetFileType(nullptr, gFiles.front().path.c_str(), nullptr, nullptr);
    if (orv::FileCallCountsGet().opens == probe.opens) {
        std::printf("  (not counted: build with -DORV_TESTING_HOOKS=ON)\n");
        return;
    }
    std::printf("  %-9s %8s  %5s %5s %5s %6s   %8s %8s  %s\n", "file", "bytes", "opens", "seeks", "reads",
                "closes", "cb.seeks", "cb.reads", "name");
    for (const char *label : {"small", "large", "compound"}) {
        const CorpusFile *f = Pick(label);
        if (f == nullptr) continue;
        orv::FileCallCounts a = orv::FileCallCountsGet();
        ByPath(*f);
        orv::FileCallCounts b = orv::FileCallCountsGet();
        MemoryHost host{&f->bytes};
        ORVGetFileType(nullptr, "", &host, HostCallback);
        std::printf("  %-9s %8zu  %5llu %5llu %5llu %6llu   %8u %8u  %s\n", label, f->bytes.size(),
                    static_cast<unsigned long long>(b.opens - a.opens),
                    static_cast<unsigned long long>(b.seeks - a.seeks),
                    static_cast<unsigned long long>(b.reads - a.reads),
                    static_cast<unsigned long long>(b.closes - a.closes), host.seeks, host.reads, f->rel.c_str());
    }
    orv::FileCallCounts a = orv::FileCallCountsGet();
    for (const CorpusFile &f : gFiles) ByPath(f);
    orv::FileCallCounts b = orv::FileCallCountsGet();
    const double n = static_cast<double>(gFiles.size());
    std::printf("  corpus mean per file: %.2f opens, %.2f seeks, %.2f reads, %.2f closes\n",
                static_cast<double>(b.opens - a.opens) / n, static_cast<double>(b.seeks - a.seeks) / n,
                static_cast<double>(b.reads - a.reads) / n, static_cast<double>(b.closes - a.closes) / n);
}

}  // namespace

int main(int argc, char **argv) {
    std::vector<char *> args(argv, argv + argc);
    bool countsOnly = false;
    const char *trace = nullptr;
    const char *repeatMethod = nullptr;
    long repeatCount = 0;
    for (size_t i = 1; i < args.size();) {
        if (std::strcmp(args[i], "--counts-only") == 0) {
            countsOnly = true;
            args.erase(args.begin() + static_cast<long>(i));
        } else if (std::strcmp(args[i], "--trace") == 0 && i + 1 < args.size()) {
            trace = args[i + 1];
            args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
        } else if (std::strcmp(args[i], "--repeat") == 0 && i + 2 < args.size()) {
            repeatMethod = args[i + 1];
            repeatCount = std::strtol(args[i + 2], nullptr, 10);
            args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 3);
        } else {
            ++i;
        }
    }
    if (trace != nullptr) {
        // Markers strace shows around the calls of exactly one identification.
        (void)!::write(2, "orvtype-begin\n", 14);
        uint16_t code = ORVGetFileType(nullptr, trace, nullptr, nullptr);
        (void)!::write(2, "orvtype-end\n", 12);
        std::printf("0x%04X\n", code);
        return 0;
    }

    const std::string dir = CorpusDir();
    if (!LoadCorpus(dir)) {
        std::fprintf(stderr, "orvtype_bench: no corpus at %s (set ORV_CORPUS_DIR)\n", dir.c_str());
        return 2;
    }
    gMagic = magic_open(MAGIC_NONE);  // `file`'s default flags
    if (gMagic == nullptr || magic_load(gMagic, nullptr) != 0) {
        std::fprintf(stderr, "orvtype_bench: libmagic: %s\n", gMagic ? magic_error(gMagic) : "open failed");
        return 2;
    }
    if (repeatMethod != nullptr) {
        for (const Method &m : kMethods) {
            if (std::strcmp(m.name, repeatMethod) != 0) continue;
            uint64_t sum = 0;
            for (long r = 0; r < repeatCount; ++r)
                for (const CorpusFile &f : gFiles) sum += m.run(f);
            std::printf("%s x %ld: %llu\n", m.name, repeatCount, static_cast<unsigned long long>(sum));
            return 0;
        }
        std::fprintf(stderr, "orvtype_bench: no method %s\n", repeatMethod);
        return 2;
    }
    CheckResults();
    PrintCallCounts();
    if (countsOnly) return 0;

    for (const Method &m : kMethods) {
        benchmark::RegisterBenchmark((std::string("corpus/") + m.name).c_str(), CorpusPass, &m)
            ->Unit(benchmark::kMillisecond);
    }
    // File by file, each method right after the other on the same file, so
    // that load from elsewhere touches both sides of a ratio alike.
    for (const CorpusFile &f : gFiles) {
        for (const Method &m : kMethods) {
            if (!m.perFile) continue;
            benchmark::RegisterBenchmark((std::string("file/") + m.name + "/" + f.rel).c_str(), OneFile, &m, &f)
                ->MinTime(0.02);
        }
    }

    int bargc = static_cast<int>(args.size());
    benchmark::Initialize(&bargc, args.data());
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();
    PrintSummary(collector);
    magic_close(gMagic);
    return 0;
}
