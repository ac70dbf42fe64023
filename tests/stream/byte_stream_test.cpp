// SPDX-License-Identifier: MIT
// Reading and positioning of file, memory and callback streams.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/open_source.h"

#include "platform/file.h"
#include "stream/byte_stream.h"
#include "support/hooks.h"
#include "support/sources.h"

using orvtest::Bytes;
using orvtest::TempFile;

namespace {

Bytes Counting(size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 7 + 1);
    return b;
}

struct FileStream {
    TempFile file;
    orv::ByteStream *s;
    explicit FileStream(const Bytes &bytes) : file(bytes), s(orvtest::OpenFileStream(file.path())) {}
    ~FileStream() { orv::StreamClose(s); }
};

struct MemoryStream {
    orv::ByteStream stream;
    orv::ByteStream *s;
    explicit MemoryStream(const Bytes &b) {
        s = orv::StreamOpenMemory(&stream, b.data(), static_cast<uint32_t>(b.size())) ? &stream : nullptr;
    }
    ~MemoryStream() { orv::StreamClose(s); }
};

uint64_t FileReads() { return orv::FileCallCountsGet().reads + orv::FileCallCountsGet().seeks; }

TEST(FileStream, ReadsAcrossTheRefillBoundary) {
    Bytes data = Counting(12288);
    FileStream f(data);
    ASSERT_NE(f.s, nullptr);
    EXPECT_EQ(f.s->size, 12288);
    Bytes out(20000);
    // Exactly one buffer: one fill delivers it all, and a read at the end
    // delivers nothing.
    EXPECT_EQ(orv::StreamRead(f.s, out.data(), 20000), 12288);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), out.begin()));
    EXPECT_EQ(orv::StreamRead(f.s, out.data(), 10), 0);

    Bytes more = Counting(30000);
    FileStream g(more);
    ASSERT_EQ(orv::StreamSeek(g.s, 12280, 0), 12280);
    EXPECT_EQ(orv::StreamRead(g.s, out.data(), 16), 16);
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + 16, more.begin() + 12280));
}

TEST(FileStream, PositioningSteps) {
    Bytes data = Counting(100);
    FileStream f(data);
    uint8_t buf[200];
    EXPECT_EQ(orv::StreamRead(f.s, buf, 0), 0);
    EXPECT_EQ(orv::StreamSeek(f.s, 0, 1), 0);
    EXPECT_EQ(orv::StreamRead(f.s, buf, 10), 10);

    // Inside the window: no I/O, and the next read starts there.
    uint64_t before = FileReads();
    EXPECT_EQ(orv::StreamSeek(f.s, 4, 0), 4);
    EXPECT_EQ(orv::StreamSeek(f.s, 0, 1), 4);
    EXPECT_EQ(FileReads(), before);
    EXPECT_EQ(orv::StreamRead(f.s, buf, 2), 2);
    EXPECT_EQ(buf[0], data[4]);

    // The size is allowed, one past it refused; a refused target leaves the position.
    EXPECT_EQ(orv::StreamSeek(f.s, 100, 0), 100);
    EXPECT_EQ(orv::StreamRead(f.s, buf, 1), 0);
    EXPECT_EQ(orv::StreamSeek(f.s, 6, 0), 6);
    EXPECT_EQ(orv::StreamSeek(f.s, 101, 0), -1);
    EXPECT_EQ(orv::StreamSeek(f.s, -7, 1), -1);
    EXPECT_EQ(orv::StreamRead(f.s, buf, 2), 2);
    EXPECT_EQ(buf[0], data[6]);

    // Origin 2 is not bounded by the size; reads past the end deliver nothing.
    EXPECT_EQ(orv::StreamSeek(f.s, -4, 2), 96);
    EXPECT_EQ(orv::StreamRead(f.s, buf, 100), 4);
    EXPECT_EQ(orv::StreamSeek(f.s, 50, 2), 150);
    EXPECT_EQ(orv::StreamRead(f.s, buf, 10), 0);
    EXPECT_EQ(orv::StreamSeek(f.s, 7, 3), -1);
}

TEST(FileStream, RefusedTargetAfterPartialRead) {
    Bytes data = Counting(20);
    FileStream f(data);
    uint8_t buf[4];
    EXPECT_EQ(orv::StreamRead(f.s, buf, 4), 4);
    EXPECT_EQ(orv::StreamSeek(f.s, 26, 0), -1);
    EXPECT_EQ(orv::StreamRead(f.s, buf, 2), 2);
    EXPECT_EQ(buf[0], data[4]);
    EXPECT_EQ(buf[1], data[5]);
    EXPECT_EQ(orv::StreamSeek(f.s, -4, 2), 16);
    FileStream tiny(Counting(3));
    EXPECT_EQ(orv::StreamSeek(tiny.s, -4, 2), -1);
}

TEST(FileStream, OpenFailures) {
    EXPECT_EQ(orvtest::OpenFileStream(nullptr), nullptr);
    EXPECT_EQ(orvtest::OpenFileStream(""), nullptr);
    EXPECT_EQ(orvtest::OpenFileStream("/nonexistent/orvtype"), nullptr);
    EXPECT_EQ(orvtest::OpenFileStream("/"), nullptr);  // a directory
    orv::ByteStream memory;
    EXPECT_FALSE(orv::StreamOpenMemory(&memory, nullptr, 1));  // no bytes where some are claimed
    EXPECT_EQ(orv::StreamClose(nullptr), -1);
    EXPECT_EQ(orv::StreamRead(nullptr, nullptr, 5), 0);
    EXPECT_EQ(orv::StreamSeek(nullptr, 0, 0), -1);
}

// The memory stream delivers exactly the bytes it was given, zeros included.
TEST(MemoryStream, DeliversExactlyItsSize) {
    Bytes data{0x41, 0x42, 0x43, 0, 0};
    MemoryStream m(data);
    EXPECT_EQ(orv::StreamSeek(m.s, 0, 2), 5);
    EXPECT_EQ(orv::StreamSeek(m.s, 0, 0), 0);
    uint8_t buf[10] = {};
    EXPECT_EQ(orv::StreamRead(m.s, buf, 10), 5);
    EXPECT_EQ(buf[2], 0x43);

    // Absolute positioning reaches the size, and reads there deliver nothing.
    EXPECT_EQ(orv::StreamSeek(m.s, 5, 0), 5);
    EXPECT_EQ(orv::StreamRead(m.s, buf, 1), 0);
    EXPECT_EQ(orv::StreamSeek(m.s, 6, 0), -1);
    EXPECT_EQ(orv::StreamSeek(m.s, 1, 0), 1);
    EXPECT_EQ(orv::StreamRead(m.s, buf, 1), 1);
    EXPECT_EQ(buf[0], 0x42);
    EXPECT_EQ(orv::StreamSeek(m.s, 3, 2), 8);
    EXPECT_EQ(orv::StreamRead(m.s, buf, 1), 0);
    EXPECT_EQ(orv::StreamSeek(m.s, -6, 2), -1);
    EXPECT_EQ(orv::StreamSeek(m.s, 0, 1), 8);

    Bytes empty;
    MemoryStream e(empty);
    EXPECT_EQ(orv::StreamSeek(e.s, 0, 2), 0);
    EXPECT_EQ(orv::StreamRead(e.s, buf, 4), 0);
}

TEST(MemoryStream, ReadsInPlaceAndLeavesTheBytes) {
    Bytes data = Counting(64);
    Bytes copy = data;
    {
        MemoryStream m(data);
        uint8_t buf[64];
        EXPECT_EQ(orv::StreamRead(m.s, buf, 64), 64);
        // The header is the caller's bytes themselves.
        uint8_t spare[16];
        int32_t delivered = 0;
        orv::StreamSeek(m.s, 0, 0);
        EXPECT_EQ(orv::StreamPrefetch(m.s, 16, spare, &delivered), data.data());
        EXPECT_EQ(delivered, 16);
    }
    EXPECT_EQ(data, copy);
}

// A host that returns more than it was asked for is cut to the count asked.
uint64_t Boastful(uint64_t ctx, uint32_t op, void *, uint32_t count) {
    if (op == orv::kOpOpen) return ctx;
    if (op == orv::kOpRead) return count + 100;
    return 0;
}

TEST(CallbackStream, HandsEveryOperationToTheHost) {
    orvtest::CallbackHost host(Counting(50));
    orv::ByteStream *s = orvtest::OpenCallbackStream(&orvtest::CallbackHost::Callback, &host, "name");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(host.openedPath, "name");
    EXPECT_EQ(orv::StreamSeek(s, 0, 2), 50);
    EXPECT_EQ(orv::StreamSeek(s, 10, 0), 10);
    uint8_t buf[8];
    EXPECT_EQ(orv::StreamRead(s, buf, 8), 8);
    EXPECT_EQ(buf[0], host.data[10]);
    EXPECT_EQ(orv::StreamClose(s), 0);
    EXPECT_EQ(host.closes, 1);

    int dummy = 0;
    orv::ByteStream *boast = orvtest::OpenCallbackStream(&Boastful, &dummy, nullptr);
    ASSERT_NE(boast, nullptr);
    EXPECT_EQ(orv::StreamRead(boast, buf, 8), 8);
    orv::StreamClose(boast);
}

TEST(CallbackStream, ReadsWindowsAndAnswersSeeksWithinTheSizeItself) {
    for (uint32_t chunk : {0xFFFFFFFFu, 3u}) {
        SCOPED_TRACE(chunk);
        orvtest::CallbackHost host(Counting(10000));
        host.maxChunk = chunk;
        orv::ByteStream *s = orvtest::OpenCallbackStream(&orvtest::CallbackHost::Callback, &host);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(orv::StreamSeek(s, 0, 2), 10000);
        ASSERT_EQ(orv::StreamSeek(s, 0, 0), 0);
        // 625 reads of 16 bytes: three windows, a seek to the first and to
        // the last, which ends at the end.
        Bytes got(10000);
        for (size_t at = 0; at < got.size(); at += 16) ASSERT_EQ(orv::StreamRead(s, got.data() + at, 16), 16);
        EXPECT_EQ(got, host.data);
        EXPECT_EQ(host.seeks, 3);
        if (chunk != 3) {
            EXPECT_EQ(host.reads, 3);
        }
        // Within the size, back and forth: the stream's own; the bytes of a
        // window held are read again without the host.
        const int reads = host.reads;
        EXPECT_EQ(orv::StreamSeek(s, 4100, 0), 4100);
        EXPECT_EQ(orv::StreamSeek(s, -8, 1), 4092);
        EXPECT_EQ(orv::StreamSeek(s, -10, 2), 9990);
        EXPECT_EQ(orv::StreamSeek(s, 0, 1), 9990);
        EXPECT_EQ(orv::StreamSeek(s, 100, 0), 100);
        uint8_t buf[8];
        ASSERT_EQ(orv::StreamRead(s, buf, 8), 8);
        EXPECT_TRUE(std::equal(buf, buf + 8, host.data.begin() + 100));
        EXPECT_EQ(host.seeks, 3);
        EXPECT_EQ(host.reads, reads);
        // Past the size, or before the start: the host's answer.
        EXPECT_EQ(orv::StreamSeek(s, 10001, 0), 10001);
        EXPECT_EQ(orv::StreamRead(s, buf, 8), 0);
        EXPECT_EQ(orv::StreamSeek(s, -20000, 1), -1);
        EXPECT_EQ(host.seeks, 5);
        orv::StreamClose(s);
    }
}

}  // namespace
