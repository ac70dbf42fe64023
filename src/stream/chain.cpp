#include "stream/chain.h"

#include <climits>

#include "compound/sectors.h"

namespace orv {

namespace {

// The reading of ChainRead, with chained mode off so that positioning and
// reading act on the compound document itself.
int32_t ReadChained(ByteStream *s, SectorTable fat, SectorTable mini, uint8_t *out, int32_t count) {
    if (count < 0 || s->chainPos >= s->chainSize)
        count = 0;
    else if (static_cast<uint64_t>(s->chainPos) + static_cast<uint64_t>(count) > s->chainSize)
        count = static_cast<int32_t>(s->chainSize - s->chainPos);

    const bool regular = s->chainSize >= kMiniStreamCutoff;
    const uint32_t sectorSize = regular ? kSectorSize : kMiniSectorSize;
    const SectorTable table = regular ? fat : mini;
    if (table.entries == nullptr) return 0;

    // A chain of k links passes k + 1 distinct sectors unless it loops, and
    // the document holds no more than size / 512 sectors (size / 64 mini
    // sectors): a longer walk can only go round a loop, so it ends the read.
    const uint64_t size = s->size > 0 ? static_cast<uint64_t>(s->size) : 0;
    const uint64_t reach = size / kSectorSize;
    uint32_t sector = s->startSector;
    if (s->chainPos / sectorSize > size / sectorSize || !FollowChain(table, sector, s->chainPos / sectorSize))
        return 0;

    int32_t total = 0;
    while (count > 0) {
        const uint32_t within = s->chainPos % sectorSize;
        uint64_t position;
        if (regular) {
            position = SectorPosition(sector) + within;
        } else {
            // Mini sectors are 64-byte pieces of the mini stream, which is
            // itself a chain of regular sectors from miniStart.
            const uint64_t p = static_cast<uint64_t>(sector) * kMiniSectorSize + within;
            uint32_t r = s->miniStart;
            if (p / kSectorSize > reach || !FollowChain(fat, r, p / kSectorSize)) break;
            position = SectorPosition(r) + p % kSectorSize;
        }
        // A sector beyond the end of the document did not arrive: reading on
        // from wherever the stream stood would take another sector's bytes.
        if (!SeekDocument(s, position)) break;

        const uint32_t room = sectorSize - within;
        const int32_t chunk = static_cast<uint32_t>(count) < room ? count : static_cast<int32_t>(room);
        const int32_t got = StreamRead(s, out, chunk);
        if (got < chunk) {
            if (got > 0) {
                total += got;
                s->chainPos += static_cast<uint32_t>(got);
            }
            break;
        }
        total += chunk;
        s->chainPos += static_cast<uint32_t>(chunk);
        out += chunk;
        count -= chunk;
        if (count > 0 && !FollowChain(table, sector, 1)) break;
    }
    return total;
}

}  // namespace

int32_t ChainRead(ByteStream *stream, void *destination, int32_t count) {
    const SectorTable fat = RegularTable(stream);
    const SectorTable mini = MiniTable(stream);
    const uint32_t chained = stream->chained;
    stream->chained = 0;
    const int32_t total = ReadChained(stream, fat, mini, static_cast<uint8_t *>(destination), count);
    stream->chained = chained;
    return total;
}

int32_t ChainSeek(ByteStream *stream, int32_t offset, int origin) {
    int64_t target;
    switch (origin) {
        case 0: target = offset; break;
        case 1: target = static_cast<int64_t>(stream->chainPos) + offset; break;
        case 2: target = static_cast<int64_t>(stream->chainSize) + offset; break;
        default: return -1;
    }
    // Positions are signed 32-bit: a stored stream is seen as at most its
    // first 0x7FFFFFFF bytes.
    const int64_t end = stream->chainSize > INT32_MAX ? INT32_MAX : stream->chainSize;
    if (target < 0) target = 0;
    if (target > end) target = end;
    stream->chainPos = static_cast<uint32_t>(target);
    return static_cast<int32_t>(target);
}

}  // namespace orv
