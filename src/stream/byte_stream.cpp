#include "stream/byte_stream.h"

#include <climits>
#include <cstring>

#include "platform/memory.h"
#include "stream/chain.h"

namespace orv {

namespace {

ByteStream *NewStream() {
    auto *s = static_cast<ByteStream *>(MemAlloc(sizeof(ByteStream)));
    if (s != nullptr) s->handle = kNoFile;
    return s;
}

// A host's read, continued until `count` bytes have arrived or the host
// delivers nothing: hosts may deliver fewer bytes than asked before their end
// (as read(2) does), and a single short read would leave a header of zeros
// behind the bytes that came. Results are the signed low 32 bits; a host that
// claims more than it was asked for is cut to the count asked, so that no
// caller trusts bytes that were never stored.
int32_t CallbackRead(ByteStream *s, void *destination, int32_t count) {
    // The host writes into a zeroed scratch block and only what it claims is
    // copied on: bytes it claims but never stored read as zero, not as
    // whatever the caller's buffer held, and bytes past the claim stay as
    // they were, as with the other kinds of stream.
    constexpr int32_t kChunk = 2048;  // a whole header prefetch in one call
    uint8_t scratch[kChunk];
    auto *out = static_cast<uint8_t *>(destination);
    int32_t total = 0;
    while (total < count) {
        const int32_t want = count - total < kChunk ? count - total : kChunk;
        std::memset(scratch, 0, static_cast<size_t>(want));
        auto got = static_cast<int32_t>(
            s->callback(s->cbHandle, kOpRead, scratch, static_cast<uint32_t>(want)));
        if (got < 0) return -1;
        if (got == 0) break;
        if (got > want) got = want;
        std::memcpy(out + total, scratch, static_cast<size_t>(got));
        total += got;
    }
    return total;
}

int32_t Refuse(ByteStream *s) {
    s->error = -1;
    return -1;
}

// The file's end is known from open, except for a file too long for the
// 32-bit positions (its size reads 0x7FFFFFFF, and bytes lie beyond).
bool AtKnownEnd(const ByteStream *s, int64_t position) {
    return s->size >= 0 && s->size < INT32_MAX && position >= s->size;
}

// A file stream at or past its known end, where a refill would read
// nothing: the stream is left at `position` with nothing to deliver, as after
// such a refill, but the window it holds is kept (parked), so that seeking
// back into it, as after the size query, costs no I/O. Parked, bufPos may lie
// beyond bufLast + 1 and nextFill is the position itself: a read there fills
// from nextFill, which is the end again and delivers nothing.
void SettleAtEnd(ByteStream *s, int32_t position) {
    if (position < s->bufBase) {  // not expressible from this window
        s->bufLast = -1;
        s->bufBase = position;
    }
    s->bufPos = position - s->bufBase;
    s->nextFill = static_cast<uint32_t>(position);
    s->bufLimit = kFileBufferSize - 1;
}

// Moves to target inside the window held. A file stream continues filling
// after its window, which a parked stream had left for its end.
int32_t SeekInWindow(ByteStream *s, int32_t target) {
    s->bufPos = target - s->bufBase;
    if (!StreamIsMemory(s)) s->nextFill = static_cast<uint32_t>(s->bufBase + s->bufLast + 1);
    return target;
}

bool UsesSpare(const ByteStream *s) { return s->spareOwner == s; }

// When target lies in the spare window, that window becomes the stream's and
// the one it held becomes the spare: no I/O.
bool SwapToSpare(ByteStream *s, int32_t target) {
    if (!UsesSpare(s) || s->spare == nullptr || s->spareLast < 0 || target < s->spareBase ||
        static_cast<int64_t>(target) > static_cast<int64_t>(s->spareBase) + s->spareLast)
        return false;
    uint8_t *buffer = s->buffer;
    const int32_t base = s->bufBase, last = s->bufLast;
    s->buffer = s->spare;
    s->bufBase = s->spareBase;
    s->bufLast = s->spareLast;
    s->spare = buffer;
    s->spareBase = base;
    s->spareLast = last;
    s->bufPos = target - s->bufBase;
    s->nextFill = static_cast<uint32_t>(s->bufBase + s->bufLast + 1);
    s->bufLimit = kFileBufferSize - 1;
    return true;
}

// A file stream positioned at target, outside its window: the spare window
// or a refill from there, unless there is nothing to read.
int32_t SeekFileTo(ByteStream *s, int64_t target) {
    if (target < 0) return Refuse(s);
    if (target > INT32_MAX) target = INT32_MAX;
    const auto t = static_cast<int32_t>(target);
    if (SwapToSpare(s, t)) return t;
    if (AtKnownEnd(s, t)) {
        SettleAtEnd(s, t);
        return t;
    }
    s->nextFill = static_cast<uint32_t>(t);
    if (StreamFill(s) < 0) return Refuse(s);
    return t;
}

}  // namespace

ByteStream *StreamOpenFile(const char *path, const StreamDescriptor *descriptor) {
    ByteStream *s = NewStream();
    if (s == nullptr) return nullptr;

    if (descriptor != nullptr && descriptor->callback != nullptr) {
        s->callback = descriptor->callback;
        char empty[1] = {0};
        uint64_t h = s->callback(reinterpret_cast<uint64_t>(descriptor->context), kOpOpen,
                                 path != nullptr ? const_cast<char *>(path) : empty, 0);
        if (h != 0) {
            s->cbHandle = h;
            return s;
        }
        s->callback = nullptr;  // declined: go on as if no callback was given
    }

    if (path != nullptr && path[0] != '\0') {
        s->ownsBuffer = 1;
        // The size is the length the open measured: no seeks, nothing read.
        s->handle = FileOpenRead(path, &s->size);
        if (s->handle == kNoFile) {
            MemFree(s);
            return nullptr;
        }
        s->buffer = static_cast<uint8_t *>(MemAllocBuffer(kFileBufferSize));
        if (s->buffer == nullptr) {
            FileClose(s->handle);
            MemFree(s);
            return nullptr;
        }
        s->bufPos = 0;
        s->bufLast = -1;
        s->bufLimit = kFileBufferSize - 1;
        s->bufBase = 0;
        s->nextFill = 0;
        s->spareLast = -1;
        s->spareOwner = s;
        return s;
    }

    if (descriptor != nullptr) {
        // The memory stream delivers exactly `length` bytes, in place. Stream
        // positions are signed 32-bit, so a block beyond that range is seen as
        // its first 0x7FFFFFFF bytes.
        uint32_t length = descriptor->length > INT32_MAX ? INT32_MAX : descriptor->length;
        if (length > 0) {
            s->buffer = const_cast<uint8_t *>(
                *static_cast<const uint8_t *const *>(descriptor->context));
        }
        auto last = static_cast<int32_t>(length) - 1;
        s->bufPos = 0;
        s->bufLast = last;
        s->bufLimit = last;
        s->bufBase = 0;
        s->nextFill = kMemoryStream;
        s->size = static_cast<int32_t>(length);
        return s;
    }

    MemFree(s);
    return nullptr;
}

int32_t StreamRead(ByteStream *stream, void *destination, int32_t count) {
    if (stream == nullptr) return 0;
    if (stream->callback != nullptr) return CallbackRead(stream, destination, count);
    if (stream->chained != 0) return ChainRead(stream, destination, count);
    if (count <= 0) return 0;

    auto *out = static_cast<uint8_t *>(destination);
    int32_t copied = 0;
    while (copied < count) {
        if (stream->bufPos > stream->bufLast) {
            int32_t n = StreamFill(stream);
            if (n == 0) break;
            if (n < 0) {
                stream->error = -1;
                return -1;
            }
        }
        int32_t avail = stream->bufLast - stream->bufPos + 1;
        int32_t chunk = count - copied < avail ? count - copied : avail;
        std::memcpy(out + copied, stream->buffer + stream->bufPos, static_cast<size_t>(chunk));
        stream->bufPos += chunk;
        copied += chunk;
    }
    return copied;
}

int32_t StreamFill(ByteStream *stream) {
    if (StreamIsMemory(stream)) return 0;
    if (AtKnownEnd(stream, stream->nextFill)) {
        SettleAtEnd(stream, static_cast<int32_t>(stream->nextFill));
        return 0;
    }
    // The window held is kept as the spare: the fill goes to the spare
    // buffer (made on the first such fill), and the two change places.
    uint8_t *into = stream->buffer;
    if (UsesSpare(stream) && stream->bufLast >= 0) {
        if (stream->spare == nullptr) {
            stream->spare = static_cast<uint8_t *>(MemAllocBuffer(kFileBufferSize));
            stream->spareLast = -1;
        }
        if (stream->spare != nullptr) into = stream->spare;
    }
    // One positioned read where a seek and a read would be two.
    int32_t n = FileReadAt(stream->handle, stream->nextFill, into, kFileBufferSize);
    if (n < 0) {
        stream->error = -1;
        return -1;
    }
    if (into != stream->buffer) {
        stream->spare = stream->buffer;
        stream->spareBase = stream->bufBase;
        stream->spareLast = stream->bufLast;
        stream->buffer = into;
    }
    stream->bufPos = 0;
    stream->bufLast = n - 1;
    stream->bufBase = static_cast<int32_t>(stream->nextFill);
    stream->nextFill += static_cast<uint32_t>(n);
    stream->bufLimit = kFileBufferSize - 1;
    return n;
}

int32_t StreamSeek(ByteStream *stream, int32_t offset, int origin) {
    if (stream == nullptr) return -1;
    if (stream->callback != nullptr) {
        return CallbackSeek(stream, offset, static_cast<uint32_t>(origin));
    }
    if (stream->chained != 0) return ChainSeek(stream, offset, origin);

    int64_t here = static_cast<int64_t>(stream->bufBase) + stream->bufPos;
    if (origin == 1 && offset == 0) return static_cast<int32_t>(here);

    if (origin == 0 || origin == 1) {
        int64_t target = origin == 0 ? offset : here + offset;
        if (target < 0 || target > stream->size) return Refuse(stream);
        auto t = static_cast<int32_t>(target);
        if (stream->bufBase <= t && target <= static_cast<int64_t>(stream->bufBase) + stream->bufLast) {
            return SeekInWindow(stream, t);
        }
        if (StreamIsMemory(stream)) {
            stream->bufPos = t;
            return t;
        }
        return SeekFileTo(stream, t);
    }

    if (origin == 2) {
        if (StreamIsMemory(stream)) {
            int64_t target = static_cast<int64_t>(stream->bufLast) + 1 + offset;
            if (target < 0 || target > INT32_MAX) return Refuse(stream);
            stream->bufPos = static_cast<int32_t>(target);
            return stream->bufPos;
        }
        if (stream->size >= 0 && stream->size < INT32_MAX) {
            // The end is known: the target may lie in the window held.
            int64_t target = static_cast<int64_t>(stream->size) + offset;
            if (target >= 0 && target <= static_cast<int64_t>(stream->bufBase) + stream->bufLast &&
                target >= stream->bufBase) {
                return SeekInWindow(stream, static_cast<int32_t>(target));
            }
            return SeekFileTo(stream, target);
        }
        // Too long for the known length: ask the file where its end is.
        return SeekFileTo(stream, FileSeek(stream->handle, offset, 2));
    }

    return Refuse(stream);
}

int32_t StreamClose(ByteStream *stream) {
    if (stream == nullptr) return -1;
    int32_t result = 0;
    if (stream->callback != nullptr) {
        stream->callback(stream->cbHandle, kOpClose, nullptr, 0);
    } else if (!StreamIsMemory(stream) && stream->handle != kNoFile) {
        // Read-only: nothing to flush.
        result = FileClose(stream->handle) == 0 ? 0 : -1;
        MemFree(stream->buffer);
        if (UsesSpare(stream)) MemFree(stream->spare);
    }
    MemFree(stream);
    return result;
}

}  // namespace orv
