// SPDX-License-Identifier: MIT
#include "stream/byte_stream.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <initializer_list>

#include "platform/memory.h"

namespace orv {

namespace {

// Keeps the first failure's reason.
int32_t Failed(ByteStream *s, int32_t error) {
    if (s->error == 0) s->error = error;
    return -1;
}

// Seeks from the start or the current position of a file or memory stream:
// the target must lie within [0, size].
int32_t SeekWithin(ByteStream *s, int32_t offset, int origin) {
    const int64_t target = (origin == 0 ? 0 : static_cast<int64_t>(s->position)) + offset;
    if (target < 0 || target > s->size) return -1;
    s->position = static_cast<int32_t>(target);
    return s->position;
}

// ---- Memory: the caller's bytes, read in place.

int32_t MemoryRead(ByteStream *s, void *destination, int32_t count) {
    if (count <= 0 || s->position >= s->size) return 0;
    const int32_t avail = s->size - s->position;
    const int32_t n = count < avail ? count : avail;
    std::memcpy(destination, s->bytes + s->position, static_cast<size_t>(n));
    s->position += n;
    return n;
}

int32_t MemorySeek(ByteStream *s, int32_t offset, int origin) {
    if (origin == 1 && offset == 0) return s->position;
    if (origin == 0 || origin == 1) return SeekWithin(s, offset, origin);
    if (origin != 2) return -1;
    const int64_t target = static_cast<int64_t>(s->size) + offset;
    if (target < 0 || target > INT32_MAX) return -1;
    s->position = static_cast<int32_t>(target);
    return s->position;
}

int32_t MemoryClose(ByteStream *) { return 0; }

const uint8_t *MemoryPrefetch(ByteStream *s, int32_t length, uint8_t *, int32_t *delivered) {
    s->position = length;
    *delivered = length;
    return s->bytes;
}

HeldBytes MemoryHeld(const ByteStream *s) {
    if (s->position >= s->size) return {nullptr, 0};
    return {s->bytes + s->position, s->size - s->position};
}

constexpr StreamOps kMemoryOps{MemoryRead, MemorySeek, MemoryClose, MemoryPrefetch, MemoryHeld, true, nullptr,
                               0,          0};

// ---- Windows: a file and a callback are read through windows (`headWindow`
// bytes at 0, `window` elsewhere), one read of the source each (`readAt`).

// The end is known from open for a file, except for one too long for the
// 32-bit positions (its size reads 0x7FFFFFFF, and bytes lie beyond); a
// host's size is its claim, so a host is asked even past it.
bool AtKnownEnd(const ByteStream *s, int64_t position) {
    return s->ops->sizeMeasured && s->size < INT32_MAX && position >= s->size;
}

bool Holds(const FileWindow &w, int64_t position) {
    return w.length > 0 && position >= w.base && position < static_cast<int64_t>(w.base) + w.length;
}

// Reads the window at `base`: the bytes read, or -1.
int32_t ReadWindow(ByteStream *s, FileWindow *w, int32_t base, int32_t length) {
    const int32_t n = s->ops->readAt(s, base, w->bytes, length);
    w->base = base;
    w->length = n < 0 ? 0 : n;
    return n;
}

bool MakeMoving(ByteStream *s) {
    if (s->moving.bytes == nullptr)
        s->moving.bytes = static_cast<uint8_t *>(MemAllocBuffer(static_cast<size_t>(s->ops->window)));
    if (s->moving.bytes == nullptr) Failed(s, ENOMEM);
    return s->moving.bytes != nullptr;
}

// Fills a window that holds `position`: the bytes read, 0 at the end, -1 on
// failure. The head window is filled from 0 by the first fill inside its
// reach, every other fill goes to the moving window, made on the first such
// fill. A window within reach of the end (known, or claimed by a host) ends
// there, so that the looks at an archive's end record and at the directory
// before it share one read.
int32_t Fill(ByteStream *s, int32_t position) {
    const int32_t window = s->ops->window;
    int32_t n;
    if (s->head.length == 0 && position < s->ops->headWindow) {
        n = ReadWindow(s, &s->head, 0, s->ops->headWindow);
        if (n <= 0 || Holds(s->head, position)) return n;
    } else {
        if (!MakeMoving(s)) return -1;
        if (s->size >= 0 && s->size < INT32_MAX && position < s->size && s->size - position < window) {
            n = ReadWindow(s, &s->moving, s->size > window ? s->size - window : 0, window);
            if (n <= 0 || Holds(s->moving, position)) return n;
        }
    }
    // A read that stopped short of the position (the source is shorter than
    // it was or than claimed): the window at the position itself.
    if (!MakeMoving(s)) return -1;
    return ReadWindow(s, &s->moving, position, window);
}

int32_t WindowRead(ByteStream *s, void *destination, int32_t count) {
    if (count <= 0) return 0;
    auto *out = static_cast<uint8_t *>(destination);
    int32_t copied = 0;
    while (copied < count) {
        const int32_t p = s->position;
        const FileWindow *w = Holds(s->head, p) ? &s->head : Holds(s->moving, p) ? &s->moving : nullptr;
        if (w == nullptr) {
            if (AtKnownEnd(s, p)) break;
            const int32_t n = Fill(s, p);
            if (n < 0) return -1;
            if (n == 0) break;
            continue;
        }
        const int64_t avail = static_cast<int64_t>(w->base) + w->length - p;
        const int32_t chunk = count - copied < avail ? count - copied : static_cast<int32_t>(avail);
        std::memcpy(out + copied, w->bytes + (p - w->base), static_cast<size_t>(chunk));
        copied += chunk;
        s->position = static_cast<int32_t>(static_cast<int64_t>(p) + chunk);
    }
    return copied;
}

// The header is the head window itself: no copy. Bytes a short read left
// out are zeroed in the buffer, beyond what the window delivers.
const uint8_t *WindowPrefetch(ByteStream *s, int32_t length, uint8_t *, int32_t *delivered) {
    s->position = 0;
    if (s->head.length == 0) Fill(s, 0);
    const int32_t got = s->head.length < length ? s->head.length : length;
    if (got < length) std::memset(s->head.bytes + got, 0, static_cast<size_t>(length - got));
    s->position = got;
    *delivered = got;
    return s->head.bytes;
}

HeldBytes WindowHeld(const ByteStream *s) {
    for (const FileWindow *w : {&s->head, &s->moving}) {
        if (Holds(*w, s->position))
            return {w->bytes + (s->position - w->base), static_cast<int64_t>(w->base) + w->length - s->position};
    }
    return {nullptr, 0};
}

// The head window, the caller's or a buffer of the stream's own.
bool TakeHead(ByteStream *s, uint8_t *window) {
    s->ownsHead = window == nullptr;
    s->head.bytes = window != nullptr ? window : static_cast<uint8_t *>(MemAllocBuffer(kHeadWindowSize));
    return s->head.bytes != nullptr;
}

void FreeWindows(ByteStream *s) {
    if (s->ownsHead) MemFree(s->head.bytes);
    MemFree(s->moving.bytes);
}

// ---- File: each window one positioned read.

int32_t FileReadWindowAt(ByteStream *s, int32_t base, uint8_t *destination, int32_t length) {
    const int32_t n = FileReadAt(s->handle, base, destination, length);
    if (n < 0) Failed(s, FileLastError());
    return n;
}

int32_t FileSeekTo(ByteStream *s, int32_t offset, int origin) {
    if (origin == 1 && offset == 0) return s->position;
    if (origin == 0 || origin == 1) return SeekWithin(s, offset, origin);
    if (origin != 2) return -1;
    int64_t target;
    if (s->size < INT32_MAX) {
        // The end is known; a target past it is kept (reads there deliver
        // nothing), cut to the 32-bit positions.
        target = static_cast<int64_t>(s->size) + offset;
    } else {
        // Too long for the known length: ask the file where its end is.
        target = FileSeek(s->handle, offset, 2);
    }
    if (target < 0) return -1;
    s->position = target > INT32_MAX ? INT32_MAX : static_cast<int32_t>(target);
    return s->position;
}

int32_t FileCloseStream(ByteStream *s) {
    // Read-only: nothing to flush.
    const int32_t result = FileClose(s->handle) == 0 ? 0 : -1;
    FreeWindows(s);
    return result;
}

constexpr StreamOps kFileOps{WindowRead, FileSeekTo,       FileCloseStream, WindowPrefetch, WindowHeld,
                             true,       FileReadWindowAt, kHeadWindowSize, kFileBufferSize};

// ---- Callback: windows read through the host's seeks and reads.

int32_t HostSeek(ByteStream *s, int32_t offset, int origin) {
    return static_cast<int32_t>(s->callback(s->cbHandle, kOpSeek, &offset, static_cast<uint32_t>(origin)));
}

// A window from the host: a seek to `base` unless it stands there, then its
// reads until the window is full, its claimed end is reached, or it
// delivers nothing (hosts may deliver fewer bytes than asked before their
// end, as read(2) does). Results are the signed low 32 bits; a host that
// claims more than it was asked for is cut to the count asked, so that no
// caller trusts bytes that were never stored. The window is zeroed first:
// bytes a host claims but never stored read as zero.
int32_t CallbackReadWindowAt(ByteStream *s, int32_t base, uint8_t *destination, int32_t length) {
    if (s->hostAt != base) {
        const int32_t at = HostSeek(s, base, 0);
        s->hostAt = at >= 0 ? at : -1;
        if (at != base) return Failed(s, EIO);
    }
    std::memset(destination, 0, static_cast<size_t>(length));
    int32_t total = 0;
    while (total < length) {
        const int32_t want = length - total;
        auto got = static_cast<int32_t>(
            s->callback(s->cbHandle, kOpRead, destination + total, static_cast<uint32_t>(want)));
        // A host may say why with -errno; the protocol's own failure is -1.
        if (got < 0) {
            s->hostAt = -1;
            return Failed(s, got < -1 && got != INT32_MIN ? -got : EIO);
        }
        if (got == 0) break;
        if (got > want) got = want;
        total += got;
        // A window may reach past the last 32-bit position, as a file's
        // does; the host then stands where no seek can name.
        const int64_t at = int64_t{base} + total;
        s->hostAt = at <= INT32_MAX ? static_cast<int32_t>(at) : -1;
        if (s->size >= 0 && at >= s->size) break;
    }
    return total;
}

// A target within the size the host last answered is taken as the host
// takes it, without asking; any other seek is the host's, from where the
// stream stands.
int32_t CallbackSeek(ByteStream *s, int32_t offset, int origin) {
    if (origin < 0 || origin > 2) return -1;
    const int64_t from = origin == 0 ? 0 : origin == 1 ? s->position : s->size;
    const int64_t target = from + offset;
    if (s->size >= 0 && target >= 0 && target <= s->size) {
        s->position = static_cast<int32_t>(target);
        return s->position;
    }
    if (origin == 1 && s->hostAt != s->position) {
        const int32_t at = HostSeek(s, s->position, 0);
        s->hostAt = at >= 0 ? at : -1;
        if (at != s->position) return -1;
    }
    const int32_t at = HostSeek(s, offset, origin);
    s->hostAt = at >= 0 ? at : -1;
    if (at >= 0) {
        s->position = at;
        if (origin == 2 && offset == 0) s->size = at;
    }
    return at;
}

int32_t CallbackClose(ByteStream *s) {
    s->callback(s->cbHandle, kOpClose, nullptr, 0);
    FreeWindows(s);
    return 0;
}

// A host's size may be wrong: not measured.
constexpr StreamOps kCallbackOps{WindowRead, CallbackSeek,         CallbackClose,   WindowPrefetch, WindowHeld,
                                 false,      CallbackReadWindowAt, kHostWindowSize, kHostWindowSize};

}  // namespace

bool StreamOpenCallback(ByteStream *s, StreamCallback callback, void *context, const char *path,
                        uint8_t *window) {
    *s = ByteStream{};
    char empty[1] = {0};
    const uint64_t h = callback(reinterpret_cast<uint64_t>(context), kOpOpen,
                                path != nullptr ? const_cast<char *>(path) : empty, 0);
    if (h == 0) return false;
    s->callback = callback;
    s->cbHandle = h;
    s->size = -1;
    if (!TakeHead(s, window)) {
        callback(h, kOpClose, nullptr, 0);
        *s = ByteStream{};
        s->error = ENOMEM;
        return false;
    }
    s->ops = &kCallbackOps;
    return true;
}

bool StreamOpenFile(ByteStream *s, const char *path, uint8_t *window) {
    *s = ByteStream{};
    // The size is the length the open measured: no seeks, nothing read.
    s->handle = FileOpenRead(path, &s->size);
    if (s->handle == kNoFile) {
        s->error = FileLastError();
        return false;
    }
    if (!TakeHead(s, window)) {
        FileClose(s->handle);
        *s = ByteStream{};
        s->error = ENOMEM;
        return false;
    }
    s->ops = &kFileOps;
    return true;
}

bool StreamOpenMemory(ByteStream *s, const void *bytes, uint32_t length) {
    *s = ByteStream{};
    if (bytes == nullptr && length != 0) {
        s->error = EINVAL;
        return false;
    }
    const uint32_t held = length > INT32_MAX ? INT32_MAX : length;
    if (held > 0) s->bytes = static_cast<const uint8_t *>(bytes);
    s->size = static_cast<int32_t>(held);
    s->ops = &kMemoryOps;
    return true;
}

int32_t StreamClose(ByteStream *stream) {
    if (stream == nullptr || stream->ops == nullptr) return -1;
    const int32_t result = stream->ops->close(stream);
    *stream = ByteStream{};
    return result;
}

}  // namespace orv
