// The read-only compound document (structured storage) reader: version 3
// files with 512-byte sectors. A compound file is a ByteStream record in
// chained mode over the same file, memory or callback as its source; named
// streams inside it are handed out as ordinary callback streams.
#pragma once

#include <cstdint>

#include "stream/byte_stream.h"

namespace orv {

using CompoundFile = ByteStream;

// One directory entry, as "64C1S2C3L16C1L2D2L2C" stores its first 126 bytes.
struct DirectoryEntry {
    uint8_t name[64];  // UTF-16 little-endian
    uint16_t nameLength;  // bytes, terminator included
    uint8_t objectType;   // 1 storage, 2 stream, 5 root
    uint8_t colour;
    uint32_t leftSibling;
    uint32_t rightSibling;
    uint32_t child;
    uint8_t classId[16];
    uint32_t stateBits;
    alignas(8) uint8_t created[8];
    uint8_t modified[8];
    uint32_t startSector;
    uint32_t sizeLow;
    uint8_t sizeHigh[2];  // only 2 of its 4 bytes are read
};
static_assert(sizeof(DirectoryEntry) == 136, "aligned as the record codec stores it");

constexpr uint32_t kEntryRoot = 5;    // DirectoryFind type: the root entry
constexpr uint32_t kEntryStream = 2;  // DirectoryFind type: a stream by name

// Opens the source as a compound document: null when it is not one of the
// accepted geometry or cannot be read (nothing is left allocated). The
// source must stay open until CompoundClose.
CompoundFile *CompoundOpen(ByteStream *source);

// Looks up `name` (ASCII letters folded) among the entries of one storage,
// from record->dirStart; type kEntryRoot also takes any root entry. On
// success loads the entry's position into `record` and returns 0; nonzero
// when not found.
int32_t DirectoryFind(ByteStream *record, const char *name, uint32_t type);

// Opens the stream `name` of the root storage: a callback stream at its
// first byte, closed with StreamClose before the compound file; or null.
ByteStream *CompoundOpenStream(CompoundFile *compoundFile, const char *name);

// The StreamCallback behind the streams CompoundOpenStream hands out.
uint64_t CompoundStreamCallback(uint64_t handleOrContext, uint32_t operation, void *data,
                                uint32_t count);

// Releases what the compound file owns; the source stays open. Returns 0
// (-1 for null).
int32_t CompoundClose(CompoundFile *compoundFile);

// Scoped forms for detectors: whoever opens it closes it on every path. A
// stream must be declared after its compound file, so that it closes first.
class ScopedCompound {
public:
    explicit ScopedCompound(ByteStream *source) : file_(CompoundOpen(source)) {}
    ~ScopedCompound() { CompoundClose(file_); }
    ScopedCompound(const ScopedCompound &) = delete;
    ScopedCompound &operator=(const ScopedCompound &) = delete;
    CompoundFile *get() const { return file_; }
    explicit operator bool() const { return file_ != nullptr; }

private:
    CompoundFile *file_;
};

class ScopedStream {
public:
    ScopedStream(CompoundFile *file, const char *name)
        : stream_(file != nullptr ? CompoundOpenStream(file, name) : nullptr) {}
    ~ScopedStream() { Close(); }
    ScopedStream(const ScopedStream &) = delete;
    ScopedStream &operator=(const ScopedStream &) = delete;
    ByteStream *get() const { return stream_; }
    explicit operator bool() const { return stream_ != nullptr; }
    void Close() {
        if (stream_ != nullptr) StreamClose(stream_);
        stream_ = nullptr;
    }

private:
    ByteStream *stream_;
};

// Compound files and streams inside them that are open on this thread, for
// tests that show nothing outlives a detector. Counted only in builds with
// ORV_COUNT_COMPOUND; `counted` is false otherwise.
struct CompoundCounts {
    bool counted;
    int64_t files, streams;
};
CompoundCounts CompoundCountsGet();

}  // namespace orv
