#include "compound/sectors.h"

#include <climits>

namespace orv {

namespace {

SectorTable TableAt(uint32_t **ref, const ByteStream *record, bool mini) {
    const auto *header = static_cast<const CompoundHeader *>(record->docHeader);
    if (ref == nullptr || *ref == nullptr || header == nullptr) return {nullptr, 0};
    const uint32_t sectors = mini ? header->miniFatSectors : header->fatSectors;
    return {*ref, static_cast<uint64_t>(sectors) * kEntriesPerTableSector};
}

}  // namespace

SectorTable RegularTable(const ByteStream *record) { return TableAt(record->fatRef, record, false); }

SectorTable MiniTable(const ByteStream *record) { return TableAt(record->miniFatRef, record, true); }

bool FollowChain(SectorTable table, uint32_t &sector, uint64_t links) {
    if (links > table.length) return false;
    for (uint64_t k = 0; k < links; ++k) {
        if (sector >= table.length) return false;
        sector = table.entries[sector];
    }
    return true;
}

bool SeekDocument(ByteStream *record, uint64_t position) {
    if (record->size < 0 || position > static_cast<uint64_t>(record->size) || position > INT32_MAX)
        return false;
    const auto target = static_cast<int32_t>(position);
    return StreamSeek(record, target, 0) == target;
}

}  // namespace orv
