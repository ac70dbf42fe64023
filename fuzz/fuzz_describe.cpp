// SPDX-License-Identifier: MIT
// Descriptions of a memory source, and of the same bytes through a host
// callback that delivers a few bytes a read: the code is always the
// identifying call's, a described source always has a format, and where the
// two sources get the same code (a few families answer by the source's
// kind) they get the same description. The formats beyond the built-in list
// read past the header (tails, central directories, volume descriptors), so
// the callback's short reads and seeks are part of what is fuzzed.
#include <algorithm>
#include <cstring>

#include "fuzz_common.h"
#include "orvtype/orvtype.h"
#include "orvtype/orvtype_static.h"

namespace {

// The input through the callback protocol, a few bytes a read.
struct Host {
    const uint8_t *data;
    int64_t size;
    uint32_t chunk;
    int64_t position = 0;
    bool Open(const char *) { return true; }
    int64_t ReadAt(int64_t at, void *to, uint32_t count) {
        const int64_t n = at >= size ? 0 : std::min<int64_t>({count, chunk, size - at});
        if (n > 0) std::memcpy(to, data + at, static_cast<size_t>(n));
        return n;
    }
    int64_t Size() const { return size; }
    void Close() {}
};

bool Same(const char *a, const char *b) {
    return a == b || (a != nullptr && b != nullptr && std::strcmp(a, b) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const int64_t live0 = orvfuzz::LiveBlocks();
    ORVMemorySource memory{size != 0 ? data : nullptr, static_cast<uint32_t>(size)};
    ORVDescription d{};
    d.size = sizeof d;
    const uint16_t code = ORVDescribe(nullptr, "", nullptr, 0, &memory, nullptr, &d);
    orvfuzz::Check(code == ORVGetFileType(nullptr, "", &memory, nullptr), "the description changed the code");
    orvfuzz::Check(code == d.code && d.opened == 1 && d.format != nullptr && d.name != nullptr,
                   "an opened source without a format");
    orvfuzz::Check(size == 0 || d.origin != ORV_ORIGIN_EMPTY, "bytes described as empty");
    orvfuzz::CheckNothingLive(live0);

    Host host{data, static_cast<int64_t>(size), 1 + static_cast<uint32_t>(size % 13)};
    ORVDescription c{};
    c.size = sizeof c;
    const uint16_t byCallback = ORVDescribe(nullptr, "", nullptr, 0, &host, orvtype::StreamCallback<Host>, &c);
    orvfuzz::Check(byCallback == ORVGetFileType(nullptr, "", &host, orvtype::StreamCallback<Host>),
                   "the description changed the callback's code");
    orvfuzz::Check(c.code != d.code || (c.origin == d.origin && Same(c.format, d.format) &&
                                        Same(c.name, d.name) && Same(c.charset, d.charset)),
                   "callback and memory sources described apart");
    orvfuzz::CheckNothingLive(live0);
    return 0;
}
