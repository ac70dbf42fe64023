// SPDX-License-Identifier: MIT
#include "platform/memory.h"

#include <cstdlib>

#include "platform/memory_fault.h"

namespace orv {

#ifdef ORV_FAULT_INJECTION

namespace {
// Per thread, so that tests running identifications side by side do not see
// each other's counts.
struct FaultState {
    uint64_t calls = 0, failed = 0, failAt = 0, failCount = 0;
    // Signed, because a block freed on another thread is subtracted from that thread's count.
    int64_t live = 0;
    const void *callers[kMemFaultCallers] = {};
};
thread_local FaultState tFault;
}  // namespace

void MemFaultArm(uint64_t failAt, uint64_t failCount) {
    // `live` is left alone, since blocks from before the arm may still be freed after it.
    tFault.calls = 0;
    tFault.failed = 0;
    tFault.failAt = failAt;
    tFault.failCount = failCount;
}

MemFaultCounts MemFaultCountsGet() { return {tFault.calls, tFault.failed, tFault.live}; }

const void *MemFaultCaller(uint64_t n) {
    // The test against `calls` hides callers left over from before the last arm.
    return n >= 1 && n <= kMemFaultCallers && n <= tFault.calls ? tFault.callers[n - 1] : nullptr;
}

namespace {

// Inlined into its two callers, so that the return address is the allocating
// code's.
__attribute__((always_inline)) inline void *Allocate(size_t size, bool zeroed, const void *caller) {
    FaultState &f = tFault;
    const uint64_t n = ++f.calls;
    if (n <= kMemFaultCallers) f.callers[n - 1] = caller;
    // With failAt 3 and failCount 2, calls 3 and 4 fail. Subtracting instead of adding the two
    // limits keeps a huge failCount from overflowing.
    if (f.failAt != 0 && n >= f.failAt && n - f.failAt < f.failCount) {
        ++f.failed;
        return nullptr;
    }
    // malloc and calloc may return null for size 0, which callers would take for a failure.
    if (size == 0) size = 1;
    void *block = zeroed ? std::calloc(1, size) : std::malloc(size);
    if (block != nullptr) ++f.live;
    return block;
}

}  // namespace

// Must stay out of line: inlined, the return address would belong to the caller's own caller.
__attribute__((noinline)) void *MemAlloc(size_t size) {
    return Allocate(size, true, __builtin_return_address(0));
}

__attribute__((noinline)) void *MemAllocBuffer(size_t size) {
    return Allocate(size, false, __builtin_return_address(0));
}

void MemFree(void *block) {
    if (block == nullptr) return;
    --tFault.live;
    std::free(block);
}

#else

// Size 0 asks for one byte here as well, so null means failure in both builds.
void *MemAlloc(size_t size) { return std::calloc(1, size == 0 ? 1 : size); }

void *MemAllocBuffer(size_t size) { return std::malloc(size == 0 ? 1 : size); }

void MemFree(void *block) { std::free(block); }

#endif

}  // namespace orv
