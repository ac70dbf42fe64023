// SPDX-License-Identifier: MIT
// Replays inputs through a fuzz target without libFuzzer: each argument is a
// file, or a folder whose files (at any depth) are replayed in name order.
// Missing arguments are skipped. Reports the count and the slowest input; with ORV_REPLAY_LIMIT_MS set,
// fails when an input takes longer than that.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

int main(int argc, char **argv) {
    namespace fs = std::filesystem;
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        std::error_code ec;
        if (fs::is_directory(argv[i], ec)) {
            for (const auto &e : fs::recursive_directory_iterator(argv[i], ec)) {
                if (e.is_regular_file()) inputs.push_back(e.path());
            }
        } else if (fs::is_regular_file(argv[i], ec)) {
            inputs.push_back(argv[i]);
        } else {
            std::fprintf(stderr, "replay: %s: no such input, skipped\n", argv[i]);
        }
    }
    std::sort(inputs.begin(), inputs.end());
    const char *limitText = std::getenv("ORV_REPLAY_LIMIT_MS");
    const double limitMs = limitText != nullptr ? std::atof(limitText) : 0.0;
    double slowestMs = 0;
    std::string slowest;
    int status = 0;
    for (const fs::path &p : inputs) {
        std::ifstream in(p, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto t0 = std::chrono::steady_clock::now();
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (ms > slowestMs) {
            slowestMs = ms;
            slowest = p.string();
        }
        if (limitMs > 0 && ms > limitMs) {
            std::fprintf(stderr, "replay: %s took %.1f ms\n", p.string().c_str(), ms);
            status = 1;
        }
    }
    std::printf("replayed %zu inputs; slowest %.2f ms (%s)\n", inputs.size(), slowestMs, slowest.c_str());
    return status;
}
