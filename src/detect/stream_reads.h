// Small reads shared by the Stream-kind detectors.
#pragma once

#include <cstdint>
#include <cstring>

#include "stream/byte_stream.h"

namespace orv {

// Reads count bytes; those that do not arrive (or all, after a failure)
// count as zero. Returns the number that arrived.
inline int32_t ReadZeroFilled(ByteStream *stream, uint8_t *destination, int32_t count) {
    int32_t got = StreamRead(stream, destination, count);
    if (got < 0) got = 0;
    std::memset(destination + got, 0, static_cast<size_t>(count - got));
    return got;
}

// The first four bytes of a compound document: D0 CF 11 E0.
inline bool IsCompoundSignature(const uint8_t *bytes, int32_t length) {
    return length >= 4 && bytes[0] == 0xD0 && bytes[1] == 0xCF && bytes[2] == 0x11 && bytes[3] == 0xE0;
}

}  // namespace orv
