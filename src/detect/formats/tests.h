// SPDX-License-Identifier: MIT
// The tests of the formats beyond the built-in list, one source file per
// family of formats; format_table.cpp binds each to its row.
#pragma once

#include "detect/formats/format.h"

namespace orv {

// ZIP kinds (detect/formats/zip_kinds.cpp).
bool Docx(FormatProbe &p, FormatHit &hit);
bool Xlsx(FormatProbe &p, FormatHit &hit);
bool Pptx(FormatProbe &p, FormatHit &hit);
bool Odt(FormatProbe &p, FormatHit &hit);
bool Ods(FormatProbe &p, FormatHit &hit);
bool Odp(FormatProbe &p, FormatHit &hit);
bool Odg(FormatProbe &p, FormatHit &hit);
bool Epub(FormatProbe &p, FormatHit &hit);
bool Apk(FormatProbe &p, FormatHit &hit);
bool Jar(FormatProbe &p, FormatHit &hit);
bool ZipUnheaded(FormatProbe &p, FormatHit &hit);

// Compressed data and archives (detect/formats/archives.cpp).
bool Gzip(FormatProbe &p, FormatHit &hit);
bool Bzip2(FormatProbe &p, FormatHit &hit);
bool Xz(FormatProbe &p, FormatHit &hit);
bool Zstd(FormatProbe &p, FormatHit &hit);
bool Lz4(FormatProbe &p, FormatHit &hit);
bool Lzip(FormatProbe &p, FormatHit &hit);
bool Compress(FormatProbe &p, FormatHit &hit);
bool SevenZip(FormatProbe &p, FormatHit &hit);
bool Rar(FormatProbe &p, FormatHit &hit);
bool Tar(FormatProbe &p, FormatHit &hit);
bool Cpio(FormatProbe &p, FormatHit &hit);
bool Deb(FormatProbe &p, FormatHit &hit);
bool Ar(FormatProbe &p, FormatHit &hit);
bool Rpm(FormatProbe &p, FormatHit &hit);
bool Cab(FormatProbe &p, FormatHit &hit);
bool Squashfs(FormatProbe &p, FormatHit &hit);
bool Xar(FormatProbe &p, FormatHit &hit);
bool Iso9660(FormatProbe &p, FormatHit &hit);

// Executables and code (detect/formats/executables.cpp).
bool Elf(FormatProbe &p, FormatHit &hit);
bool PeDll(FormatProbe &p, FormatHit &hit);
bool PeExe(FormatProbe &p, FormatHit &hit);
bool MsDos(FormatProbe &p, FormatHit &hit);
bool MachO(FormatProbe &p, FormatHit &hit);
bool MachOUniversal(FormatProbe &p, FormatHit &hit);
bool JavaClass(FormatProbe &p, FormatHit &hit);
bool Wasm(FormatProbe &p, FormatHit &hit);
bool Dex(FormatProbe &p, FormatHit &hit);
bool LlvmBitcode(FormatProbe &p, FormatHit &hit);
bool Pyc(FormatProbe &p, FormatHit &hit);
bool ShellScript(FormatProbe &p, FormatHit &hit);
bool PythonScript(FormatProbe &p, FormatHit &hit);
bool PerlScript(FormatProbe &p, FormatHit &hit);
bool RubyScript(FormatProbe &p, FormatHit &hit);
bool NodeScript(FormatProbe &p, FormatHit &hit);
bool AwkScript(FormatProbe &p, FormatHit &hit);
bool TclScript(FormatProbe &p, FormatHit &hit);
bool PhpScript(FormatProbe &p, FormatHit &hit);
bool LuaScript(FormatProbe &p, FormatHit &hit);

// Documents and compound-document kinds (detect/formats/documents.cpp).
bool Pdf(FormatProbe &p, FormatHit &hit);
bool Rtf(FormatProbe &p, FormatHit &hit);
bool Djvu(FormatProbe &p, FormatHit &hit);
bool Msi(FormatProbe &p, FormatHit &hit);
bool OutlookMsg(FormatProbe &p, FormatHit &hit);
bool Word97(FormatProbe &p, FormatHit &hit);
bool Excel97(FormatProbe &p, FormatHit &hit);

// Images (detect/formats/images.cpp).

// Fonts (detect/formats/fonts.cpp).

// Audio and video (detect/formats/media.cpp).

// Data files (detect/formats/data.cpp).

// Kinds of text (detect/formats/text_kinds.cpp).

}  // namespace orv
