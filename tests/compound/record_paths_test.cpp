// SPDX-License-Identifier: MIT
// A record held in full by a memory or file stream is decoded in one pass
// over the bytes held; any other is read item by item; a layout may be
// parsed ahead (a RecordPlan). All must leave the same destination
// bytes, result and position, whatever the layout and however many bytes the
// source has.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "compound/record.h"
#include "support/open_source.h"

namespace {

using orvtest::Bytes;
using orvtest::OpenSource;
using orvtest::SourceKind;

// Holds what a caller can observe after one decode. The destination is the whole buffer rather
// than just the record, so a stray write beyond the record also shows up as a difference.
struct Outcome {
    int32_t result;
    int32_t position;
    Bytes destination;
};

// Opens a fresh source for every decode, so no position carries over from one comparison to the
// next. With planned set, the layout is parsed into a plan first; otherwise RecordRead gets the
// text itself.
Outcome Read(const Bytes &bytes, SourceKind kind, int32_t start, const std::string &layout,
             bool planned = false) {
    OpenSource source(bytes, kind, 3);
    orv::StreamSeek(source.get(), start, 0);
    // The fill makes skipped padding and unread fields comparable. 512 bytes must exceed the
    // largest accepted layout here, which takes 136 bytes once aligned and padded.
    Bytes destination(512, 0xAA);
    const int32_t result = planned ? orv::RecordRead(source.get(), orv::RecordPlanOf(layout.c_str()),
                                                     destination.data())
                                   : orv::RecordRead(source.get(), layout.c_str(), destination.data());
    return {result, orv::StreamSeek(source.get(), 0, 1), destination};
}

TEST(RecordPaths, HeldRecordsDecodeAsItemByItemReads) {
    const char *layouts[] = {"8c16c5s10c8l",
                             "64C1S2C3L16C1L2D2L2C",
                             "c s",
                             "1c1s",
                             "3c2l1s1d",
                             "0l4c",
                             "2s0c1l",
                             "16C",
                             "",
                             "c1s1c1l1c1d",
                             "5L3S7C",
                             "cscscscscscscscscscsl"};  // more items than a plan keeps: refused
    // A fixed seed and wrapping 32-bit arithmetic give the same bytes on every run, so a failing
    // combination can be repeated.
    uint32_t seed = 99;
    auto next = [&seed](uint32_t bound) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % bound;
    };
    for (const char *layout : layouts) {
        // The lengths straddle the packed sizes of the two long layouts: 8+16+10+10+32 = 76 and
        // 126. From start 1, length 77 leaves exactly 76 bytes, and 76 leaves one too few.
        for (size_t length : {0, 1, 3, 20, 75, 76, 77, 125, 126, 127, 200}) {
            Bytes bytes(length);
            for (auto &b : bytes) b = static_cast<uint8_t>(next(256));
            for (int32_t start : {0, 1, 5}) {
                // A start equal to the length is kept, which tests a decode with nothing left to
                // read.
                if (static_cast<size_t>(start) > length) continue;
                SCOPED_TRACE(::testing::Message() << layout << ", " << length << " bytes from " << start);
                // The callback source supplies the item-by-item result that the others are
                // measured against.
                const Outcome slow = Read(bytes, SourceKind::Callback, start, layout);
                for (SourceKind kind : {SourceKind::Memory, SourceKind::Path}) {
                    const Outcome fast = Read(bytes, kind, start, layout);
                    EXPECT_EQ(fast.result, slow.result) << orvtest::SourceKindName(kind);
                    EXPECT_EQ(fast.position, slow.position) << orvtest::SourceKindName(kind);
                    EXPECT_EQ(fast.destination, slow.destination) << orvtest::SourceKindName(kind);
                }
                // A refused layout must leave the position at start, so nothing may be consumed
                // before the refusal.
                if (!orv::RecordPlanOf(layout).complete) {
                    EXPECT_EQ(slow.result, 0);
                    EXPECT_EQ(slow.position, start);
                } else {
                    for (SourceKind kind : orvtest::kAllSourceKinds) {
                        const Outcome planned = Read(bytes, kind, start, layout, true);
                        EXPECT_EQ(planned.result, slow.result) << "planned, " << orvtest::SourceKindName(kind);
                        EXPECT_EQ(planned.position, slow.position)
                            << "planned, " << orvtest::SourceKindName(kind);
                        EXPECT_EQ(planned.destination, slow.destination)
                            << "planned, " << orvtest::SourceKindName(kind);
                    }
                }
            }
        }
    }
}

}  // namespace
