// SPDX-License-Identifier: MIT
// The groups of formats beyond the built-in list, one source file per
// family of formats, each exporting its rows; format_table.cpp keeps their
// order.
#pragma once

#include "detect/formats/format.h"

namespace orv {

// Within a stage the first row that accepts wins (the strong rows of every
// group before the weak ones), across groups in this order. Where two
// formats overlap the more precise comes first: the ZIP kinds before the
// plain ZIP row (zip_kinds.cpp), PE before MS-DOS (executables.cpp), the
// kinds of compound documents before "cfb" (documents.cpp), images' ftyp
// brands before media's, SVG (images) before XML (text kinds), the kinds of
// text by their structure before those by the markers of code.
extern const FormatGroup kZipKindFormats;     // detect/formats/zip_kinds.cpp
extern const FormatGroup kArchiveFormats;     // detect/formats/archives.cpp
extern const FormatGroup kExecutableFormats;  // detect/formats/executables.cpp
extern const FormatGroup kDocumentFormats;    // detect/formats/documents.cpp
extern const FormatGroup kImageFormats;       // detect/formats/images.cpp
extern const FormatGroup kFontFormats;        // detect/formats/fonts.cpp
extern const FormatGroup kMediaFormats;       // detect/formats/media.cpp
extern const FormatGroup kDataFormats;        // detect/formats/data.cpp
extern const FormatGroup kScienceFormats;     // detect/formats/science.cpp
extern const FormatGroup kDiskFormats;        // detect/formats/disks.cpp
extern const FormatGroup kSystemFormats;      // detect/formats/system.cpp
extern const FormatGroup kKeyFormats;         // detect/formats/keys.cpp
extern const FormatGroup kModelFormats;       // detect/formats/models.cpp
extern const FormatGroup kMessageFormats;     // detect/formats/messages.cpp
extern const FormatGroup kTextKindFormats;    // detect/formats/text_kinds.cpp
extern const FormatGroup kSourceCodeFormats;  // detect/formats/source_code.cpp

}  // namespace orv
