// Calls one Stream-kind detector over bytes through one kind of source, the
// way the driver does, and checks that it left nothing open behind it.
#pragma once

#include "front/detector.h"
#include "support/open_source.h"

namespace orvtest {

// The detector's result. Fails the current test when a compound file or a
// stream inside one outlives the call, or the source was closed or written.
uint16_t RunDetector(orv::Detector detector, const Bytes &bytes, SourceKind kind);

}  // namespace orvtest
