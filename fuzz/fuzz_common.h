// SPDX-License-Identifier: MIT
// What the fuzz targets share: splitting an input into the source's bytes and
// a tail that steers the target, and checks that abort on a broken promise
// (so that the fuzzer, or the replay driver, reports them as crashes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "front/family_table.h"
#include "platform/memory_fault.h"

namespace orvfuzz {

[[noreturn]] inline void Broken(const char *what) {
    std::fprintf(stderr, "broken promise: %s\n", what);
    std::abort();
}

inline void Check(bool ok, const char *what) {
    if (!ok) Broken(what);
}

// The input's last byte says how many bytes before it (at most the rest) steer
// the target; the bytes before those are the source. Seeds that are plain
// files thus stay whole sources steered by their own last bytes.
struct Split {
    const uint8_t *source;
    size_t sourceSize;
    const uint8_t *control;
    size_t controlSize;
};

inline Split SplitInput(const uint8_t *data, size_t size) {
    if (size == 0) return {data, 0, data, 0};
    size_t n = data[size - 1];
    if (n > size - 1) n = size - 1;
    return {data, size - 1 - n, data + size - 1 - n, n};
}

// Blocks from MemAlloc not yet freed (0 without the allocation hook).
inline int64_t LiveBlocks() {
#ifdef ORV_FAULT_INJECTION
    return orv::MemFaultCountsGet().live;
#else
    return 0;
#endif
}

inline void CheckNothingLive(int64_t before) {
    Check(LiveBlocks() == before, "allocation left live after a call");
}

inline bool IsDefaultCode(uint16_t code) {
    for (int i = 0; i < orv::kDefaultTypeCount; ++i) {
        if (orv::DefaultTypeCode(i) == code) return true;
    }
    return false;
}

}  // namespace orvfuzz
