// SPDX-License-Identifier: MIT
// The read-only byte stream through which a source is read: a position, a
// read, a seek and a close, with one implementation per kind of source. A
// file and a host's callback are read through 12288-byte windows, memory in
// place.
#pragma once

#include <cstdint>

#include "platform/file.h"

namespace orv {

// Same shape as the public ORVStreamCallback.
using StreamCallback = uint64_t (*)(uint64_t handleOrContext, uint32_t operation, void *data, uint32_t count);

enum StreamOperation : uint32_t {
    kOpOpen = 1,
    kOpRead = 2,
    kOpWrite = 3,  // never requested
    kOpSeek = 4,
    kOpClose = 5,
};

// A window: what one read of a file brings.
constexpr int32_t kFileBufferSize = 12288;
// The window at 0 reaches 512 bytes further: the ZIP test's look for a
// member behind a long stub (4 bytes at 12784) lands in the first read.
constexpr int32_t kHeadWindowSize = kFileBufferSize + 512;
// What one read of a host brings, at 0 too: a page, which holds the header
// and eight sectors of a compound document, so that a host is asked at most
// three times for what one of a file's windows brings, and a remote host
// sends little more than the detectors look at.
constexpr int32_t kHostWindowSize = 4096;

struct ByteStream;

// The bytes a stream holds from its position on, which a read of at most
// `count` would copy with no I/O.
struct HeldBytes {
    const uint8_t *bytes;
    int64_t count;
};

// What each kind of stream implements, and what it is.
struct StreamOps {
    int32_t (*read)(ByteStream *stream, void *destination, int32_t count);
    int32_t (*seek)(ByteStream *stream, int32_t offset, int origin);
    int32_t (*close)(ByteStream *stream);
    // Reads the first `length` bytes (1 to 2000, at most the size) as the
    // header: a pointer to them, held by the stream itself where it keeps
    // them in place, else `spare` (length bytes) filled. Bytes that do not
    // arrive read as zero.
    // `delivered` is how many of them arrived.
    const uint8_t *(*prefetch)(ByteStream *stream, int32_t length, uint8_t *spare, int32_t *delivered);
    // The bytes held from the position on ({null, 0} where no window holds
    // the position).
    HeldBytes (*held)(const ByteStream *stream);
    // The size query's answer is the library's own measure (a file's length
    // at open, a memory block's), not a host's claim.
    bool sizeMeasured;
    // Reads up to `length` bytes at `base` into a window: the count, 0 at
    // the end, -1 on failure (null for memory, which has no windows).
    int32_t (*readAt)(ByteStream *stream, int32_t base, uint8_t *destination, int32_t length);
    // The bytes of the window at 0 and of the others.
    int32_t headWindow;
    int32_t window;
};

// Bytes [base, base + length) of a file.
struct FileWindow {
    uint8_t *bytes = nullptr;
    int32_t base = 0;
    int32_t length = 0;
};

struct ByteStream {
    const StreamOps *ops = nullptr;  // null: not open
    // File and memory: the size at open, which bounds absolute positioning;
    // callback: the host's last answer to the size query, -1 before one.
    // The position of the next byte to deliver (it may lie past the end
    // after a seek from the end).
    int32_t size = 0;
    int32_t position = 0;
    // Memory: the caller's bytes.
    const uint8_t *bytes = nullptr;
    // File and callback: the window at 0 (filled by the first read there
    // and kept until the close, so that the header read from it stays valid
    // and the detectors' returns to the start cost no I/O), and the window
    // last filled elsewhere.
    bool ownsHead = false;
    FileWindow head;
    FileWindow moving;
    // File: the descriptor.
    FileHandle handle = kNoFile;
    // Callback: the host's callback, the handle its open returned, and where
    // the host stands (-1: not known), so that a read there needs no seek.
    StreamCallback callback = nullptr;
    uint64_t cbHandle = 0;
    int32_t hostAt = -1;
    // Sticky: why the open or the first failed read failed (an errno value,
    // or kErrorNotRegular), 0 while nothing has. A failed open leaves it
    // set in a stream that is not open.
    int32_t error = 0;
};

// The three kinds of source, each opened on its own: false on failure, with
// nothing left open but the reason in `error`. Which one a caller's arguments mean is the front's
// decision (front/driver.cpp), made once.
//
// A file by path. Its head window is `window` (kHeadWindowSize bytes, which
// must outlive the stream) when given, else a buffer of its own.
bool StreamOpenFile(ByteStream *stream, const char *path, uint8_t *window = nullptr);

// `length` bytes at `bytes`, read in place (null only with length 0).
// Stream positions are signed 32-bit, so a block beyond that range is seen
// as its first 0x7FFFFFFF bytes.
bool StreamOpenMemory(ByteStream *stream, const void *bytes, uint32_t length);

// A host's callback: its open gets `context` and the path ("" for none);
// false when the open declines (returns handle 0). Its head window is
// `window` (kHeadWindowSize bytes) when given, as for a file. Seeks within
// the size the host last answered are the stream's own; the host is asked
// for windows (a seek where it does not stand, then reads until the window
// is full, the claimed end is reached or it delivers nothing) and for every
// other seek.
bool StreamOpenCallback(ByteStream *stream, StreamCallback callback, void *context, const char *path,
                        uint8_t *window = nullptr);

// Copies up to count bytes from the current position: the count copied, or -1
// after an I/O failure. A null or closed stream yields 0.
inline int32_t StreamRead(ByteStream *stream, void *destination, int32_t count) {
    return stream != nullptr && stream->ops != nullptr ? stream->ops->read(stream, destination, count) : 0;
}

// Positions the stream (origin 0 start, 1 current, 2 end): the new position,
// or -1. StreamSeek(s, 0, 2) is the size query.
inline int32_t StreamSeek(ByteStream *stream, int32_t offset, int origin) {
    return stream != nullptr && stream->ops != nullptr ? stream->ops->seek(stream, offset, origin) : -1;
}

// Reads the header: see StreamOps::prefetch.
inline const uint8_t *StreamPrefetch(ByteStream *stream, int32_t length, uint8_t *spare, int32_t *delivered) {
    return stream->ops->prefetch(stream, length, spare, delivered);
}

// Closes what the stream holds: 0, or -1 (also for a stream not open).
int32_t StreamClose(ByteStream *stream);

// See StreamOps::held.
inline HeldBytes StreamHeld(const ByteStream *stream) {
    return stream != nullptr && stream->ops != nullptr ? stream->ops->held(stream) : HeldBytes{nullptr, 0};
}

// See StreamOps::sizeMeasured.
inline bool StreamSizeMeasured(const ByteStream *stream) {
    return stream != nullptr && stream->ops != nullptr && stream->ops->sizeMeasured;
}

// Moves past n of the bytes StreamHeld gave.
inline void StreamSkipHeld(ByteStream *stream, int32_t n) { stream->position += n; }

}  // namespace orv
