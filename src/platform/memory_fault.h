// SPDX-License-Identifier: MIT
// Test builds only (ORV_FAULT_INJECTION): a hook in MemAlloc that makes the
// k-th allocation fail, counts the blocks still live and remembers where each
// allocation was asked for. Not part of the library's interface: the symbols
// are hidden like every other internal one, and absent from plain builds.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orv {

#ifdef ORV_FAULT_INJECTION

struct MemFaultCounts {
    uint64_t calls;   // MemAlloc calls since the last arm
    uint64_t failed;  // calls made to fail
    int64_t live;     // blocks handed out and not yet freed (all time, this thread)
};

// Counts afresh from now; the failAt-th call (1-based) returns null and so do
// `failCount - 1` further calls after it. failAt 0 disarms: nothing fails.
void MemFaultArm(uint64_t failAt, uint64_t failCount = 1);

MemFaultCounts MemFaultCountsGet();

// The code address that made call `n` (1-based, since the last arm) for the
// first kMemFaultCallers calls, else null: tells allocation sites apart.
constexpr size_t kMemFaultCallers = 1 << 14;
const void *MemFaultCaller(uint64_t n);

#endif

}  // namespace orv
