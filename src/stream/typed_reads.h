// SPDX-License-Identifier: MIT
// Arrays of 16-bit and 32-bit integers stored least significant byte first,
// read from a stream and stored as host integers. Any stream type with a
// StreamRead(S *, void *, int32_t) serves: a source stream, or a stream
// inside a compound document.
#pragma once

#include <climits>
#include <cstdint>
#include <cstring>

#include "stream/byte_stream.h"
#include "stream/bytes.h"

namespace orv {

// Turns count values of `width` (2 or 4) bytes, stored least significant
// byte first, into host integers in place.
inline void HostOrderInPlace(uint8_t *p, int32_t count, int32_t width) {
    for (int32_t i = 0; i < count; ++i, p += width) {
        if (width == 2) {
            const uint16_t v = LoadLe16(p);
            std::memcpy(p, &v, sizeof v);
        } else {
            const uint32_t v = LoadLe32(p);
            std::memcpy(p, &v, sizeof v);
        }
    }
}

// Reads count bytes; those that do not arrive (or all, after a failure) read
// as zero.
template <class Stream>
void StreamReadZeroFilled(Stream *stream, uint8_t *destination, int32_t count) {
    int32_t got = StreamRead(stream, destination, count);
    if (got < 0) got = 0;
    std::memset(destination + got, 0, static_cast<size_t>(count - got));
}

// Reads count values of `width` (2 or 4) bytes and converts them in place.
// Returns count when all arrived, else 0; bytes that did arrive stay as read.
// A count whose byte total does not fit a stream read reads nothing.
template <class Stream>
int32_t StreamReadLittleEndian(Stream *stream, void *destination, int32_t count, int32_t width) {
    if (count <= 0 || count > INT32_MAX / width) return 0;
    const int32_t bytes = count * width;
    if (StreamRead(stream, destination, bytes) != bytes) return 0;
    HostOrderInPlace(static_cast<uint8_t *>(destination), count, width);
    return count;
}

// Reads count 16-bit values into destination (any alignment).
template <class Stream>
int32_t StreamReadShorts(Stream *stream, void *destination, int32_t count) {
    return StreamReadLittleEndian(stream, destination, count, 2);
}

// The same for 32-bit values.
template <class Stream>
int32_t StreamReadLongs(Stream *stream, void *destination, int32_t count) {
    return StreamReadLittleEndian(stream, destination, count, 4);
}

}  // namespace orv
