// CAD drawings and exchange files.
#include "detect/detectors.h"

namespace orv {

// Not yet recognised: bound to its slot so that the family table is whole.
uint16_t DetectDwg(const uint8_t *, int32_t, ByteStream *) { return 0; }
uint16_t DetectDxf(const uint8_t *, int32_t, ByteStream *) { return 0; }
uint16_t DetectDwf(const uint8_t *, int32_t, ByteStream *) { return 0; }
uint16_t DetectAutoShadeSlide(const uint8_t *, int32_t, ByteStream *) { return 0; }
uint16_t DetectIges(const uint8_t *, int32_t, ByteStream *) { return 0; }

}  // namespace orv
