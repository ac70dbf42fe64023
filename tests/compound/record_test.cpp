// SPDX-License-Identifier: MIT
// The record codec: packed little-endian fields into aligned structures.
#include <gtest/gtest.h>

#include <cstring>

#include "compound/compound_file.h"
#include "compound/record.h"
#include "support/open_source.h"

namespace {

using orvtest::Bytes;
using orvtest::OpenSource;
using orvtest::SourceKind;

// Fills destinations before a decode, so a byte that still holds 0xAA afterwards was not written.
// Counting gives this value only at its 170th byte, past the 126 bytes that the longest record
// here consumes.
constexpr uint8_t kUntouched = 0xAA;

// Byte i holds i + 1, so a decoded value tells which stream offset it came from: 67 was read at
// offset 66. Values up to n = 255 are nonzero and so cannot be mistaken for zero padding; a larger
// n would wrap to 0 at index 255.
Bytes Counting(size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i + 1);
    return b;
}

// A seek of 0 from the current position moves nothing, so the tests can take its result as the
// number of bytes consumed so far.
int32_t Position(orv::ByteStream *s) { return orv::StreamSeek(s, 0, ORV_SEEK_CUR); }

TEST(RecordRead, RawBytesShortOfTheCountStillCount) {
    OpenSource five(Counting(5), SourceKind::Memory);
    uint8_t dest[16];
    std::memset(dest, kUntouched, sizeof dest);
    EXPECT_EQ(orv::RecordRead(five.get(), "16C", dest), 1);
    EXPECT_EQ(Bytes(dest, dest + 5), Counting(5));
    EXPECT_EQ(Bytes(dest + 5, dest + 16), Bytes(11, kUntouched));

    OpenSource empty(Bytes{}, SourceKind::Memory);
    std::memset(dest, kUntouched, sizeof dest);
    EXPECT_EQ(orv::RecordRead(empty.get(), "16C", dest), 0);
    EXPECT_EQ(Bytes(dest, dest + 16), Bytes(16, kUntouched));
}

TEST(RecordRead, HeaderLayoutOver40Bytes) {
    OpenSource s(Counting(40), SourceKind::Memory);
    uint8_t dest[76];
    std::memset(dest, kUntouched, sizeof dest);
    // 8 + 16 raw bytes and five 16-bit values take offsets 0 to 33. "10c" then wants 34 to 43 but
    // gets only the last 6 bytes, which raw bytes allow; "8l" finds the stream at its end and
    // turns the result into 0.
    EXPECT_EQ(orv::RecordRead(s.get(), "8c16c5s10c8l", dest), 0);
    EXPECT_EQ(Bytes(dest, dest + 24), Counting(24));
    uint16_t first;
    // Copied out because a byte array need not be aligned for uint16_t. Stream bytes 25 and 26,
    // 0x19 and 0x1A, give 0x1A19 with the low byte first.
    std::memcpy(&first, dest + 24, 2);
    EXPECT_EQ(first, 0x1A19);
    const Bytes offered = Counting(40);
    EXPECT_EQ(Bytes(dest + 34, dest + 40), Bytes(offered.begin() + 34, offered.end()));
    EXPECT_EQ(Bytes(dest + 40, dest + 76), Bytes(36, kUntouched));  // short raw bytes, then L not read
    EXPECT_EQ(Position(s.get()), 40);
}

TEST(RecordRead, DirectoryEntryLayoutPadsAndConsumes126Bytes) {
    Bytes bytes = Counting(200);
    OpenSource s(bytes, SourceKind::Memory);
    orv::DirectoryEntry entry;
    // Prefilled so that the zeros expected in the gaps below prove that the decoder wrote its
    // padding.
    std::memset(&entry, kUntouched, sizeof entry);
    // The fields before "2D" end at 100, so 4 zeros bring the 8-byte values to 104. The last byte
    // lands at 129, and 6 more zeros round the record up to 136. Those 10 padding bytes are not in
    // the stream, hence 126 consumed.
    ASSERT_EQ(orv::RecordRead(s.get(), "64C1S2C3L16C1L2D2L2C", &entry), 1);
    EXPECT_EQ(Position(s.get()), 126);
    const auto *raw = reinterpret_cast<const uint8_t *>(&entry);
    EXPECT_EQ(Bytes(raw + 100, raw + 104), Bytes(4, 0));
    EXPECT_EQ(Bytes(raw + 130, raw + 136), Bytes(6, 0));
    EXPECT_EQ(entry.nameLength, 0x4241);
    EXPECT_EQ(entry.objectType, 67);
    EXPECT_EQ(entry.leftSibling, 0x48474645u);
    EXPECT_EQ(entry.stateBits, 0x64636261u);
    EXPECT_EQ(entry.created[0], 101);           // stream offset 100, right after stateBits
    EXPECT_EQ(entry.startSector, 0x78777675u);  // stream offset 116
    EXPECT_EQ(entry.sizeHigh[1], 126);
}

TEST(RecordRead, LettersAreCaseInsensitive) {
    const Bytes bytes = Counting(76);
    OpenSource lower(bytes, SourceKind::Memory), upper(bytes, SourceKind::Memory);
    // Left uninitialised: the layout fills all 76 bytes with no gaps, so the whole arrays can be
    // compared.
    uint8_t a[76], b[76];
    ASSERT_EQ(orv::RecordRead(lower.get(), "8c16c5s10c8l", a), 1);
    ASSERT_EQ(orv::RecordRead(upper.get(), "8C16C5S10C8L", b), 1);
    EXPECT_EQ(0, std::memcmp(a, b, sizeof a));
}

TEST(RecordRead, PaddingRules) {
    struct Case {
        const char *layout;
        size_t streamBytes;  // offered
        int32_t result;
        Bytes expected;  // destination after the decode (0xAA untouched)
    };
    const Case cases[] = {
        // The byte before a 16-bit field is skipped as it stands; the record
        // is padded to its alignment with zeros.
        {"1C1S", 3, 1, {1, kUntouched, 2, 3}},
        {"1C1L", 5, 1, {1, 0, 0, 0, 2, 3, 4, 5}},
        {"1S1C", 3, 1, {1, 2, 3, 0}},
        {"1C1D", 9, 1, {1, 0, 0, 0, 0, 0, 0, 0, 2, 3, 4, 5, 6, 7, 8, 9}},
        // Count 0 reads, aligns and stores nothing.
        {"2C0L1C", 3, 1, {1, 2, 3, kUntouched}},
        {"0D3C", 3, 1, {1, 2, 3, kUntouched}},
        // An 8-byte value that does not arrive in full stops with 0, its
        // bytes stored as read.
        {"1D", 5, 0, {1, 2, 3, 4, 5, kUntouched, kUntouched, kUntouched}},
        {"2S1C", 3, 0, {1, 2, 3, kUntouched, kUntouched}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.layout);
        OpenSource s(Counting(c.streamBytes), SourceKind::Memory);
        // The expected bytes also set the destination's size, so a row must list the bytes that
        // are to stay 0xAA as well. In "0D3C" the fourth byte shows that a zero count does not
        // raise the record's alignment to 8.
        Bytes dest(c.expected.size(), kUntouched);
        EXPECT_EQ(orv::RecordRead(s.get(), c.layout, dest.data()), c.result);
        EXPECT_EQ(dest, c.expected);
    }
}

TEST(RecordRead, MalformedLayoutsFailBeforeReading) {
    // "2C3Q" starts with a valid item, so the position of 0 below shows that the whole layout is
    // checked before the first read. The large counts test the byte total too: 1073741824 fits in
    // 32 signed bits, but twice that is 2^31, one past the maximum.
    for (const char *layout : {"4X", "2C3Q", "12", "C-", "99999999999C", "2147483647L", "1073741824S", " 1C"}) {
        SCOPED_TRACE(layout);
        OpenSource s(Counting(64), SourceKind::Memory);
        uint8_t dest[8];
        std::memset(dest, kUntouched, sizeof dest);
        EXPECT_EQ(orv::RecordRead(s.get(), layout, dest), 0);
        EXPECT_EQ(Position(s.get()), 0);
        EXPECT_EQ(Bytes(dest, dest + 8), Bytes(8, kUntouched));
    }
}

// Lets the open succeed and answers other operations with all bits set, so the failure first
// appears during the decode.
uint64_t FailingHost(uint64_t handle, uint32_t operation, void *, uint32_t) {
    return operation == ORV_OP_OPEN ? handle : static_cast<uint64_t>(-1);
}

TEST(RecordRead, RawByteFailureIsReported) {
    int context = 0;
    orv::ByteStream *s = orvtest::OpenCallbackStream(&FailingHost, &context);
    ASSERT_NE(s, nullptr);
    uint8_t dest[16];
    // Raw bytes tell a failed read, -1, from an empty stream, 0. The 32-bit values on the next
    // line report the same failure as a plain 0.
    EXPECT_EQ(orv::RecordRead(s, "16C", dest), -1);
    EXPECT_EQ(orv::RecordRead(s, "4L", dest), 0);
    orv::StreamClose(s);
}

}  // namespace
