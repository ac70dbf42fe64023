// Chained mode: a stream stored inside a compound document, read through its
// chain of 512-byte sectors or of 64-byte mini sectors.
#pragma once

#include <cstdint>

#include "stream/byte_stream.h"

namespace orv {

// Bytes delivered from chainPos on, at most count and never past chainSize.
int32_t ChainRead(ByteStream *stream, void *destination, int32_t count);

// Moves chainPos only, clamped to 0..chainSize: the new chainPos, or -1 for
// an origin other than 0, 1, 2.
int32_t ChainSeek(ByteStream *stream, int32_t offset, int origin);

}  // namespace orv
