#include "compound/record.h"

#include <climits>
#include <cstring>

#include "stream/typed_reads.h"

namespace orv {

namespace {

struct Item {
    char letter;     // 'C', 'S', 'L' or 'D'; 0 at the end of the layout
    int32_t count;
    int32_t width;   // bytes per value, which is also the value's alignment
};

int32_t WidthOf(char upper) {
    switch (upper) {
        case 'C': return 1;
        case 'S': return 2;
        case 'L': return 4;
        case 'D': return 8;
        default: return 0;
    }
}

// Parses the item at *p and advances *p. False for a malformed item: another
// letter, digits without a letter, or a count whose bytes do not fit a stream
// read (the count is accumulated with that bound, so it cannot overflow).
bool NextItem(const char *&p, Item &item) {
    item = Item{0, 0, 0};
    if (*p == '\0') return true;
    int64_t count = 0;
    bool digits = false;
    while (*p >= '0' && *p <= '9') {
        count = count * 10 + (*p - '0');
        if (count > INT32_MAX) return false;
        digits = true;
        ++p;
    }
    const char upper = (*p >= 'a' && *p <= 'z') ? static_cast<char>(*p - 'a' + 'A') : *p;
    const int32_t width = WidthOf(upper);
    if (width == 0) return false;
    ++p;
    if (!digits) count = 1;
    if (count * width > INT32_MAX) return false;
    item = Item{upper, static_cast<int32_t>(count), width};
    return true;
}

// The items of a short layout, kept from measuring it so that a record held
// in full is decoded without parsing the layout again.
struct Items {
    static constexpr int kMax = 16;
    Item item[kMax];
    int count = 0;
    bool complete = true;   // false: more items than kept
    uint64_t streamBytes = 0;
};

// Alignment and size of the destination structure; false for a bad layout.
// Items of count 0 take no room and add no alignment.
bool Measure(RecordLayout layout, uint64_t &size, int32_t &alignment, Items &items) {
    size = 0;
    alignment = 1;
    const char *p = layout;
    Item item;
    while (true) {
        if (!NextItem(p, item)) return false;
        if (item.letter == 0) break;
        if (item.count == 0) continue;
        if (items.count < Items::kMax) {
            items.item[items.count++] = item;
        } else {
            items.complete = false;
        }
        items.streamBytes += static_cast<uint64_t>(item.count) * static_cast<uint64_t>(item.width);
        size = (size + static_cast<uint64_t>(item.width) - 1) / static_cast<uint64_t>(item.width) *
               static_cast<uint64_t>(item.width);
        size += static_cast<uint64_t>(item.count) * static_cast<uint64_t>(item.width);
        if (item.width > alignment) alignment = item.width;
        if (size > UINT32_MAX) return false;
    }
    size = (size + static_cast<uint64_t>(alignment) - 1) / static_cast<uint64_t>(alignment) *
           static_cast<uint64_t>(alignment);
    return size <= UINT32_MAX;
}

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
void DecodeHeld(ByteStream *stream, const Items &items, uint64_t total, uint8_t *out) {
    const uint8_t *in = stream->buffer + stream->bufPos;
    uint64_t offset = 0;
    for (int k = 0; k < items.count; ++k) {
        const Item &item = items.item[k];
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
    std::memset(out + offset, 0, total - offset);
    stream->bufPos += static_cast<int32_t>(items.streamBytes);
}

}  // namespace

int32_t RecordRead(ByteStream *stream, RecordLayout layout, void *destination) {
    uint64_t total;
    int32_t alignment;
    Items items;
    if (layout == nullptr || destination == nullptr || !Measure(layout, total, alignment, items)) return 0;
    if (items.complete && HeldInFull(stream, items.streamBytes)) {
        DecodeHeld(stream, items, total, static_cast<uint8_t *>(destination));
        return 1;
    }

    auto *out = static_cast<uint8_t *>(destination);
    uint64_t offset = 0;
    const char *p = layout;
    Item item;
    while (NextItem(p, item) && item.letter != 0) {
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
    std::memset(out + offset, 0, total - offset);
    return 1;
}

}  // namespace orv
