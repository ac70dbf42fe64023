// SPDX-License-Identifier: MIT
#include "descriptors.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "files.h"

namespace cli {

namespace {

// Counted without the lock while inputs need not wait; the lock and the
// condition are for those that do. The counts every input changes share
// one word, changed once at each end, apart from what is mostly read.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    // The inputs in flight (the low 32 bits) and the descriptors freed so
    // far (the high 32, counted modulo 2^32).
    alignas(64) std::atomic<uint64_t> counts{0};
    alignas(64) std::atomic<int> capacity{0};  // inputs at a time; set at the first input
    std::atomic<int> waiting{0};               // threads waiting on `changed`
};

constexpr uint64_t kInFlight = 0xFFFFFFFF, kFreed = uint64_t{1} << 32;

int InFlight(uint64_t counts) { return static_cast<int>(counts & kInFlight); }

Gate &TheGate() {
    static Gate gate;
    return gate;
}

bool TryEnter(Gate &g) {
    uint64_t c = g.counts.load();
    while (InFlight(c) < g.capacity.load())
        if (g.counts.compare_exchange_weak(c, c + 1)) return true;
    return false;
}

// After a change that a waiter may wait for: the waiter counts itself
// before it looks, so that one of the two sees the other.
void Changed(Gate &g) {
    if (g.waiting.load() == 0) return;
    { std::lock_guard<std::mutex> lock(g.mutex); }
    g.changed.notify_all();
}

}  // namespace

void BeginInput() {
    Gate &g = TheGate();
    if (TryEnter(g)) return;
    std::unique_lock<std::mutex> lock(g.mutex);
    if (g.capacity.load() == 0) {
        // An input holds two descriptors at most (a FIFO and its spool); one
        // is left for the walk of folders.
        const long room = DescriptorRoom();
        g.capacity = room > 5 ? static_cast<int>((room - 1) / 2 < 1 << 20 ? (room - 1) / 2 : 1 << 20) : 1;
    }
    ++g.waiting;
    g.changed.wait(lock, [&] { return TryEnter(g); });
    --g.waiting;
}

void EndInput() {
    Gate &g = TheGate();
    g.counts.fetch_add(kFreed - 1);  // one input fewer, one descriptor more freed
    Changed(g);
}

void DescriptorFreed() {
    Gate &g = TheGate();
    g.counts.fetch_add(kFreed);
    Changed(g);
}

unsigned long DescriptorsFreed() { return static_cast<unsigned long>(TheGate().counts.load() >> 32); }

bool AwaitDescriptor(unsigned long before, bool holdingInput) {
    Gate &g = TheGate();
    std::unique_lock<std::mutex> lock(g.mutex);
    // The walk of folders holds a descriptor only for a moment, and says
    // when it closes it; an input may be waiting on a FIFO's writer.
    ++g.waiting;
    const bool freed = g.changed.wait_for(
        lock, std::chrono::seconds(holdingInput && InFlight(g.counts.load()) <= 1 ? 1 : 30),
        [&] { return DescriptorsFreed() != before; });
    --g.waiting;
    return freed;
}

}  // namespace cli
