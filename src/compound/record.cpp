#include "compound/record.h"

#include <climits>
#include <cstring>

#include "stream/typed_reads.h"

namespace orv {

namespace {

// True when the whole record lies in the bytes a memory or file stream
// holds from its position: every item's read would then be a copy that
// succeeds, with no refill and so no I/O that could fail.
bool HeldInFull(const ByteStream *stream, uint64_t bytes) {
    if (stream == nullptr || stream->callback != nullptr || stream->chained != 0 || stream->buffer == nullptr)
        return false;
    const int64_t held = static_cast<int64_t>(stream->bufLast) - stream->bufPos + 1;
    return stream->bufPos >= 0 && held >= 0 && bytes <= static_cast<uint64_t>(held);
}

// The record decoded from bytes the stream holds: what the item-by-item
// reads below give when all of them succeed, and the same advance.
void DecodeHeld(ByteStream *stream, const RecordPlan &items, uint8_t *out) {
    const uint8_t *in = stream->buffer + stream->bufPos;
    uint64_t offset = 0;
    for (int k = 0; k < items.count; ++k) {
        const RecordItem &item = items.item[k];
        const uint64_t aligned = (offset + static_cast<uint64_t>(item.width) - 1) /
                                 static_cast<uint64_t>(item.width) * static_cast<uint64_t>(item.width);
        if (item.letter == 'L' || item.letter == 'D') std::memset(out + offset, 0, aligned - offset);
        offset = aligned;
        const size_t bytes = static_cast<size_t>(item.count) * static_cast<size_t>(item.width);
        uint8_t *p = out + offset;
        std::memcpy(p, in, bytes);
        if (item.letter == 'S') {
            for (int32_t i = 0; i < item.count; ++i, p += 2) {
                const uint16_t v = static_cast<uint16_t>(p[0] | p[1] << 8);
                std::memcpy(p, &v, sizeof v);
            }
        } else if (item.letter == 'L') {
            for (int32_t i = 0; i < item.count; ++i, p += 4) {
                const uint32_t v = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                   static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
                std::memcpy(p, &v, sizeof v);
            }
        }
        in += bytes;
        offset += bytes;
    }
    std::memset(out + offset, 0, items.total - offset);
    stream->bufPos += static_cast<int32_t>(items.streamBytes);
}

}  // namespace

int32_t RecordReadPlanned(ByteStream *stream, const RecordPlan &plan, void *destination) {
    if (!plan.valid || !plan.complete || destination == nullptr) return 0;
    if (HeldInFull(stream, plan.streamBytes)) {
        DecodeHeld(stream, plan, static_cast<uint8_t *>(destination));
        return 1;
    }
    auto *out = static_cast<uint8_t *>(destination);
    uint64_t offset = 0;
    for (int k = 0; k < plan.count; ++k) {
        const RecordItem &item = plan.item[k];
        const uint64_t aligned = (offset + static_cast<uint64_t>(item.width) - 1) /
                                 static_cast<uint64_t>(item.width) * static_cast<uint64_t>(item.width);
        // Padding before a 32-bit or 8-byte field is zeroed; the one byte
        // before a 16-bit field is skipped as it stands.
        if (item.letter == 'L' || item.letter == 'D') std::memset(out + offset, 0, aligned - offset);
        offset = aligned;

        const int32_t bytes = item.count * item.width;
        int32_t result;
        switch (item.letter) {
            case 'C':
                result = StreamRead(stream, out + offset, bytes);
                break;
            case 'S':
                result = StreamReadShorts(stream, out + offset, item.count);
                break;
            case 'L':
                result = StreamReadLongs(stream, out + offset, item.count);
                break;
            default:  // 'D': stored as read
                result = StreamRead(stream, out + offset, bytes) == bytes ? item.count : 0;
                break;
        }
        offset += static_cast<uint64_t>(bytes);
        // A raw-byte item that delivered at least one byte counts as read.
        if (result <= 0) return result;
    }
    std::memset(out + offset, 0, plan.total - offset);
    return 1;
}

int32_t RecordRead(ByteStream *stream, RecordLayout layout, void *destination) {
    if (layout == nullptr || destination == nullptr) return 0;
    const RecordPlan plan = RecordPlanOf(layout);
    if (!plan.valid) return 0;
    if (plan.complete) return RecordReadPlanned(stream, plan, destination);

    // A layout of more items than a plan keeps: parsed as it is read.
    auto *out = static_cast<uint8_t *>(destination);
    uint64_t offset = 0;
    const char *p = layout;
    RecordItem item;
    while (RecordNextItem(p, item) && item.letter != 0) {
        if (item.count == 0) continue;
        const uint64_t aligned = (offset + static_cast<uint64_t>(item.width) - 1) /
                                 static_cast<uint64_t>(item.width) * static_cast<uint64_t>(item.width);
        // Padding before a 32-bit or 8-byte field is zeroed; the one byte
        // before a 16-bit field is skipped as it stands.
        if (item.letter == 'L' || item.letter == 'D') std::memset(out + offset, 0, aligned - offset);
        offset = aligned;

        const int32_t bytes = item.count * item.width;
        int32_t result;
        switch (item.letter) {
            case 'C':
                result = StreamRead(stream, out + offset, bytes);
                break;
            case 'S':
                result = StreamReadShorts(stream, out + offset, item.count);
                break;
            case 'L':
                result = StreamReadLongs(stream, out + offset, item.count);
                break;
            default:  // 'D': stored as read
                result = StreamRead(stream, out + offset, bytes) == bytes ? item.count : 0;
                break;
        }
        offset += static_cast<uint64_t>(bytes);
        // A raw-byte item that delivered at least one byte counts as read.
        if (result <= 0) return result;
    }
    std::memset(out + offset, 0, plan.total - offset);
    return 1;
}

}  // namespace orv
