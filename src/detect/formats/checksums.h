// SPDX-License-Identifier: MIT
// The checksums formats store over their own headers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orv {

// CRC-32 (IEEE 802.3, reflected 0xEDB88320) of n bytes, continuing `crc`
// (0 to start); bitwise, as the few header bytes it covers need no table.
inline uint32_t Crc32(const uint8_t *bytes, size_t n, uint32_t crc = 0) {
    crc = ~crc;
    for (size_t i = 0; i < n; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

}  // namespace orv
