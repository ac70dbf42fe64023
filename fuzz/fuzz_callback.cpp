// SPDX-License-Identifier: MIT
// Identification through a host callback whose behaviour the input's tail
// drives, one control byte per operation (cycled): normal, failing (-1),
// short, over-claiming, empty, odd results. The host checks what the
// library promises it: only the operations it offers, no operation on a
// handle after its close, every handle closed exactly once.
#include <cstring>
#include <vector>

#include "fuzz_common.h"
#include "orvtype/orvtype.h"

namespace {

struct Host {
    const uint8_t *data = nullptr;
    int64_t size = 0;
    const uint8_t *control = nullptr;
    size_t controlSize = 0;
    size_t step = 0;
    struct Handle {
        int64_t pos;
        bool open;
    };
    std::vector<Handle> handles;

    // The next control byte; all normal once a short script has run out
    // twice, so that a script does not have to spell out every operation.
    uint8_t Next() {
        if (controlSize == 0 || step >= controlSize * 2) return 0;
        return control[step++ % controlSize];
    }
};

constexpr uint64_t kFirstHandle = 0x5000;
thread_local Host *tHost = nullptr;

uint64_t Callback(uint64_t handleOrContext, uint32_t operation, void *data, uint32_t count) {
    Host *host = tHost;
    const uint8_t c = host->Next();
    const uint32_t kind = c & 7;
    const uint32_t arg = c >> 3;
    const uint64_t fail = ~uint64_t{0};
    if (operation == ORV_OP_OPEN) {
        orvfuzz::Check(handleOrContext == reinterpret_cast<uint64_t>(host), "open without the context");
        orvfuzz::Check(data != nullptr, "open without a path");
        if (kind == 1 || kind == 5) return 0;  // declined
        host->handles.push_back({0, true});
        return kFirstHandle + host->handles.size() - 1;
    }
    orvfuzz::Check(handleOrContext >= kFirstHandle && handleOrContext - kFirstHandle < host->handles.size(),
                   "operation on a handle never opened");
    Host::Handle &h = host->handles[handleOrContext - kFirstHandle];
    orvfuzz::Check(h.open, "operation on a closed handle");
    switch (operation) {
        case ORV_OP_READ: {
            if (kind == 1) return fail;
            if (kind == 4) return 0;
            if (kind == 6) return static_cast<uint64_t>(-2 - static_cast<int64_t>(arg));  // other negatives
            int64_t want = count;
            if (kind == 2) want = count / (2 + arg);  // short read
            int64_t n = h.pos >= host->size ? 0 : std::min<int64_t>(want, host->size - h.pos);
            if (n > 0) std::memcpy(data, host->data + h.pos, static_cast<size_t>(n));
            h.pos += n;
            if (kind == 3) return static_cast<uint64_t>(count) + 1 + arg * 97u;          // claims more than asked
            if (kind == 7) return (uint64_t{arg + 1} << 32) | static_cast<uint64_t>(n);  // high bits set
            return static_cast<uint64_t>(n);
        }
        case ORV_OP_SEEK: {
            orvfuzz::Check(data != nullptr, "seek without an offset");
            if (kind == 1) return fail;
            int32_t offset;
            std::memcpy(&offset, data, sizeof offset);
            int64_t base = count == ORV_SEEK_SET   ? 0
                           : count == ORV_SEEK_CUR ? h.pos
                           : count == ORV_SEEK_END ? host->size
                                                   : -1;
            if (base < 0 || base + offset < 0) return fail;
            if (kind == 2) return static_cast<uint64_t>(arg);                          // moves, reports a lie
            if (kind == 3) return static_cast<uint64_t>(base + offset) + 0x7FFFFFF0u;  // huge position
            if (kind == 6) return static_cast<uint64_t>(-2 - static_cast<int64_t>(arg));
            h.pos = base + offset;
            if (kind == 7) return (uint64_t{arg + 1} << 32) | static_cast<uint64_t>(h.pos);
            return static_cast<uint64_t>(h.pos);
        }
        case ORV_OP_CLOSE: h.open = false; return kind == 1 ? fail : 0;
        default: orvfuzz::Broken("write or unknown operation requested");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    orvfuzz::Split in = orvfuzz::SplitInput(data, size);
    Host host;
    host.data = in.source;
    host.size = static_cast<int64_t>(in.sourceSize);
    host.control = in.control;
    host.controlSize = in.controlSize;
    tHost = &host;
    const int64_t live0 = orvfuzz::LiveBlocks();
    const uint16_t code = ORVGetFileType(nullptr, "", &host, &Callback);
    tHost = nullptr;
    orvfuzz::Check(code == ORV_NO_MATCH || orvfuzz::IsDefaultCode(code), "answer not in the list");
    for (const Host::Handle &h : host.handles) orvfuzz::Check(!h.open, "handle left open");
    orvfuzz::CheckNothingLive(live0);
    return 0;
}
