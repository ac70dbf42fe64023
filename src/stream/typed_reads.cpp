#include "stream/typed_reads.h"

#include <climits>
#include <cstring>

namespace orv {

namespace {

// Reads count values of `width` bytes and converts them in place. A count
// whose byte total does not fit a stream read cannot be satisfied and reads
// nothing.
int32_t ReadLittleEndian(ByteStream *stream, void *destination, int32_t count, int32_t width) {
    if (count <= 0 || count > INT32_MAX / width) return 0;
    const int32_t bytes = count * width;
    if (StreamRead(stream, destination, bytes) != bytes) return 0;
    auto *p = static_cast<uint8_t *>(destination);
    for (int32_t i = 0; i < count; ++i, p += width) {
        if (width == 2) {
            const uint16_t v = static_cast<uint16_t>(p[0] | p[1] << 8);
            std::memcpy(p, &v, sizeof v);
        } else {
            const uint32_t v = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                               static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
            std::memcpy(p, &v, sizeof v);
        }
    }
    return count;
}

}  // namespace

int32_t StreamReadShorts(ByteStream *stream, void *destination, int32_t count) {
    return ReadLittleEndian(stream, destination, count, 2);
}

int32_t StreamReadLongs(ByteStream *stream, void *destination, int32_t count) {
    return ReadLittleEndian(stream, destination, count, 4);
}

}  // namespace orv
