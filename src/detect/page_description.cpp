// Page description and markup.
#include "detect/detectors.h"

namespace orv {

// Not yet recognised: bound to its slot so that the family table is whole.
uint16_t DetectPostScript(const uint8_t *, int32_t, ByteStream *) { return 0; }
uint16_t DetectPdf(const uint8_t *, int32_t, ByteStream *) { return 0; }
uint16_t DetectInterleaf(const uint8_t *, int32_t, ByteStream *) { return 0; }
uint16_t DetectMakerVector(const uint8_t *, int32_t, ByteStream *) { return 0; }

}  // namespace orv
