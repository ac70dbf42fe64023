// SPDX-License-Identifier: MIT
// Executables and code: object files by class, byte order and kind, images
// that share a magic number told apart, bytecode by version, and scripts by
// their "#!" line.
#include <string>

#include "detect/formats/described_cases.h"
#include "detect/formats/format_cases.h"

namespace {

using namespace orvtest;
using namespace orvtest::formats;

// An ELF header of `cls` (1, 2) and `data` (1 LSB, 2 MSB), object type
// `type`, with one program header of type `phType` right after it.
Bytes Elf(uint8_t cls, uint8_t data, uint16_t type, uint32_t phType = 1) {
    // Only 2 selects big-endian and only 2 selects the wide layout, so the bad values 0 (byte
    // order) and 3 (class) still build a well-formed little-endian or 32-bit header around the one
    // wrong byte.
    const bool big = data == 2, wide = cls == 2;
    auto u16 = [&](uint16_t v) { return big ? Be16(v) : Le16(v); };
    auto u32 = [&](uint32_t v) { return big ? Be32(v) : Le32(v); };
    // A 64-bit field is built from two 32-bit words, the zero high word first when big-endian and
    // last when little-endian.
    auto addr = [&](uint32_t v) { return wide ? (big ? Cat({u32(0), u32(v)}) : Cat({u32(v), u32(0)})) : u32(v); };
    // These sizes must match the bytes built below: 16 of identification, 8 up to the version,
    // three addresses of 8 or 4, then 16 more make 64 or 52. The program header offset is this
    // same size, so a change to the field list must keep the two equal.
    const uint16_t ehSize = wide ? 64 : 52, phSize = wide ? 56 : 32;
    Bytes b = Cat({{0x7F, 'E', 'L', 'F', cls, data, 1, 0},
                   Bytes(8, 0),
                   u16(type),
                   u16(62),
                   u32(1),
                   addr(0x1000),
                   addr(ehSize),
                   addr(0),
                   u32(0),
                   u16(ehSize),
                   u16(phSize),
                   u16(1),
                   u16(64),
                   u16(0),
                   u16(0)});
    // The type is the first field of a program header in both classes, so one layout serves both.
    // Type 3 names an interpreter; with object type 3 it turns the expected "shared object" into
    // "pie executable".
    Bytes ph = Cat({u32(phType), Bytes(phSize - 4, 0)});
    return Cat({b, ph, Filler(64)});
}

// An MZ header (3 pages, 0x90 bytes in the last, 4 header paragraphs), and
// at `lfanew` a PE signature, COFF header of `characteristics` and an
// optional header of `magic`.
Bytes Pe(uint32_t lfanew, uint16_t characteristics, uint16_t magic, size_t size = 0x200) {
    Bytes b = Filler(size);
    // Three pages of 512 with 0x90 bytes in the last declare 2 * 512 + 144 = 1168 bytes, and 4
    // paragraphs make a 64-byte header. The default file has only 512 bytes, and the plain MS-DOS
    // case is still expected to match.
    Put(b, 0,
        Cat({Lit("MZ"), Le16(0x90), Le16(3), Le16(0), Le16(4), Le16(0), Le16(0xFFFF), Le16(0), Le16(0xB8)}));
    Put(b, 0x18, Le16(0x40));
    Put(b, 0x3C, Le32(lfanew));
    // The signature (4), COFF header (20) and magic (2) need 26 bytes, and must not overwrite the
    // 64-byte MZ header. 0x80 passes; 0 fails the lower bound, and 0x1F0 fails the upper one since
    // 496 + 26 = 522 > 512. In those cases the filler stays and only the MZ header is left to
    // recognise.
    if (lfanew >= 0x40 && lfanew + 26 <= size)
        Put(b, lfanew,
            Cat({Lit("PE\0\0"), Le16(0x8664), Le16(1), Le32(0), Le32(0), Le32(0), Le16(0xF0),
                 Le16(characteristics), Le16(magic)}));
    // Put grows the buffer up to 0x40 bytes, so a smaller `size` is restored here.
    b.resize(size);
    return b;
}

// The seven words of a Mach-O header, then filler. The CPU type is the same for 32 and 64 bits, so
// the expected width can come only from `magic`, and the byte order from how that magic is laid
// out.
Bytes MachO(uint32_t magic, bool big, uint32_t fileType) {
    auto u32 = [&](uint32_t v) { return big ? Be32(v) : Le32(v); };
    return Cat({u32(magic), u32(0x01000007), u32(3), u32(fileType), u32(0), u32(0), u32(0), Filler(64)});
}

// The 28 filler bytes stand where the checksum, signature and file size go, which puts the header
// size 0x70 at offset 36 and the endian tag at 40.
Bytes Dex(uint32_t endianTag) {
    return Cat({Lit("dex\n035\0"), Filler(28), Le32(0x70), Le32(endianTag), Filler(80)});
}

// `word` is the flags field from Python 3.7 on and a source timestamp before that. So 3 is good
// for 3.12 (hash-based, source checked), 9 is refused for 3.11, and 0x5F000000 is fine for 3.6 and
// 2.7.
Bytes Pyc(uint16_t magic, uint32_t word) { return Cat({Le16(magic), Lit("\r\n"), Le32(word), Filler(8)}); }

// A plain pointer carries no length, so the text ends at its first NUL; fixtures with NULs inside
// use Lit.
Bytes Text(const char *s) { return ToBytes(s); }

TEST(FormatExecutables, EachFormatAndItsNearMisses) {
    // The MZ misses break one sum each: 600 bytes exceed a 512-byte page; a header of 64 * 16 =
    // 1024 bytes exceeds an image of 144; 20 relocations of 4 bytes from 0x40 end at 144, beyond
    // the 64-byte header. After 0xCAFEBABE, the next word is an architecture count (2) or a Java
    // minor and major version (0 and 61), so 30 must fit neither reading. The LLVM wrapper is 20
    // bytes long and points at 8 bytes of bitcode after itself; a length of 800 runs past the
    // 28-byte source.
    ExpectCases({
        {"ELF 64 LSB pie", Elf(2, 1, 3, 3), "elf", "ELF 64-bit LSB pie executable"},
        {"ELF 64 LSB shared object", Elf(2, 1, 3), "elf", "ELF 64-bit LSB shared object"},
        {"ELF 64 LSB relocatable", Elf(2, 1, 1), "elf", "ELF 64-bit LSB relocatable"},
        {"ELF 32 MSB executable", Elf(1, 2, 2), "elf", "ELF 32-bit MSB executable"},
        {"ELF 32 MSB pie", Elf(1, 2, 3, 3), "elf", "ELF 32-bit MSB pie executable"},
        {"ELF 32 LSB core", Elf(1, 1, 4), "elf", "ELF 32-bit LSB core file"},
        {"ELF, class 3", Elf(3, 1, 2), "data"},
        {"ELF, byte order 0", Elf(2, 0, 2), "data"},
        {"ELF, object type 0", Elf(2, 1, 0), "data"},
        {"PE32+ executable", Pe(0x80, 0x0022, 0x20B), "pe-exe", "PE32+ executable"},
        {"PE32 DLL", Pe(0x80, 0x2102, 0x10B), "pe-dll", "PE32 DLL"},
        {"PE, unknown optional header", Pe(0x80, 0x0102, 0x999), "pe-exe", "PE executable"},
        {"PE header past the end: MS-DOS", Pe(0x400, 0x0102, 0x10B), "msdos"},
        {"PE header cut short: MS-DOS", Pe(0x1F0, 0x0102, 0x10B), "msdos"},
        {"MS-DOS", Pe(0, 0, 0), "msdos"},
        {"MZ, 600 bytes in the last page", Cat({Lit("MZ"), Le16(600), Le16(3), Le16(0), Le16(4), Filler(60)}),
         "data"},
        {"MZ, no pages", Cat({Lit("MZ"), Le16(0x90), Le16(0), Le16(0), Le16(4), Filler(60)}), "data"},
        {"MZ, header beyond the image", Cat({Lit("MZ"), Le16(0x90), Le16(1), Le16(0), Le16(64), Filler(60)}),
         "data"},
        {"MZ, relocations outside the header",
         Cat({Lit("MZ"), Le16(0x90), Le16(3), Le16(20), Le16(4), Le16(0), Le16(0xFFFF), Le16(0), Le16(0xB8),
              Le16(0), Le16(0), Le16(0), Le16(0x40), Filler(60)}),
         "data"},
        {"Mach-O 64 LE", MachO(0xFEEDFACF, false, 2), "macho", "Mach-O 64-bit little-endian"},
        {"Mach-O 32 BE", MachO(0xFEEDFACE, true, 1), "macho", "Mach-O 32-bit big-endian"},
        {"Mach-O, file type 0", MachO(0xFEEDFACF, false, 0), "data"},
        {"Mach-O universal", Cat({Be32(0xCAFEBABE), Be32(2), Filler(60)}), "macho-universal"},
        {"Java class 61", Cat({Be32(0xCAFEBABE), Be16(0), Be16(61), Filler(60)}), "java-class"},
        {"Java class 45.3", Cat({Be32(0xCAFEBABE), Be16(3), Be16(45), Filler(60)}), "java-class"},
        {"CAFEBABE, 30: neither", Cat({Be32(0xCAFEBABE), Be16(0), Be16(30), Filler(60)}), "data"},
        {"CAFEBABE, no architectures", Cat({Be32(0xCAFEBABE), Be32(0), Filler(60)}), "data"},
        {"WebAssembly", Cat({Lit("\0asm"), Le32(1), Filler(20)}), "wasm"},
        {"WebAssembly, version 2", Cat({Lit("\0asm"), Le32(2), Filler(20)}), "data"},
        {"dex", Dex(0x12345678), "dex"},
        {"dex, swapped endian tag", Dex(0x78563412), "data"},
        {"LLVM bitcode", Cat({{'B', 'C', 0xC0, 0xDE}, Filler(40)}), "llvm-bitcode"},
        {"LLVM bitcode wrapper",
         Cat({Le32(0x0B17C0DE), Le32(0), Le32(20), Le32(8), Le32(7), {'B', 'C', 0xC0, 0xDE}, Filler(4)}),
         "llvm-bitcode"},
        {"LLVM wrapper past the end",
         Cat({Le32(0x0B17C0DE), Le32(0), Le32(20), Le32(800), Le32(7), {'B', 'C', 0xC0, 0xDE}, Filler(4)}),
         "data"},
        {"LLVM wrapper to no bitcode", Cat({Le32(0x0B17C0DE), Le32(0), Le32(20), Le32(8), Le32(7), Filler(8)}),
         "data"},
        {"Python 3.11", Pyc(3495, 0), "pyc", "Python 3.11 byte-compiled"},
        {"Python 3.12 hash-based", Pyc(3531, 3), "pyc", "Python 3.12 byte-compiled"},
        {"Python 3.6 (a timestamp next)", Pyc(3379, 0x5F000000), "pyc", "Python 3.6 byte-compiled"},
        {"Python 2.7", Pyc(62211, 0x5F000000), "pyc", "Python 2.7 byte-compiled"},
        {"Python 3.11, flags 9", Pyc(3495, 9), "data"},
        {"Python, a magic between versions", Pyc(3140, 0), "data"},
        {"sh", Text("#!/bin/sh\necho hi\n"), "shell-script", "shell script"},
        {"bash, options", Text("#!/bin/bash -eu\necho hi\n"), "shell-script", "bash script"},
        {"sh, a space first", Text("#! /bin/sh\necho hi\n"), "shell-script"},
        {"sh, CRLF", Text("#!/bin/sh\r\necho hi\r\n"), "shell-script"},
        {"env python3", Text("#!/usr/bin/env python3\nprint(1)\n"), "python-script", "python script"},
        {"env -S python3.11", Text("#!/usr/bin/env -S python3.11 -u\nprint(1)\n"), "python-script"},
        {"perl", Text("#!/usr/bin/perl -w\nprint 1;\n"), "perl-script"},
        {"ruby", Text("#!/usr/bin/env ruby\nputs 1\n"), "ruby-script"},
        {"node", Text("#!/usr/local/bin/node\nconsole.log(1)\n"), "node-script"},
        {"awk", Text("#!/usr/bin/awk -f\n{ print }\n"), "awk-script"},
        {"tclsh8.6", Text("#!/usr/bin/tclsh8.6\nputs 1\n"), "tcl-script"},
        {"php", Text("#!/usr/bin/php\n<?php echo 1;\n"), "php-script"},
        {"lua", Text("#!/usr/bin/lua5.4\nprint(1)\n"), "lua-script"},
        {"an interpreter it does not know", Text("#!/usr/bin/pythonic\nx\n"), "text"},
        {"an interpreter without a path", Text("#!python\nx\n"), "text"},
        {"env alone", Text("#!/usr/bin/env\nx\n"), "text"},
        {"no interpreter", Text("#!\nx\n"), "text"},
        {"a path ending in env that is not env", Text("#!/usr/bin/xenv python\nx\n"), "text"},
    });
}

// More code: bytecode, modules and ROMs by their headers, and the weak
// COFF rule with its near misses.
TEST(FormatExecutables, BytecodeModulesRomsAndCoff) {
    using orvtest::cases::Build;
    // Builds the 20-byte COFF header and the start of the first section's name. `symbols` is the
    // last parameter but the fourth field written. At 150 it lies after three 40-byte section
    // headers (20 + 120 = 140) and inside the 200 bytes; 9000 does not, and 0 means no symbol
    // table.
    auto coff = [](uint16_t machine, uint16_t sections, uint16_t optional, uint16_t flags, uint32_t symbols) {
        return Build{}
            .le16(machine)
            .le16(sections)
            .le32(0x5F000000)
            .le32(symbols)
            .le32(5)
            .le16(optional)
            .le16(flags)
            .text(".text")
            .to(200, 0);
    };
    // The counts must agree with each other. The beam length 100 leaves out the 8 bytes before it,
    // hence 108 in all. The Amiga hunk table holds 2 entries numbered 0 to 1, followed by their
    // two sizes; in the near miss the last number is 5, which would need 6 entries. The luac
    // version byte holds major and minor as hex digits, 0x54 for 5.4.
    ExpectCases({
        {"coff amd64 object", coff(0x8664, 3, 0, 0, 150), "coff"},
        {"coff i386 object, no symbols", coff(0x014C, 1, 0, 0x0004, 0), "coff"},
        {"coff, an optional header (an image)", coff(0x8664, 3, 0xF0, 0, 150), "data"},
        {"coff, executable flag", coff(0x8664, 3, 0, 0x0002, 150), "data"},
        {"coff, symbols past the source", coff(0x8664, 3, 0, 0, 9000), "data"},
        {"coff, an unknown machine", coff(0x1234, 3, 0, 0, 150), "data"},
        {"luac 5.4", Build{}.text("\x1BLua").byte(0x54).byte(0).to(100, 0), "luac"},
        {"luac 6.0", Build{}.text("\x1BLua").byte(0x60).byte(0).to(100, 0), "data"},
        {"jmod", Build{}.lit("JM\x01\0PK\x03\x04").to(100, 0), "jmod"},
        {"jmod without its archive", Build{}.lit("JM\x01\0XX").to(100, 0), "data"},
        {"jimage", Build{}.le32(0xCAFEDADA).le16(0).le16(1).to(100, 0), "jimage"},
        {"beam", Build{}.text("FOR1").be32(100).text("BEAMAtU8").to(108, 0), "beam"},
        {"FOR1 of another form", Build{}.text("FOR1").be32(100).text("XXXXAtU8").to(108, 0), "data"},
        {"elc", Build{}.text(";ELC\x1B\0\0\0\n").to(100, 0), "elc"},
        {"odex", Build{}.lit("dey\n036\0").to(100, 0), "odex"},
        {"nes rom", Build{}.text("NES\x1A").byte(2).byte(1).to(100, 0), "nes-rom"},
        {"nes rom, no banks", Build{}.text("NES\x1A").byte(0).byte(1).to(100, 0), "data"},
        {"amiga hunk", Build{}.be32(0x3F3).be32(0).be32(2).be32(0).be32(1).be32(10).be32(4).to(100, 0),
         "amiga-hunk"},
        {"amiga hunk, a table that does not hold", Build{}.be32(0x3F3).be32(0).be32(2).be32(0).be32(5).to(100, 0),
         "data"},
    });
}

}  // namespace
