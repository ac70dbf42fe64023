// Further header signatures.
#include "detect/detectors.h"

namespace orv {

// Not yet recognised: bound to its slot so that the family table is whole.
uint16_t DetectEscTransferRaster(const uint8_t *, int32_t, ByteStream *) { return 0; }
uint16_t DetectDigitsHeader(const uint8_t *, int32_t, ByteStream *) { return 0; }
uint16_t DetectFixed1500(const uint8_t *, int32_t, ByteStream *) { return 0; }
uint16_t DetectSrcDocId(const uint8_t *, int32_t, ByteStream *) { return 0; }
uint16_t DetectMacPaint(const uint8_t *, int32_t, ByteStream *) { return 0; }

}  // namespace orv
