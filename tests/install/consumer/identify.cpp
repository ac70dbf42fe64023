// SPDX-License-Identifier: MIT
// The same through C++ and a list of our own: the header's C linkage holds.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <orvtype/orvtype.h>

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FILE EXPECTED\n", argv[0]);
        return 2;
    }
    auto expected = static_cast<uint16_t>(std::strtoul(argv[2], nullptr, 16));
    // Records of length 4: TIFF, then the expected code, little-endian.
    const uint8_t list[8] = {
        4, 0, 0x00, 0x6B, 4, 0, static_cast<uint8_t>(expected & 0xFF), static_cast<uint8_t>(expected >> 8)};
    uint16_t index = ORVGetFileTypeInstalled(nullptr, argv[1], list, sizeof list, nullptr, nullptr);
    std::printf("%s: index %u\n", argv[1], index);
    return index == 1 ? 0 : 1;
}
