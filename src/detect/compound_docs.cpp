// Formats inside compound documents.
#include "detect/detectors.h"

namespace orv {

// Not yet recognised: bound to its slot so that the family table is whole.
uint16_t DetectDesigner(const uint8_t *, int32_t, ByteStream *) { return 0; }
uint16_t DetectSummaryMarked(const uint8_t *, int32_t, ByteStream *) { return 0; }
uint16_t DetectVisio(const uint8_t *, int32_t, ByteStream *) { return 0; }
uint16_t DetectPerfectOfficeType1(const uint8_t *, int32_t, ByteStream *) { return 0; }
uint16_t DetectPerfectOfficeType15(const uint8_t *, int32_t, ByteStream *) { return 0; }

}  // namespace orv
