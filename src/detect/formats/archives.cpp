// SPDX-License-Identifier: MIT
// Compressed data and archives.
#include "detect/formats/tests.h"

namespace orv {

// RFC 1952: ID1 ID2, CM 8, and the top three FLG bits reserved (zero).
bool Gzip(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.header();
    return h.at(0) == 0x1F && h.at(1) == 0x8B && h.at(2) == 8 && (h.at(3) & 0xE0) == 0;
}

}  // namespace orv
