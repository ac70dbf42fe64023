// SPDX-License-Identifier: MIT
// The record codec: decodes packed little-endian records from a stream into
// naturally aligned structures, driven by a layout string.
#pragma once

#include <climits>
#include <cstdint>

#include "stream/byte_stream.h"
#include "stream/bytes.h"

namespace orv {

// A layout: items of an optional decimal repeat count (missing means 1) and a
// letter, case-insensitive: C raw byte, S 16-bit, L 32-bit, D 8-byte value
// stored as read. "8c16c5s10c8l" is the first 76 bytes of a compound
// document header.
using RecordLayout = const char *;

// Decodes one record from the stream's position into destination, which must
// hold the aligned structure the layout describes. Returns 1 when every item
// was read; otherwise the result of the first item that delivered nothing: 0,
// or -1 for an I/O failure of a raw-byte read. A layout with another letter,
// a count without a letter, a count too large to read, or more than 16 items
// (RecordPlan::kMaxItems; the library's layouts have at most 12) fails with 0 before
// anything is read. An item with count 0 reads and stores nothing.
int32_t RecordRead(ByteStream *stream, RecordLayout layout, void *destination);

// One item of a layout: its letter (upper case; 0 at the end), repeat count
// and width in bytes, which is also the value's alignment.
struct RecordItem {
    char letter = 0;
    int32_t count = 0;
    int32_t width = 0;
};

// Parses the item at p and advances p. False for a malformed item: another
// letter, digits without a letter, or a count whose bytes do not fit a stream
// read (the count is accumulated with that bound, so it cannot overflow).
constexpr bool RecordNextItem(const char *&p, RecordItem &item) {
    item = RecordItem{};
    if (*p == '\0') return true;
    int64_t count = 0;
    bool digits = false;
    while (*p >= '0' && *p <= '9') {
        count = count * 10 + (*p - '0');
        if (count > INT32_MAX) return false;
        digits = true;
        ++p;
    }
    const auto upper = static_cast<char>(FoldUpper(static_cast<unsigned char>(*p)));
    const int32_t width = upper == 'C' ? 1 : upper == 'S' ? 2 : upper == 'L' ? 4 : upper == 'D' ? 8 : 0;
    if (width == 0) return false;
    ++p;
    if (!digits) count = 1;
    if (count * width > INT32_MAX) return false;
    item = RecordItem{upper, static_cast<int32_t>(count), width};
    return true;
}

// A layout parsed ahead of reading, so that a record read many times (a
// directory entry per entry visited) does not parse its layout each time.
struct RecordPlan {
    static constexpr int kMaxItems = 16;
    RecordItem item[kMaxItems]{};
    int count = 0;             // items kept; those of count 0 take no room and are left out
    bool valid = false;        // the layout parsed
    bool complete = true;      // every item is kept (false: more than kMaxItems)
    uint64_t total = 0;        // size of the destination structure, aligned
    uint64_t streamBytes = 0;  // bytes the record takes in the stream
};

constexpr RecordPlan RecordPlanOf(RecordLayout layout) {
    RecordPlan plan;
    if (layout == nullptr) return plan;
    uint64_t size = 0;
    int32_t alignment = 1;
    const char *p = layout;
    RecordItem item;
    while (true) {
        if (!RecordNextItem(p, item)) return plan;
        if (item.letter == 0) break;
        if (item.count == 0) continue;
        if (plan.count < RecordPlan::kMaxItems) {
            plan.item[plan.count++] = item;
        } else {
            plan.complete = false;
        }
        plan.streamBytes += static_cast<uint64_t>(item.count) * static_cast<uint64_t>(item.width);
        const auto width = static_cast<uint64_t>(item.width);
        size = (size + width - 1) / width * width;
        size += static_cast<uint64_t>(item.count) * width;
        if (item.width > alignment) alignment = item.width;
        if (size > UINT32_MAX) return plan;
    }
    const auto align = static_cast<uint64_t>(alignment);
    size = (size + align - 1) / align * align;
    if (size > UINT32_MAX) return plan;
    plan.total = size;
    plan.valid = true;
    return plan;
}

// RecordRead with the layout parsed ahead (at compile time, for a record read
// many times: a directory entry per entry visited). The string form is this
// over RecordPlanOf(layout).
int32_t RecordRead(ByteStream *stream, const RecordPlan &plan, void *destination);

}  // namespace orv
