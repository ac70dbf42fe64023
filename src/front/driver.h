// SPDX-License-Identifier: MIT
// The detection driver: opens the caller's source, prefetches its header,
// walks a type list against the family table, and releases everything.
#pragma once

#include <cstdint>

#include "front/family_table.h"
#include "stream/byte_stream.h"

namespace orv {

constexpr uint16_t kNoMatch = 0xFFFF;
constexpr int32_t kHeaderMax = 2000;

// What the walk did with one record, for tools that explain an answer.
struct WalkStep {
    uint16_t index;   // record index in the list
    uint16_t code;    // the record's type code
    int32_t offset;   // byte offset of the record in the list
    int slot;         // family slot used, or -1 when the family has none
    bool called;      // false: no slot, or a Header-kind slot without header
    uint16_t result;  // the detector's result (low 16 bits)
    bool accepted;    // this record ends the walk with a match
};

// Watches one identification. Absent (null), the walk costs nothing extra.
class WalkObserver {
public:
    virtual ~WalkObserver() = default;
    // The source is open: its size as measured and the header length.
    virtual void OnSource(int32_t size, int32_t headerLength) = 0;
    virtual void OnStep(const WalkStep &step) = 0;
    // The walk is over: why, and the last record tested (-1: none was).
    enum class End { Accepted, EndOfList, LengthZero, PastEnd };
    virtual void OnEnd(End end, int lastIndex) {
        (void)end;
        (void)lastIndex;
    }
};

// The source, opened: the stream and its header. The header lies in the
// stream's first window (`window`, for a file), in the caller's bytes, or
// (for a callback) in `window` too: no copy where the stream holds the bytes
// itself, and no allocation for a file's first window.
struct Source {
    ByteStream stream;
    const uint8_t *header = nullptr;  // null when headerLength is 0
    int32_t headerLength = 0;
    int32_t delivered = 0;  // the header bytes that arrived; the rest read as zero
    int32_t size = 0;       // the size query's result
    uint8_t window[kHeadWindowSize];
};

// Opens the source by the precedence callback, memory, file; false when no
// stream could be opened (then nothing is left open).
bool OpenSource(const char *path, void *blockOrContext, StreamCallback callback, Source &source);

// Closes the stream.
void ReleaseSource(Source &source);

// Walks `list` over an open source: the index of the first accepted record,
// or kNoMatch. The families are looked up in the built-in family table
// unless a test gives its own. Every detector of the walk shares one probe.
uint16_t WalkTypeList(Source &source, const uint8_t *list, int32_t listLength, WalkObserver *observer,
                      const FamilyTable &table = kBuiltInFamilies);

class Probe;

// The probe of an open source, to walk several lists or describe the source
// after the walk with the same compound document.
Probe MakeProbe(Source &source);

// The same walk over a probe the caller made.
uint16_t WalkTypeList(Probe &probe, const uint8_t *list, int32_t listLength, WalkObserver *observer,
                      const FamilyTable &table = kBuiltInFamilies);

// The whole identification behind ORVGetFileTypeInstalled.
uint16_t Identify(const char *path, const void *list, int32_t listLength, void *blockOrContext,
                  StreamCallback callback, WalkObserver *observer = nullptr);

// The whole identification behind ORVGetFileType: the built-in list, and the
// accepted record's type code.
uint16_t IdentifyDefault(const char *path, void *blockOrContext, StreamCallback callback,
                         WalkObserver *observer = nullptr);

}  // namespace orv
