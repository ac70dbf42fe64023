// SPDX-License-Identifier: MIT
// The formats beyond the built-in list, one line each: a format's whole
// identity. Within a stage the first row whose test accepts wins, so a
// format that another's test would also take comes before it.
#include <array>
#include <cstring>
#include <iterator>

#include "detect/formats/format.h"
#include "detect/formats/tests.h"

namespace orv {

namespace {

using S = FormatStage;

// clang-format off
constexpr FormatRow kFormats[] = {
    // id        name                         media type            extensions  stage     test       how
    // ZIP kinds: the ZIP family's answer, or a ZIP the catch-all meets.
    {"docx",     "Microsoft Word 2007+ document", "application/vnd.openxmlformats-officedocument.wordprocessingml.document", "docx\0", S::Zip, Docx, "a ZIP holding \"[Content_Types].xml\" and \"word/\" parts"},
    {"xlsx",     "Microsoft Excel 2007+ workbook", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", "xlsx\0", S::Zip, Xlsx, "a ZIP holding \"[Content_Types].xml\" and \"xl/\" parts"},
    {"pptx",     "Microsoft PowerPoint 2007+ presentation", "application/vnd.openxmlformats-officedocument.presentationml.presentation", "pptx\0", S::Zip, Pptx, "a ZIP holding \"[Content_Types].xml\" and \"ppt/\" parts"},
    {"odt",      "OpenDocument text",         "application/vnd.oasis.opendocument.text", "odt\0", S::Zip, Odt, "a ZIP whose first entry \"mimetype\" is stored and names the text type"},
    {"ods",      "OpenDocument spreadsheet",  "application/vnd.oasis.opendocument.spreadsheet", "ods\0", S::Zip, Ods, "a ZIP whose first entry \"mimetype\" is stored and names the spreadsheet type"},
    {"odp",      "OpenDocument presentation", "application/vnd.oasis.opendocument.presentation", "odp\0", S::Zip, Odp, "a ZIP whose first entry \"mimetype\" is stored and names the presentation type"},
    {"odg",      "OpenDocument drawing",      "application/vnd.oasis.opendocument.graphics", "odg\0", S::Zip, Odg, "a ZIP whose first entry \"mimetype\" is stored and names the graphics type"},
    {"epub",     "EPUB document",             "application/epub+zip", "epub\0", S::Zip, Epub,  "a ZIP whose first entry \"mimetype\" is stored and is \"application/epub+zip\""},
    {"apk",      "Android package",           "application/vnd.android.package-archive", "apk\0", S::Zip, Apk, "a ZIP holding \"AndroidManifest.xml\" or \"classes.dex\""},
    {"jar",      "Java archive",              "application/java-archive", "jar\0", S::Zip, Jar, "a ZIP holding \"META-INF/MANIFEST.MF\", and no Android entries"},
    {"zip",      "ZIP archive",               "application/zip",    "zip\0",  S::Binary, ZipUnheaded, "an empty archive's end record alone, or a split archive's marker and a local header", ByteSetOf("P")},

    // Compressed data and archives.
    {"gzip",     "gzip compressed data",      "application/gzip",   "gz\0tgz\0",   S::Binary, Gzip,     "1F 8B, method 8 (deflate), reserved flags clear", ByteSetOf("\x1F")},
    {"bzip2",    "bzip2 compressed data",     "application/x-bzip2", "bz2\0tbz2\0tbz\0", S::Binary, Bzip2,    "\"BZh\", block size 1-9, a block's or the end's magic", ByteSetOf("B")},
    {"xz",       "XZ compressed data",        "application/x-xz",   "xz\0txz\0",   S::Binary, Xz,       "FD \"7zXZ\" 00, stream flags and their CRC32", ByteSetOf("\xFD")},
    {"zstd",     "Zstandard compressed data", "application/zstd",   "zst\0tzst\0",  S::Binary, Zstd,     "frame magic 28 B5 2F FD, descriptor's reserved bit clear", ByteSetOf("\x28")},
    {"lz4",      "LZ4 compressed data",       "application/x-lz4",  "lz4\0",  S::Binary, Lz4,      "frame magic 04 22 4D 18, version 01, descriptor's reserved bits clear", ByteSetOf("\x04")},
    {"lzip",     "lzip compressed data",      "application/x-lzip", "lz\0",   S::Binary, Lzip,     "\"LZIP\", version 1, a dictionary size of 4 KiB-512 MiB", ByteSetOf("L")},
    {"compress", "compress'd data",           "application/x-compress", "Z\0", S::Binary, Compress, "1F 9D, 9-16 code bits, reserved flags clear", ByteSetOf("\x1F")},
    {"7z",       "7-zip archive",             "application/x-7z-compressed", "7z\0", S::Binary, SevenZip, "37 7A BC AF 27 1C, major version 0, start header CRC32", ByteSetOf("7")},
    {"rar",      "RAR archive",               "application/vnd.rar", "rar\0", S::Binary, Rar,      "\"Rar!\" 1A 07 then 00 (RAR 4) or 01 00 (RAR 5)", ByteSetOf("R")},
    {"tar",      "tar archive",               "application/x-tar",  "tar\0",  S::Binary, Tar,      "the first header's checksum at 148; \"ustar\" at 257 for POSIX and GNU"},
    {"cpio",     "cpio archive",              "application/x-cpio", "cpio\0", S::Binary, Cpio,     "070707 binary (either byte order), \"070707\" or \"070701\"/\"070702\" ASCII headers", ByteSetOf("\xC7\x71" "0")},
    {"deb",      "Debian binary package",     "application/vnd.debian.binary-package", "deb\0", S::Binary, Deb, "an ar archive whose first member is \"debian-binary\"", ByteSetOf("!")},
    {"ar",       "ar archive",                "application/x-archive", "a\0", S::Binary, Ar,       "\"!<arch>\\n\", then a member header ending \"`\\n\"", ByteSetOf("!")},
    {"rpm",      "RPM package",               "application/x-rpm",  "rpm\0",  S::Binary, Rpm,      "lead ED AB EE DB, version 3 or 4, binary or source type", ByteSetOf("\xED")},
    {"cab",      "Microsoft Cabinet archive", "application/vnd.ms-cab-compressed", "cab\0", S::Binary, Cab, "\"MSCF\", reserved fields zero, version 1.3", ByteSetOf("M")},
    {"squashfs", "Squashfs filesystem",       "application/x-squashfs", "sqsh\0squashfs\0sfs\0", S::Binary, Squashfs, "\"hsqs\" or \"sqsh\", major version 1-4, version 4's block size", ByteSetOf("hs")},
    {"xar",      "XAR archive",               "application/x-xar",  "xar\0",  S::Binary, Xar,      "\"xar!\", header size at least 28, version 1", ByteSetOf("x")},
    {"iso9660",  "ISO 9660 CD-ROM filesystem", "application/x-iso9660-image", "iso\0", S::Binary, Iso9660, "a volume descriptor \"CD001\" version 1 at 32769"},

    // Executables and code.
    {"elf",      "ELF file",                  "application/x-executable", nullptr, S::Binary, Elf,  "7F \"ELF\", class, byte order, version 1, a known object type", ByteSetOf("\x7F")},
    {"pe-dll",   "PE DLL",                    "application/vnd.microsoft.portable-executable", "dll\0", S::Binary, PeDll, "MZ, e_lfanew at \"PE\\0\\0\" inside the file, the DLL characteristic", ByteSetOf("M")},
    {"pe-exe",   "PE executable",             "application/vnd.microsoft.portable-executable", "exe\0", S::Binary, PeExe, "MZ, e_lfanew at \"PE\\0\\0\" inside the file, no DLL characteristic", ByteSetOf("M")},
    {"msdos",    "MS-DOS executable",         "application/x-dosexec", "exe\0", S::Binary, MsDos,   "MZ whose page, header and relocation fields hold, and no PE image", ByteSetOf("M")},
    {"macho",    "Mach-O file",               "application/x-mach-binary", nullptr, S::Binary, MachO, "FEEDFACE/FEEDFACF in either byte order, file type 1-12", ByteSetOf("\xFE\xCE\xCF")},
    {"macho-universal", "Mach-O universal binary", "application/x-mach-binary", nullptr, S::Binary, MachOUniversal, "CAFEBABE and 1-19 architectures (a Java class's major version is 45 or more)", ByteSetOf("\xCA")},
    {"java-class", "compiled Java class",     "application/x-java-applet", "class\0", S::Binary, JavaClass, "CAFEBABE and a major version of 45 or more", ByteSetOf("\xCA")},
    {"wasm",     "WebAssembly binary module", "application/wasm",   "wasm\0", S::Binary, Wasm,     "\"\\0asm\" and version 1", ByteSetOf("\0")},
    {"dex",      "Dalvik dex file",           "application/x-dex",  "dex\0",  S::Binary, Dex,      "\"dex\\n\", three version digits, NUL, header size 0x70, endian tag", ByteSetOf("d")},
    {"llvm-bitcode", "LLVM bitcode",          "application/x-llvm", "bc\0",   S::Binary, LlvmBitcode, "\"BC\" C0 DE, or the wrapper DE C0 17 0B leading to it", ByteSetOf("B\xDE")},
    {"pyc",      "Python byte-compiled",      "application/x-bytecode.python", "pyc\0", S::Binary, Pyc, "a known interpreter version's magic number and \"\\r\\n\", 3.7's flags"},
    {"shell-script",  "shell script",         "text/x-shellscript", "sh\0bash\0",   S::Text, ShellScript,  "\"#!\" and a shell's path (or env and a shell)"},
    {"python-script", "python script",        "text/x-script.python", "py\0pyw\0", S::Text, PythonScript, "\"#!\" and python's path (or env and python)"},
    {"perl-script",   "perl script",          "text/x-perl",        "pl\0pm\0",   S::Text, PerlScript,   "\"#!\" and perl's path (or env and perl)"},
    {"ruby-script",   "ruby script",          "text/x-ruby",        "rb\0",   S::Text, RubyScript,   "\"#!\" and ruby's path (or env and ruby)"},
    {"node-script",   "node script",          "text/javascript",    "js\0mjs\0cjs\0",   S::Text, NodeScript,   "\"#!\" and node's path (or env and node)"},
    {"awk-script",    "awk script",           "text/x-awk",         "awk\0",  S::Text, AwkScript,    "\"#!\" and an awk's path (or env and awk)"},
    {"tcl-script",    "tcl script",           "text/x-tcl",         "tcl\0",  S::Text, TclScript,    "\"#!\" and tclsh's or wish's path (or env and one)"},
    {"php-script",    "php script",           "text/x-php",         "php\0",  S::Text, PhpScript,    "\"#!\" and php's path (or env and php)"},
    {"lua-script",    "lua script",           "text/x-lua",         "lua\0",  S::Text, LuaScript,    "\"#!\" and lua's path (or env and lua)"},

    // Documents, and the kinds of compound documents.
    {"pdf",      "PDF document",              "application/pdf",    "pdf\0",  S::Binary, Pdf,      "\"%PDF-\" and a version 1.0-1.7 or 2.0", ByteSetOf("%")},
    {"rtf",      "Rich Text Format document", "text/rtf",           "rtf\0",  S::Binary, Rtf,      "\"{\\rtf\" and a version digit", ByteSetOf("{")},
    {"djvu",     "DjVu document",             "image/vnd.djvu",     "djvu\0djv\0", S::Binary, Djvu,     "\"AT&TFORM\", a length, and the form type DJVU, DJVM or DJVI", ByteSetOf("A")},
    {"msi",      "Windows Installer package", "application/x-msi",  "msi\0",  S::Binary, Msi,      "a compound document whose root entry's CLSID is 000C1084-...-000000000046", ByteSetOf("\xD0")},
    {"msg",      "Outlook message",           "application/vnd.ms-outlook", "msg\0", S::Binary, OutlookMsg, "a compound document whose root holds \"__properties_version1.0\" or \"__substg1.0_\" entries", ByteSetOf("\xD0")},
    {"doc",      "Microsoft Word 97 document", "application/msword", "doc\0", S::Binary, Word97,   "a compound document whose root holds a \"WordDocument\" stream", ByteSetOf("\xD0")},
    {"xls",      "Microsoft Excel 97 workbook", "application/vnd.ms-excel", "xls\0", S::Binary, Excel97, "a compound document whose root holds a \"Workbook\" or \"Book\" stream", ByteSetOf("\xD0")},
    {"cfb",      "compound document",         "application/x-ole-storage", nullptr, S::Binary, CompoundDocument, "a compound document of other streams whose header and directory hold", ByteSetOf("\xD0")},
    {"dvi",      "TeX DVI file",              "application/x-dvi",  "dvi\0",  S::Binary, Dvi,      "F7 02, nonzero units and magnification, and a command after the comment", ByteSetOf("\xF7")},
    {"pjl",      "HP PJL print job",          "application/vnd.hp-pjl", "pjl\0", S::Binary, Pjl,    "the universal exit ESC %-12345X, then \"@PJL\"", ByteSetOf("\x1B")},
    {"pcl",      "HP PCL printer data",       "application/vnd.hp-pcl", "pcl\0", S::Binary, Pcl,    "ESC E or a parameterised command, then another", ByteSetOf("\x1B")},

    // Images beyond the built-in list.
    {"xwd",                "X Window dump, version 7",        "image/x-xwindowdump",                "xwd\0",   S::Binary, XWindowDump,      "header size, version 7, pixmap format and depth big-endian, any visual class", ByteSetOf("\0")},
    {"webp",               "WebP image",                      "image/webp",                         "webp\0",  S::Binary, Webp,             "RIFF with the form type WEBP and a VP8, VP8L or VP8X chunk first", ByteSetOf("R")},
    {"avif",               "AVIF image",                      "image/avif",                         "avif\0",  S::Binary, Avif,             "an ftyp box whose brand is avif or avis (major, or compatible after mif1/msf1/miaf)"},
    {"heic",               "HEIC image",                      "image/heic",                         "heic\0",  S::Binary, Heic,             "an ftyp box whose brand is heic, heix, heim or heis (major, or compatible after mif1/msf1/miaf)"},
    {"heic-sequence",      "HEIC image sequence",             "image/heic-sequence",                "heics\0", S::Binary, HeicSequence,     "an ftyp box whose brand is hevc, hevx, hevm or hevs (major, or compatible after mif1/msf1/miaf)"},
    {"heif",               "HEIF image",                      "image/heif",                         "heif\0",  S::Binary, HeifImage,        "an ftyp box whose major brand is mif1, with no AVIF or HEIC brand"},
    {"heif-sequence",      "HEIF image sequence",             "image/heif-sequence",                "heifs\0", S::Binary, HeifSequence,     "an ftyp box whose major brand is msf1, with no AVIF or HEIC brand"},
    {"jxl",                "JPEG XL image",                   "image/jxl",                          "jxl\0",   S::Binary, JpegXl,           "the codestream's FF 0A, or the container's JXL signature box", ByteSetOf("\0\xFF")},
    {"jp2",                "JPEG 2000 image",                 "image/jp2",                          "jp2\0",   S::Binary, Jp2,              "the JPEG 2000 signature box, then an ftyp box of brand jp2", ByteSetOf("\0")},
    {"jpx",                "JPEG 2000 image, extended (JPX)", "image/jpx",                          "jpf\0jpx\0",   S::Binary, Jpx,              "the JPEG 2000 signature box, then an ftyp box of brand jpx", ByteSetOf("\0")},
    {"jpm",                "JPEG 2000 compound image (JPM)",  "image/jpm",                          "jpm\0",   S::Binary, Jpm,              "the JPEG 2000 signature box, then an ftyp box of brand jpm", ByteSetOf("\0")},
    {"mj2",                "Motion JPEG 2000 video",          "video/mj2",                          "mj2\0",   S::Binary, Mj2,              "the JPEG 2000 signature box, then an ftyp box of brand mjp2", ByteSetOf("\0")},
    {"j2k",                "JPEG 2000 codestream",            "image/x-jp2-codestream",             "j2k\0",   S::Binary, J2k,              "FF 4F FF 51 (SOC, SIZ) and a SIZ length of 38 plus 3 a component", ByteSetOf("\xFF")},
    {"qoi",                "QOI image",                       "image/x-qoi",                        "qoi\0",   S::Binary, Qoi,              "qoif, a width and height, 3 or 4 channels and colour space 0 or 1", ByteSetOf("q")},
    {"icns",               "Apple icon image",                "image/x-icns",                       "icns\0",  S::Binary, Icns,             "icns and a length of 8 or more that the source holds", ByteSetOf("i")},
    {"exr",                "OpenEXR image",                   "image/x-exr",                        "exr\0",   S::Binary, OpenExr,          "76 2F 31 01, version 2 and only defined flags", ByteSetOf("v")},
    {"dds",                "DirectDraw Surface texture",      "image/vnd.ms-dds",                   "dds\0",   S::Binary, Dds,              "DDS, a header size of 124 and a pixel format size of 32", ByteSetOf("D")},
    {"ktx",                "KTX texture",                     "image/ktx",                          "ktx\0",   S::Binary, Ktx,              "the KTX 11 identifier and its byte-order mark", ByteSetOf("\xAB")},
    {"ktx2",               "KTX 2 texture",                   "image/ktx2",                         "ktx2\0",  S::Binary, Ktx2,             "the KTX 20 identifier", ByteSetOf("\xAB")},
    {"pbm",                "PBM image",                       "image/x-portable-bitmap",            "pbm\0",   S::Binary, Pbm,              "P1 or P4, then a width and height after white space or comments", ByteSetOf("P")},
    {"pgm",                "PGM image",                       "image/x-portable-graymap",           "pgm\0",   S::Binary, Pgm,              "P2 or P5, then a width, height and largest value after white space or comments", ByteSetOf("P")},
    {"ppm",                "PPM image",                       "image/x-portable-pixmap",            "ppm\0",   S::Binary, Ppm,              "P3 or P6, then a width, height and largest value after white space or comments", ByteSetOf("P")},
    {"pam",                "PAM image",                       "image/x-portable-arbitrarymap",      "pam\0",   S::Binary, Pam,              "P7 on its own line, then header lines giving WIDTH and HEIGHT", ByteSetOf("P")},
    {"fits",               "FITS image",                      "image/fits",                         "fits\0fit\0fts\0",  S::Binary, Fits,             "an 80-byte card SIMPLE  = with the logical T at column 30", ByteSetOf("S")},
    {"mng",                "MNG animation",                   "video/x-mng",                        "mng\0",   S::Binary, Mng,              "the MNG signature, then an MHDR chunk of 28 bytes", ByteSetOf("\x8A")},
    {"jng",                "JNG image",                       "image/x-jng",                        "jng\0",   S::Binary, Jng,              "the JNG signature, then a JHDR chunk of 16 bytes", ByteSetOf("\x8B")},
    {"radiance-hdr",       "Radiance HDR image",              "image/vnd.radiance",                 "hdr\0pic\0",   S::Binary, RadianceHdr,      "#?RADIANCE or #?RGBE alone on the first line", ByteSetOf("#")},
    {"miff",               "MIFF image",                      "image/x-miff",                       "miff\0",  S::Binary, Miff,             "id=ImageMagick, then white space", ByteSetOf("i")},
    {"ilbm",               "IFF ILBM image",                  "image/x-ilbm",                       "iff\0ilbm\0lbm\0",   S::Binary, Ilbm,             "FORM with the form type ILBM or PBM and a 20-byte BMHD chunk first", ByteSetOf("F")},
    {"dcx",                "DCX multi-page PCX image",        "image/x-dcx",                        "dcx\0",   S::Binary, Dcx,              "B1 68 DE 3A, then a first page offset past the table where a PCX page starts", ByteSetOf("\xB1")},
    {"cur",                "Windows cursor",                  "image/x-win-bitmap",                 "cur\0",   S::Binary, Cursor,           "reserved 0, type 2, entries with reserved 0 and their images inside the source", ByteSetOf("\0")},
    {"bigtiff",            "BigTIFF image",                   "image/tiff",                         "tif\0tiff\0",   S::Binary, BigTiff,          "II or MM, version 43, offsets of 8 bytes and the reserved zero", ByteSetOf("IM")},
    {"svg",                "SVG image",                       "image/svg+xml",                      "svg\0",   S::Text,   Svg,              "markup whose first element, after the prolog, is svg"},

    // Fonts.
    {"ttf",                "TrueType font",                   "font/ttf",                           "ttf\0",   S::Binary, TrueType,         "00 01 00 00 or true, and a table directory that holds"},
    {"otf",                "OpenType font",                   "font/otf",                           "otf\0",   S::Binary, OpenType,         "OTTO and a table directory that holds", ByteSetOf("O")},
    {"ttc",                "TrueType font collection",        "font/collection",                    "ttc\0",   S::Binary, FontCollection,   "ttcf version 1 or 2, font offsets in the source, and the first font's sane directory", ByteSetOf("t")},
    {"woff",               "WOFF font",                       "font/woff",                          "woff\0",  S::Binary, Woff,             "wOFF, an sfnt flavour, a length the source holds and reserved zero", ByteSetOf("w")},
    {"woff2",              "WOFF2 font",                      "font/woff2",                         "woff2\0", S::Binary, Woff2,            "wOF2, an sfnt or collection flavour, a length the source holds and reserved zero", ByteSetOf("w")},

    // Audio and video.
    {"wav",                "WAVE audio",                      "audio/x-wav",                        "wav\0",   S::Binary, Wave,             "RIFF (or RF64) with the form type WAVE and a printable first chunk", ByteSetOf("R")},
    {"avi",                "AVI video",                       "video/x-msvideo",                    "avi\0",   S::Binary, Avi,              "RIFF with the form type AVI (or AVIX) and a printable first chunk", ByteSetOf("R")},
    {"aiff",               "AIFF audio",                      "audio/x-aiff",                       "aiff\0aif\0aifc\0",  S::Binary, Aiff,             "FORM with the form type AIFF or AIFC and a printable first chunk", ByteSetOf("F")},
    {"midi",               "MIDI audio",                      "audio/midi",                         "mid\0midi\0",   S::Binary, Midi,             "MThd of length 6 with a format 0 to 2 and its tracks", ByteSetOf("M")},
    {"flac",               "FLAC audio",                      "audio/flac",                         "flac\0",  S::Binary, Flac,             "fLaC, then a 34-byte STREAMINFO block with sane block sizes and a rate", ByteSetOf("f")},
    {"ogg-vorbis",         "Ogg Vorbis audio",                "audio/ogg",                          "ogg\0oga\0",   S::Binary, OggVorbis,        "a first Ogg page (version 0, its CRC) whose packet starts 01 vorbis", ByteSetOf("O")},
    {"opus",               "Ogg Opus audio",                  "audio/ogg",                          "opus\0",  S::Binary, OggOpus,          "a first Ogg page (version 0, its CRC) whose packet starts OpusHead", ByteSetOf("O")},
    {"ogg-theora",         "Ogg Theora video",                "video/ogg",                          "ogv\0",   S::Binary, OggTheora,        "a first Ogg page (version 0, its CRC) whose packet starts 80 theora", ByteSetOf("O")},
    {"ogg",                "Ogg data",                        "application/ogg",                    "ogx\0",   S::Binary, Ogg,              "a first Ogg page: OggS, version 0, beginning of stream, its CRC", ByteSetOf("O")},
    {"mp3",                "MP3 audio",                       "audio/mpeg",                         "mp3\0",   S::Binary, Mp3,              "two MPEG audio frames in a row, at the start or after an ID3v2 tag"},
    {"aac",                "AAC audio (ADTS)",                "audio/aac",                          "aac\0",   S::Binary, Adts,             "two ADTS frames in a row, the second where the first's length ends"},
    {"mp4",                "MPEG-4 video",                    "video/mp4",                          "mp4\0m4v\0",   S::Binary, Mp4,              "an ftyp box whose major brand is isom, iso2 ..., mp41, mp42, avc1 ..."},
    {"m4a",                "MPEG-4 audio",                    "audio/mp4",                          "m4a\0m4b\0",   S::Binary, M4a,              "an ftyp box whose major brand is M4A, M4B or M4P"},
    {"mov",                "QuickTime video",                 "video/quicktime",                    "mov\0",   S::Binary, QuickTime,        "an ftyp box whose major brand is qt"},
    {"3gp",                "3GPP video",                      "video/3gpp",                         "3gp\03gpp\0",   S::Binary, ThreeGp,          "an ftyp box whose major brand starts 3gp"},
    {"3g2",                "3GPP2 video",                     "video/3gpp2",                        "3g2\03gpp2\0",   S::Binary, ThreeG2,          "an ftyp box whose major brand starts 3g2"},
    {"mkv",                "Matroska video",                  "video/x-matroska",                   "mkv\0mk3d\0",   S::Binary, Matroska,         "an EBML header whose DocType is matroska"},
    {"webm",               "WebM video",                      "video/webm",                         "webm\0",  S::Binary, Webm,             "an EBML header whose DocType is webm"},
    {"flv",                "Flash video",                     "video/x-flv",                        "flv\0",   S::Binary, Flv,              "FLV, version 1, audio and video flags only and a header of 9 or more", ByteSetOf("F")},
    {"mpeg-ps",            "MPEG-2 program stream",           "video/mpeg",                         "mpg\0mpeg\0",   S::Binary, MpegProgram,      "00 00 01 BA and a pack header's marker bits (MPEG-1 or MPEG-2)", ByteSetOf("\0")},
    {"mpeg-ts",            "MPEG transport stream",           "video/mp2t",                         "ts\0",    S::Binary, MpegTransport,    "the sync byte 47 every 188 (or 192) bytes, 3 packets or more"},
    {"asf",                "ASF media",                       "video/x-ms-asf",                     "asf\0",   S::Binary, Asf,              "the ASF header object's GUID and a size of 30 or more", ByteSetOf("0")},
    {"au",                 "Sun audio",                       "audio/basic",                        "au\0",    S::Binary, SunAudio,         ".snd, a data offset of 24 or more, an encoding 1 to 27 and channels", ByteSetOf(".")},

    // Data files.
    {"gettext-mo",         "GNU message catalogue",           "application/x-gettext-translation",  "mo\0gmo\0",    S::Binary, GettextCatalog,   "magic 950412DE in either byte order, revision 0 or 1, string tables inside the file", ByteSetOf("\xDE\x95")},
    {"sqlite",             "SQLite 3 database",               "application/vnd.sqlite3",            "sqlite\0sqlite3\0db\0", S::Binary, Sqlite,           "SQLite format 3, a power-of-two page size and payload fractions 64, 32, 32", ByteSetOf("S")},
    {"parquet",            "Parquet data",                    "application/vnd.apache.parquet",     "parquet\0", S::Binary, Parquet,          "PAR1 at the start and at the end, after a footer the file holds", ByteSetOf("P")},
    {"arrow",              "Arrow IPC file",                  "application/vnd.apache.arrow.file",  "arrow\0", S::Binary, ArrowFile,        "ARROW1 and two zero bytes", ByteSetOf("A")},
    {"hdf5",               "HDF5 data",                       "application/x-hdf5",                 "h5\0hdf5\0he5\0",    S::Binary, Hdf5,             "the HDF5 signature at 0, 512, 1024 ... 8192 and a superblock version"},
    {"netcdf",             "NetCDF data",                     "application/x-netcdf",               "nc\0cdf\0",    S::Binary, NetCdf,           "CDF 1, 2 or 5, then an absent or a tagged dimension list", ByteSetOf("C")},
    {"pcap",               "pcap capture",                    "application/vnd.tcpdump.pcap",       "pcap\0",  S::Binary, Pcap,             "the pcap magic in either byte order (micro- or nanoseconds), version 2.4", ByteSetOf("\xD4\xA1\x4D")},
    {"pcapng",             "pcapng capture",                  "application/x-pcapng",               "pcapng\0", S::Binary, Pcapng,           "a section header block, its byte-order magic, a sane length and version 1", ByteSetOf("\x0A")},
    {"dicom",              "DICOM image",                     "application/dicom",                  "dcm\0dicom\0",   S::Binary, Dicom,            "DICM at 128, then the file meta group 0002"},
    {"glb",                "glTF binary model",               "model/gltf-binary",                  "glb\0",   S::Binary, GltfBinary,       "glTF, version 2, a length the source holds and a JSON chunk first", ByteSetOf("g")},
    {"lnk",                "Windows shortcut",                "application/x-ms-shortcut",          "lnk\0",   S::Binary, WindowsShortcut,  "a header size of 0x4C and the shell link class identifier", ByteSetOf("L")},
    {"pem-certificate",    "PEM certificate",                 "application/pem-certificate-chain",  "pem\0",   S::Text,   PemCertificate,   "-----BEGIN CERTIFICATE----- (or X509, TRUSTED CERTIFICATE) first"},
    {"pem-csr",            "PEM certificate request",         "application/x-pem-file",             "csr\0",   S::Text,   PemRequest,       "-----BEGIN CERTIFICATE REQUEST----- first"},
    {"pem-key",            "PEM private key",                 "application/x-pem-file",             "key\0",   S::Text,   PemKey,           "-----BEGIN ... PRIVATE KEY----- first"},
    {"pem-public-key",     "PEM public key",                  "application/x-pem-file",             "pem\0",   S::Text,   PemPublicKey,     "-----BEGIN PUBLIC KEY----- (or RSA PUBLIC KEY) first"},
    {"pgp-message",        "PGP message",                     "application/pgp-encrypted",          "asc\0",   S::Text,   PgpMessage,       "-----BEGIN PGP MESSAGE----- first"},
    {"pgp-signed-message", "PGP signed message",              "text/plain",                         "asc\0",   S::Text,   PgpSignedMessage, "-----BEGIN PGP SIGNED MESSAGE----- first"},
    {"pgp-public-key",     "PGP public key block",            "application/pgp-keys",               "asc\0",   S::Text,   PgpPublicKey,     "-----BEGIN PGP PUBLIC KEY BLOCK----- first"},
    {"pgp-private-key",    "PGP private key block",           "application/pgp-keys",               "asc\0",   S::Text,   PgpPrivateKey,    "-----BEGIN PGP PRIVATE KEY BLOCK----- first"},
    {"pgp-signature",      "PGP signature",                   "application/pgp-signature",          "sig\0",   S::Text,   PgpSignature,     "-----BEGIN PGP SIGNATURE----- first"},
    {"pem",                "PEM data",                        "application/x-pem-file",             "pem\0",   S::Text,   Pem,              "-----BEGIN LABEL----- first, for another label"},

    // Kinds of text, after the text check.
    {"xml",                "XML document",                    "text/xml",                           "xml\0",   S::Text,   Xml,              "<?xml first, after a byte order mark and white space"},
    {"html",               "HTML document",                   "text/html",                          "html\0htm\0",  S::Text,   Html,             "a document type html, or a first element html, head or body (any case), after comments"},
    {"json",               "JSON text",                       "application/json",                   "json\0",  S::Text,   Json,             "an object or array, valid JSON to the end (or so far, where the read cut it)"},
    {"linker-script",      "linker script",                   "text/plain",                         "ld\0lds\0",  S::Text,   LinkerScript,     "after comments, a linker command (OUTPUT_FORMAT, ENTRY, SECTIONS ...) and its bracket"},

};
// clang-format on

constexpr bool ExtensionListsHold() {
    for (const FormatRow &row : kFormats)
        if (!ExtensionListHolds(row.exts)) return false;
    return true;
}
static_assert(ExtensionListsHold(), "a row's extensions must end with \"\\0\" (see FormatRow::exts)");

}  // namespace

int32_t FormatProbe::ReadAt(int64_t offset, void *out, int32_t n) {
    if (offset < 0 || n <= 0 || offset > INT32_MAX) return 0;
    ByteStream *stream = probe_.stream();
    if (StreamSeek(stream, static_cast<int32_t>(offset), 0) != offset) return 0;
    const int32_t got = StreamRead(stream, out, n);
    return got > 0 ? got : 0;
}

FormatTable Formats() { return {kFormats, static_cast<int>(std::size(kFormats))}; }

namespace {

constexpr int kRowCount = static_cast<int>(std::size(kFormats));
constexpr int kMaskWords = (kRowCount + 63) / 64;
using RowMask = std::array<uint64_t, kMaskWords>;

// For each stage and first byte, the rows that can accept a header starting
// with it; kLive[stage][256]: the rows that can accept no header at all.
constexpr auto kLive = [] {
    std::array<std::array<RowMask, 257>, 3> live{};
    for (int i = 0; i < kRowCount; ++i) {
        const FormatRow &row = kFormats[i];
        const auto stage = static_cast<size_t>(row.stage);
        const bool any = row.first.bits[0] == ~0ull && row.first.bits[1] == ~0ull && row.first.bits[2] == ~0ull &&
                         row.first.bits[3] == ~0ull;
        for (int b = 0; b < 257; ++b)
            if (b == 256 ? any : row.first.Has(static_cast<uint8_t>(b)))
                live[stage][static_cast<size_t>(b)][static_cast<size_t>(i / 64)] |= 1ull << (i % 64);
    }
    return live;
}();

}  // namespace

// Only the rows that can accept the header's first byte are tried, in the
// table's order.
const FormatRow *FormatFind(FormatStage stage, FormatProbe &probe, FormatHit &hit) {
    const HeaderView h = probe.header();
    const RowMask &live = kLive[static_cast<size_t>(stage)][h.empty() ? 256 : h.data()[0]];
    for (int word = 0; word < kMaskWords; ++word) {
        for (uint64_t bits = live[static_cast<size_t>(word)]; bits != 0; bits &= bits - 1) {
            const FormatRow &row = kFormats[word * 64 + __builtin_ctzll(bits)];
            hit = FormatHit{};
            if (row.test(probe, hit)) return &row;
        }
    }
    return nullptr;
}

const FormatRow *FormatById(const char *id) {
    for (const FormatRow &row : kFormats)
        if (std::strcmp(row.id, id) == 0) return &row;
    return nullptr;
}

}  // namespace orv
