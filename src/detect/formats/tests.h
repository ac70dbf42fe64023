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
bool CompoundDocument(FormatProbe &p, FormatHit &hit);
bool Dvi(FormatProbe &p, FormatHit &hit);
bool Pcl(FormatProbe &p, FormatHit &hit);
bool Pjl(FormatProbe &p, FormatHit &hit);
bool Pdf(FormatProbe &p, FormatHit &hit);
bool Rtf(FormatProbe &p, FormatHit &hit);
bool Djvu(FormatProbe &p, FormatHit &hit);
bool Msi(FormatProbe &p, FormatHit &hit);
bool OutlookMsg(FormatProbe &p, FormatHit &hit);
bool Word97(FormatProbe &p, FormatHit &hit);
bool Excel97(FormatProbe &p, FormatHit &hit);

// Images (detect/formats/images.cpp).
bool XWindowDump(FormatProbe &p, FormatHit &hit);
bool Webp(FormatProbe &p, FormatHit &hit);
bool Avif(FormatProbe &p, FormatHit &hit);
bool Heic(FormatProbe &p, FormatHit &hit);
bool HeicSequence(FormatProbe &p, FormatHit &hit);
bool HeifImage(FormatProbe &p, FormatHit &hit);
bool HeifSequence(FormatProbe &p, FormatHit &hit);
bool JpegXl(FormatProbe &p, FormatHit &hit);
bool Jp2(FormatProbe &p, FormatHit &hit);
bool Jpx(FormatProbe &p, FormatHit &hit);
bool Jpm(FormatProbe &p, FormatHit &hit);
bool Mj2(FormatProbe &p, FormatHit &hit);
bool J2k(FormatProbe &p, FormatHit &hit);
bool Qoi(FormatProbe &p, FormatHit &hit);
bool Icns(FormatProbe &p, FormatHit &hit);
bool OpenExr(FormatProbe &p, FormatHit &hit);
bool Dds(FormatProbe &p, FormatHit &hit);
bool Ktx(FormatProbe &p, FormatHit &hit);
bool Ktx2(FormatProbe &p, FormatHit &hit);
bool Pbm(FormatProbe &p, FormatHit &hit);
bool Pgm(FormatProbe &p, FormatHit &hit);
bool Ppm(FormatProbe &p, FormatHit &hit);
bool Pam(FormatProbe &p, FormatHit &hit);
bool Fits(FormatProbe &p, FormatHit &hit);
bool Mng(FormatProbe &p, FormatHit &hit);
bool Jng(FormatProbe &p, FormatHit &hit);
bool RadianceHdr(FormatProbe &p, FormatHit &hit);
bool Miff(FormatProbe &p, FormatHit &hit);
bool Ilbm(FormatProbe &p, FormatHit &hit);
bool Dcx(FormatProbe &p, FormatHit &hit);
bool Cursor(FormatProbe &p, FormatHit &hit);
bool BigTiff(FormatProbe &p, FormatHit &hit);
bool Svg(FormatProbe &p, FormatHit &hit);

// Fonts (detect/formats/fonts.cpp).
bool TrueType(FormatProbe &p, FormatHit &hit);
bool OpenType(FormatProbe &p, FormatHit &hit);
bool FontCollection(FormatProbe &p, FormatHit &hit);
bool Woff(FormatProbe &p, FormatHit &hit);
bool Woff2(FormatProbe &p, FormatHit &hit);

// Audio and video (detect/formats/media.cpp).
bool Wave(FormatProbe &p, FormatHit &hit);
bool Avi(FormatProbe &p, FormatHit &hit);
bool Aiff(FormatProbe &p, FormatHit &hit);
bool Midi(FormatProbe &p, FormatHit &hit);
bool Flac(FormatProbe &p, FormatHit &hit);
bool OggVorbis(FormatProbe &p, FormatHit &hit);
bool OggOpus(FormatProbe &p, FormatHit &hit);
bool OggTheora(FormatProbe &p, FormatHit &hit);
bool Ogg(FormatProbe &p, FormatHit &hit);
bool Mp3(FormatProbe &p, FormatHit &hit);
bool Adts(FormatProbe &p, FormatHit &hit);
bool Mp4(FormatProbe &p, FormatHit &hit);
bool M4a(FormatProbe &p, FormatHit &hit);
bool QuickTime(FormatProbe &p, FormatHit &hit);
bool ThreeGp(FormatProbe &p, FormatHit &hit);
bool ThreeG2(FormatProbe &p, FormatHit &hit);
bool Matroska(FormatProbe &p, FormatHit &hit);
bool Webm(FormatProbe &p, FormatHit &hit);
bool Flv(FormatProbe &p, FormatHit &hit);
bool MpegProgram(FormatProbe &p, FormatHit &hit);
bool MpegTransport(FormatProbe &p, FormatHit &hit);
bool Asf(FormatProbe &p, FormatHit &hit);
bool SunAudio(FormatProbe &p, FormatHit &hit);

// Data files (detect/formats/data.cpp).
bool GettextCatalog(FormatProbe &p, FormatHit &hit);
bool Sqlite(FormatProbe &p, FormatHit &hit);
bool Parquet(FormatProbe &p, FormatHit &hit);
bool ArrowFile(FormatProbe &p, FormatHit &hit);
bool Hdf5(FormatProbe &p, FormatHit &hit);
bool NetCdf(FormatProbe &p, FormatHit &hit);
bool Pcap(FormatProbe &p, FormatHit &hit);
bool Pcapng(FormatProbe &p, FormatHit &hit);
bool Dicom(FormatProbe &p, FormatHit &hit);
bool GltfBinary(FormatProbe &p, FormatHit &hit);
bool WindowsShortcut(FormatProbe &p, FormatHit &hit);
bool PemCertificate(FormatProbe &p, FormatHit &hit);
bool PemRequest(FormatProbe &p, FormatHit &hit);
bool PemKey(FormatProbe &p, FormatHit &hit);
bool PemPublicKey(FormatProbe &p, FormatHit &hit);
bool PgpMessage(FormatProbe &p, FormatHit &hit);
bool PgpSignedMessage(FormatProbe &p, FormatHit &hit);
bool PgpPublicKey(FormatProbe &p, FormatHit &hit);
bool PgpPrivateKey(FormatProbe &p, FormatHit &hit);
bool PgpSignature(FormatProbe &p, FormatHit &hit);
bool Pem(FormatProbe &p, FormatHit &hit);

// Kinds of text (detect/formats/text_kinds.cpp).
bool Xml(FormatProbe &p, FormatHit &hit);
bool Html(FormatProbe &p, FormatHit &hit);
bool Json(FormatProbe &p, FormatHit &hit);
bool LinkerScript(FormatProbe &p, FormatHit &hit);

}  // namespace orv
