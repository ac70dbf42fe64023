// SPDX-License-Identifier: MIT
// The two shapes of a family's test. Header kind: the header bytes (1 to
// 2000) read first from the source. Stream kind: the probe of the
// identification, whose stream the detector may position and read, and
// whose compound document it may ask for. The result is the subtype, 0 when
// the family is not recognised.
#pragma once

#include <cstdint>

#include "detect/header_view.h"
#include "detect/probe.h"

namespace orv {

using HeaderDetector = uint16_t (*)(HeaderView header);
using StreamDetector = uint16_t (*)(Probe &probe);

enum class DetectorKind : uint32_t { Header = 0, Stream = 1 };

}  // namespace orv
