// SPDX-License-Identifier: MIT
#include "support/detector_runs.h"

#include <gtest/gtest.h>

#include "compound/compound_file.h"
#include "front/driver.h"

namespace orvtest {

// Runs the detector twice, each time over a freshly opened source: first with a null header of
// length 0, then with up to kHeaderMax prefetched bytes. The checks are non-fatal expectations, so
// both passes run to the end and the caller gets the headerless result even when a check has
// failed.
uint16_t RunDetector(orv::StreamDetector detector, const Bytes &bytes, SourceKind kind) {
    uint16_t results[2];
    for (int withHeader = 0; withHeader < 2; ++withHeader) {
        OpenSource source(bytes, kind);
        orv::ByteStream *stream = source.get();
        uint8_t spare[orv::kHeaderMax];
        const uint8_t *header = nullptr;
        int32_t length = 0, delivered = 0;
        const int32_t size = orv::StreamSeek(stream, 0, ORV_SEEK_END);
        if (withHeader != 0 && size > 0) {
            length = size < orv::kHeaderMax ? size : orv::kHeaderMax;
            orv::StreamSeek(stream, 0, ORV_SEEK_SET);
            header = orv::StreamPrefetch(stream, length, spare, &delivered);
        }
        {
            // The inner block ends the probe's life before the counts below are read; without it,
            // anything the probe still held would be counted as left open.
            orv::Probe probe(stream, orv::HeaderView(header, length), delivered,
                             orv::StreamSizeMeasured(stream) ? size : -1);
            results[withHeader] = detector(probe);
        }
        const orv::CompoundCounts counts = orv::CompoundCountsGet();
        // Counted only in a build with the testing hooks.
        if (counts.counted) {
            EXPECT_EQ(counts.files, 0) << "a compound document outlived the probe";
        }
        // Null for path and memory sources. The source itself is still open here, hence one handle
        // and not zero.
        if (CallbackHost *host = source.host()) {
            EXPECT_EQ(host->openHandles, 1) << "the source is the driver's to close";
            EXPECT_EQ(host->writes, 0);
        }
    }
    EXPECT_EQ(results[1], results[0]) << "a condition on the header changed the answer";
    return results[0];
}

}  // namespace orvtest
