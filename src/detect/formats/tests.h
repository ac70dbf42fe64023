// SPDX-License-Identifier: MIT
// The groups of formats beyond the built-in list, one source file per
// family of formats, each exporting its rows; format_table.cpp keeps their
// order.
#pragma once

#include "detect/formats/format.h"

namespace orv {

// Within a stage the first row that accepts wins, across groups in this
// order: the ZIP kinds before the plain ZIP row (zip_kinds.cpp), PE before
// MS-DOS (executables.cpp), the kinds of compound documents before "cfb"
// (documents.cpp), images' ftyp brands before media's, SVG before XML.
extern const FormatGroup kZipKindFormats;     // detect/formats/zip_kinds.cpp
extern const FormatGroup kArchiveFormats;     // detect/formats/archives.cpp
extern const FormatGroup kExecutableFormats;  // detect/formats/executables.cpp
extern const FormatGroup kDocumentFormats;    // detect/formats/documents.cpp
extern const FormatGroup kImageFormats;       // detect/formats/images.cpp
extern const FormatGroup kFontFormats;        // detect/formats/fonts.cpp
extern const FormatGroup kMediaFormats;       // detect/formats/media.cpp
extern const FormatGroup kDataFormats;        // detect/formats/data.cpp
extern const FormatGroup kTextKindFormats;    // detect/formats/text_kinds.cpp

}  // namespace orv
