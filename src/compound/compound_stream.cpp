// SPDX-License-Identifier: MIT
#include "compound/compound_stream.h"

#include <climits>

#include "compound/compound_file.h"
#include "compound/sectors.h"

namespace orv {

int32_t StreamRead(CompoundStream *s, void *destination, int32_t count) {
    const CompoundFile *doc = s->doc;
    if (doc == nullptr) return 0;
    if (count < 0 || s->position >= s->size)
        count = 0;
    else if (static_cast<uint64_t>(s->position) + static_cast<uint64_t>(count) > s->size)
        count = static_cast<int32_t>(s->size - s->position);

    const bool regular = s->size >= kMiniStreamCutoff;
    const uint32_t sectorSize = regular ? kSectorSize : kMiniSectorSize;
    const SectorTable table = regular ? doc->fat : doc->miniFat;
    if (table.length == 0) return 0;

    // A chain of k links passes k + 1 distinct sectors unless it loops, and
    // the document holds no more than size / 512 sectors (size / 64 mini
    // sectors): a longer walk can only go round a loop, so it ends the read.
    const uint64_t size = doc->size > 0 ? static_cast<uint64_t>(doc->size) : 0;
    const uint64_t reach = size / kSectorSize;
    uint32_t sector = s->startSector;
    if (s->position / sectorSize > size / sectorSize || !FollowChain(table, sector, s->position / sectorSize))
        return 0;

    auto *out = static_cast<uint8_t *>(destination);
    int32_t total = 0;
    while (count > 0) {
        const uint32_t within = s->position % sectorSize;
        uint64_t position;
        if (regular) {
            position = SectorPosition(sector) + within;
        } else {
            // Mini sectors are 64-byte pieces of the mini stream, which is
            // itself a chain of regular sectors from the root entry's start.
            const uint64_t p = static_cast<uint64_t>(sector) * kMiniSectorSize + within;
            uint32_t r = doc->miniStart;
            if (p / kSectorSize > reach || !FollowChain(doc->fat, r, p / kSectorSize)) break;
            position = SectorPosition(r) + p % kSectorSize;
        }
        // A sector beyond the end of the document did not arrive: reading on
        // from wherever the source stood would take another sector's bytes.
        if (!SeekDocument(doc->source, doc->size, position)) break;

        const uint32_t room = sectorSize - within;
        const int32_t chunk = static_cast<uint32_t>(count) < room ? count : static_cast<int32_t>(room);
        const int32_t got = StreamRead(doc->source, out, chunk);
        if (got < chunk) {
            if (got > 0) {
                total += got;
                s->position += static_cast<uint32_t>(got);
            }
            break;
        }
        total += chunk;
        s->position += static_cast<uint32_t>(chunk);
        out += chunk;
        count -= chunk;
        if (count > 0 && !FollowChain(table, sector, 1)) break;
    }
    return total;
}

int32_t StreamSeek(CompoundStream *s, int32_t offset, int origin) {
    int64_t target;
    switch (origin) {
        case 0: target = offset; break;
        case 1: target = static_cast<int64_t>(s->position) + offset; break;
        case 2: target = static_cast<int64_t>(s->size) + offset; break;
        default: return -1;
    }
    // Positions are signed 32-bit: a stored stream is seen as at most its
    // first 0x7FFFFFFF bytes.
    const int64_t end = s->size > INT32_MAX ? INT32_MAX : s->size;
    if (target < 0) target = 0;
    if (target > end) target = end;
    s->position = static_cast<uint32_t>(target);
    return static_cast<int32_t>(target);
}

}  // namespace orv
