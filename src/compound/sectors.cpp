// SPDX-License-Identifier: MIT
#include "compound/sectors.h"

#include <climits>

namespace orv {

bool FollowChain(SectorTable table, uint32_t &sector, uint64_t links) {
    if (links > table.length) return false;
    for (uint64_t k = 0; k < links; ++k) {
        if (sector >= table.length) return false;
        sector = table.entries[sector];
    }
    return true;
}

bool SeekDocument(ByteStream *source, int32_t size, uint64_t position) {
    if (size < 0 || position > static_cast<uint64_t>(size) || position > INT32_MAX) return false;
    const auto target = static_cast<int32_t>(position);
    return StreamSeek(source, target, 0) == target;
}

}  // namespace orv
