// SPDX-License-Identifier: MIT
// The tests of the formats beyond the built-in list, one source file per
// family of formats; format_table.cpp binds each to its row.
#pragma once

#include "detect/formats/format.h"

namespace orv {

// ZIP kinds (detect/formats/zip_kinds.cpp).

// Compressed data and archives (detect/formats/archives.cpp).
bool Gzip(FormatProbe &p, FormatHit &hit);

// Executables and code (detect/formats/executables.cpp).

// Documents and compound-document kinds (detect/formats/documents.cpp).

// Images (detect/formats/images.cpp).

// Fonts (detect/formats/fonts.cpp).

// Audio and video (detect/formats/media.cpp).

// Data files (detect/formats/data.cpp).

// Kinds of text (detect/formats/text_kinds.cpp).

}  // namespace orv
