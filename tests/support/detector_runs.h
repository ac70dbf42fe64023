// SPDX-License-Identifier: MIT
// Calls one Stream-kind detector over bytes through one kind of source, the
// way the driver does (with the header read first, so that its cheap
// conditions apply) and with no header (the detector's whole test), checks
// that both give the same, and that nothing was left open behind it.
#pragma once

#include "detect/detector.h"
#include "support/open_source.h"

namespace orvtest {

// The detector's result. Fails the current test when a compound file or a
// stream inside one outlives the call, or the source was closed or written.
uint16_t RunDetector(orv::StreamDetector detector, const Bytes &bytes, SourceKind kind);

}  // namespace orvtest
