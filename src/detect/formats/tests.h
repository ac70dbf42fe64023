// SPDX-License-Identifier: MIT
// The tests of the formats beyond the built-in list, one source file per
// family of formats; format_table.cpp binds each to its row.
#pragma once

#include "detect/formats/format.h"

namespace orv {

// Compressed data and archives (detect/formats/archives.cpp).
bool Gzip(FormatProbe &p, FormatHit &hit);

}  // namespace orv
