// SPDX-License-Identifier: MIT
#include "descriptors.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "files.h"

namespace cli {

namespace {

// Counted without the lock while inputs need not wait; the lock and the
// condition are for those that do.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    std::atomic<int> capacity{0};  // inputs at a time; set at the first input
    std::atomic<int> inFlight{0};
    std::atomic<unsigned long> freed{0};  // descriptors freed so far
    std::atomic<int> waiting{0};          // threads waiting on `changed`
};

Gate &TheGate() {
    static Gate gate;
    return gate;
}

bool TryEnter(Gate &g) {
    int n = g.inFlight.load();
    while (n < g.capacity.load())
        if (g.inFlight.compare_exchange_weak(n, n + 1)) return true;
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
    --g.inFlight;
    ++g.freed;
    Changed(g);
}

void DescriptorFreed() {
    Gate &g = TheGate();
    ++g.freed;
    Changed(g);
}

unsigned long DescriptorsFreed() { return TheGate().freed.load(); }

bool AwaitDescriptor(unsigned long before, bool holdingInput) {
    Gate &g = TheGate();
    std::unique_lock<std::mutex> lock(g.mutex);
    // The walk of folders holds a descriptor only for a moment, and says
    // when it closes it; an input may be waiting on a FIFO's writer.
    ++g.waiting;
    const bool freed = g.changed.wait_for(lock, std::chrono::seconds(holdingInput && g.inFlight <= 1 ? 1 : 30),
                                          [&] { return g.freed.load() != before; });
    --g.waiting;
    return freed;
}

}  // namespace cli
