// SPDX-License-Identifier: MIT
// The presentation detector: plain files by their magic, compound documents
// by which stream they hold and its first bytes.
#include <gtest/gtest.h>

#include "detect/detectors.h"
#include "support/compound_builder.h"
#include "support/detector_runs.h"
#include "support/hooks.h"

namespace {

using namespace orvtest;
using orvtest::cfb::Build;
using orvtest::cfb::Streams;

// Packs the named streams into a compound document in memory and keeps only its bytes, so a case
// can state its streams inline beside the plain-file cases.
Bytes Doc(const std::vector<std::pair<std::string, Bytes>> &streams) { return Build(Streams(streams)).bytes; }

TEST(PresentationDetector, Cases) {
    struct Case {
        const char *name;
        Bytes bytes;
        uint16_t expected;
    };
    // Plain files answer 2, or 3 when the version byte is 3: the byte after the magic, or the last
    // of four when the magic is swapped. Among streams, PP97_DUALSTORAGE gives 8 even where the
    // document bytes alone would give 0. A PowerPoint Document stream is decisive over PP40: its
    // unrecognised bytes give 0, though that PP40 stream would give 5 by itself. PP40 gives 5 only
    // when its second four bytes are 0, 0, 0, 4.
    const Case cases[] = {
        {"magic alone", {0x0B, 0xAD, 0xDE, 0xED}, 2},
        {"magic and a partial 3", {0x0B, 0xAD, 0xDE, 0xED, 0x03}, 3},
        {"swapped magic, 3 stored high", {0xED, 0xDE, 0xAD, 0x0B, 0x00, 0x00, 0x00, 0x03}, 3},
        {"magic, 4", {0x0B, 0xAD, 0xDE, 0xED, 0x04, 0x00, 0x00, 0x00, 0x03}, 2},
        {"three bytes of magic", {0x0B, 0xAD, 0xDE}, 0},
        {"dual storage decides unread", Doc({{"PowerPoint Document", {0x0F, 0, 0, 0}}, {"PP97_DUALSTORAGE", {}}}),
         8},
        {"document 03 00 E8 03", Doc({{"PowerPoint Document", {0x03, 0x00, 0xE8, 0x03}}}), 8},
        {"document 0F 00 E8 03", Doc({{"PowerPoint Document", {0x0F, 0x00, 0xE8, 0x03, 9}}}), 8},
        {"document 03 00 00 00", Doc({{"PowerPoint Document", {0x03, 0x00, 0x00, 0x00}}}), 7},
        {"document 0F 00 00 00", Doc({{"PowerPoint Document", {0x0F, 0x00, 0x00, 0x00}}}), 0},
        {"document of 3 bytes", Doc({{"PowerPoint Document", {0x03, 0x00, 0x00}}}), 0},
        {"document in regular sectors",
         Doc({{"PowerPoint Document", Bytes{0x0F, 0x00, 0xE8, 0x03, 1, 2, 3, 4}}, {"Pad", Bytes(6000, 1)}}), 8},
        {"document before PP40",
         Doc({{"PP40", {0, 0, 0, 0, 0, 0, 0, 4}}, {"PowerPoint Document", {0x0F, 0, 0, 0}}}), 0},
        {"PP40 of 6 bytes", Doc({{"PP40", {1, 2, 3, 4, 5, 6}}}), 4},
        {"PP40 version 4", Doc({{"PP40", {1, 2, 3, 4, 0, 0, 0, 4}}}), 5},
        {"PP40 other version", Doc({{"PP40", {1, 2, 3, 4, 4, 0, 0, 0}}}), 4},
        {"none of the streams", Doc({{"Pictures", Bytes(100, 1)}}), 0},
        {"signature but no document",
         [] {
             // Only the first four bytes of the compound signature are set and the rest stays
             // zero, so there is no usable document behind it and the answer must be 0.
             Bytes b(1024, 0);
             b[0] = 0xD0, b[1] = 0xCF, b[2] = 0x11, b[3] = 0xE0;
             return b;
         }(),
         0},
        {"empty source", {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The answer must not depend on how the bytes are supplied, so each case is repeated for
        // every source kind, and the kind is printed on failure because the trace names only the
        // case.
        for (SourceKind kind : kAllSourceKinds)
            EXPECT_EQ(RunDetector(orv::DetectPresentation, c.bytes, kind), c.expected) << SourceKindName(kind);
    }
}

}  // namespace
