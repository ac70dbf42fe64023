// SPDX-License-Identifier: MIT
// Descriptions of a memory source, and of the same bytes through a host
// callback that delivers a few bytes a read: the code is always the
// identifying call's, a described source always has a format, and both
// sources give the same description. The formats beyond the built-in list
// read past the header (tails, central directories, volume descriptors), so
// the callback's short reads and seeks are part of what is fuzzed.
#include <algorithm>
#include <cstring>

#include "fuzz_common.h"
#include "orvtype/orvtype.h"

namespace {

struct Host {
    const uint8_t *data;
    int64_t size, pos = 0;
    uint32_t chunk;
};

uint64_t HostCallback(uint64_t handleOrContext, uint32_t operation, void *data, uint32_t count) {
    auto *host = reinterpret_cast<Host *>(handleOrContext);
    switch (operation) {
        case ORV_OP_OPEN: return handleOrContext;
        case ORV_OP_READ: {
            const int64_t want = std::min<int64_t>(count, host->chunk);
            const int64_t n = host->pos >= host->size ? 0 : std::min<int64_t>(want, host->size - host->pos);
            if (n > 0) std::memcpy(data, host->data + host->pos, static_cast<size_t>(n));
            host->pos += n;
            return static_cast<uint64_t>(n);
        }
        case ORV_OP_SEEK: {
            int32_t offset;
            std::memcpy(&offset, data, sizeof offset);
            const int64_t base = count == ORV_SEEK_SET ? 0 : count == ORV_SEEK_CUR ? host->pos : host->size;
            if (base + offset < 0) return static_cast<uint64_t>(-1);
            host->pos = base + offset;
            return static_cast<uint64_t>(host->pos);
        }
        default: return 0;
    }
}

bool Same(const char *a, const char *b) { return a == b || (a != nullptr && b != nullptr && std::strcmp(a, b) == 0); }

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

    Host host{data, static_cast<int64_t>(size), 0, 1 + static_cast<uint32_t>(size % 13)};
    ORVDescription c{};
    c.size = sizeof c;
    ORVDescribe(nullptr, "", nullptr, 0, &host, HostCallback, &c);
    orvfuzz::Check(c.code == d.code && c.origin == d.origin && Same(c.format, d.format) && Same(c.name, d.name) &&
                       Same(c.charset, d.charset),
                   "callback and memory sources described apart");
    orvfuzz::CheckNothingLive(live0);
    return 0;
}
