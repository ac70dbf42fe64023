// SPDX-License-Identifier: MIT
// The formats beyond the built-in list, one line each: a format's whole
// identity. Within a stage the first row whose test accepts wins, so a
// format that another's test would also take comes before it.
#include <cstring>
#include <iterator>

#include "detect/formats/format.h"
#include "detect/formats/tests.h"

namespace orv {

namespace {

using S = FormatStage;

// clang-format off
constexpr FormatRow kFormats[] = {
    // id        name                         media type            ext     stage     test       how
    // ZIP kinds: the ZIP family's answer, or a ZIP the catch-all meets.
    {"docx",     "Microsoft Word 2007+ document", "application/vnd.openxmlformats-officedocument.wordprocessingml.document", "docx", S::Zip, Docx, "a ZIP holding \"[Content_Types].xml\" and \"word/\" parts"},
    {"xlsx",     "Microsoft Excel 2007+ workbook", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", "xlsx", S::Zip, Xlsx, "a ZIP holding \"[Content_Types].xml\" and \"xl/\" parts"},
    {"pptx",     "Microsoft PowerPoint 2007+ presentation", "application/vnd.openxmlformats-officedocument.presentationml.presentation", "pptx", S::Zip, Pptx, "a ZIP holding \"[Content_Types].xml\" and \"ppt/\" parts"},
    {"odt",      "OpenDocument text",         "application/vnd.oasis.opendocument.text", "odt", S::Zip, Odt, "a ZIP whose first entry \"mimetype\" is stored and names the text type"},
    {"ods",      "OpenDocument spreadsheet",  "application/vnd.oasis.opendocument.spreadsheet", "ods", S::Zip, Ods, "a ZIP whose first entry \"mimetype\" is stored and names the spreadsheet type"},
    {"odp",      "OpenDocument presentation", "application/vnd.oasis.opendocument.presentation", "odp", S::Zip, Odp, "a ZIP whose first entry \"mimetype\" is stored and names the presentation type"},
    {"odg",      "OpenDocument drawing",      "application/vnd.oasis.opendocument.graphics", "odg", S::Zip, Odg, "a ZIP whose first entry \"mimetype\" is stored and names the graphics type"},
    {"epub",     "EPUB document",             "application/epub+zip", "epub", S::Zip, Epub,  "a ZIP whose first entry \"mimetype\" is stored and is \"application/epub+zip\""},
    {"apk",      "Android package",           "application/vnd.android.package-archive", "apk", S::Zip, Apk, "a ZIP holding \"AndroidManifest.xml\" or \"classes.dex\""},
    {"jar",      "Java archive",              "application/java-archive", "jar", S::Zip, Jar, "a ZIP holding \"META-INF/MANIFEST.MF\", and no Android entries"},
    {"zip",      "ZIP archive",               "application/zip",    "zip",  S::Binary, ZipUnheaded, "an empty archive's end record alone, or a split archive's marker and a local header"},

    // Compressed data and archives.
    {"gzip",     "gzip compressed data",      "application/gzip",   "gz",   S::Binary, Gzip,     "1F 8B, method 8 (deflate), reserved flags clear"},
    {"bzip2",    "bzip2 compressed data",     "application/x-bzip2", "bz2", S::Binary, Bzip2,    "\"BZh\", block size 1-9, a block's or the end's magic"},
    {"xz",       "XZ compressed data",        "application/x-xz",   "xz",   S::Binary, Xz,       "FD \"7zXZ\" 00, stream flags and their CRC32"},
    {"zstd",     "Zstandard compressed data", "application/zstd",   "zst",  S::Binary, Zstd,     "frame magic 28 B5 2F FD, descriptor's reserved bit clear"},
    {"lz4",      "LZ4 compressed data",       "application/x-lz4",  "lz4",  S::Binary, Lz4,      "frame magic 04 22 4D 18, version 01, descriptor's reserved bits clear"},
    {"lzip",     "lzip compressed data",      "application/x-lzip", "lz",   S::Binary, Lzip,     "\"LZIP\", version 1, a dictionary size of 4 KiB-512 MiB"},
    {"compress", "compress'd data",           "application/x-compress", "Z", S::Binary, Compress, "1F 9D, 9-16 code bits, reserved flags clear"},
    {"7z",       "7-zip archive",             "application/x-7z-compressed", "7z", S::Binary, SevenZip, "37 7A BC AF 27 1C, major version 0, start header CRC32"},
    {"rar",      "RAR archive",               "application/vnd.rar", "rar", S::Binary, Rar,      "\"Rar!\" 1A 07 then 00 (RAR 4) or 01 00 (RAR 5)"},
    {"tar",      "tar archive",               "application/x-tar",  "tar",  S::Binary, Tar,      "the first header's checksum at 148; \"ustar\" at 257 for POSIX and GNU"},
    {"cpio",     "cpio archive",              "application/x-cpio", "cpio", S::Binary, Cpio,     "070707 binary (either byte order), \"070707\" or \"070701\"/\"070702\" ASCII headers"},
    {"deb",      "Debian binary package",     "application/vnd.debian.binary-package", "deb", S::Binary, Deb, "an ar archive whose first member is \"debian-binary\""},
    {"ar",       "ar archive",                "application/x-archive", "a", S::Binary, Ar,       "\"!<arch>\\n\", then a member header ending \"`\\n\""},
    {"rpm",      "RPM package",               "application/x-rpm",  "rpm",  S::Binary, Rpm,      "lead ED AB EE DB, version 3 or 4, binary or source type"},
    {"cab",      "Microsoft Cabinet archive", "application/vnd.ms-cab-compressed", "cab", S::Binary, Cab, "\"MSCF\", reserved fields zero, version 1.3"},
    {"squashfs", "Squashfs filesystem",       "application/x-squashfs", "sqsh", S::Binary, Squashfs, "\"hsqs\" or \"sqsh\", major version 1-4, version 4's block size"},
    {"xar",      "XAR archive",               "application/x-xar",  "xar",  S::Binary, Xar,      "\"xar!\", header size at least 28, version 1"},
    {"iso9660",  "ISO 9660 CD-ROM filesystem", "application/x-iso9660-image", "iso", S::Binary, Iso9660, "a volume descriptor \"CD001\" version 1 at 32769"},

    // Executables and code.
    {"elf",      "ELF file",                  "application/x-executable", nullptr, S::Binary, Elf,  "7F \"ELF\", class, byte order, version 1, a known object type"},
    {"pe-dll",   "PE DLL",                    "application/vnd.microsoft.portable-executable", "dll", S::Binary, PeDll, "MZ, e_lfanew at \"PE\\0\\0\" inside the file, the DLL characteristic"},
    {"pe-exe",   "PE executable",             "application/vnd.microsoft.portable-executable", "exe", S::Binary, PeExe, "MZ, e_lfanew at \"PE\\0\\0\" inside the file, no DLL characteristic"},
    {"msdos",    "MS-DOS executable",         "application/x-dosexec", "exe", S::Binary, MsDos,   "MZ whose page, header and relocation fields hold, and no PE image"},
    {"macho",    "Mach-O file",               "application/x-mach-binary", nullptr, S::Binary, MachO, "FEEDFACE/FEEDFACF in either byte order, file type 1-12"},
    {"macho-universal", "Mach-O universal binary", "application/x-mach-binary", nullptr, S::Binary, MachOUniversal, "CAFEBABE and 1-19 architectures (a Java class's major version is 45 or more)"},
    {"java-class", "compiled Java class",     "application/x-java-applet", "class", S::Binary, JavaClass, "CAFEBABE and a major version of 45 or more"},
    {"wasm",     "WebAssembly binary module", "application/wasm",   "wasm", S::Binary, Wasm,     "\"\\0asm\" and version 1"},
    {"dex",      "Dalvik dex file",           "application/x-dex",  "dex",  S::Binary, Dex,      "\"dex\\n\", three version digits, NUL, header size 0x70, endian tag"},
    {"llvm-bitcode", "LLVM bitcode",          "application/x-llvm", "bc",   S::Binary, LlvmBitcode, "\"BC\" C0 DE, or the wrapper DE C0 17 0B leading to it"},
    {"pyc",      "Python byte-compiled",      "application/x-bytecode.python", "pyc", S::Binary, Pyc, "a known interpreter version's magic number and \"\\r\\n\", 3.7's flags"},
    {"shell-script",  "shell script",         "text/x-shellscript", "sh",   S::Text, ShellScript,  "\"#!\" and a shell's path (or env and a shell)"},
    {"python-script", "python script",        "text/x-script.python", "py", S::Text, PythonScript, "\"#!\" and python's path (or env and python)"},
    {"perl-script",   "perl script",          "text/x-perl",        "pl",   S::Text, PerlScript,   "\"#!\" and perl's path (or env and perl)"},
    {"ruby-script",   "ruby script",          "text/x-ruby",        "rb",   S::Text, RubyScript,   "\"#!\" and ruby's path (or env and ruby)"},
    {"node-script",   "node script",          "text/javascript",    "js",   S::Text, NodeScript,   "\"#!\" and node's path (or env and node)"},
    {"awk-script",    "awk script",           "text/x-awk",         "awk",  S::Text, AwkScript,    "\"#!\" and an awk's path (or env and awk)"},
    {"tcl-script",    "tcl script",           "text/x-tcl",         "tcl",  S::Text, TclScript,    "\"#!\" and tclsh's or wish's path (or env and one)"},
    {"php-script",    "php script",           "text/x-php",         "php",  S::Text, PhpScript,    "\"#!\" and php's path (or env and php)"},
    {"lua-script",    "lua script",           "text/x-lua",         "lua",  S::Text, LuaScript,    "\"#!\" and lua's path (or env and lua)"},

    // Documents, and the kinds of compound documents.
    {"pdf",      "PDF document",              "application/pdf",    "pdf",  S::Binary, Pdf,      "\"%PDF-\" and a version 1.0-1.7 or 2.0"},
    {"rtf",      "Rich Text Format document", "text/rtf",           "rtf",  S::Binary, Rtf,      "\"{\\rtf\" and a version digit"},
    {"djvu",     "DjVu document",             "image/vnd.djvu",     "djvu", S::Binary, Djvu,     "\"AT&TFORM\", a length, and the form type DJVU, DJVM or DJVI"},
    {"msi",      "Windows Installer package", "application/x-msi",  "msi",  S::Binary, Msi,      "a compound document whose root entry's CLSID is 000C1084-...-000000000046"},
    {"msg",      "Outlook message",           "application/vnd.ms-outlook", "msg", S::Binary, OutlookMsg, "a compound document whose root holds \"__properties_version1.0\" or \"__substg1.0_\" entries"},
    {"doc",      "Microsoft Word 97 document", "application/msword", "doc", S::Binary, Word97,   "a compound document whose root holds a \"WordDocument\" stream"},
    {"xls",      "Microsoft Excel 97 workbook", "application/vnd.ms-excel", "xls", S::Binary, Excel97, "a compound document whose root holds a \"Workbook\" or \"Book\" stream"},

    // Images beyond the built-in list.

    // Fonts.

    // Audio and video.

    // Data files.

    // Kinds of text, after the text check.

};
// clang-format on

}  // namespace

int32_t FormatProbe::ReadAt(int64_t offset, void *out, int32_t n) {
    if (offset < 0 || n <= 0 || offset > INT32_MAX) return 0;
    ByteStream *stream = probe_.stream();
    if (StreamSeek(stream, static_cast<int32_t>(offset), 0) != offset) return 0;
    const int32_t got = StreamRead(stream, out, n);
    return got > 0 ? got : 0;
}

FormatTable Formats() { return {kFormats, static_cast<int>(std::size(kFormats))}; }

const FormatRow *FormatFind(FormatStage stage, FormatProbe &probe, FormatHit &hit) {
    for (const FormatRow &row : kFormats) {
        if (row.stage != stage) continue;
        hit = FormatHit{};
        if (row.test(probe, hit)) return &row;
    }
    return nullptr;
}

const FormatRow *FormatById(const char *id) {
    for (const FormatRow &row : kFormats)
        if (std::strcmp(row.id, id) == 0) return &row;
    return nullptr;
}

}  // namespace orv
