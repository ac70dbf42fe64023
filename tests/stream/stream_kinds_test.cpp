// SPDX-License-Identifier: MIT
// What each kind of stream is, asked through the interface: whether its size
// is the library's own measure, and which bytes it holds in place.
#include <gtest/gtest.h>

#include <cstring>

#include "stream/byte_stream.h"
#include "support/open_source.h"

namespace {

using orvtest::Bytes;
using orvtest::SourceKind;

TEST(StreamKinds, SizeMeasuredAndBytesHeldFollowTheKind) {
    Bytes bytes(300);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
    for (SourceKind kind : orvtest::kAllSourceKinds) {
        SCOPED_TRACE(orvtest::SourceKindName(kind));
        orvtest::OpenSource source(bytes, kind);
        orv::ByteStream *s = source.get();
        // A host's size is its claim; a file's and a block's are measured.
        EXPECT_EQ(orv::StreamSizeMeasured(s), kind != SourceKind::Callback);
        uint8_t first[10];
        ASSERT_EQ(orv::StreamRead(s, first, sizeof first), 10);
        const orv::HeldBytes held = orv::StreamHeld(s);
        // From the position on, the rest of the source: what a read gives (a
        // host's window holds what it delivered).
        ASSERT_EQ(held.count, 290);
        EXPECT_EQ(0, std::memcmp(held.bytes, bytes.data() + 10, 290));
        orv::StreamSkipHeld(s, 90);
        uint8_t next;
        ASSERT_EQ(orv::StreamRead(s, &next, 1), 1);
        EXPECT_EQ(next, bytes[100]);
    }
    orv::ByteStream closed;
    EXPECT_FALSE(orv::StreamSizeMeasured(&closed));
    EXPECT_EQ(orv::StreamHeld(&closed).count, 0);
}

}  // namespace
