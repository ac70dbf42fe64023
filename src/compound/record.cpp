// SPDX-License-Identifier: MIT
#include "compound/record.h"

#include <climits>
#include <cstring>

#include "stream/bytes.h"
#include "stream/typed_reads.h"

namespace orv {

namespace {

// The destination offset aligned for `item`. Padding before a 32-bit or
// 8-byte field is zeroed; the one byte before a 16-bit field is skipped as it
// stands.
uint64_t AlignFor(const RecordItem &item, uint8_t *out, uint64_t offset) {
    const auto width = static_cast<uint64_t>(item.width);
    const uint64_t aligned = (offset + width - 1) / width * width;
    if (item.letter == 'L' || item.letter == 'D') std::memset(out + offset, 0, aligned - offset);
    return aligned;
}

// One item read through the stream: its count of values, or what the read
// that failed gave.
int32_t ReadItem(ByteStream *stream, const RecordItem &item, uint8_t *at) {
    const int32_t bytes = item.count * item.width;
    switch (item.letter) {
        case 'C': return StreamRead(stream, at, bytes);
        case 'S': return StreamReadShorts(stream, at, item.count);
        case 'L': return StreamReadLongs(stream, at, item.count);
        default:  // 'D': stored as read
            return StreamRead(stream, at, bytes) == bytes ? item.count : 0;
    }
}

// One item at the aligned destination offset, which then moves past the
// item's full size whatever the read delivered. A raw-byte item that
// delivered at least one byte counts as read.
int32_t DecodeItem(ByteStream *stream, const RecordItem &item, uint8_t *out, uint64_t &offset) {
    offset = AlignFor(item, out, offset);
    const int32_t result = ReadItem(stream, item, out + offset);
    offset += static_cast<uint64_t>(item.count) * static_cast<uint64_t>(item.width);
    return result;
}

// The record decoded from bytes the stream holds from its position (a memory
// or file stream's window): what the item-by-item reads below give when all
// of them succeed, and the same advance. False, with nothing read, when the
// record does not lie whole in those bytes.
bool DecodeHeld(ByteStream *stream, const RecordPlan &items, uint8_t *out) {
    if (stream == nullptr) return false;
    const HeldBytes held = StreamHeld(stream);
    if (held.count <= 0 || items.streamBytes > static_cast<uint64_t>(held.count)) return false;
    const uint8_t *in = held.bytes;
    uint64_t offset = 0;
    for (int k = 0; k < items.count; ++k) {
        const RecordItem &item = items.item[k];
        offset = AlignFor(item, out, offset);
        const size_t bytes = static_cast<size_t>(item.count) * static_cast<size_t>(item.width);
        uint8_t *p = out + offset;
        std::memcpy(p, in, bytes);
        if (item.letter == 'S' || item.letter == 'L') HostOrderInPlace(p, item.count, item.width);
        in += bytes;
        offset += bytes;
    }
    std::memset(out + offset, 0, items.total - offset);
    StreamSkipHeld(stream, static_cast<int32_t>(items.streamBytes));
    return true;
}

}  // namespace

int32_t RecordRead(ByteStream *stream, const RecordPlan &plan, void *destination) {
    if (!plan.valid || !plan.complete || destination == nullptr) return 0;
    if (DecodeHeld(stream, plan, static_cast<uint8_t *>(destination))) return 1;
    auto *out = static_cast<uint8_t *>(destination);
    uint64_t offset = 0;
    for (int k = 0; k < plan.count; ++k) {
        const RecordItem &item = plan.item[k];
        const int32_t result = DecodeItem(stream, item, out, offset);
        if (result <= 0) return result;
    }
    std::memset(out + offset, 0, plan.total - offset);
    return 1;
}

int32_t RecordRead(ByteStream *stream, RecordLayout layout, void *destination) {
    return RecordRead(stream, RecordPlanOf(layout), destination);
}

}  // namespace orv
