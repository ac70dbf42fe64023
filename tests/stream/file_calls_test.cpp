// SPDX-License-Identifier: MIT
// What a file stream asks of the file layer: the identification of a small
// file costs one open, one read and one close, and positioning inside what is
// held, or at the end, reads nothing again. The counters exist only in builds
// with ORV_TESTING_HOOKS; elsewhere these tests skip themselves.
#include <gtest/gtest.h>

#include "support/open_source.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "orvtype/orvtype.h"
#include "platform/file.h"
#include "stream/byte_stream.h"
#include "support/hooks.h"
#include "support/sources.h"

namespace {

using orvtest::Bytes;
using orvtest::TempFile;

struct Calls {
    uint64_t opens, seeks, reads, closes;
};

class FileCalls : public ::testing::Test {
protected:
    void SetUp() override {
        TempFile probe(Bytes{1});
        orv::FileCallCounts before = orv::FileCallCountsGet();
        orv::FileClose(orv::FileOpenRead(probe.path()));
        ASSERT_EQ(orv::FileCallCountsGet().opens, before.opens + 1) << "the file-call counters do not count";
        Mark();
    }
    void Mark() { mark_ = orv::FileCallCountsGet(); }
    Calls Since() const {
        orv::FileCallCounts now = orv::FileCallCountsGet();
        return {now.opens - mark_.opens, now.seeks - mark_.seeks, now.reads - mark_.reads,
                now.closes - mark_.closes};
    }

private:
    orv::FileCallCounts mark_{};
};

Bytes Pattern(size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 7 + i / 251);
    return b;
}

#define EXPECT_CALLS(calls, o, s, r, c)               \
  do {                                                \
    Calls got_ = (calls);                             \
    EXPECT_EQ(got_.opens, static_cast<uint64_t>(o));  \
    EXPECT_EQ(got_.seeks, static_cast<uint64_t>(s));  \
    EXPECT_EQ(got_.reads, static_cast<uint64_t>(r));  \
    EXPECT_EQ(got_.closes, static_cast<uint64_t>(c)); \
  } while (0)

// A regression in these counts is a regression of every identification by
// path: keep them as low as they are.
TEST_F(FileCalls, IdentifyingASmallFileIsOneOpenOneReadOneClose) {
    const Bytes cases[] = {
        orvtest::ToBytes("\x89PNG\r\n\x1a\n"),  // accepted early
        orvtest::ToBytes("plain words that nothing but the last record claims\n"),
        Pattern(12288),  // exactly one window
    };
    for (const Bytes &bytes : cases) {
        TempFile file(bytes);
        Mark();
        ORVGetFileType(nullptr, file.path(), nullptr, nullptr);
        EXPECT_CALLS(Since(), 1, 0, 1, 1);
    }
}

TEST_F(FileCalls, AnEmptyFileIsNeverRead) {
    TempFile file(Bytes{});
    Mark();
    EXPECT_EQ(ORVGetFileType(nullptr, file.path(), nullptr, nullptr), 0xFFFF);
    EXPECT_CALLS(Since(), 1, 0, 0, 1);
}

TEST_F(FileCalls, SizeQueryAndRewindReadOnlyTheFirstWindow) {
    const Bytes bytes = Pattern(5000);
    TempFile file(bytes);
    orv::ByteStream *s = orvtest::OpenFileStream(file.path());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(orv::StreamSeek(s, 0, ORV_SEEK_END), 5000);
    EXPECT_EQ(orv::StreamSeek(s, 0, ORV_SEEK_SET), 0);
    uint8_t got[16];
    ASSERT_EQ(orv::StreamRead(s, got, 16), 16);
    EXPECT_EQ(0, std::memcmp(got, bytes.data(), 16));

    // The whole file is held now: the end, a read there, and back anywhere.
    Mark();
    EXPECT_EQ(orv::StreamSeek(s, 0, ORV_SEEK_END), 5000);
    EXPECT_EQ(orv::StreamRead(s, got, 16), 0);
    EXPECT_EQ(orv::StreamSeek(s, 5000, ORV_SEEK_SET), 5000);
    EXPECT_EQ(orv::StreamSeek(s, -22, ORV_SEEK_END), 4978);
    ASSERT_EQ(orv::StreamRead(s, got, 16), 16);
    EXPECT_EQ(0, std::memcmp(got, bytes.data() + 4978, 16));
    EXPECT_EQ(orv::StreamSeek(s, 3, ORV_SEEK_SET), 3);
    ASSERT_EQ(orv::StreamRead(s, got, 16), 16);
    EXPECT_EQ(0, std::memcmp(got, bytes.data() + 3, 16));
    EXPECT_CALLS(Since(), 0, 0, 0, 0);
    EXPECT_EQ(orv::StreamClose(s), 0);
}

TEST_F(FileCalls, ALongFileIsReadOneWindowPerPlaceVisited) {
    const Bytes bytes = Pattern(40000);
    TempFile file(bytes);
    orv::ByteStream *s = orvtest::OpenFileStream(file.path());
    ASSERT_NE(s, nullptr);
    uint8_t got[64];
    auto readAt = [&](int32_t position, int32_t count) {
        ASSERT_EQ(orv::StreamSeek(s, position, ORV_SEEK_SET), position);
        ASSERT_EQ(orv::StreamRead(s, got, count), count);
        EXPECT_EQ(0, std::memcmp(got, bytes.data() + position, static_cast<size_t>(count))) << position;
    };
    EXPECT_EQ(orv::StreamSeek(s, 0, ORV_SEEK_END), 40000);
    readAt(0, 64);
    // The size query keeps the window: back into it, and on past its end.
    EXPECT_EQ(orv::StreamSeek(s, 0, ORV_SEEK_END), 40000);
    EXPECT_EQ(orv::StreamRead(s, got, 64), 0);
    // The head window reaches 12800: the ZIP test's look at 12784 and the
    // bytes round 12288 are in the first read.
    readAt(12288 - 32, 64);
    readAt(12784, 4);
    EXPECT_CALLS(Since(), 1, 0, 1, 0);
    // The tail, as a search for an archive's end record reads it, and a
    // directory 12000 bytes before the end: one window ending at the end.
    EXPECT_EQ(orv::StreamSeek(s, -64, ORV_SEEK_END), 40000 - 64);
    ASSERT_EQ(orv::StreamRead(s, got, 64), 64);
    EXPECT_EQ(0, std::memcmp(got, bytes.data() + 40000 - 64, 64));
    EXPECT_EQ(orv::StreamRead(s, got, 64), 0);
    readAt(40000 - 12000, 64);
    readAt(40000 - 12288, 1);
    EXPECT_CALLS(Since(), 1, 0, 2, 0);
    // A read across the end of the head window goes on in the next one; the
    // one at 0 is kept.
    readAt(orv::kHeadWindowSize - 10, 64);
    readAt(0, 64);
    readAt(40000 - 12289, 2);
    EXPECT_CALLS(Since(), 1, 0, 4, 0);
    EXPECT_EQ(orv::StreamClose(s), 0);
}

// The window last left is kept: back to the start after a look at the end,
// and back to the end again, read nothing more.
TEST_F(FileCalls, TheWindowLastLeftIsKept) {
    const Bytes bytes = Pattern(40000);
    TempFile file(bytes);
    orv::ByteStream *s = orvtest::OpenFileStream(file.path());
    ASSERT_NE(s, nullptr);
    uint8_t got[16];
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(orv::StreamSeek(s, 42, ORV_SEEK_SET), 42);
        ASSERT_EQ(orv::StreamRead(s, got, 16), 16);
        EXPECT_EQ(0, std::memcmp(got, bytes.data() + 42, 16));
        EXPECT_EQ(orv::StreamSeek(s, -6, ORV_SEEK_END), 39994);
        ASSERT_EQ(orv::StreamRead(s, got, 16), 6);
        EXPECT_EQ(0, std::memcmp(got, bytes.data() + 39994, 6));
    }
    EXPECT_CALLS(Since(), 1, 0, 2, 0);
    EXPECT_EQ(orv::StreamClose(s), 0);
}

// The two windows (the one at 0, kept for the whole call, and the one last
// filled elsewhere) serve every byte they hold, the first and the last,
// without a read.
TEST_F(FileCalls, TheSpareWindowServesEachOfItsBytes) {
    const Bytes bytes = Pattern(40000);
    TempFile file(bytes);
    orv::ByteStream *s = orvtest::OpenFileStream(file.path());
    ASSERT_NE(s, nullptr);
    uint8_t got[1];
    for (int32_t at : {0, 20000, 12287, 20000, 0, 20000 + 12287}) {
        SCOPED_TRACE(at);
        ASSERT_EQ(orv::StreamSeek(s, at, ORV_SEEK_SET), at);
        ASSERT_EQ(orv::StreamRead(s, got, 1), 1);
        EXPECT_EQ(got[0], bytes[static_cast<size_t>(at)]);
    }
    EXPECT_CALLS(Since(), 1, 0, 2, 0);
    EXPECT_EQ(orv::StreamClose(s), 0);
}

// Positions at and past the end behave as a refill there would: nothing is
// delivered, bounds are kept, and the bytes held are still right afterwards.
TEST_F(FileCalls, PositionsAtTheEndDeliverNothingAndKeepTheirBounds) {
    const Bytes bytes = Pattern(100);
    TempFile file(bytes);
    orv::ByteStream *s = orvtest::OpenFileStream(file.path());
    ASSERT_NE(s, nullptr);
    uint8_t got[8];
    EXPECT_EQ(orv::StreamSeek(s, 100, ORV_SEEK_SET), 100);  // before anything was read
    EXPECT_EQ(orv::StreamRead(s, got, 8), 0);
    EXPECT_EQ(orv::StreamSeek(s, 0, ORV_SEEK_CUR), 100);
    EXPECT_EQ(orv::StreamSeek(s, 101, ORV_SEEK_SET), -1);
    EXPECT_EQ(orv::StreamSeek(s, 0, ORV_SEEK_CUR), 100);
    EXPECT_EQ(orv::StreamSeek(s, 10, ORV_SEEK_END), 110);  // past the end from the end is allowed
    EXPECT_EQ(orv::StreamRead(s, got, 8), 0);
    EXPECT_EQ(orv::StreamSeek(s, -101, ORV_SEEK_END), -1);
    EXPECT_EQ(orv::StreamSeek(s, -4, ORV_SEEK_END), 96);
    ASSERT_EQ(orv::StreamRead(s, got, 8), 4);
    EXPECT_EQ(0, std::memcmp(got, bytes.data() + 96, 4));
    EXPECT_EQ(orv::StreamSeek(s, 0, ORV_SEEK_CUR), 100);
    EXPECT_EQ(orv::StreamSeek(s, 0, ORV_SEEK_SET), 0);
    ASSERT_EQ(orv::StreamRead(s, got, 8), 8);
    EXPECT_EQ(0, std::memcmp(got, bytes.data(), 8));
    EXPECT_EQ(orv::StreamClose(s), 0);
    // One window, filled from 0 by the first read, serves every read.
    EXPECT_CALLS(Since(), 1, 0, 1, 1);
}

TEST(FileLayer, ReadAtLeavesThePositionAlone) {
    const Bytes bytes = Pattern(300);
    TempFile file(bytes);
    int32_t length = -2;
    orv::FileHandle f = orv::FileOpenRead(file.path(), &length);
    ASSERT_NE(f, orv::kNoHandle);
    EXPECT_EQ(length, 300);
    EXPECT_EQ(orv::FileSeek(f, 7, 0), 7);
    uint8_t got[10];
    ASSERT_EQ(orv::FileReadAt(f, 290, got, 10), 10);
    EXPECT_EQ(0, std::memcmp(got, bytes.data() + 290, 10));
    EXPECT_EQ(orv::FileReadAt(f, 300, got, 10), 0);
    EXPECT_EQ(orv::FileReadAt(f, -1, got, 10), -1);
    EXPECT_EQ(orv::FileSeek(f, 0, 1), 7);  // the positioned reads left it
    EXPECT_EQ(orv::FileClose(f), 0);
}

}  // namespace

namespace {

// Whatever the stream does or skips to save I/O, it must answer like a plain
// file: reads deliver the bytes at the position up to the end, absolute and
// relative targets are bounded by the size, targets from the end are not.
// Random operations over files around the window size, against that model.
TEST(FileStreamModel, RandomOperationsAnswerLikeAPlainFile) {
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t bound) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % bound;
    };
    for (size_t length : {0, 1, 100, 12287, 12288, 12289, 30000, 40000}) {
        const Bytes bytes = Pattern(length);
        TempFile file(bytes);
        orv::ByteStream *s = orvtest::OpenFileStream(file.path());
        ASSERT_NE(s, nullptr);
        const auto size = static_cast<int64_t>(length);
        int64_t pos = 0;
        std::vector<uint8_t> got(20000);
        for (int op = 0; op < 10000; ++op) {
            SCOPED_TRACE(::testing::Message() << "length " << length << ", operation " << op);
            const int kind = static_cast<int>(next(4));
            if (kind == 0) {
                const auto count = static_cast<int32_t>(next(4) == 0 ? next(20000) : next(600));
                const int64_t want = std::max<int64_t>(0, std::min<int64_t>(count, size - pos));
                ASSERT_EQ(orv::StreamRead(s, got.data(), count), want);
                // (an empty file's bytes have no address to compare from)
                ASSERT_TRUE(want == 0 ||
                            std::memcmp(got.data(), bytes.data() + pos, static_cast<size_t>(want)) == 0);
                pos += want;
            } else {
                const int origin = kind - 1;
                const int32_t offset = static_cast<int32_t>(next(static_cast<uint32_t>(size) + 400)) -
                                       static_cast<int32_t>(origin == 0 ? 100 : size / 2 + 200);
                const int64_t target = (origin == 0 ? 0 : origin == 1 ? pos : size) + offset;
                const bool ok = target >= 0 && (origin == 2 || target <= size);
                if (origin == 1 && offset == 0) {
                    ASSERT_EQ(orv::StreamSeek(s, offset, origin), pos);
                } else if (ok) {
                    ASSERT_EQ(orv::StreamSeek(s, offset, origin), target);
                    pos = target;
                } else {
                    ASSERT_EQ(orv::StreamSeek(s, offset, origin), -1);
                }
            }
            ASSERT_EQ(orv::StreamSeek(s, 0, ORV_SEEK_CUR), pos);
        }
        EXPECT_EQ(orv::StreamClose(s), 0);
    }
}

}  // namespace
