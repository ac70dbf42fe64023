// SPDX-License-Identifier: MIT
// Writes the attacks on the sources (support/hostile_inputs.h) into a folder,
// for the bench and the bindings' tests:
//   write_hostile_inputs DIR [SPARSE_BYTES]
// DIR/sparse-presentation.ppt (2 GiB - 1, or SPARSE_BYTES, sparse),
// DIR/wide-directory.ppt (80,000 entries), DIR/large-central-directory.zip
// (65,535 members).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "support/hostile_inputs.h"

namespace {

bool Write(const std::string &path, const orvtest::Bytes &bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: write_hostile_inputs DIR [SPARSE_BYTES]\n");
        return 2;
    }
    const std::string dir = argv[1];
    namespace h = orvtest::hostile;
    const int64_t sparse = argc == 3 ? std::strtoll(argv[2], nullptr, 10) : h::kSparseSize;
    if (sparse < 4096 || sparse > h::kSparseSize) {
        std::fprintf(stderr, "write_hostile_inputs: SPARSE_BYTES from 4096 to %lld\n",
                     static_cast<long long>(h::kSparseSize));
        return 2;
    }
    const bool ok = h::WriteSparsePresentation(dir + "/sparse-presentation.ppt", sparse) &&
                    Write(dir + "/wide-directory.ppt", h::WideDirectory()) &&
                    Write(dir + "/large-central-directory.zip", h::LargeCentralDirectory());
    if (!ok) std::perror(dir.c_str());
    return ok ? 0 : 1;
}
