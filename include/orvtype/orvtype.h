// SPDX-License-Identifier: MIT
/*
 * orvtype: tells which graphics or document format a source holds, by its
 * content alone.
 *
 * The library is stateless and thread-safe: every call opens its source,
 * reads it, and releases everything before it returns. It never writes to
 * the source, and no exception or error text crosses this interface: the
 * identifying calls report by their return value alone, and ORVDescribe
 * adds why a source could not be opened or read as a number (its `error`).
 */
#ifndef ORVTYPE_ORVTYPE_H
#define ORVTYPE_ORVTYPE_H

#include <stdint.h>

/* clang-format off */
#define ORVTYPE_VERSION_MAJOR 1
#define ORVTYPE_VERSION_MINOR 3
#define ORVTYPE_VERSION_PATCH 0
#define ORVTYPE_VERSION_NUMBER \
    (ORVTYPE_VERSION_MAJOR * 10000 + ORVTYPE_VERSION_MINOR * 100 + ORVTYPE_VERSION_PATCH)
/* clang-format on */

#if defined(ORVTYPE_STATIC)
#  define ORV_API
#elif defined(_WIN32)
#  if defined(ORVTYPE_BUILDING)
#    define ORV_API __declspec(dllexport)
#  else
#    define ORV_API __declspec(dllimport)
#  endif
#elif defined(__GNUC__) && __GNUC__ >= 4
#  define ORV_API __attribute__((visibility("default")))
#else
#  define ORV_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The no-match value: nothing matched, the list was missing or empty, or the
 * source could not be opened. */
#define ORV_NO_MATCH 0xFFFFu

/* Operations a host callback is asked to perform (the `operation` argument). */
/* clang-format off */
#define ORV_OP_OPEN  1u /* data: zero-terminated path (may be empty); count 0.
                           Return a nonzero handle, or 0 to decline. */
#define ORV_OP_READ  2u /* data: destination; count: bytes wanted.
                           Return the bytes delivered, or (uint64_t)-1. */
#define ORV_OP_WRITE 3u /* never requested */
#define ORV_OP_SEEK  4u /* data: int32_t *offset; count: origin (below).
                           Return the new position from the start, or
                           (uint64_t)-1. Origin END with offset 0 gives the size. */
#define ORV_OP_CLOSE 5u /* data: NULL; count 0. The result is ignored. */
/* clang-format on */

/* Seek origins, passed as `count` with ORV_OP_SEEK. */
#define ORV_SEEK_SET 0u
#define ORV_SEEK_CUR 1u
#define ORV_SEEK_END 2u

/*
 * A host's I/O callback. Operation ORV_OP_OPEN receives the context the host
 * passed as `blockOrContext`; every later operation receives the handle that
 * the open returned. Results are taken from the low 32 bits, as signed
 * values. Every handle the library opens is closed exactly once, before the
 * identifying call returns.
 */
typedef uint64_t (*ORVStreamCallback)(uint64_t handleOrContext, uint32_t operation, void *data, uint32_t count);

/*
 * A memory source: pass its address as `blockOrContext`, with an empty or
 * NULL path and no callback. The bytes are read in place, never copied,
 * never written and never freed; the first `size` bytes are seen, at most
 * 0x7FFFFFFF of them (see "Sizes" below).
 */
typedef struct ORVMemorySource {
    const void *data;
    uint32_t size;
} ORVMemorySource;

/*
 * Sizes. Positions inside the library are signed 32-bit, so every source is
 * seen as at most its first 0x7FFFFFFF bytes (2 GiB less one byte):
 *   - a file longer than that measures 0x7FFFFFFF bytes; a seek from its end
 *     lands at its true end plus the offset, cut to 0x7FFFFFFF;
 *   - a memory source of a larger `size` is seen as its first 0x7FFFFFFF
 *     bytes;
 *   - a callback's results are its low 32 bits read as signed: a host
 *     position or size of 2 GiB or more reads as that value modulo 2^32,
 *     negative (a failure) from 2 GiB to 4 GiB.
 * A stream inside a compound document is seen as at most its first
 * 0x7FFFFFFF bytes, whatever size its entry states.
 */

/*
 * ORVGetFileType: identifies a source against the built-in list of 78 type
 * codes and returns the code of the first record that matched, as listed
 * (family in the high byte, subtype in the low byte), or ORV_NO_MATCH.
 *
 * The source, in this order of precedence:
 *   - callback != NULL: a callback source; blockOrContext is its context and
 *     path is handed to its open operation. If the open declines, the path
 *     (when not empty) is opened as a file instead.
 *   - blockOrContext != NULL and path empty or NULL: a memory source,
 *     blockOrContext pointing to an ORVMemorySource.
 *   - otherwise: the file at path, opened read-only.
 *
 * Paths. On Windows a path is UTF-8, opened through the wide-character file
 * API (not the ANSI code page): a path that is not valid UTF-8 cannot be
 * opened (ORV_NO_MATCH), and a long path works when written with the
 * prefix \\?\ (as in \\?\C:\...). Elsewhere a path is the system's own
 * bytes. Only a regular (disk) file is read: a folder, a FIFO, a pipe, a
 * console or a device gives ORV_NO_MATCH without waiting. The file is shared
 * with other readers and writers (on Windows with deleting too): a file
 * another program is writing is still read.
 *
 * `reserved` is never read; pass NULL. Any number of calls may run at the same
 * time on different sources.
 *
 * Every readable, non-empty source that no earlier record accepts reaches the
 * last record, 0x1200, which accepts nearly any data.
 */
ORV_API uint16_t ORVGetFileType(void *reserved, const char *path, void *blockOrContext,
                                ORVStreamCallback callback);

/*
 * ORVGetFileTypeInstalled: identifies a source against the caller's list and
 * returns the 0-based index of the first record that matched, or ORV_NO_MATCH.
 *
 * `list` is `listLength` bytes of consecutive records, each little-endian:
 *   uint16 record length (this field included; the next record starts this
 *   many bytes on), uint16 type code (subtype 0 accepts any subtype of the
 *   family), then caller data that is never read.
 * A NULL list or a listLength of 0 or less gives ORV_NO_MATCH without opening
 * the source. Records are tested while their 4-byte head lies inside the
 * list; a record of length 0, or one that reaches past the list, ends the
 * walk after it has been tested. The source arguments are as for
 * ORVGetFileType.
 */
ORV_API uint16_t ORVGetFileTypeInstalled(void *reserved, const char *path, const void *list, int32_t listLength,
                                         void *blockOrContext, ORVStreamCallback callback);

/*
 * ORVGetTypeName: a short English description of a type code, such as
 * "PNG image" or "PDF 1.1 document".
 *
 * Every family, every code of the built-in list and a few further subtypes
 * (the PDF versions, for one) have a name of their own; any other code of a
 * known family gets the family's name. Returns NULL for a family the library
 * does not know and for ORV_NO_MATCH. 0x1200 is named
 * "NAPLPS picture or unclassified data": its record comes last in the
 * built-in list and takes nearly any data that no other record accepted.
 *
 * The string is static: never free or modify it. No allocation; safe to call
 * from any thread.
 */
ORV_API const char *ORVGetTypeName(uint16_t code);

/*
 * ORVGetTypeMime: the media type of a type code, such as "image/png" or
 * "application/pdf": the registered one where it exists, else the one in
 * customary use.
 *
 * Codes resolve as for ORVGetTypeName (the code's own entry, else its
 * family's). Returns NULL where the format has no media type, where the
 * family mixes formats of different types, for a family the library does not
 * know and for ORV_NO_MATCH. A host that needs a value then uses
 * "application/octet-stream".
 *
 * The string is static: never free or modify it. No allocation; safe to call
 * from any thread.
 */
ORV_API const char *ORVGetTypeMime(uint16_t code);

/*
 * ORVGetVersion: the version of the library in use, as
 * major * 10000 + minor * 100 + patch (10200 for 1.2.0). A host built against
 * this header compares it with ORVTYPE_VERSION_NUMBER to learn whether the
 * library it runs with is the one it was built for, or a later one. No
 * allocation; safe to call from any thread. Since 1.1.
 */
ORV_API uint32_t ORVGetVersion(void);

/*
 * Descriptions (since 1.2). Where a description's name came from, in
 * ORVDescription.origin:
 */
/* clang-format off */
#define ORV_ORIGIN_NONE    0u /* the source could not be opened (or no list was given) */
#define ORV_ORIGIN_FAMILY  1u /* the built-in family of the code */
#define ORV_ORIGIN_TABLE   2u /* the table of formats beyond the built-in list */
#define ORV_ORIGIN_TEXT    3u /* text: no format claims it, but its bytes are text */
#define ORV_ORIGIN_NAPLPS  4u /* a NAPLPS picture by its picture-stream grammar */
#define ORV_ORIGIN_DATA    5u /* none of the above: "data" */
#define ORV_ORIGIN_EMPTY   6u /* a source of no bytes: "empty" */
/* clang-format on */

/*
 * ORVDescription.strength: how strong the evidence for the named format is.
 */
/* clang-format off */
#define ORV_STRENGTH_NONE   0u /* nothing was read: the source was not opened */
#define ORV_STRENGTH_WEAK   1u /* a rule without a signature: likely, not sure
                                  (HP-GL, MacPaint, DXF and other built-in
                                  families that any bytes may pass; "data") */
#define ORV_STRENGTH_STRONG 2u /* a signature, or a structure that holds over
                                  several fields; text whose every byte was
                                  checked; "empty" */
/* clang-format on */

/*
 * ORVDescription.error: why the source could not be opened or read, 0 when
 * nothing failed. Apart from the two values below it is an errno value:
 *   - a path on POSIX: the errno of the failed open, status query or read
 *     (ENOENT, EACCES, ELOOP, ENAMETOOLONG, EIO ...); a folder gives EISDIR;
 *   - a path on Windows: the system's error mapped to the errno of the same
 *     meaning (ENOENT, EACCES, EBUSY for a sharing violation, EINVAL for a
 *     bad name, EILSEQ for a path that is not UTF-8 ...); values without
 *     one give EIO;
 *   - a callback source: what the callback returned for its failed read or
 *     seek, negated, where that is below -1 (a host may return -errno);
 *     -1 gives EIO. A callback whose open declines is not an error: its path
 *     is opened instead (with that open's error), or it is an empty source;
 *   - a memory source: 0 (EINVAL for NULL data of a nonzero size, which is
 *     not opened).
 * A source that was opened and then failed a read keeps `opened` 1: its
 * description is what the bytes that arrived show, and `error` says a read
 * failed.
 */
/* clang-format off */
#define ORV_ERROR_NOT_REGULAR 0x10001 /* the path names something that is
                                         neither a regular file nor a folder:
                                         a FIFO, a device, a socket; on
                                         Windows a pipe or a console */
#define ORV_ERROR_NO_LIST     0x10002 /* a list was given with listLength 0
                                         or less: the source was not opened */
/* clang-format on */

/*
 * What ORVDescribe fills. The caller sets `size` to sizeof(ORVDescription) as
 * it was compiled; the library writes only the fields that lie wholly within
 * those bytes (and never `size` itself), so that later versions may append
 * fields without a new call: a caller built against 1.2 gets the fields up
 * to `reason`. Every string is static: never free or modify it. Absent
 * values are NULL.
 */
typedef struct ORVDescription {
    uint32_t size;         /* in: the struct's size as the caller knows it */
    uint16_t code;         /* the value the call returns */
    uint16_t origin;       /* ORV_ORIGIN_... */
    uint32_t opened;       /* 1: the source was opened; 0: it could not be */
    uint32_t reserved;     /* 0 */
    const char *format;    /* identifier: a short, stable, lowercase word
                              ("png", "gzip", "docx", "text", "data",
                              "empty"); NULL only when not opened */
    const char *name;      /* short English name ("PNG image") */
    const char *mime;      /* media type, or NULL where the format has none */
    const char *extension; /* the usual file-name extension, without the dot,
                              or NULL: the first of `extensions` */
    const char *charset;   /* for text: "us-ascii", "utf-8", "utf-16le",
                              "utf-16be", "iso-8859-1" or "unknown-8bit";
                              else NULL */
    const char *reason;    /* one short sentence: how the name was decided */
    /* Since 1.3. */
    int32_t error;          /* ORV_ERROR_... or an errno value; 0: none */
    uint16_t strength;      /* ORV_STRENGTH_... */
    uint16_t familyCode;    /* the built-in type code whose family's answer
                               the name stands beside: a weak family answer
                               that yields to a stronger reading of the same
                               bytes (the name is then the stronger one's), or,
                               with a caller's list that matched nothing, the
                               built-in code that names the source. Else
                               ORV_NO_MATCH */
    const char *familyName; /* ORVGetTypeName(familyCode), or NULL */
    const char *extensions; /* every usual extension of the format, without
                               dots, the preferred first: each ended by a NUL
                               and the list by an empty one ("jpg\0jpeg\0"
                               "jpe\0" in C's terms, i.e. a double NUL at the
                               end), or NULL where the format has none.
                               `extension` points at its first */
} ORVDescription;

/*
 * ORVDescribe: identifies a source as ORVGetFileType does (list NULL) or as
 * ORVGetFileTypeInstalled does (list given), returns exactly that call's
 * result, and fills `description` with a name for the source.
 *
 *   - A code of a built-in family keeps that family's name and media type.
 *     Where the family is a container whose content decides what people call
 *     the file (a ZIP that is a docx, an epub, a jar ...), the description
 *     names that instead (origin ORV_ORIGIN_TABLE); the code is unchanged.
 *   - Where the family's test is a rule without a signature (HP-GL, DXF and
 *     CGM as text, IGES, MacPaint, Scitex CT, PICT, Targa, GEM raster:
 *     strength ORV_STRENGTH_WEAK) and a stronger reading of the same bytes
 *     holds, the description names that reading instead: a format of the
 *     table (an ISO 9660 volume ...), "zeros" for a source of only zero
 *     bytes (read up to 4 MiB), a kind of text (a linker script ...), text
 *     in a wide encoding, a text of 32 bytes or fewer, text on which the
 *     HP-GL grammar reads fewer than 8 instructions, and for the image
 *     families text through all the bytes the text check reads (12.5 KiB).
 *     `familyCode` and `familyName` then hold the family's answer, and the
 *     reason says both; the code is unchanged.
 *   - With a caller's list that holds nothing of the source (ORV_NO_MATCH),
 *     the built-in list still names it, as ORVDescribe without a list would,
 *     and `familyCode` is the code ORVGetFileType gives for it.
 *   - The catch-all 0x1200 and no match are looked at further, in this
 *     order: the table of formats beyond the built-in list (compressed data,
 *     archives, executables, documents, images, fonts, audio and video,
 *     data files); then text (with its charset, and a text kind such as
 *     XML, HTML or JSON by its syntax); then a NAPLPS picture by its
 *     picture-stream grammar; then "zeros" for a source of only zero bytes,
 *     "data", or "empty" for a source of no bytes.
 *   - A source that cannot be opened gives ORV_NO_MATCH with `opened` 0,
 *     origin ORV_ORIGIN_NONE, no format and `error` saying why. So does a
 *     list that is given but empty (listLength 0 or less), without opening
 *     the source (`error` ORV_ERROR_NO_LIST).
 *
 * The source is opened once and its first bytes read once, shared with the
 * identification; a few formats read a little more (an ISO 9660 volume
 * descriptor at 32 KiB, a ZIP's central directory, a Parquet footer). The
 * source arguments are as for ORVGetFileType, the list as for
 * ORVGetFileTypeInstalled. A NULL `description`, or one whose `size` is
 * too small to hold a field, is simply not filled. No allocation beyond the
 * identification's own; safe to call from any thread.
 *
 * The format identifiers. Every description of an opened source has one
 * of these, and each keeps its meaning once published:
 *   of the source as a whole: text, data, empty, naplps (a NAPLPS
 *   picture by its grammar);
 *   of the built-in families (origin ORV_ORIGIN_FAMILY):
 *     bmp gif psd srcdocid gem-img jpeg ff-run pcx png sun-raster tiff xbm xpm
 *     xwd word-50c3 ico scitex-ct sgi riff-vkp cgm nivra-metafile family-0400
 *     record-chain fixed-0500 designer dwf dwg dxf makervector esc-raster
 *     fixed-0b00 fixed-0c00 tagged-falc tagged-hgb3 hpgl interleaf iges
 *     fixed-1100 pict pdf fixed-1500 record-walk postscript autoshade-slide
 *     windows-metafile perfectoffice debr fixed-e200 ppt digits-header
 *     tagged-show tagged-hgb1 perfectoffice-15 summary-marked visio zip targa
 *     macpaint
 *   of the formats beyond the built-in list (ORV_ORIGIN_TABLE), and of the
 *   kinds of text (with a charset):
 *     docx xlsb xlsx pptx vsdx 3mf vsix msix nupkg xps odt ods odp odg ott ots
 *     otp otg odb odc odf-formula odi odm oth sxw sxc sxi sxd kra ora epub apk
 *     xpi jar whl ipa pytorch npz zip gzip bzip2 xz zstd lz4 lzip compress 7z
 *     rar tar cpio deb ar rpm cab squashfs xar iso9660 lz4-legacy lzop lrzip
 *     rzip bzip3 snappy arj lha zoo ace stuffit alz egg crx wim lzma elf
 *     pe-dll pe-exe msdos macho macho-universal java-class wasm dex
 *     llvm-bitcode pyc shell-script python-script perl-script ruby-script
 *     node-script awk-script tcl-script php-script lua-script luac jmod jimage
 *     beam elc odex hprof xbe nes-rom amiga-hunk coff pdf rtf djvu msi msg doc
 *     xls cfb dvi pjl pcl chm hlp wpd mobi lit fdf mif framemaker ppd lyx
 *     onenote indesign desktop-entry url-shortcut xwd webp avif heic
 *     heic-sequence heif heif-sequence jxl jp2 jpx jpm mj2 j2k qoi icns exr
 *     dds ktx ktx2 pbm pgm ppm pam fits mng jng radiance-hdr miff ilbm dcx cur
 *     bigtiff svg xcf gimp-brush gimp-pattern xcursor ani icc farbfeld jbig2
 *     flif bpg cineon dpx vtf pvr astc pfm fli jxr softimage-pic xfig gd2 ttf
 *     otf ttc woff woff2 pfb afm eot bdf pcf psf1 psf2 pk-font vf-font gf-font
 *     grub-font wav avi aiff midi flac ogg-vorbis opus ogg-theora ogg mp3 aac
 *     mp4 m4a mov 3gp 3g2 mkv webm flv mpeg-ps mpeg-ts asf au ape wavpack
 *     musepack tta shorten optimfrog caf voc amr 8svx rmid mod s3m xm it dts
 *     ivf y4m realmedia realaudio smacker bink nut mxf mpeg-video sid nsf spc
 *     m3u pls webvtt ass gettext-mo sqlite parquet arrow hdf5 netcdf pcap
 *     pcapng dicom glb lnk pem-certificate pem-csr pem-key pem-public-key
 *     pgp-message pgp-signed-message pgp-public-key pgp-private-key
 *     pgp-signature pem berkeley-db berkeley-db-185 gdbm lmdb tdb
 *     kyoto-cabinet sqlite-wal sqlite-journal access qm mozilla-lz4 npy matlab
 *     idl-save nifti nifti2 sas7bdat spss-sav stata safetensors gguf tflite
 *     pickle avro orc feather rds rdata grib bufr hdf4 fcs nasa-cdf matlab4
 *     analyze stata-old dbase onnx tfrecord qcow2 qed vmdk vdi vhd vhdx
 *     parallels-hdd gpt fat ntfs exfat bitlocker linux-kernel vhd-fixed ext
 *     xfs hfsplus apfs f2fs erofs cramfs romfs luks lvm2 ubi ubifs
 *     android-sparse android-boot android-vbmeta uimage dtb android-dtbo ihex
 *     srec trx uefi-volume mbr registry-hive registry-text evtx evt minidump
 *     prefetch prefetch-compressed ese-db pdb systemd-journal terminfo tzif
 *     pkcs12 der-certificate der-pkcs8 pgp-keyring gpg-keybox
 *     openssh-public-key ssh2-public-key putty-key age kdbx kdb jks stl-ascii
 *     ply off fbx fbx-ascii blend 3ds directx-x vrml x3d-vrml step usdc usda
 *     3dm lwo md2 md3 dwg vtk stl-binary obj gltf mbox vcard icalendar tnef
 *     pst eml xhtml xml html json html-fragment gettext-po diff jsonl yaml
 *     toml ini csv tsv linker-script python c cpp csharp java go rust
 *     javascript typescript css shell perl ruby php lua r sql assembly
 *     makefile cmake dockerfile tex troff m4 fortran pascal tcl markdown
 */
ORV_API uint16_t ORVDescribe(void *reserved, const char *path, const void *list, int32_t listLength,
                             void *blockOrContext, ORVStreamCallback callback, ORVDescription *description);

#ifdef __cplusplus
}
#endif

#endif /* ORVTYPE_ORVTYPE_H */
