// SPDX-License-Identifier: MIT
#include "compound/sectors.h"

#include <climits>

#include "platform/memory.h"
#include "stream/typed_reads.h"

namespace orv {

namespace {

// The table read whole, as a table whose walk hops between its sectors
// needs; false when memory or a sector could not be had.
bool ReadWhole(LazyTable &lazy) {
    auto *all = static_cast<uint32_t *>(MemAllocBuffer(static_cast<size_t>(lazy.count) * kSectorSize));
    if (all == nullptr) return false;
    for (uint32_t k = 0; k < lazy.count; ++k) {
        if (!ReadTableSector(lazy.source, lazy.size, lazy.sectors[k],
                             all + static_cast<size_t>(k) * kEntriesPerTableSector)) {
            MemFree(all);
            return false;
        }
    }
    lazy.whole = all;
    return true;
}

// The next slot in turn, emptied: the free ones come first, since the slots
// are filled in turn.
uint32_t TakeSlot(LazyTable &lazy) {
    const uint32_t slot = lazy.next;
    lazy.next = (lazy.next + 1) % kLazySlots;
    lazy.held[slot] = kNoEntry;
    return slot;
}

bool HasFreeSlot(const LazyTable &lazy) { return lazy.held[lazy.next] == kNoEntry; }

bool IsHeld(const LazyTable &lazy, uint32_t k) {
    for (uint32_t h : lazy.held)
        if (h == k) return true;
    return false;
}

// Whether FAT sector k lies in bytes the source holds, so that reading it
// takes no I/O; the source is left at it.
bool InHand(const LazyTable &lazy, uint32_t k) {
    return SeekDocument(lazy.source, lazy.size, SectorPosition(lazy.sectors[k])) &&
           StreamHeld(lazy.source).count >= kSectorSize;
}

// Reads FAT sector k into a slot. When that took I/O (a file's window), the
// FAT sectors near k in the same window fill the free slots as well: a
// table's sectors are mostly written side by side, and a window read for one
// of them brings the others.
bool LoadSector(LazyTable &lazy, uint32_t k, uint32_t &slot) {
    const bool inHand = InHand(lazy, k);
    slot = TakeSlot(lazy);
    if (!ReadTableSector(lazy.source, lazy.size, lazy.sectors[k], lazy.slots[slot])) return false;
    lazy.held[slot] = k;
    if (inHand) return true;
    constexpr uint32_t kNear = kFileBufferSize / kSectorSize;
    const uint32_t from = k > kNear ? k - kNear : 0;
    const uint32_t to = lazy.count - k > kNear ? k + kNear : lazy.count - 1;
    for (uint32_t j = from; j <= to && HasFreeSlot(lazy); ++j) {
        if (IsHeld(lazy, j) || !InHand(lazy, j)) continue;
        const uint32_t free = TakeSlot(lazy);
        if (ReadTableSector(lazy.source, lazy.size, lazy.sectors[j], lazy.slots[free])) lazy.held[free] = j;
    }
    return true;
}

bool LazyEntry(LazyTable &lazy, uint64_t index, uint32_t &value) {
    if (lazy.whole != nullptr) {
        value = lazy.whole[index];
        return true;
    }
    const auto k = static_cast<uint32_t>(index / kEntriesPerTableSector);
    if (lazy.held[lazy.last] != k) {
        uint32_t slot = 0;
        while (slot < kLazySlots && lazy.held[slot] != k) ++slot;
        if (slot == kLazySlots) {
            if (++lazy.misses > lazy.count) {
                // Once only: a table that could not be read whole is not
                // read again at every later miss.
                if (lazy.broken || !ReadWhole(lazy)) {
                    lazy.broken = true;
                    return false;
                }
                value = lazy.whole[index];
                return true;
            }
            if (!LoadSector(lazy, k, slot)) return false;
        }
        lazy.last = slot;
    }
    value = lazy.slots[lazy.last][index % kEntriesPerTableSector];
    return true;
}

}  // namespace

bool TableEntry(SectorTable table, uint64_t index, uint32_t &value) {
    if (table.entries != nullptr) {
        value = table.entries[index];
        return true;
    }
    return table.lazy != nullptr && LazyEntry(*table.lazy, index, value);
}

bool FollowChain(SectorTable table, uint32_t &sector, uint64_t links) {
    if (links > table.length) return false;
    for (uint64_t k = 0; k < links; ++k) {
        if (sector >= table.length || !TableEntry(table, sector, sector)) return false;
    }
    return true;
}

bool ReadTableSector(ByteStream *source, int32_t size, uint32_t sector, uint32_t *entries) {
    return SeekDocument(source, size, SectorPosition(sector)) &&
           StreamReadLongs(source, entries, kEntriesPerTableSector) ==
               static_cast<int32_t>(kEntriesPerTableSector);
}

bool SeekDocument(ByteStream *source, int32_t size, uint64_t position) {
    if (size < 0 || position > static_cast<uint64_t>(size) || position > INT32_MAX) return false;
    const auto target = static_cast<int32_t>(position);
    return StreamSeek(source, target, ORV_SEEK_SET) == target;
}

}  // namespace orv
