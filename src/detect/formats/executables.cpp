// SPDX-License-Identifier: MIT
// Executables and code: object and image files, bytecode, and scripts by
// their "#!" line.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "detect/formats/tests.h"

namespace orv {

namespace {

// ELF names by class (32, 64), byte order (LSB, MSB) and kind.
enum ElfKind { kRelocatable, kExecutable, kShared, kPie, kCore, kElfKinds };
constexpr const char *kElfNames[2][2][kElfKinds] = {
    {{"ELF 32-bit LSB relocatable", "ELF 32-bit LSB executable", "ELF 32-bit LSB shared object",
      "ELF 32-bit LSB pie executable", "ELF 32-bit LSB core file"},
     {"ELF 32-bit MSB relocatable", "ELF 32-bit MSB executable", "ELF 32-bit MSB shared object",
      "ELF 32-bit MSB pie executable", "ELF 32-bit MSB core file"}},
    {{"ELF 64-bit LSB relocatable", "ELF 64-bit LSB executable", "ELF 64-bit LSB shared object",
      "ELF 64-bit LSB pie executable", "ELF 64-bit LSB core file"},
     {"ELF 64-bit MSB relocatable", "ELF 64-bit MSB executable", "ELF 64-bit MSB shared object",
      "ELF 64-bit MSB pie executable", "ELF 64-bit MSB core file"}},
};

struct Endian {
    bool big;
    uint16_t u16(const HeaderView &h, int64_t at) const { return big ? h.be16(at) : h.le16(at); }
    uint32_t u32(const HeaderView &h, int64_t at) const { return big ? h.be32(at) : h.le32(at); }
    uint64_t u64(const HeaderView &h, int64_t at) const {
        const uint64_t a = u32(h, at), b = u32(h, at + 4);
        return big ? (a << 32 | b) : (b << 32 | a);
    }
};

// A shared object with a program interpreter (PT_INTERP) is a
// position-independent executable; the program headers are looked at
// where they lie inside the header, at most 64 of them.
bool HasInterpreter(const HeaderView &h, bool wide, Endian e) {
    const uint64_t phoff = wide ? e.u64(h, 32) : e.u32(h, 28);
    const uint16_t entSize = e.u16(h, wide ? 54 : 42);
    const uint16_t count = e.u16(h, wide ? 56 : 44);
    if (entSize < 4 || phoff >= static_cast<uint64_t>(h.size())) return false;
    for (uint32_t i = 0; i < count && i < 64; ++i) {
        const uint64_t at = phoff + uint64_t{i} * entSize;
        if (!h.has(static_cast<int64_t>(at), 4)) return false;
        if (e.u32(h, static_cast<int64_t>(at)) == 3) return true;
    }
    return false;
}

// 7F "ELF", class 1/2, data 1/2, ident version 1, object version 1, and a
// type of relocatable, executable, shared object or core.
bool Elf(FormatProbe &p, FormatHit &hit) {
    const HeaderView h = p.known();
    if (!h.startsWith("\x7F"
                      "ELF") ||
        !h.has(0, 52))
        return false;
    const int cls = h.at(4), data = h.at(5);
    if ((cls != 1 && cls != 2) || (data != 1 && data != 2) || h.at(6) != 1) return false;
    const Endian e{data == 2};
    if (e.u32(h, 20) != 1) return false;
    const bool wide = cls == 2;
    int kind;
    switch (e.u16(h, 16)) {
        case 1: kind = kRelocatable; break;
        case 2: kind = kExecutable; break;
        case 3: kind = HasInterpreter(h, wide, e) ? kPie : kShared; break;
        case 4: kind = kCore; break;
        default: return false;
    }
    hit.name = kElfNames[wide ? 1 : 0][data - 1][kind];
    return true;
}

// A PE image: the MZ header's e_lfanew (0x3C) points inside the source at
// "PE\0\0"; the COFF header's characteristics tell a DLL (0x2000), the
// optional header's magic PE32 (0x10B) from PE32+ (0x20B).
struct PeImage {
    bool found = false;
    bool dll = false;
    uint16_t magic = 0;
};

PeImage ReadPe(FormatProbe &p) {
    PeImage pe;
    const HeaderView h = p.known();
    if (!h.startsWith("MZ") || !h.has(0x3C, 4)) return pe;
    const uint32_t lfanew = h.le32(0x3C);
    if (lfanew < 4 || int64_t{lfanew} + 24 > p.size()) return pe;
    uint8_t buffer[26] = {};
    const int32_t got = p.ReadSourceAt(lfanew, buffer, sizeof buffer);
    const HeaderView nt(buffer, got);
    if (got < 24 || !nt.startsWith("PE\0\0", 4)) return pe;
    pe.found = true;
    pe.dll = (nt.le16(22) & 0x2000) != 0;
    pe.magic = nt.has(24, 2) && nt.le16(20) >= 2 ? nt.le16(24) : 0;
    return pe;
}

const char *PeName(const PeImage &pe) {
    if (pe.magic == 0x10B) return pe.dll ? "PE32 DLL" : "PE32 executable";
    if (pe.magic == 0x20B) return pe.dll ? "PE32+ DLL" : "PE32+ executable";
    return nullptr;  // the row's name
}

bool PeDll(FormatProbe &p, FormatHit &hit) {
    const PeImage pe = ReadPe(p);
    if (!pe.found || !pe.dll) return false;
    hit.name = PeName(pe);
    return true;
}

bool PeExe(FormatProbe &p, FormatHit &hit) {
    const PeImage pe = ReadPe(p);
    if (!pe.found || pe.dll) return false;
    hit.name = PeName(pe);
    return true;
}

// "MZ" whose header fields hold: bytes in the last page (2) below 512, pages
// (4) at least one, a header (8, in paragraphs) of at least the 28 bytes of
// its fields and within the image, the relocation table (6 count, 0x18
// offset) inside the header; and no PE image behind it.
bool MsDos(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    if (!h.startsWith("MZ") || !h.has(0, 28)) return false;
    const uint32_t lastPage = h.le16(2), pages = h.le16(4), relocations = h.le16(6), paragraphs = h.le16(8);
    const uint32_t headerBytes = paragraphs * 16;
    if (lastPage >= 512 || pages == 0 || paragraphs < 2 || headerBytes > pages * 512) return false;
    if (relocations > 0 && h.le16(0x18) + relocations * 4 > headerBytes) return false;
    return !ReadPe(p).found;
}

// MH_MAGIC / MH_MAGIC_64 in either byte order and a file type of 1-12
// (object to file set).
bool MachO(FormatProbe &p, FormatHit &hit) {
    const HeaderView h = p.known();
    if (!h.has(0, 28)) return false;
    bool big;
    if (h.be32(0) == 0xFEEDFACEu || h.be32(0) == 0xFEEDFACFu) {
        big = true;
    } else if (h.le32(0) == 0xFEEDFACEu || h.le32(0) == 0xFEEDFACFu) {
        big = false;
    } else {
        return false;
    }
    const Endian e{big};
    const uint32_t type = e.u32(h, 12);
    if (type < 1 || type > 12) return false;
    const bool wide = (e.u32(h, 0) & 1) != 0;
    static constexpr const char *kNames[2][2] = {
        {"Mach-O 32-bit little-endian", "Mach-O 32-bit big-endian"},
        {"Mach-O 64-bit little-endian", "Mach-O 64-bit big-endian"},
    };
    hit.name = kNames[wide ? 1 : 0][big ? 1 : 0];
    return true;
}

// CA FE BA BE (or BF, 64-bit) and a count of architectures of 1-19, where a
// Java class has its major version (45 or more) in the same place.
bool MachOUniversal(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    if (!h.has(0, 8) || (h.be32(0) != 0xCAFEBABEu && h.be32(0) != 0xCAFEBABFu)) return false;
    const uint32_t count = h.be32(4);
    return count >= 1 && count < 20;
}

// CA FE BA BE, then minor and major version: major 45 (1.0) or later.
bool JavaClass(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    return h.has(0, 8) && h.be32(0) == 0xCAFEBABEu && h.be16(6) >= 45 && h.be16(6) < 100;
}

// "dex\n", three version digits, NUL; a header size of 0x70 and the
// endian tag 12345678 as it is stored.
bool Dex(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    return IsDigit(h.at(4)) && IsDigit(h.at(5)) && IsDigit(h.at(6)) && h.at(7) == 0 && h.has(36, 8) &&
           h.le32(36) == 0x70 && h.le32(40) == 0x12345678u;
}

// "BC" C0 DE; or the wrapper DE C0 17 0B, version 0, whose stated offset
// and size lie inside the source and lead to "BC" C0 DE.
bool LlvmBitcode(FormatProbe &p, FormatHit &) {
    static constexpr uint8_t kMagic[] = {'B', 'C', 0xC0, 0xDE};
    const HeaderView h = p.known();
    if (h.startsWith(kMagic, sizeof kMagic)) return true;
    if (!h.has(0, 16) || h.le32(0) != 0x0B17C0DEu || h.le32(4) != 0) return false;
    const uint64_t offset = h.le32(8), size = h.le32(12);
    if (size < 4 || offset + size > static_cast<uint64_t>(p.size())) return false;
    uint8_t magic[4];
    return p.ReadSourceAt(static_cast<int64_t>(offset), magic, 4) == 4 && std::memcmp(magic, kMagic, 4) == 0;
}

// The magic numbers of CPython versions (ranges of the interpreters'
// development, their finals at the top), stored as 2 bytes little-endian and
// "\r\n"; from 3.7 the next word holds flags (bit 0 hash-based, bit 1 check
// source).
struct PycMagic {
    uint16_t low, high;
    const char *name;
};
constexpr PycMagic kPycMagics[] = {
    {62171, 62211, "Python 2.7 byte-compiled"}, {3000, 3131, "Python 3.0 byte-compiled"},
    {3141, 3151, "Python 3.1 byte-compiled"},   {3160, 3180, "Python 3.2 byte-compiled"},
    {3190, 3230, "Python 3.3 byte-compiled"},   {3250, 3310, "Python 3.4 byte-compiled"},
    {3320, 3351, "Python 3.5 byte-compiled"},   {3360, 3379, "Python 3.6 byte-compiled"},
    {3390, 3394, "Python 3.7 byte-compiled"},   {3400, 3413, "Python 3.8 byte-compiled"},
    {3420, 3425, "Python 3.9 byte-compiled"},   {3430, 3439, "Python 3.10 byte-compiled"},
    {3450, 3495, "Python 3.11 byte-compiled"},  {3500, 3531, "Python 3.12 byte-compiled"},
    {3550, 3571, "Python 3.13 byte-compiled"},  {3600, 3629, "Python 3.14 byte-compiled"},
};

bool Pyc(FormatProbe &p, FormatHit &hit) {
    const HeaderView h = p.known();
    if (!h.has(0, 8) || !h.equals(2, "\r\n")) return false;
    // 0A 0D 0D 0A opens a pcapng section, and reads as a 3.5 magic.
    if (h.le32(0) == 0x0A0D0D0Au) return false;
    const uint16_t magic = h.le16(0);
    for (const PycMagic &m : kPycMagics) {
        if (magic < m.low || magic > m.high) continue;
        if (magic >= 3390 && magic < 62171 && h.le32(4) > 3) return false;
        hit.name = m.name;
        return true;
    }
    return false;
}

// Scripts: the interpreter of the "#!" line (its last path component, or
// env's first argument that is no option), by its name alone or followed by
// a version ("python3.11").
enum class Interp : uint8_t { None, Shell, Python, Perl, Ruby, Node, Awk, Tcl, Php, Lua };
struct Interpreter {
    const char *name;
    Interp kind;
    const char *label;
};
constexpr Interpreter kInterpreters[] = {
    {"sh", Interp::Shell, "shell script"},        {"dash", Interp::Shell, "shell script"},
    {"ash", Interp::Shell, "shell script"},       {"bash", Interp::Shell, "bash script"},
    {"zsh", Interp::Shell, "zsh script"},         {"ksh", Interp::Shell, "Korn shell script"},
    {"mksh", Interp::Shell, "Korn shell script"}, {"csh", Interp::Shell, "C shell script"},
    {"tcsh", Interp::Shell, "C shell script"},    {"python", Interp::Python, "python script"},
    {"pypy", Interp::Python, "python script"},    {"perl", Interp::Perl, "perl script"},
    {"ruby", Interp::Ruby, "ruby script"},        {"node", Interp::Node, "node script"},
    {"nodejs", Interp::Node, "node script"},      {"awk", Interp::Awk, "awk script"},
    {"gawk", Interp::Awk, "awk script"},          {"mawk", Interp::Awk, "awk script"},
    {"nawk", Interp::Awk, "awk script"},          {"tclsh", Interp::Tcl, "tcl script"},
    {"wish", Interp::Tcl, "tcl script"},          {"php", Interp::Php, "php script"},
    {"lua", Interp::Lua, "lua script"},
};

constexpr bool IsBlank(int c) { return c == ' ' || c == '\t'; }

// The word at [from, to): its bounds moved to the last path component.
const Interpreter *Lookup(const HeaderView &h, int64_t from, int64_t to) {
    for (int64_t i = from; i < to; ++i)
        if (h.at(i) == '/') from = i + 1;
    for (const Interpreter &in : kInterpreters) {
        const auto n = static_cast<int64_t>(std::strlen(in.name));
        if (to - from < n || !h.equals(from, in.name, static_cast<size_t>(n))) continue;
        int64_t i = from + n;
        while (i < to && (IsDigit(h.at(i)) || h.at(i) == '.')) ++i;
        if (i == to) return &in;
    }
    return nullptr;
}

const Interpreter *ScriptOf(const HeaderView &h) {
    if (!h.startsWith("#!")) return nullptr;
    const int64_t end = h.find('\n', 2, 256);  // the first line, bounded
    const int64_t stop = end < 0 ? (h.size() < 256 ? h.size() : 256) : end;
    int64_t at = 2;
    bool viaEnv = false;
    for (int words = 0; words < 4; ++words) {
        while (at < stop && IsBlank(h.at(at))) ++at;
        int64_t word = at;
        while (at < stop && !IsBlank(h.at(at)) && h.at(at) != '\r') ++at;
        if (word == at) return nullptr;
        if (!viaEnv) {
            if (words == 0 && at - word >= 3 && h.equals(at - 3, "env") &&
                (at - word == 3 || h.at(at - 4) == '/')) {
                viaEnv = true;
                continue;
            }
            if (words == 0 && h.at(word) != '/') return nullptr;  // an interpreter path
            return Lookup(h, word, at);
        }
        if (h.at(word) == '-') continue;  // env's options ("-S")
        return Lookup(h, word, at);
    }
    return nullptr;
}

bool ScriptIs(FormatProbe &p, FormatHit &hit, Interp kind) {
    const Interpreter *in = ScriptOf(p.known());
    if (in == nullptr || in->kind != kind) return false;
    hit.name = in->label;
    return true;
}

bool ShellScript(FormatProbe &p, FormatHit &hit) { return ScriptIs(p, hit, Interp::Shell); }
bool PythonScript(FormatProbe &p, FormatHit &hit) { return ScriptIs(p, hit, Interp::Python); }
bool PerlScript(FormatProbe &p, FormatHit &hit) { return ScriptIs(p, hit, Interp::Perl); }
bool RubyScript(FormatProbe &p, FormatHit &hit) { return ScriptIs(p, hit, Interp::Ruby); }
bool NodeScript(FormatProbe &p, FormatHit &hit) { return ScriptIs(p, hit, Interp::Node); }
bool AwkScript(FormatProbe &p, FormatHit &hit) { return ScriptIs(p, hit, Interp::Awk); }
bool TclScript(FormatProbe &p, FormatHit &hit) { return ScriptIs(p, hit, Interp::Tcl); }
bool PhpScript(FormatProbe &p, FormatHit &hit) { return ScriptIs(p, hit, Interp::Php); }
bool LuaScript(FormatProbe &p, FormatHit &hit) { return ScriptIs(p, hit, Interp::Lua); }

// COFF object: no magic. A known machine, 1 to 96 sections, no optional
// header, a symbol table inside the source and characteristics with only
// an object's flags.
bool CoffObject(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    if (!OneOf(h.le16(0), {0x014C, 0x8664, 0x01C0, 0x01C4, 0xAA64, 0x0200})) return false;
    const uint32_t sections = h.le16(2), symbols = h.le32(8);
    if (sections < 1 || sections > 96 || h.le16(16) != 0 || (h.le16(18) & 0x0003) != 0) return false;
    if (symbols != 0 && (symbols < 20 + 40 * sections || symbols > static_cast<uint32_t>(p.size()))) return false;
    // The first section's name: printable, NUL-padded, starting with ".".
    return h.at(20) == '.' || h.at(20) == '/';
}

// Lua bytecode: 1B "Lua" and a version 5.0 to 5.4.
bool LuaBytecode(FormatProbe &p, FormatHit &) {
    const int version = p.known().at(4);
    return version >= 0x50 && version <= 0x54;
}

// The Java module image (lib/modules): major version 1.
bool JavaImage(FormatProbe &p, FormatHit &) { return p.known().le16(6) == 1; }

// A jmod: "JM", version 1.0, then a ZIP archive's local header.
bool Jmod(FormatProbe &p, FormatHit &) { return p.known().equals(4, "PK\x03\x04"); }

// Erlang BEAM: an IFF form FOR1 of type BEAM.
bool Beam(FormatProbe &p, FormatHit &) { return p.known().equals(8, "BEAM"); }

// Emacs byte code: ";ELC" and the version byte.
bool Elc(FormatProbe &p, FormatHit &) { return p.known().at(4) >= 17 && p.known().at(4) < 64; }

// The Dalvik optimised dex: "dey\n", three version digits, NUL.
bool Odex(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    return IsDigit(h.at(4)) && IsDigit(h.at(5)) && IsDigit(h.at(6)) && h.at(7) == 0;
}

// An NES ROM (iNES): program banks of 16 KiB, one or more.
bool NesRom(FormatProbe &p, FormatHit &) { return p.known().at(4) > 0; }

// An Amiga hunk executable: the header hunk's end of names (0) and table.
bool AmigaHunk(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    return h.be32(4) == 0 && h.be32(8) > 0 && h.be32(16) >= h.be32(12) && h.be32(16) - h.be32(12) < h.be32(8);
}

using S = FormatStage;

// clang-format off
constexpr FormatRow kRows[] = {
    {"elf",      "ELF file",                  "application/x-executable", nullptr, S::Binary, Elf,  "7F \"ELF\", class, byte order, version 1, a known object type", Magic("\x7F" "ELF")},
    {"pe-dll",   "PE DLL",                    "application/vnd.microsoft.portable-executable", "dll\0", S::Binary, PeDll, "MZ, e_lfanew at \"PE\\0\\0\" inside the file, the DLL characteristic", Magic("MZ")},
    {"pe-exe",   "PE executable",             "application/vnd.microsoft.portable-executable", "exe\0", S::Binary, PeExe, "MZ, e_lfanew at \"PE\\0\\0\" inside the file, no DLL characteristic", Magic("MZ")},
    {"msdos",    "MS-DOS executable",         "application/x-dosexec", "exe\0", S::Binary, MsDos,   "MZ whose page, header and relocation fields hold, and no PE image", Magic("MZ")},
    {"macho",    "Mach-O file",               "application/x-mach-binary", nullptr, S::Binary, MachO, "FEEDFACE/FEEDFACF in either byte order, file type 1-12", Magic("\xFE\xED\xFA\xCE", "\xFE\xED\xFA\xCF", "\xCE\xFA\xED\xFE", "\xCF\xFA\xED\xFE")},
    {"macho-universal", "Mach-O universal binary", "application/x-mach-binary", nullptr, S::Binary, MachOUniversal, "CAFEBABE and 1-19 architectures (a Java class's major version is 45 or more)", Magic("\xCA\xFE\xBA\xBE")},
    {"java-class", "compiled Java class",     "application/x-java-applet", "class\0", S::Binary, JavaClass, "CAFEBABE and a major version of 45 or more", Magic("\xCA\xFE\xBA\xBE")},
    {"wasm",     "WebAssembly binary module", "application/wasm",   "wasm\0", S::Binary, nullptr,     "\"\\0asm\" and version 1", Magic("\0asm\x01\0\0\0")},
    {"dex",      "Dalvik dex file",           "application/x-dex",  "dex\0",  S::Binary, Dex,      "\"dex\\n\", three version digits, NUL, header size 0x70, endian tag", Magic("dex\n")},
    {"llvm-bitcode", "LLVM bitcode",          "application/x-llvm", "bc\0",   S::Binary, LlvmBitcode, "\"BC\" C0 DE, or the wrapper DE C0 17 0B leading to it", Magic("BC\xC0\xDE", "\xDE\xC0\x17\x0B")},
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
    {"luac",          "Lua bytecode",              "application/x-lua-bytecode", "luac\0", S::Binary, LuaBytecode, "1B \"Lua\" and a version 5.0 to 5.4", Magic("\x1BLua")},
    {"jmod",          "Java module",               "application/x-java-jmod", "jmod\0", S::Binary, Jmod,      "\"JM\" 01 00, then a ZIP's local header", Magic("JM\x01\0")},
    {"jimage",        "Java runtime image",        "application/x-java-jimage", nullptr, S::Binary, JavaImage, "DA DA FE CA and major version 1", Magic("\xDA\xDA\xFE\xCA")},
    {"beam",          "Erlang BEAM file",          "application/x-erlang-binary", "beam\0", S::Binary, Beam, "\"FOR1\" with the form type BEAM", Magic("FOR1")},
    {"elc",           "Emacs Lisp byte code",      "application/x-elc", "elc\0",   S::Binary, Elc,        "\";ELC\" and a version byte", Magic(";ELC")},
    {"odex",          "Dalvik optimised dex",      "application/x-dex", "odex\0",  S::Binary, Odex,       "\"dey\\n\", three version digits and NUL", Magic("dey\n")},
    {"hprof",         "Java heap profile",         "application/x-java-hprof", "hprof\0", S::Binary, nullptr, "\"JAVA PROFILE 1.0.\"", Magic("JAVA PROFILE 1.0.")},
    {"xbe",           "Xbox executable",           "application/x-xbe", "xbe\0",   S::Binary, nullptr,    "\"XBEH\"", Magic("XBEH")},
    {"nes-rom",       "NES ROM image",             "application/x-nes-rom", "nes\0", S::Binary, NesRom,   "\"NES\" 1A and one or more program banks", Magic("NES\x1A")},
    {"amiga-hunk",    "Amiga executable",          "application/x-amiga-executable", nullptr, S::Binary, AmigaHunk, "the header hunk 000003F3, no names and a hunk table that holds", Magic("\0\0\x03\xF3")},
    {"coff",          "COFF object file",          "application/x-coff", "obj\0o\0", S::Binary, CoffObject, "a known machine, 1-96 sections, no optional header, a symbol table inside, a section name", {}, ORV_STRENGTH_WEAK},
};
// clang-format on

}  // namespace

extern const FormatGroup kExecutableFormats = GroupOf<kRows>();

}  // namespace orv
