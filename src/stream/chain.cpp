#include "stream/chain.h"

namespace orv {

// Placeholder until the compound document reader lands: a chained stream
// delivers nothing.
int32_t ChainRead(ByteStream *, void *, int32_t) { return 0; }

int32_t ChainSeek(ByteStream *stream, int32_t, int origin) {
    if (origin < 0 || origin > 2) return -1;
    return static_cast<int32_t>(stream->chainPos);
}

}  // namespace orv
