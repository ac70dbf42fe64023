// Vector metafiles.
#include "detect/detectors.h"

namespace orv {

// Not yet recognised: bound to its slot so that the family table is whole.
uint16_t DetectCgm(const uint8_t *, int32_t, ByteStream *) { return 0; }
uint16_t DetectBinaryMetafile(const uint8_t *, int32_t, ByteStream *) { return 0; }

}  // namespace orv
