// SPDX-License-Identifier: MIT
// Writes the attacks on the sources (support/hostile_inputs.h) into a folder,
// for the bench and the bindings' tests:
//   write_hostile_inputs DIR
// DIR/sparse-presentation.ppt (2 GiB, sparse), DIR/wide-directory.ppt
// (80,000 entries), DIR/large-central-directory.zip (65,535 members).
#include <cstdio>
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
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_hostile_inputs DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    namespace h = orvtest::hostile;
    const bool ok = h::WriteSparsePresentation(dir + "/sparse-presentation.ppt") &&
                    Write(dir + "/wide-directory.ppt", h::WideDirectory()) &&
                    Write(dir + "/large-central-directory.zip", h::LargeCentralDirectory());
    if (!ok) std::perror(dir.c_str());
    return ok ? 0 : 1;
}
