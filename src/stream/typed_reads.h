// Arrays of 16-bit and 32-bit integers stored least significant byte first,
// read from a stream and stored as host integers.
#pragma once

#include <cstdint>

#include "stream/byte_stream.h"

namespace orv {

// Reads count 16-bit values into destination (any alignment). Returns count
// when all arrived, else 0; bytes that did arrive stay as read.
int32_t StreamReadShorts(ByteStream *stream, void *destination, int32_t count);

// The same for 32-bit values.
int32_t StreamReadLongs(ByteStream *stream, void *destination, int32_t count);

}  // namespace orv
