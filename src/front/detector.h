// A family's test. Header kind: the prefetched header bytes (1 to 2000) and a
// null stream. Stream kind: no header (null, 0) and the open source stream,
// which the detector may position and read but never closes; it closes
// everything it opens itself before returning. The result is the subtype,
// 0 when the family is not recognised.
#pragma once

#include <cstdint>

#include "stream/byte_stream.h"

namespace orv {

using Detector = uint16_t (*)(const uint8_t *header, int32_t headerLength, ByteStream *stream);

enum class InputKind : uint32_t { Header = 0, Stream = 1 };

}  // namespace orv
