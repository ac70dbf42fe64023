// SPDX-License-Identifier: MIT
// A set of byte values: the first bytes a test can accept, so that a walk
// over many tests calls only those that can.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orv {

struct ByteSet {
    uint64_t bits[4] = {~0ull, ~0ull, ~0ull, ~0ull};  // every byte unless given
    constexpr bool Has(uint8_t b) const { return (bits[b >> 6] >> (b & 63) & 1) != 0; }
};

// The set of the N - 1 bytes of a literal (embedded zeros included).
template <size_t N>
constexpr ByteSet ByteSetOf(const char (&bytes)[N]) {
    ByteSet set{{0, 0, 0, 0}};
    for (size_t i = 0; i + 1 < N; ++i) {
        const auto b = static_cast<uint8_t>(bytes[i]);
        set.bits[b >> 6] |= 1ull << (b & 63);
    }
    return set;
}

}  // namespace orv
