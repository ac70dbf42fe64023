#include "support/hooks.h"
#include "support/detector_runs.h"

#include <gtest/gtest.h>

#include "compound/compound_file.h"

namespace orvtest {

uint16_t RunDetector(orv::Detector detector, const Bytes &bytes, SourceKind kind) {
    OpenSource source(bytes, kind);
    const uint16_t result = detector(nullptr, 0, source.get());
    const orv::CompoundCounts counts = orv::CompoundCountsGet();
    EXPECT_EQ(counts.files, 0) << "a compound file outlived the detector";
    EXPECT_EQ(counts.streams, 0) << "a stream outlived the detector";
    if (CallbackHost *host = source.host()) {
        EXPECT_EQ(host->openHandles, 1) << "the source is the driver's to close";
        EXPECT_EQ(host->writes, 0);
    }
    return result;
}

}  // namespace orvtest
