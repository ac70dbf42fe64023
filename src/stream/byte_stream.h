// The buffered, read-only byte stream through which every byte is read: over
// a file (a 12288-byte buffer of its own), over memory (read in place), over a
// host callback, or, for a stream stored inside a compound document, in
// chained mode.
#pragma once

#include <cstdint>

#include "platform/file.h"

namespace orv {

// Same shape as the public ORVStreamCallback.
using StreamCallback = uint64_t (*)(uint64_t handleOrContext, uint32_t operation, void *data,
                                    uint32_t count);

enum StreamOperation : uint32_t {
    kOpOpen = 1,
    kOpRead = 2,
    kOpWrite = 3,  // never requested
    kOpSeek = 4,
    kOpClose = 5,
};

constexpr int32_t kFileBufferSize = 12288;
constexpr uint32_t kMemoryStream = 0xFFFFFFFFu;  // nextFill of a memory stream

struct ByteStream {
    FileHandle handle;       // file streams; kNoFile otherwise
    uint8_t *buffer;         // file: own buffer; memory: the caller's bytes
    int32_t bufPos;          // index of the next byte to deliver
    int32_t bufLast;         // index of the last valid byte; -1 when empty
    int32_t bufLimit;        // highest usable index of buffer
    int32_t bufBase;         // source position of buffer[0]
    uint32_t nextFill;       // source position of the next fill; kMemoryStream
    int32_t size;            // source size at open: bound of absolute positioning
    StreamCallback callback; // callback streams
    uint64_t cbHandle;       // what the callback's open returned
    int32_t error;           // sticky: -1 after a failed operation
    // Compound document reader and chained mode.
    void *docHeader;
    uint32_t ownsBuffer;
    uint32_t chainPos;
    uint32_t ownsTables;
    uint32_t chained;
    uint32_t storedStream;
    uint32_t **fatRef;
    uint32_t **miniFatRef;
    uint32_t miniStart;
    uint32_t startSector;
    uint32_t chainSize;
    uint32_t dirStart;
    // A file stream opened by path keeps the window it last left in a spare
    // buffer, so that going back to it (detectors return to the start after
    // looking near the end) costs no I/O. Only the stream whose spareOwner is
    // itself uses and frees the spare: copies of the record made by the
    // compound reader carry the fields but leave them alone.
    uint8_t *spare;
    int32_t spareBase;  // source position of spare[0]
    int32_t spareLast;  // index of the last valid byte of spare; -1 when empty
    const ByteStream *spareOwner;
};

// What StreamOpenFile takes besides the path.
struct StreamDescriptor {
    // Callback: the value handed to its open. Memory: the address of a
    // variable that holds the address of the bytes.
    void *context;
    uint32_t length;  // memory: byte count; 0 with a callback
    StreamCallback callback;
};

inline bool StreamIsMemory(const ByteStream *s) { return s->nextFill == kMemoryStream; }

// Opens a callback, memory or file stream; null on failure, nothing left open.
ByteStream *StreamOpenFile(const char *path, const StreamDescriptor *descriptor);

// Copies up to count bytes from the current position: the count copied, or -1
// after an I/O failure. A null stream yields 0.
int32_t StreamRead(ByteStream *stream, void *destination, int32_t count);

// Refills a file stream's buffer from nextFill: bytes read, 0 at the end or
// for a memory stream, -1 on failure.
int32_t StreamFill(ByteStream *stream);

// Positions the stream (origin 0 start, 1 current, 2 end): the new position,
// or -1. StreamSeek(s, 0, 2) is the size query.
int32_t StreamSeek(ByteStream *stream, int32_t offset, int origin);

// Closes what the stream owns and frees it: 0, or -1.
int32_t StreamClose(ByteStream *stream);

// Calls a host callback's seek with an offset and origin.
inline int32_t CallbackSeek(const ByteStream *s, int32_t offset, uint32_t origin) {
    return static_cast<int32_t>(s->callback(s->cbHandle, kOpSeek, &offset, origin));
}

}  // namespace orv
