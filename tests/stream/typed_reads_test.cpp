// SPDX-License-Identifier: MIT
// Typed reads: little-endian values delivered in full or not at all.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "stream/typed_reads.h"
#include "support/open_source.h"

namespace {

using orvtest::Bytes;
using orvtest::OpenSource;
using orvtest::SourceKind;

TEST(TypedReads, ConvertLittleEndianValuesOverEverySource) {
    const Bytes bytes = {0x34, 0x12, 0x00, 0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0xFF};
    for (SourceKind kind : orvtest::kAllSourceKinds) {
        SCOPED_TRACE(orvtest::SourceKindName(kind));
        OpenSource s(bytes, kind);
        uint16_t shorts[1];
        ASSERT_EQ(orv::StreamReadShorts(s.get(), shorts, 1), 1);
        EXPECT_EQ(shorts[0], 0x1234);
        // Any destination alignment.
        uint8_t longs[9];
        ASSERT_EQ(orv::StreamReadLongs(s.get(), longs + 1, 2), 2);
        uint32_t v[2];
        std::memcpy(v, longs + 1, 8);
        EXPECT_EQ(v[0], 256u);
        EXPECT_EQ(v[1], 1u);
        // One byte left: a value that does not arrive in full is a failure.
        uint32_t last = 0;
        EXPECT_EQ(orv::StreamReadLongs(s.get(), &last, 1), 0);
        EXPECT_EQ(last & 0xFF, 0xFFu);  // the byte that arrived stays as read
    }
}

TEST(TypedReads, ZeroAndImpossibleCountsReadNothing) {
    OpenSource s(Bytes(16, 1), SourceKind::Memory);
    uint32_t v[4] = {};
    EXPECT_EQ(orv::StreamReadLongs(s.get(), v, 0), 0);
    EXPECT_EQ(orv::StreamReadShorts(s.get(), v, -1), 0);
    EXPECT_EQ(orv::StreamReadLongs(s.get(), v, INT32_MAX / 2), 0);
    EXPECT_EQ(orv::StreamSeek(s.get(), 0, 1), 0);
    Bytes three = {1, 0, 0};
    OpenSource t(three, SourceKind::Memory);
    EXPECT_EQ(orv::StreamReadLongs(t.get(), v, 1), 0);
}

// A host that delivers only a few bytes a read is asked again until the
// count is reached: a read of 20 bytes is 20 bytes, not 3.
TEST(CallbackStream, ShortHostReadsAreCompleted) {
    const Bytes bytes = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B};
    OpenSource s(bytes, SourceKind::Callback, 3);
    Bytes got(8);
    EXPECT_EQ(orv::StreamRead(s.get(), got.data(), 8), 8);
    EXPECT_EQ(got, Bytes(bytes.begin(), bytes.begin() + 8));
    EXPECT_EQ(orv::StreamRead(s.get(), got.data(), 8), 3);  // then the end
    EXPECT_EQ(orv::StreamRead(s.get(), got.data(), 8), 0);
}

uint64_t FailingReads(uint64_t handle, uint32_t operation, void *data, uint32_t count) {
    static int calls = 0;
    if (operation == ORV_OP_OPEN) return calls = 0, handle;
    if (operation != ORV_OP_READ) return 0;
    if (++calls > 1) return static_cast<uint64_t>(-1);
    std::memset(data, 7, count < 2 ? count : 2);
    return count < 2 ? count : 2;
}

TEST(CallbackStream, FailureAfterAShortReadIsAFailure) {
    int context = 0;
    orv::ByteStream *s = orvtest::OpenCallbackStream(&FailingReads, &context);
    ASSERT_NE(s, nullptr);
    uint8_t buf[8];
    EXPECT_EQ(orv::StreamRead(s, buf, 8), -1);
    orv::StreamClose(s);
}

}  // namespace
