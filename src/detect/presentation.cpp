// Presentations.
#include "detect/detectors.h"

namespace orv {

// Not yet recognised: bound to its slot so that the family table is whole.
uint16_t DetectPresentation(const uint8_t *, int32_t, ByteStream *) { return 0; }

}  // namespace orv
