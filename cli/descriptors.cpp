// SPDX-License-Identifier: MIT
#include "descriptors.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "files.h"

namespace cli {

namespace {

struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    int capacity = 0;  // inputs at a time; set at the first input
    int inFlight = 0;
    unsigned long freed = 0;  // descriptors freed so far
};

Gate &TheGate() {
    static Gate gate;
    return gate;
}

}  // namespace

void BeginInput() {
    Gate &g = TheGate();
    std::unique_lock<std::mutex> lock(g.mutex);
    if (g.capacity == 0) {
        // An input holds two descriptors at most (a FIFO and its spool); one
        // is left for the walk of folders.
        const long room = DescriptorRoom();
        g.capacity = room > 5 ? static_cast<int>((room - 1) / 2 < 1 << 20 ? (room - 1) / 2 : 1 << 20) : 1;
    }
    g.changed.wait(lock, [&] { return g.inFlight < g.capacity; });
    ++g.inFlight;
}

void EndInput() {
    Gate &g = TheGate();
    {
        std::lock_guard<std::mutex> lock(g.mutex);
        --g.inFlight;
        ++g.freed;
    }
    g.changed.notify_all();
}

void DescriptorFreed() {
    Gate &g = TheGate();
    {
        std::lock_guard<std::mutex> lock(g.mutex);
        ++g.freed;
    }
    g.changed.notify_all();
}

unsigned long DescriptorsFreed() {
    Gate &g = TheGate();
    std::lock_guard<std::mutex> lock(g.mutex);
    return g.freed;
}

bool AwaitDescriptor(unsigned long before, bool holdingInput) {
    Gate &g = TheGate();
    std::unique_lock<std::mutex> lock(g.mutex);
    const unsigned long seen = before;
    // The walk of folders holds a descriptor only for a moment, and says
    // when it closes it; an input may be waiting on a FIFO's writer.
    return g.changed.wait_for(lock, std::chrono::seconds(holdingInput && g.inFlight <= 1 ? 1 : 30),
                              [&] { return g.freed != seen; });
}

}  // namespace cli
