// SPDX-License-Identifier: MIT
// A host callback whose k-th operation fails, for every k: an open that
// declines, a read or a seek that returns -1, a close that reports failure;
// once, and as a host that fails from then on. Nothing may crash, no heap
// block and no descriptor may be left behind, and every handle the library opened is closed exactly once, with no
// operation on a handle after its close.
#include <gtest/gtest.h>

#include "support/open_source.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "front/driver.h"
#include "front/family_table.h"
#include "platform/memory_fault.h"
#include "stream/byte_stream.h"
#include "support/compound_builder.h"
#include "support/hooks.h"
#include "support/sources.h"

namespace {

using orvtest::Bytes;

// An in-memory host that serves `data` through the library's callback, counts the operations and
// makes a chosen one fail. A clean run with `failAt` 0 yields the number of operations; later runs
// with a new host each set `failAt` to one of them. Afterwards the open handles and `misuse` show
// whether the library kept to the protocol.
struct FaultyHost {
    Bytes data;
    // Upper limit for a single read. A small value forces short reads: with 3, a request for 7
    // bytes gets 3 and the caller has to ask again.
    uint32_t maxChunk = 0xFFFFFFFFu;
    uint64_t failAt = 0;   // 0: nothing fails
    bool lasting = false;  // fail every operation from failAt on
    uint64_t ops = 0;
    std::array<uint64_t, 6> opsOfKind{};  // by operation number
    // Stays 0 until operation `failAt` is reached, which is how a run that never got that far is
    // noticed.
    uint32_t failedKind = 0;              // operation that was made to fail
    struct Handle {
        int64_t pos;
        bool open;
    };
    // Entries are never erased, only marked closed. An index thus belongs to one open for good,
    // and use after close is told apart from use of a new handle.
    std::vector<Handle> handles;
    int misuse = 0;  // operations on unknown or closed handles, writes

    explicit FaultyHost(Bytes bytes) : data(std::move(bytes)) {}

    int OpenHandles() const {
        int n = 0;
        for (const Handle &h : handles) n += h.open ? 1 : 0;
        return n;
    }

    // Counts first and compares afterwards, so operations are numbered from 1. With `failAt` 3,
    // operations 1 and 2 succeed and 3 fails; operation 4 succeeds again unless `lasting` is set.
    // Only operation `failAt` itself is recorded in `failedKind`, not the failures that follow it.
    bool Fails(uint32_t operation) {
        ++ops;
        if (operation < opsOfKind.size()) ++opsOfKind[operation];
        if (failAt == 0 || ops < failAt || (!lasting && ops != failAt)) return false;
        if (ops == failAt) failedKind = operation;
        return true;
    }

    Handle *Find(uint64_t handle) {
        // The lower bound is tested first because the subtraction is unsigned and would wrap.
        // 0x1000 maps to index 0; with one entry, 0x1001 is already unknown.
        if (handle < kFirstHandle || handle - kFirstHandle >= handles.size()) return nullptr;
        Handle *h = &handles[handle - kFirstHandle];
        return h->open ? h : nullptr;
    }

    static constexpr uint64_t kFirstHandle = 0x1000;
    // Operations other than open receive only the handle, not the context, so the callback finds
    // its host here. It is per thread: the library has to call back on the thread that set it.
    static thread_local FaultyHost *current;

    // Open returns a handle, or 0 to decline. Read returns the bytes delivered, seek the new
    // position and close 0; for these three, all bits set, which is -1, means failure.
    static uint64_t Callback(uint64_t handleOrContext, uint32_t operation, void *data, uint32_t count) {
        FaultyHost *host = current;
        const uint64_t fail = ~uint64_t{0};
        if (operation == ORV_OP_OPEN) {
            // For an open the first argument is the context given to the library, which must
            // arrive unchanged.
            if (reinterpret_cast<FaultyHost *>(handleOrContext) != host) ++host->misuse;
            if (host->Fails(operation)) return 0;
            host->handles.push_back({0, true});
            return kFirstHandle + host->handles.size() - 1;
        }
        Handle *h = host->Find(handleOrContext);
        // Such a call is not counted in `ops`, so it cannot shift the number of the operation that
        // is to fail.
        if (h == nullptr) {
            ++host->misuse;
            return fail;
        }
        const bool fails = host->Fails(operation);
        switch (operation) {
            case ORV_OP_READ: {
                if (fails) return fail;
                int64_t size = static_cast<int64_t>(host->data.size());
                int64_t want = count < host->maxChunk ? count : host->maxChunk;
                // At or past the end nothing is delivered. With 20 bytes, position 18 and a want
                // of 3, the result is 2.
                int64_t n = h->pos >= size ? 0 : std::min<int64_t>(want, size - h->pos);
                if (n > 0) std::memcpy(data, host->data.data() + h->pos, static_cast<size_t>(n));
                h->pos += n;
                return static_cast<uint64_t>(n);
            }
            case ORV_OP_SEEK: {
                if (fails) return fail;
                // For a seek, `data` points to the signed 32-bit offset and `count` carries the
                // origin.
                int32_t offset = *static_cast<int32_t *>(data);
                int64_t base = count == ORV_SEEK_SET   ? 0
                               : count == ORV_SEEK_CUR ? h->pos
                               : count == ORV_SEEK_END ? static_cast<int64_t>(host->data.size())
                                                       : -1;
                // An unknown origin gives base -1 and is refused here, as is a target before the
                // start. The position does not change then. Targets past the end are accepted,
                // which is why a read checks for them.
                if (base < 0 || base + offset < 0) return fail;
                h->pos = base + offset;
                return static_cast<uint64_t>(h->pos);
            }
            case ORV_OP_CLOSE:
                // Because the handle is closed even when failure is reported, a library that tried
                // the close again would be counted under `misuse`.
                h->open = false;  // gone whatever the host reports
                return fails ? fail : 0;
            default: ++host->misuse; return fail;
        }
    }
};
thread_local FaultyHost *FaultyHost::current = nullptr;

// Tells whether a code is one of the library's default types, an answer it may give when a failed
// operation hides the content.
bool IsDefaultCode(uint16_t code) {
    for (int i = 0; i < orv::kDefaultTypeCount; ++i) {
        if (orv::DefaultTypeCode(i) == code) return true;
    }
    return false;
}

struct Coverage {
    uint64_t runs = 0;
    std::array<uint64_t, 6> failedOfKind{};
};

// One identification through the host, checked for leaks and handle misuse.
uint16_t IdentifyThrough(FaultyHost &host, const char *path) {
    FaultyHost::current = &host;
    // Heap blocks and descriptors are compared with their numbers before the call, so whatever the
    // test itself already holds does not count as a leak.
    const int64_t live0 = orv::MemFaultCountsGet().live;
    const int fds0 = orvtest::OpenDescriptors();
    const uint16_t got = ORVGetFileType(nullptr, path, &host, &FaultyHost::Callback);
    EXPECT_EQ(orv::MemFaultCountsGet().live, live0) << "leak";
    EXPECT_EQ(orvtest::OpenDescriptors(), fds0) << "descriptor left open";
    EXPECT_EQ(host.OpenHandles(), 0) << "handle left open";
    EXPECT_EQ(host.misuse, 0) << "operation on a closed or unknown handle";
    FaultyHost::current = nullptr;
    return got;
}

// Fails each operation of the clean run in turn, alone and lasting.
Coverage CheckEveryOperationFails(const std::string &what, const Bytes &bytes, uint32_t maxChunk) {
    Coverage cov;
    FaultyHost clean(bytes);
    clean.maxChunk = maxChunk;
    // The clean run supplies both the answer to compare with and the number of operations to fail.
    // It goes through the same leak and handle checks.
    const uint16_t normal = IdentifyThrough(clean, "");
    const uint64_t total = clean.ops;
    EXPECT_EQ(clean.handles.size(), 1u) << what << ": the source is opened once";

    for (bool lasting : {false, true}) {
        for (uint64_t k = 1; k <= total; ++k) {
            SCOPED_TRACE(what + (lasting ? ": operations from " : ": operation ") + std::to_string(k) + " of " +
                         std::to_string(total));
            FaultyHost host(bytes);
            host.maxChunk = maxChunk;
            host.failAt = k;
            host.lasting = lasting;
            const uint16_t got = IdentifyThrough(host, "");
            // Up to operation k - 1 the host behaves exactly as in the clean run, so the library
            // should reach operation k. If it did not, nothing was tested and the run must not
            // count as covered.
            if (host.failedKind == 0) {
                ADD_FAILURE() << "operation k was not made";
                continue;
            }
            ++cov.runs;
            ++cov.failedOfKind[host.failedKind];
            switch (host.failedKind) {
                case ORV_OP_OPEN:
                    // Declined with no path: nothing to read, so no answer.
                    EXPECT_EQ(got, orv::kNoMatch);
                    // Once declined, the host must not be called again, not even to close.
                    EXPECT_EQ(host.ops, 1u);
                    break;
                case ORV_OP_CLOSE:
                    EXPECT_EQ(got, normal);  // the last operation: the answer stands
                    break;
                // A failed read or seek may have been unimportant, may leave no answer, or may
                // lead to a default type. What it must not do is turn the source into some other
                // specific type.
                default: EXPECT_TRUE(got == normal || got == orv::kNoMatch || IsDefaultCode(got)) << got;
            }
        }
    }
    return cov;
}

// A Windows bitmap header, a PostScript text, a GIF.
const struct {
    const char *name;
    Bytes bytes;
} kSources[] = {
    {"bitmap", {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 62, 0, 0, 0, 40, 0, 0, 0, 8, 0, 0, 0, 2, 0, 0,
                0,   1,   0,  1, 0, 0, 0, 0, 0, 8, 0,  0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"postscript", orvtest::ToBytes("%!PS-Adobe-3.0\n%%BoundingBox: 0 0 10 10\n%%EOF\n")},
    {"gif", orvtest::ToBytes("GIF89a\x01\x00\x01\x00\x80\x00\x00")},
};

TEST(CallbackFaults, EveryOperationOfPlainSources) {
    Coverage all;
    for (const auto &source : kSources) {
        // Each source is served once in reads as large as asked for and once in pieces of at most
        // three bytes, so that failures also fall between the parts of a split read.
        for (uint32_t chunk : {0xFFFFFFFFu, 3u}) {
            Coverage c = CheckEveryOperationFails(source.name, source.bytes, chunk);
            all.runs += c.runs;
            for (size_t i = 0; i < c.failedOfKind.size(); ++i) all.failedOfKind[i] += c.failedOfKind[i];
        }
    }
    // Every kind of operation the library asks for was made to fail.
    EXPECT_GT(all.failedOfKind[ORV_OP_OPEN], 0u);
    EXPECT_GT(all.failedOfKind[ORV_OP_READ], 0u);
    EXPECT_GT(all.failedOfKind[ORV_OP_SEEK], 0u);
    EXPECT_GT(all.failedOfKind[ORV_OP_CLOSE], 0u);
    std::printf("callback operations failed: %llu runs (open %llu, read %llu, seek %llu, close %llu)\n",
                static_cast<unsigned long long>(all.runs),
                static_cast<unsigned long long>(all.failedOfKind[ORV_OP_OPEN]),
                static_cast<unsigned long long>(all.failedOfKind[ORV_OP_READ]),
                static_cast<unsigned long long>(all.failedOfKind[ORV_OP_SEEK]),
                static_cast<unsigned long long>(all.failedOfKind[ORV_OP_CLOSE]));
}

TEST(CallbackFaults, EveryOperationOfACompoundDocument) {
    namespace cfb = orvtest::cfb;
    // The compound file format keeps streams below 4096 bytes in its mini stream. The 5000-byte
    // stream lies above that limit and the 8-byte one below it.
    const Bytes doc = cfb::Build(cfb::Streams({{"\x05SummaryInformation", cfb::Pattern(5000)},
                                               {"PowerPoint Document", {0x0F, 0x00, 0xE8, 0x03, 0, 0, 0, 0}}}))
                          .bytes;
    FaultyHost clean(doc);
    // Checked before the fault runs, since they compare against the clean answer and would say
    // little about compound documents if this one were not recognised as such.
    ASSERT_EQ(IdentifyThrough(clean, ""), 0xE308);
    Coverage c = CheckEveryOperationFails("presentation", doc, 0xFFFFFFFFu);
    EXPECT_GT(c.failedOfKind[ORV_OP_READ], 0u);
    EXPECT_GT(c.failedOfKind[ORV_OP_SEEK], 0u);
    std::printf("callback operations failed: %llu runs (open %llu, read %llu, seek %llu, close %llu)\n",
                static_cast<unsigned long long>(c.runs),
                static_cast<unsigned long long>(c.failedOfKind[ORV_OP_OPEN]),
                static_cast<unsigned long long>(c.failedOfKind[ORV_OP_READ]),
                static_cast<unsigned long long>(c.failedOfKind[ORV_OP_SEEK]),
                static_cast<unsigned long long>(c.failedOfKind[ORV_OP_CLOSE]));
}

// A host whose reads claim the whole count but store only its first byte.
uint64_t ClaimingHost(uint64_t handle, uint32_t operation, void *data, uint32_t count) {
    // Returns the context as the handle, so the context must not be null: 0 would decline the
    // open.
    if (operation == ORV_OP_OPEN) return handle;
    if (operation == ORV_OP_READ) {
        if (count > 0) static_cast<uint8_t *>(data)[0] = 'W';
        return count;
    }
    if (operation == ORV_OP_SEEK) return 0;
    return 0;
}

TEST(CallbackFaults, ClaimedButUnstoredBytesReadAsZero) {
    int context = 0;
    orv::ByteStream *s = orvtest::OpenCallbackStream(&ClaimingHost, &context);
    ASSERT_NE(s, nullptr);
    uint8_t buf[16];
    // Filled with a value other than zero, so a byte the stream failed to set shows up as 0xAA.
    std::memset(buf, 0xAA, sizeof buf);
    ASSERT_EQ(orv::StreamRead(s, buf, sizeof buf), 16);
    EXPECT_EQ(buf[0], 'W');
    // The host claimed 16 bytes and stored one. The other 15 must be zero, neither the caller's
    // old content nor whatever an internal buffer held before.
    for (size_t i = 1; i < sizeof buf; ++i) EXPECT_EQ(buf[i], 0) << i;
    orv::StreamClose(s);
}

TEST(CallbackFaults, DeclinedOpenWithPathReadsTheFile) {
    const Bytes &bytes = kSources[0].bytes;
    orvtest::TempFile file(bytes);
    FaultyHost clean(bytes);
    const uint16_t normal = IdentifyThrough(clean, "");
    FaultyHost host(bytes);
    // Only the open fails, as `lasting` is off. Were the library to call the host again, that call
    // would succeed, and the operation count below would reveal it.
    host.failAt = 1;
    // The file holds the same bytes as the host, so reading it by path must give the same answer
    // as the clean callback run.
    EXPECT_EQ(IdentifyThrough(host, file.path()), normal);
    EXPECT_EQ(host.ops, 1u) << "the callback is not called again";
}

}  // namespace
