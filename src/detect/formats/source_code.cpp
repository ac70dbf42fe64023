// SPDX-License-Identifier: MIT
// Source code and other kinds of text by their syntax: the lines of the
// text read (text() of the probe, at most kTextRead bytes) are matched once
// a call against a table of markers, each a way a line of one kind begins
// (and what it holds or how it ends), and the kind whose markers weigh most,
// well ahead of the next, is the text's. No marker is a signature: every
// kind named here is a weak reading of the bytes.
#include <array>
#include <cstring>

#include "detect/formats/format.h"
#include "detect/formats/tests.h"

namespace orv {

namespace {

// Each row at the end asks IsKind whether the text is of its kind; the first row to ask makes
// KindOf run Classify, and the answer stays in the probe's memo for the later rows. Classify lets
// ScoreLines cut the text into trimmed lines, and ScoreLine adds marker weights into one Scores
// object, finding its candidates through two tables built at compile time: kIndex by first byte,
// kLengths by first four bytes. Classify then merges the side counts and the two dialects into
// their base kinds and applies the thresholds. The enumerators index the score and key arrays, so
// None stays at 0 and kCount last.
enum class Kind : uint8_t {
    None,
    Python,
    C,
    Cpp,  // counts toward C, and makes C++ of a C text where it shows
    CSharp,
    Java,
    Go,
    Rust,
    JavaScript,
    TypeScript,  // counts toward JavaScript, and makes TypeScript of it where it shows
    Css,
    Shell,
    Perl,
    Ruby,
    Php,
    Lua,
    R,
    Sql,
    Assembly,
    Makefile,
    CMake,
    Dockerfile,
    Tex,
    Troff,
    M4,
    Fortran,
    Pascal,
    Tcl,
    Markdown,
    Other,  // never named: the markers of texts of no kind here (reStructuredText, txtar, line diffs)
    kCount,
};
// Counts None and Other too, so that a Kind cast to an integer is a valid index into the arrays of
// Scores. Slot 0 stays at zero, since no marker has the kind None.
constexpr int kKinds = static_cast<int>(Kind::kCount);

// Unscoped, so that bits can be joined in the table (kExact | kColumn0 is 3) and stored in the
// uint8_t field of Marker. Brace initialisation accepts the int because it is a constant that
// fits; a flag of 256 or more would not compile there.
enum Flag : uint8_t {
    kColumn0 = 1,  // the line is not indented
    kExact = 2,    // the line (trimmed) is the start alone
    kNoCase = 4,   // ASCII letters of the start folded
    // A link or a fence sets it for Markdown: a text of headings and bullets alone may reach the
    // score, yet Classify returns None for it.
    kKey = 8,      // a kind with key markers is named only where one of them is met
};

// A line must pass every test its marker gives. With start "for ", within " in " and end "; do",
// the line "for f in *.c; do" begins right, holds " in " in the rest "f in *.c; do" and ends
// right, so it brings the shell 4 points. The table fills the fields by position, so an entry with
// an end must also spell out its flags and within.
struct Marker {
    Kind kind;
    // Must not be empty and must begin with an ASCII byte: kIndex files a marker under this first
    // byte and has lists for 0 to 127 alone, so a marker outside them would not be found.
    const char *start;        // what the line begins with, after its indentation
    // With three lines counted, a weight of 5 can bring 15 points at most. A weight of 8 or more
    // reaches kLeast with a single line, and one of 60 still wins against 30 points of another
    // kind.
    uint8_t weight;           // what one line of it weighs (three lines at most count)
    uint8_t flags = 0;        // Flag bits
    // Looked for behind the start, byte for byte: kNoCase does not reach it, and a space here does
    // not match a tab.
    const char *within = "";  // what the line holds after its start
    // Compared with the tail of the whole trimmed line, so it may share bytes with the start:
    // "case in" satisfies both "case " and " in". An end that opens with '!' is read as a
    // negation, so a literal '!' cannot be asked for.
    const char *end = "";     // how the line ends; "!c": not with c
};

using K = Kind;

// clang-format off
constexpr Marker kMarkers[] = {
    // Python
    {K::Python, "def ", 3, 0, "", ":"}, {K::Python, "class ", 3, 0, "", ":"},
    {K::Python, "from ", 4, kColumn0, " import "}, {K::Python, "import ", 1, 0, "", "!;"},
    {K::Python, "elif ", 3, 0, "", ":"}, {K::Python, "if __name__", 5}, {K::Python, "try:", 3, kExact},
    {K::Python, "except", 3, 0, "", ":"}, {K::Python, "else:", 2, kExact}, {K::Python, "self.", 1},
    {K::Python, "\"\"\"", 2}, {K::Python, "finally:", 3, kExact}, {K::Python, "with ", 2, 0, "", ":"},
    {K::Python, "raise ", 1, 0, "", "!;"}, {K::Python, "async def ", 4}, {K::Python, "@property", 4, kExact},
    // C, and C++ where it shows
    {K::C, "#include <", 3, kColumn0}, {K::C, "#include \"", 3, kColumn0}, {K::C, "#define ", 3, kColumn0},
    {K::C, "#ifndef ", 2, kColumn0}, {K::C, "#ifdef ", 2, kColumn0}, {K::C, "#endif", 2, kColumn0},
    {K::C, "#if ", 1, kColumn0}, {K::C, "#pragma ", 2}, {K::C, "#undef ", 2, kColumn0},
    {K::C, "typedef ", 3}, {K::C, "struct ", 1, 0, "", "{"}, {K::C, "static ", 1, 0, "(", ""},
    {K::C, "extern ", 2, 0, "", ";"}, {K::C, "int main(", 3}, {K::C, "void ", 1, 0, "("},
    {K::C, "unsigned ", 2}, {K::C, "return ", 1, 0, "", ";"}, {K::C, "#  define ", 2}, {K::C, "# define ", 2},
    {K::Cpp, "namespace ", 3, 0, "", "{"}, {K::Cpp, "template", 3, 0, "<"}, {K::Cpp, "public:", 4, kExact},
    {K::Cpp, "private:", 4, kExact}, {K::Cpp, "protected:", 4, kExact}, {K::Cpp, "using namespace ", 4},
    {K::Cpp, "class ", 2, 0, "", "{"}, {K::Cpp, "using ", 3, 0, "::", ";"}, {K::Cpp, "virtual ", 3}, {K::Cpp, "}  // namespace", 4},
    {K::Cpp, "} // namespace", 4}, {K::Cpp, "inline ", 1}, {K::Cpp, "constexpr ", 3}, {K::Cpp, "explicit ", 3},
    {K::Cpp, "extern \"C\"", 4}, {K::Cpp, "catch (", 2}, {K::Cpp, "try {", 2, kExact},
    // C#
    {K::CSharp, "using System", 6, 0, "", ";"}, {K::CSharp, "namespace ", 2, 0, "."}, {K::CSharp, "[assembly:", 5},
    {K::CSharp, "public sealed ", 4}, {K::CSharp, "internal ", 3}, {K::CSharp, "public override ", 4},
    {K::CSharp, "#region", 5}, {K::CSharp, "#endregion", 5}, {K::CSharp, "/// <summary>", 5},
    {K::CSharp, "public partial ", 4}, {K::CSharp, "[Test]", 4, kExact}, {K::CSharp, "using ", 1, kColumn0, "", ";"},
    // Java
    {K::Java, "package ", 4, kColumn0, ".", ";"}, {K::Java, "import java.", 5}, {K::Java, "import javax.", 5},
    {K::Java, "import ", 2, kColumn0, ".", ";"}, {K::Java, "@Override", 4, kExact}, {K::Java, "public class ", 2},
    {K::Java, "public interface ", 2}, {K::Java, "private static final ", 3}, {K::Java, "public static void main", 3},
    {K::Java, "import static ", 4}, {K::Java, "private final ", 2}, {K::Java, "throw new ", 2},
    // Go
    {K::Go, "package ", 3, kColumn0, "", "!;"}, {K::Go, "func ", 4, 0, "("}, {K::Go, "import (", 5, kExact},
    {K::Go, "type ", 3, 0, " struct {"}, {K::Go, "type ", 3, 0, " interface {"}, {K::Go, "defer ", 3},
    {K::Go, "if err != nil", 5}, {K::Go, "go func", 3}, {K::Go, "var (", 3, kExact}, {K::Go, "const (", 3, kExact},
    // Rust
    {K::Rust, "fn ", 3, 0, "("}, {K::Rust, "pub fn ", 4}, {K::Rust, "use std::", 4}, {K::Rust, "use crate::", 5},
    {K::Rust, "use super::", 5}, {K::Rust, "use core::", 5}, {K::Rust, "impl", 3, 0, "", "{"}, {K::Rust, "let mut ", 4},
    {K::Rust, "#[derive(", 5}, {K::Rust, "#[cfg(", 5}, {K::Rust, "#![", 5}, {K::Rust, "pub struct ", 4},
    {K::Rust, "pub enum ", 4}, {K::Rust, "pub mod ", 4}, {K::Rust, "mod ", 3, 0, "", ";"}, {K::Rust, "extern crate ", 5},
    {K::Rust, "//!", 3}, {K::Rust, "pub(crate)", 5}, {K::Rust, "#[test]", 5, kExact}, {K::Rust, "#[inline]", 5, kExact},
    {K::Rust, "pub trait ", 5}, {K::Rust, "#[doc", 4},
    // JavaScript, and TypeScript where it shows
    {K::JavaScript, "function ", 2, 0, "("}, {K::JavaScript, "var ", 2, 0, " = "}, {K::JavaScript, "const ", 1, 0, " = "},
    {K::JavaScript, "let ", 1, 0, " = "}, {K::JavaScript, "module.exports", 5}, {K::JavaScript, "exports.", 3},
    {K::JavaScript, "export default ", 3}, {K::JavaScript, "export function ", 3}, {K::JavaScript, "export const ", 3},
    {K::JavaScript, "import ", 3, 0, " from '"}, {K::JavaScript, "import ", 3, 0, " from \""}, {K::JavaScript, "'use strict';", 5},
    {K::JavaScript, "\"use strict\";", 5}, {K::JavaScript, "define([", 4}, {K::JavaScript, "(function(", 3},
    {K::JavaScript, "(function (", 3}, {K::JavaScript, "});", 2, kExact}, {K::JavaScript, "$(", 2}, {K::JavaScript, "jQuery", 2},
    {K::JavaScript, "window.", 2}, {K::JavaScript, "document.", 2}, {K::JavaScript, "this.", 1, 0, "", ";"},
    {K::JavaScript, "console.", 2},
    {K::TypeScript, "interface ", 3, 0, "", "{"}, {K::TypeScript, "export interface ", 5}, {K::TypeScript, "declare ", 5},
    {K::TypeScript, "export declare ", 5}, {K::TypeScript, "export type ", 5}, {K::TypeScript, "type ", 3, 0, " = "},
    {K::TypeScript, "import type ", 5}, {K::TypeScript, "readonly ", 4}, {K::TypeScript, "private ", 2, 0, ": "},
    {K::TypeScript, "public ", 2, 0, ": "}, {K::TypeScript, "export abstract class ", 5}, {K::TypeScript, "export enum ", 4},
    // CSS
    {K::Css, "@media ", 4}, {K::Css, "@import ", 2}, {K::Css, "@font-face", 5}, {K::Css, "@charset ", 5},
    {K::Css, ".", 2, 0, "", "{"}, {K::Css, "#", 1, kColumn0, "", "{"}, {K::Css, "color:", 3, 0, "", ";"},
    {K::Css, "margin", 3, 0, ":", ";"}, {K::Css, "padding", 3, 0, ":", ";"}, {K::Css, "font-", 3, 0, ":", ";"},
    {K::Css, "background", 3, 0, ":", ";"}, {K::Css, "border", 3, 0, ":", ";"}, {K::Css, "display:", 3, 0, "", ";"},
    {K::Css, "text-", 3, 0, ":", ";"}, {K::Css, "position:", 2, 0, "", ";"}, {K::Css, "width:", 2, 0, "", ";"},
    {K::Css, "height:", 2, 0, "", ";"}, {K::Css, "body", 2, kColumn0, "", "{"}, {K::Css, "a:", 2, kColumn0, "", "{"},
    // Shell without a "#!" line
    {K::Shell, "if [ ", 4}, {K::Shell, "if [[ ", 5}, {K::Shell, "then", 2, kExact}, {K::Shell, "fi", 4, kExact},
    {K::Shell, "esac", 5, kExact}, {K::Shell, "done", 3, kExact}, {K::Shell, "case ", 4, 0, "", " in"},
    {K::Shell, "export ", 2, 0, "="}, {K::Shell, "for ", 4, 0, " in ", "; do"}, {K::Shell, "while ", 4, 0, "", "; do"},
    {K::Shell, "set -e", 4}, {K::Shell, "elif ", 4, 0, "", "; then"}, {K::Shell, "if ", 3, 0, "", "; then"},
    {K::Shell, "echo ", 2}, {K::Shell, "shift", 2, kExact}, {K::Shell, ";;", 4, kExact}, {K::Shell, "exit ", 1},
    {K::Shell, "[ -", 2}, {K::Shell, "local ", 2, 0, "="},
    // Perl
    {K::Perl, "use strict;", 6}, {K::Perl, "use warnings;", 6}, {K::Perl, "my $", 4}, {K::Perl, "my @", 4},
    {K::Perl, "my %", 4}, {K::Perl, "my (", 3}, {K::Perl, "sub ", 3, 0, "", "{"}, {K::Perl, "package ", 4, 0, "::", ";"},
    {K::Perl, "1;", 3, kExact}, {K::Perl, "=head1", 5}, {K::Perl, "=head2", 5}, {K::Perl, "=pod", 5}, {K::Perl, "=cut", 5},
    {K::Perl, "our $", 4}, {K::Perl, "our @", 4}, {K::Perl, "local $", 3}, {K::Perl, "__END__", 2, kExact},
    {K::Perl, "use ", 2, kColumn0, "::", ";"}, {K::Perl, "use vars ", 5}, {K::Perl, "use base ", 5}, {K::Perl, "use parent ", 5},
    {K::Perl, "unless (", 3}, {K::Perl, "foreach my ", 5}, {K::Perl, "@ISA", 4},
    // Ruby
    {K::Ruby, "require '", 3}, {K::Ruby, "require \"", 2}, {K::Ruby, "require_relative", 5}, {K::Ruby, "module ", 3, 0, "", "!{"},
    {K::Ruby, "def ", 2, 0, "", "!:"}, {K::Ruby, "end", 1, kExact}, {K::Ruby, "attr_accessor", 5}, {K::Ruby, "attr_reader", 5},
    {K::Ruby, "class ", 4, 0, " < ", "!{"}, {K::Ruby, "puts ", 2}, {K::Ruby, "elsif ", 3}, {K::Ruby, "rescue", 4},
    {K::Ruby, "ensure", 3, kExact}, {K::Ruby, "# frozen_string_literal:", 6}, {K::Ruby, "include ", 1, 0, "", "!;"},
    {K::Ruby, "private", 2, kExact}, {K::Ruby, "yield", 2}, {K::Ruby, "raise ", 1},
    // PHP
    {K::Php, "<?php", 10}, {K::Php, "$this->", 3}, {K::Php, "public function ", 4}, {K::Php, "private function ", 4},
    {K::Php, "protected function ", 4}, {K::Php, "namespace ", 4, kColumn0, "\\", ";"}, {K::Php, "use ", 3, kColumn0, "\\", ";"},
    {K::Php, "<?=", 4}, {K::Php, "echo ", 1, 0, "", ";"}, {K::Php, "$", 1, 0, " = ", ";"},
    // Lua
    {K::Lua, "local function ", 5}, {K::Lua, "local ", 2, 0, " = "}, {K::Lua, "elseif ", 3, 0, "", " then"},
    {K::Lua, "end", 1, kExact}, {K::Lua, "if ", 1, 0, "", " then"}, {K::Lua, "for ", 4, 0, " in pairs("},
    {K::Lua, "for ", 4, 0, " in ipairs("}, {K::Lua, "return M", 2, kExact}, {K::Lua, "local M = {}", 5},
    {K::Lua, "--[[", 4}, {K::Lua, "]]", 1}, {K::Lua, "end)", 2, kExact}, {K::Lua, "function ", 2, 0, ":"},
    {K::Lua, "require(\"", 2}, {K::Lua, "require \"", 1}, {K::Lua, "require('", 2}, {K::Lua, "-- ", 1},
    // R
    {K::R, "library(", 5}, {K::R, "#' ", 5}, {K::R, "setMethod(", 5}, {K::R, "setClass(", 5}, {K::R, "setGeneric(", 5},
    {K::R, "test_that(", 6}, {K::R, "expect_", 2}, {K::R, "stopifnot(", 4}, {K::R, "invisible(", 3}, {K::R, "suppressWarnings(", 3}, {K::R, "require(", 2},
    // SQL
    {K::Sql, "CREATE TABLE ", 5, kNoCase}, {K::Sql, "INSERT INTO ", 4, kNoCase}, {K::Sql, "SELECT ", 2, kNoCase},
    {K::Sql, "CREATE OR REPLACE ", 5, kNoCase}, {K::Sql, "CREATE INDEX ", 5, kNoCase}, {K::Sql, "CREATE FUNCTION ", 5, kNoCase},
    {K::Sql, "DROP TABLE ", 5, kNoCase}, {K::Sql, "ALTER TABLE ", 5, kNoCase}, {K::Sql, "BEGIN;", 3, kNoCase},
    {K::Sql, "COMMIT;", 3, kNoCase}, {K::Sql, "UPDATE ", 3, kNoCase, " SET "}, {K::Sql, "DELETE FROM ", 4, kNoCase},
    {K::Sql, "GRANT ", 3, kNoCase}, {K::Sql, "\\echo ", 4}, {K::Sql, "CREATE EXTENSION", 5, kNoCase},
    {K::Sql, "COMMENT ON ", 5, kNoCase}, {K::Sql, "CREATE VIEW ", 5, kNoCase}, {K::Sql, "CREATE TYPE ", 5, kNoCase},
    {K::Sql, "CREATE SCHEMA ", 5, kNoCase}, {K::Sql, "CREATE TRIGGER ", 5, kNoCase}, {K::Sql, "DROP ", 2, kNoCase, "", ";"},
    {K::Sql, "SET ", 1, kNoCase, "", ";"}, {K::Sql, "-- ", 1}, {K::Sql, "WHERE ", 2, kNoCase}, {K::Sql, "FROM ", 1, kNoCase},
    {K::Sql, "CREATE UNIQUE INDEX", 5, kNoCase}, {K::Sql, "CREATE SEQUENCE", 5, kNoCase}, {K::Sql, "REVOKE ", 3, kNoCase},
    // Assembly (GNU as, Go's assembler, NASM)
    {K::Assembly, ".globl ", 4}, {K::Assembly, ".global ", 4}, {K::Assembly, ".text", 3, kExact}, {K::Assembly, ".data", 2, kExact},
    {K::Assembly, ".section ", 3}, {K::Assembly, ".type ", 3}, {K::Assembly, ".size ", 2}, {K::Assembly, ".align ", 2},
    {K::Assembly, ".p2align ", 3}, {K::Assembly, ".long ", 1}, {K::Assembly, ".byte ", 1}, {K::Assembly, ".quad ", 2},
    {K::Assembly, "TEXT ", 5, 0, "(SB)"}, {K::Assembly, "MOVQ ", 3}, {K::Assembly, "MOVL ", 3}, {K::Assembly, "RET", 2, kExact},
    {K::Assembly, "GLOBL ", 4}, {K::Assembly, "DATA ", 3, 0, "(SB)"}, {K::Assembly, "JMP ", 2}, {K::Assembly, "CALL ", 1},
    {K::Assembly, "movl ", 3}, {K::Assembly, "movq ", 3}, {K::Assembly, "mov ", 2}, {K::Assembly, "ret", 2, kExact},
    {K::Assembly, "section .", 4}, {K::Assembly, "bits ", 3}, {K::Assembly, "%macro ", 4}, {K::Assembly, "pushq ", 3},
    {K::Assembly, "popq ", 3}, {K::Assembly, "ldr ", 3}, {K::Assembly, "str ", 1}, {K::Assembly, "bl ", 2},
    {K::Assembly, "#include \"textflag.h\"", 20}, {K::Assembly, "#include \"go_asm.h\"", 20}, {K::Assembly, ".cfi_", 4}, {K::Assembly, "ADD", 1, 0, "$"}, {K::Assembly, "MOVD ", 3}, {K::Assembly, "MOVW ", 3},
    // Makefile
    {K::Makefile, ".PHONY:", 6, kColumn0}, {K::Makefile, ".SUFFIXES:", 6, kColumn0}, {K::Makefile, "all:", 3, kColumn0},
    {K::Makefile, "clean:", 4, kColumn0}, {K::Makefile, "install:", 3, kColumn0}, {K::Makefile, "ifeq (", 4, kColumn0},
    {K::Makefile, "ifneq (", 4, kColumn0}, {K::Makefile, "ifdef ", 3, kColumn0}, {K::Makefile, "ifndef ", 3, kColumn0},
    {K::Makefile, "endif", 2, kExact | kColumn0}, {K::Makefile, "include ", 1, kColumn0}, {K::Makefile, "$(MAKE)", 4},
    {K::Makefile, "$(CC)", 4}, {K::Makefile, "-include ", 4, kColumn0}, {K::Makefile, "export ", 1, kColumn0, "", "!;"},
    {K::Makefile, "@echo ", 4}, {K::Makefile, "$(", 1}, {K::Makefile, "override ", 3, kColumn0},
    // CMake
    {K::CMake, "cmake_minimum_required(", 7, kNoCase}, {K::CMake, "project(", 3, kNoCase}, {K::CMake, "add_executable(", 5, kNoCase},
    {K::CMake, "add_library(", 5, kNoCase}, {K::CMake, "target_link_libraries(", 5, kNoCase}, {K::CMake, "set(", 3, kNoCase},
    {K::CMake, "endif(", 4, kNoCase}, {K::CMake, "endforeach(", 4, kNoCase}, {K::CMake, "endfunction(", 5, kNoCase},
    {K::CMake, "endmacro(", 5, kNoCase}, {K::CMake, "function(", 2, kNoCase}, {K::CMake, "macro(", 4, kNoCase},
    {K::CMake, "include(", 3, kNoCase}, {K::CMake, "find_package(", 5, kNoCase}, {K::CMake, "message(", 3, kNoCase},
    {K::CMake, "list(", 3, kNoCase}, {K::CMake, "foreach(", 3, kNoCase}, {K::CMake, "string(", 2, kNoCase},
    {K::CMake, "option(", 3, kNoCase}, {K::CMake, "get_filename_component(", 5, kNoCase}, {K::CMake, "mark_as_advanced(", 5, kNoCase},
    {K::CMake, "set_property(", 4, kNoCase}, {K::CMake, "unset(", 3, kNoCase}, {K::CMake, "cmake_policy(", 5, kNoCase},
    {K::CMake, "elseif(", 4, kNoCase}, {K::CMake, "else(", 3, kNoCase}, {K::CMake, "if(", 1, kNoCase, "", ")"},
    {K::CMake, "return(", 3, kNoCase}, {K::CMake, "cmake_parse_arguments(", 6, kNoCase}, {K::CMake, "#[[", 3},
    {K::CMake, "set_target_properties(", 5, kNoCase}, {K::CMake, "find_path(", 5, kNoCase}, {K::CMake, "find_library(", 5, kNoCase},
    {K::CMake, "include_guard(", 6, kNoCase}, {K::CMake, "add_custom_", 5, kNoCase}, {K::CMake, "execute_process(", 5, kNoCase},
    // Dockerfile
    {K::Dockerfile, "FROM ", 5, kColumn0}, {K::Dockerfile, "RUN ", 4, kColumn0}, {K::Dockerfile, "COPY ", 3, kColumn0},
    {K::Dockerfile, "ADD ", 2, kColumn0}, {K::Dockerfile, "CMD ", 3, kColumn0}, {K::Dockerfile, "ENTRYPOINT ", 5, kColumn0},
    {K::Dockerfile, "WORKDIR ", 5, kColumn0}, {K::Dockerfile, "EXPOSE ", 4, kColumn0}, {K::Dockerfile, "ENV ", 3, kColumn0},
    {K::Dockerfile, "ARG ", 3, kColumn0}, {K::Dockerfile, "LABEL ", 3, kColumn0}, {K::Dockerfile, "VOLUME ", 3, kColumn0},
    {K::Dockerfile, "MAINTAINER ", 5, kColumn0}, {K::Dockerfile, "HEALTHCHECK ", 5, kColumn0}, {K::Dockerfile, "USER ", 2, kColumn0},
    // TeX and LaTeX
    {K::Tex, "\\documentclass", 7}, {K::Tex, "\\usepackage", 5}, {K::Tex, "\\begin{", 3}, {K::Tex, "\\end{", 2},
    {K::Tex, "\\section", 4}, {K::Tex, "\\subsection", 4}, {K::Tex, "\\def\\", 4}, {K::Tex, "\\newcommand", 5},
    {K::Tex, "\\renewcommand", 5}, {K::Tex, "\\NeedsTeXFormat", 7}, {K::Tex, "\\ProvidesPackage", 7}, {K::Tex, "\\ProvidesFile", 7},
    {K::Tex, "\\ProvidesClass", 7}, {K::Tex, "\\input", 2}, {K::Tex, "\\item", 2}, {K::Tex, "\\let\\", 3},
    {K::Tex, "\\makeatletter", 5}, {K::Tex, "\\catcode", 4}, {K::Tex, "\\chapter", 4}, {K::Tex, "\\RequirePackage", 5},
    {K::Tex, "\\DeclareOption", 5}, {K::Tex, "\\expandafter", 3}, {K::Tex, "\\edef", 3}, {K::Tex, "\\gdef", 3},
    {K::Tex, "\\long\\def", 4}, {K::Tex, "\\newif", 4}, {K::Tex, "\\ifx", 3}, {K::Tex, "\\fi", 2}, {K::Tex, "\\relax", 2},
    {K::Tex, "%%", 1}, {K::Tex, "\\label{", 2}, {K::Tex, "\\title{", 3}, {K::Tex, "\\maketitle", 4}, {K::Tex, "\\global", 3},
    {K::Tex, "\\setlength", 3}, {K::Tex, "\\newpage", 3}, {K::Tex, "\\bye", 4, kExact},
    // troff (man and mdoc)
    {K::Troff, ".TH ", 7, kColumn0}, {K::Troff, ".SH ", 4, kColumn0}, {K::Troff, ".SS ", 4, kColumn0}, {K::Troff, ".PP", 3, kExact | kColumn0},
    {K::Troff, ".TP", 3, kColumn0}, {K::Troff, ".B ", 2, kColumn0}, {K::Troff, ".I ", 2, kColumn0}, {K::Troff, ".BR ", 3, kColumn0},
    {K::Troff, ".IR ", 3, kColumn0}, {K::Troff, ".IP", 3, kColumn0}, {K::Troff, ".nf", 3, kExact | kColumn0},
    {K::Troff, ".fi", 3, kExact | kColumn0}, {K::Troff, ".br", 2, kExact | kColumn0}, {K::Troff, ".de ", 3, kColumn0},
    {K::Troff, ".\\\"", 3, kColumn0}, {K::Troff, "'\\\"", 4, kColumn0}, {K::Troff, ".so ", 3, kColumn0}, {K::Troff, ".RS", 2, kColumn0},
    {K::Troff, ".RE", 2, kColumn0}, {K::Troff, ".LP", 2, kExact | kColumn0}, {K::Troff, ".sp", 2, kColumn0}, {K::Troff, ".ft ", 2, kColumn0},
    {K::Troff, ".ds ", 3, kColumn0}, {K::Troff, ".nr ", 3, kColumn0}, {K::Troff, ".ie ", 3, kColumn0}, {K::Troff, ".el ", 3, kColumn0},
    {K::Troff, ".Dd ", 6, kColumn0}, {K::Troff, ".Dt ", 6, kColumn0}, {K::Troff, ".Os", 4, kColumn0}, {K::Troff, ".Nm", 4, kColumn0},
    {K::Troff, ".Nd ", 4, kColumn0}, {K::Troff, ".Sh ", 4, kColumn0}, {K::Troff, ".Pp", 3, kExact | kColumn0},
    {K::Troff, ".Fl ", 3, kColumn0}, {K::Troff, ".It ", 3, kColumn0}, {K::Troff, ".Bl ", 3, kColumn0}, {K::Troff, ".El", 3, kExact | kColumn0},
    {K::Troff, ".in ", 2, kColumn0}, {K::Troff, ".ad ", 2, kColumn0}, {K::Troff, ".na", 2, kExact | kColumn0}, {K::Troff, ".if ", 2, kColumn0},
    {K::Troff, ".BI ", 3, kColumn0}, {K::Troff, ".BV", 2, kColumn0}, {K::Troff, ".ne ", 2, kColumn0}, {K::Troff, ".ti ", 2, kColumn0},
    // M4 and Autoconf
    // (Autoconf's macros hold shell and C code: their own markers weigh more.)
    {K::M4, "dnl ", 5, kColumn0}, {K::M4, "dnl", 4, kExact | kColumn0}, {K::M4, "AC_DEFUN(", 60}, {K::M4, "AU_DEFUN(", 12},
    {K::M4, "m4_define(", 6}, {K::M4, "AC_INIT(", 8}, {K::M4, "AC_CONFIG_", 5}, {K::M4, "AC_", 3}, {K::M4, "AM_", 3},
    {K::M4, "define(`", 6}, {K::M4, "m4_", 4}, {K::M4, "# serial ", 5, kColumn0}, {K::M4, "changequote(", 6},
    {K::M4, "divert(", 5}, {K::M4, "AS_", 3}, {K::M4, "AC_DEFUN_ONCE(", 60}, {K::M4, "AX_", 3}, {K::M4, "AU_ALIAS(", 12},
    // Fortran, fixed and free form
    {K::Fortran, "SUBROUTINE ", 5, kNoCase}, {K::Fortran, "END SUBROUTINE", 5, kNoCase}, {K::Fortran, "END PROGRAM", 5, kNoCase},
    {K::Fortran, "PROGRAM ", 3, kNoCase}, {K::Fortran, "IMPLICIT NONE", 7, kNoCase}, {K::Fortran, "IMPLICIT ", 3, kNoCase},
    {K::Fortran, "INTEGER", 2, kNoCase}, {K::Fortran, "REAL", 2, kNoCase}, {K::Fortran, "DOUBLE PRECISION", 4, kNoCase},
    {K::Fortran, "CHARACTER", 2, kNoCase}, {K::Fortran, "LOGICAL", 2, kNoCase}, {K::Fortran, "DIMENSION ", 3, kNoCase},
    {K::Fortran, "COMMON /", 4, kNoCase}, {K::Fortran, "PARAMETER (", 3, kNoCase}, {K::Fortran, "CALL ", 3, kNoCase},
    {K::Fortran, "END DO", 4, kNoCase}, {K::Fortran, "ENDDO", 4, kNoCase}, {K::Fortran, "END IF", 4, kNoCase},
    {K::Fortran, "ENDIF", 3, kNoCase}, {K::Fortran, "CONTINUE", 3, kNoCase | kExact}, {K::Fortran, "RETURN", 2, kNoCase | kExact},
    {K::Fortran, "END", 1, kNoCase | kExact}, {K::Fortran, "END MODULE", 5, kNoCase}, {K::Fortran, "CONTAINS", 4, kNoCase | kExact},
    {K::Fortran, "WRITE(", 3, kNoCase}, {K::Fortran, "WRITE (", 3, kNoCase}, {K::Fortran, "FUNCTION ", 1, kNoCase},
    {K::Fortran, "MODULE ", 2, kNoCase}, {K::Fortran, "USE ", 1, kNoCase, "", "!;"}, {K::Fortran, "C ", 1, kColumn0},
    {K::Fortran, "c ", 1, kColumn0}, {K::Fortran, "! ", 1}, {K::Fortran, "INTENT(", 4, kNoCase, "", ""},
    {K::Fortran, "END FUNCTION", 5, kNoCase}, {K::Fortran, "ALLOCATE(", 3, kNoCase},
    // Pascal
    {K::Pascal, "program ", 4, kNoCase, "", ";"}, {K::Pascal, "unit ", 5, kNoCase, "", ";"}, {K::Pascal, "interface", 4, kNoCase | kExact},
    {K::Pascal, "implementation", 6, kNoCase | kExact}, {K::Pascal, "uses", 4, kNoCase | kExact}, {K::Pascal, "uses ", 3, kNoCase, "", ";"},
    {K::Pascal, "begin", 3, kNoCase | kExact}, {K::Pascal, "end;", 3, kNoCase | kExact}, {K::Pascal, "end.", 4, kNoCase | kExact},
    {K::Pascal, "procedure ", 4, kNoCase}, {K::Pascal, "function ", 2, kNoCase, "", ";"}, {K::Pascal, "var", 3, kNoCase | kExact},
    {K::Pascal, "const", 2, kNoCase | kExact}, {K::Pascal, "type", 2, kNoCase | kExact}, {K::Pascal, "{$", 4},
    {K::Pascal, "constructor ", 4, kNoCase}, {K::Pascal, "destructor ", 5, kNoCase}, {K::Pascal, "inherited", 3, kNoCase},
    {K::Pascal, "property ", 2, kNoCase, "", ";"}, {K::Pascal, "end", 1, kNoCase | kExact}, {K::Pascal, "(*", 1},
    {K::Pascal, "else", 1, kNoCase | kExact}, {K::Pascal, "if ", 1, kNoCase, "", " then"}, {K::Pascal, "Result :=", 3},
    // Tcl
    {K::Tcl, "package require ", 6}, {K::Tcl, "package provide ", 6}, {K::Tcl, "package ifneeded ", 6},
    {K::Tcl, "proc ", 5, 0, "", "{"}, {K::Tcl, "namespace eval ", 6}, {K::Tcl, "set ", 2, 0, " ["}, {K::Tcl, "if {", 3},
    {K::Tcl, "foreach ", 2, 0, " {"}, {K::Tcl, "return -code ", 5}, {K::Tcl, "variable ", 2}, {K::Tcl, "uplevel ", 4},
    {K::Tcl, "upvar ", 4}, {K::Tcl, "lappend ", 4}, {K::Tcl, "incr ", 3}, {K::Tcl, "} else {", 1, kExact},
    {K::Tcl, "namespace export ", 5}, {K::Tcl, "switch -", 4}, {K::Tcl, "catch {", 4},
    // Markdown (a fence, a link or an image is its key), and the texts of
    // no kind here that must not pass for it or for code: reStructuredText,
    // txtar archives, diffs of lines without a hunk header.
    {K::Markdown, "# ", 1, kColumn0}, {K::Markdown, "## ", 2, kColumn0}, {K::Markdown, "### ", 2, kColumn0},
    {K::Markdown, "```", 5, kColumn0 | kKey}, {K::Markdown, "* ", 1, kColumn0}, {K::Markdown, "- ", 1, kColumn0},
    {K::Markdown, "[", 2, kKey, "]("}, {K::Markdown, "> ", 1, kColumn0}, {K::Markdown, "#### ", 2, kColumn0},
    {K::Markdown, "![", 3, kKey, "]("}, {K::Markdown, "- [", 2, kColumn0 | kKey, "]("}, {K::Markdown, "* [", 2, kColumn0 | kKey, "]("},
    {K::Other, ".. ", 4, kColumn0}, {K::Other, "===", 1, kColumn0}, {K::Other, "---", 1, kColumn0},
    {K::Other, ":", 1, kColumn0, ": "}, {K::Other, "~~~", 3, kColumn0}, {K::Other, "^^^", 3, kColumn0},
    {K::Other, "-- ", 8, kColumn0, "", " --"}, {K::Other, "+  ", 8, kColumn0}, {K::Other, "-  ", 8, kColumn0},
    {K::Other, "- // MIR for ", 30, kColumn0}, {K::Other, "+ // MIR for ", 30, kColumn0},
};
// clang-format on

constexpr int kMarkerCount = static_cast<int>(std::size(kMarkers));

// The markers by the first byte of their start, both cases for those that
// fold: order[first[c] .. first[c + 1]) are the markers of byte c.
struct MarkerIndex {
    // One entry for each ASCII byte and a last one holding the total, so that first[c + 1] can be
    // read for c = 127 as well.
    std::array<uint16_t, 129> first{};
    // Twice the marker count is the upper bound, as a marker is listed under two bytes at most.
    // Slots past first[128] stay zero and are not read.
    std::array<uint16_t, 2 * static_cast<size_t>(kMarkerCount)> order{};
};
// Built by the compiler, so nothing has to run before the first lookup, and a write past the end
// of order would stop the build. The outer loop goes by byte, which puts the entries of one byte
// next to each other; within a byte they keep the order of kMarkers.
constexpr MarkerIndex kIndex = [] {
    MarkerIndex x{};
    int at = 0;
    for (int c = 0; c < 128; ++c) {
        // Set before any marker of this byte is added. A byte without markers gets the same value
        // as the byte after it, which makes its range empty.
        x.first[static_cast<size_t>(c)] = static_cast<uint16_t>(at);
        for (int m = 0; m < kMarkerCount; ++m) {
            const int s = static_cast<unsigned char>(kMarkers[m].start[0]);
            const bool fold = (kMarkers[m].flags & kNoCase) != 0;
            // "SELECT " folds, so it is listed under 'S' and again under 's'; "def " does not fold
            // and is listed under 'd' alone. The s != c test keeps the two conditions apart, so
            // one byte does not list a marker twice.
            if (s == c || (fold && ToLower(s) == c && s != c))
                x.order[static_cast<size_t>(at++)] = static_cast<uint16_t>(m);
        }
    }
    // Closes the range of byte 127.
    x.first[128] = static_cast<uint16_t>(at);
    return x;
}();

// Whether the n bytes at p begin with s. The bound is tested before each byte is read, so a line
// shorter than s gives false without a read past its end. An empty s matches everything.
bool StartsAt(const uint8_t *p, int64_t n, const char *s, bool fold) {
    int64_t i = 0;
    for (; s[i] != '\0'; ++i) {
        if (i >= n) return false;
        const int a = p[i], b = static_cast<unsigned char>(s[i]);
        if (a == b || (b == ' ' && a == '\t')) continue;  // a space of a marker matches a tab
        // Bytes that differ may still agree when folding is on, and then both are raised to upper
        // case, so the case in which the marker is written does not matter to this comparison.
        if (!fold || ToUpper(a) != ToUpper(b)) return false;
    }
    return true;
}

// A marker's lines counted, three at most.
constexpr int kMarkerHits = 3;
// How many lines (not counting comments) are read at most, and the score
// past which, three times the next kind's, the reading stops: most texts
// show their kind in their first tens of lines.
constexpr int kMaxLines = 48;
// Bounds the work on a text that is nearly all comments, since those lines do not raise the
// kMaxLines count. Lines that are empty after trimming count toward neither limit.
constexpr int kMaxRead = 400;  // lines of any sort
// Compared with the raw scores of ScoreLines, before Classify adds its side counts.
constexpr int kEnough = 20;
// The least score a kind is named with, and the lines after which a text
// whose best kind is still under it is taken for one of no kind.
constexpr int kLeast = 8;
constexpr int kHopeless = 16;

// The lengths of each marker's start, within and end, and its start's
// first four bytes (folded to lower case where it folds) with their mask,
// which one compare of a line's first four bytes tests.
struct MarkerLengths {
    // One byte a length, so each of the three strings of a marker must stay below 256 bytes; a
    // longer one would wrap in the cast and be compared by the wrong length.
    std::array<uint8_t, kMarkerCount> start{}, within{}, end{};
    // Byte i of the start sits in bits 8i to 8i + 7 of the prefix. For "fi" the prefix is 0x6966
    // and the mask 0xFFFF, so that the third and fourth bytes of a line are left out of the
    // comparison.
    std::array<uint32_t, kMarkerCount> prefix{}, mask{};
};
// Stands in for std::strlen, which is not constexpr and so could not be used to build kLengths.
constexpr size_t Length(const char *s) {
    size_t n = 0;
    while (s[n] != '\0') ++n;
    return n;
}
// Shares the marker numbering of kMarkers and kIndex: entry m describes kMarkers[m]. Since it is
// computed from the table, a marker can be added or moved without touching it.
constexpr MarkerLengths kLengths = [] {
    MarkerLengths x{};
    for (int m = 0; m < kMarkerCount; ++m) {
        x.start[static_cast<size_t>(m)] = static_cast<uint8_t>(Length(kMarkers[m].start));
        x.within[static_cast<size_t>(m)] = static_cast<uint8_t>(Length(kMarkers[m].within));
        x.end[static_cast<size_t>(m)] = static_cast<uint8_t>(Length(kMarkers[m].end));
        const bool fold = (kMarkers[m].flags & kNoCase) != 0;
        for (size_t i = 0; i < 4 && i < Length(kMarkers[m].start); ++i) {
            const int c = static_cast<unsigned char>(kMarkers[m].start[i]);
            // A folding start is stored in lower case and must then meet the folded bytes of the
            // line; any other start keeps its case and meets the raw ones. ScoreLine picks the
            // matching side by the same kNoCase flag.
            x.prefix[static_cast<size_t>(m)] |= static_cast<uint32_t>(fold ? ToLower(c) : c) << (8 * i);
            x.mask[static_cast<size_t>(m)] |= 0xFFu << (8 * i);
        }
    }
    return x;
}();

// The tallies of one Classify call, zero at the start. ScoreLine fills them all; score and key are
// indexed by Kind, hits by marker number. The four counts at the end are not points yet: Classify
// turns them into points, so the early stops in ScoreLines do not see them.
struct Scores {
    std::array<int, kKinds> score{};
    // It rises with each marker that scores, whatever its kind, so comparing it before and after a
    // line tells ScoreLines whether that line scored.
    int total = 0;  // of every marker met
    // Stays at kMarkerHits or below, because ScoreLine passes over a marker that has reached it; a
    // byte is therefore enough.
    std::array<uint8_t, kMarkerCount> hits{};
    std::array<bool, kKinds> key{};  // a key marker of the kind was met
    // Not capped, unlike the scopes, arrows and substitutions: each such line adds 5 points to the
    // C++ share in Classify.
    int includeStd = 0;              // #include <name> without an extension: C++'s headers
    int scopes = 0;                  // lines that hold "::", C++'s scopes (or Perl's and Rust's)
    int arrows = 0;                  // "name <- value": R's assignments
    int substitutions = 0;           // "NAME = @NAME@": a makefile's configured values
};

// Whether the k bytes of s occur in the n bytes at p. It jumps from one occurrence of the first
// byte to the next and compares there. For "::" in "a:b::c" the first hit at 1 fails on ":b", the
// search goes on from 2, and the hit at 3 matches.
bool Holds(const uint8_t *p, int64_t n, const char *s, size_t k) {
    if (k == 0) return true;
    for (const uint8_t *at = p; n >= static_cast<int64_t>(k);) {
        // The search stops k - 1 bytes before the end, so a hit leaves k bytes to compare and
        // memcmp stays inside the line. The loop condition keeps this length at 1 or more.
        const auto *hit = static_cast<const uint8_t *>(std::memchr(at, s[0], static_cast<size_t>(n) - k + 1));
        if (hit == nullptr) return false;
        if (std::memcmp(hit, s, k) == 0) return true;
        // Takes off the bytes skipped and the failed hit itself, so that n again counts what is
        // left from the new position.
        n -= hit + 1 - at;
        at = hit + 1;
    }
    return false;
}

// Whether the line ends as the marker asks; a k of 0 asks for nothing. "!;" accepts "import os"
// and refuses "import os;", which parts Python's imports from those of languages that close them
// with a semicolon.
bool EndsAs(const uint8_t *p, int64_t n, const char *end, size_t k) {
    if (k == 0) return true;
    if (end[0] == '!') return n > 0 && p[n - 1] != static_cast<unsigned char>(end[1]);
    return n >= static_cast<int64_t>(k) && std::memcmp(p + n - static_cast<int64_t>(k), end, k) == 0;
}

// Adds what one line shows to the tallies. The line must be trimmed and hold at least one byte, as
// p[0] is read at once; ScoreLines skips blank lines for that reason. Several markers can score on
// the same line, for one kind or for many.
void ScoreLine(const uint8_t *p, int64_t n, bool column0, Scores &s) {
    const int c = p[0];
    // kIndex has no range for such a byte, so the lookup below would read past its array. The line
    // adds nothing to the side counts either.
    if (c >= 128) return;
    // The first four bytes of the line, packed as kLengths packs a start. A line of fewer bytes
    // leaves zeros, which no byte of a start equals, so a longer start fails the comparison.
    uint32_t raw = 0, folded = 0;
    for (int64_t i = 0; i < 4 && i < n; ++i) {
        // Without this a line such as "def", a tab and a name would be dropped by the prefix
        // comparison before StartsAt could accept the tab for the space.
        const int b = p[i] == '\t' ? ' ' : p[i];  // as StartsAt matches them
        raw |= static_cast<uint32_t>(b) << (8 * i);
        folded |= static_cast<uint32_t>(ToLower(b)) << (8 * i);
    }
    // Walks the markers filed under the first byte of the line and no others. The line is trimmed,
    // so this byte is not a blank and needs no mapping of tabs.
    for (int k = kIndex.first[static_cast<size_t>(c)]; k < kIndex.first[static_cast<size_t>(c) + 1]; ++k) {
        const auto m = static_cast<size_t>(kIndex.order[static_cast<size_t>(k)]);
        const Marker &mk = kMarkers[m];
        // Drops most candidates with one comparison, before any string is walked. It may let a
        // wrong one through, as it sees four bytes at most, so StartsAt still has to decide.
        if ((((mk.flags & kNoCase) != 0 ? folded : raw) & kLengths.mask[m]) != kLengths.prefix[m]) continue;
        const size_t k0 = kLengths.start[m];
        // The length test comes before the subtractions below, which would otherwise give Holds a
        // negative count. A marker met three times is done for this text, which keeps one repeated
        // line from deciding the kind.
        if (static_cast<int64_t>(k0) > n || s.hits[m] >= kMarkerHits) continue;
        if ((mk.flags & kColumn0) != 0 && !column0) continue;
        // Equal lengths together with a matching start mean that the line is the start and nothing
        // more: "end" passes for the marker "end", "end)" does not.
        if ((mk.flags & kExact) != 0 && static_cast<int64_t>(k0) != n) continue;
        if (!StartsAt(p, n, mk.start, (mk.flags & kNoCase) != 0)) continue;
        // Searches behind the start, so the blank that closes the start cannot serve as the first
        // blank of within.
        if (!Holds(p + k0, n - static_cast<int64_t>(k0), mk.within, kLengths.within[m])) continue;
        if (!EndsAs(p, n, mk.end, kLengths.end[m])) continue;
        s.hits[m]++;
        // The line "end" gives one point each to Ruby, Lua, Fortran and Pascal. Such shared lines
        // raise the rivals alike and so settle nothing; the kind needs other markers to pull
        // ahead.
        s.score[static_cast<size_t>(mk.kind)] += mk.weight;
        s.total += mk.weight;
        if ((mk.flags & kKey) != 0) s.key[static_cast<size_t>(mk.kind)] = true;
    }
    // Scopes are looked for once C's markers have shown.
    if (s.score[static_cast<size_t>(Kind::C)] + s.score[static_cast<size_t>(Kind::Cpp)] > 0) {
        // Looks at the first colon of the line alone, so "case A: b::c();" is not counted while
        // "std::string s;" is. The bound on colon + 1 matters for a line that ends in a colon.
        const auto *colon = static_cast<const uint8_t *>(std::memchr(p, ':', static_cast<size_t>(n)));
        if (colon != nullptr && colon + 1 < p + n && colon[1] == ':') s.scopes++;
    }
    // A name, then what follows it.
    int64_t name = 0;
    while (name < n && (IsAlnum(p[name]) || p[name] == '_' || p[name] == '.')) ++name;
    // The four bytes behind the name must lie inside the line before memcmp reads them. For "x <-
    // 5" the name is 1 byte long and 1 + 4 is within 6; a line trimmed to "x <-" is too short and
    // is not counted.
    if (name > 0 && name + 4 <= n) {
        if (std::memcmp(p + name, " <- ", 4) == 0) s.arrows++;
        // "CC = @CC@" counts, but not when it is indented; an R assignment above counts at any
        // depth.
        if (column0 && std::memcmp(p + name, " = @", 4) == 0) s.substitutions++;
    }
    // "#include <vector>" has no dot before the '>' and is counted, "#include <stdio.h>" has one
    // and is not. The count comes on top of the 3 points that the C marker "#include <" gives for
    // the line.
    if (column0 && (StartsAt(p, n, "#include <", false) || StartsAt(p, n, "# include <", false))) {
        const void *close = std::memchr(p, '>', static_cast<size_t>(n));
        if (close != nullptr &&
            std::memchr(p, '.', static_cast<size_t>(static_cast<const uint8_t *>(close) - p)) == nullptr)
            s.includeStd++;
    }
}

// Whether the table holds a key marker for this kind. Classify needs it to tell a kind that lacks
// its key from one that has none to meet; without it every kind without key markers would be
// refused.
constexpr bool HasKeys(Kind kind) {
    for (const Marker &m : kMarkers)
        if (m.kind == kind && (m.flags & kKey) != 0) return true;
    return false;
}

// The kind of most weight, its weight and the next kind's.
struct Lead {
    Kind kind = Kind::None;
    int best = 0, second = 0;
};
// Ranks the scores in one pass, starting at 1 to leave None out. If all are zero the lead stays
// None with a best of 0. Other takes part, so a text it leads is not given to the runner-up.
Lead Leading(const Scores &s) {
    Lead lead;
    for (int k = 1; k < kKinds; ++k) {
        const int v = s.score[static_cast<size_t>(k)];
        // Strictly greater, so the first of two equal kinds keeps the lead and the later one
        // becomes second with the same weight. Both margins asked for below then fail, and the
        // order of the enumerators does not decide a tie.
        if (v > lead.best) {
            // The old leader becomes the runner-up and must be saved before best is overwritten.
            // For scores 5, 9, 7 the pair goes from 5 and 0 to 9 and 5, then to 9 and 7.
            lead.second = lead.best;
            lead.best = v;
            lead.kind = static_cast<Kind>(k);
        } else if (v > lead.second) {
            lead.second = v;
        }
    }
    return lead;
}

// A line that only comments: a block comment's inner line or a "//" line
// (not Rust's "//!" nor C#'s "///"), which are not even scored.
bool InnerComment(const uint8_t *p, int64_t n) {
    // Expects at least one byte. A line of one byte gets a blank for its missing second, so p[1]
    // is not read past the end and a lone "*" passes as a comment line.
    const int c = p[0], next = n > 1 ? p[1] : ' ';
    return (c == '*' && (next == ' ' || next == '/' || n == 1)) ||
           (c == '/' && next == '/' && (n < 3 || (p[2] != '!' && p[2] != '/')));
}

// Scores the lines of `h` until one kind is far ahead, nothing shows, or
// the limits are reached. Comments (a licence's tens of lines above the
// code) count toward kMaxRead only.
void ScoreLines(HeaderView h, bool truncated, Scores &s) {
    const uint8_t *p = h.data();
    const int64_t n = h.size();
    int lines = 0, read = 0;
    // An empty view does not enter the loop, which leaves all scores at zero and the kind at None.
    for (int64_t i = 0; i < n && lines < kMaxLines && read < kMaxRead;) {
        const auto *nl = static_cast<const uint8_t *>(std::memchr(p + i, '\n', static_cast<size_t>(n - i)));
        // Half a line could match by accident: cut before its semicolon, it would pass a marker
        // that asks for "!;", or look like the whole of an exact one. Without truncation the last
        // line may lack its newline and is still read.
        if (nl == nullptr && truncated) return;  // a line the read cut
        const int64_t e = nl != nullptr ? nl - p : n;
        int64_t j = i, le = e;
        while (j < le && (p[j] == ' ' || p[j] == '\t')) ++j;
        while (le > j && (p[le - 1] == '\r' || p[le - 1] == ' ' || p[le - 1] == '\t')) --le;
        // True when trimming took nothing from the left; a single blank or tab is enough to rule
        // out the kColumn0 markers.
        const bool column0 = j == i;
        // Moved on before any of the continues below, so each path through the loop makes
        // progress. Without a newline e is n, and i = n + 1 ends the loop.
        i = e + 1;
        if (le == j) continue;
        ++read;
        if (InnerComment(p + j, le - j)) continue;
        const int before = s.total;
        ScoreLine(p + j, le - j, column0, s);
        // A line that scored nothing and opens with a usual comment character does not use up the
        // kMaxLines budget. This is judged after scoring because "#define" or "-- " may be
        // markers. A fourth "#define " line, whose marker is used up, leaves the total unchanged
        // as well and is passed over here.
        if (s.total == before && OneOf(p[j], {'#', '%', ';', '/', '-'})) continue;  // a comment
        if ((++lines & 7) != 0) continue;
        const Lead lead = Leading(s);
        // 24 points against 8 stop the reading, 24 against 9 do not. C and C++ are still two kinds
        // here, so a C++ text that feeds both, say 20 and 9, goes on being read.
        if (lead.best >= kEnough && lead.best >= 3 * lead.second) return;
        // Stopping does not mean None yet: three R assignments seen so far are no points here, but
        // Classify makes 9 of them, which is enough to name the kind.
        if (lines >= kHopeless && lead.best < kLeast) return;  // nothing shows
    }
}

// The kind the lines show, or None.
Kind Classify(HeaderView h, bool truncated) {
    // Turns the tallies into one answer. The order matters: side counts are added first, dialects
    // are then moved into their base kinds, the leader is picked from the result, and the
    // dialect's own share decides at last which of the two names is returned.
    Scores s;
    ScoreLines(h, truncated, s);
    // C++ and TypeScript count toward their base kind.
    const auto at = [&](Kind k) -> int & { return s.score[static_cast<size_t>(k)]; };
    // Keeps a side count to the same three lines that a marker may have, so that a long run of
    // assignments weighs no more than a marker of weight 3.
    const auto capped = [](int lines) { return lines < kMarkerHits ? lines : kMarkerHits; };
    // Five arrows count as three and give 9 points, enough to pass kLeast without any R marker.
    at(Kind::R) += 3 * capped(s.arrows);
    at(Kind::Makefile) += 3 * capped(s.substitutions);
    // Kept in locals because the slots are cleared below and the shares are needed again at the
    // end. One "namespace x {", one "#include <vector>" and two scope lines give 3 + 5 + 4 = 12.
    const int cpp = at(Kind::Cpp) + 5 * s.includeStd + 2 * capped(s.scopes), ts = at(Kind::TypeScript);
    at(Kind::C) += cpp;
    at(Kind::JavaScript) += ts;
    // Cleared so that a dialect does not compete with its own base. With C at 6 and C++ at 12 the
    // sum is 18; a C++ slot left at 12 would be the runner-up, 18 is less than 24, and the text
    // would get no kind.
    at(Kind::Cpp) = 0;
    at(Kind::TypeScript) = 0;
    const Lead lead = Leading(s);
    const Kind kind = lead.kind;
    // The margin is twice the runner-up: 18 against 9 is named, 18 against 10 is not. Other is
    // refused after the ranking, so that it can beat the rest and thereby leave the text unnamed.
    if (lead.best < kLeast || lead.best < 2 * lead.second || kind == Kind::Other) return Kind::None;
    if (HasKeys(kind) && !s.key[static_cast<size_t>(kind)]) return Kind::None;
    // One standard header without an extension is enough (5), and so are three scope lines (6),
    // but two scope lines (4) are not. The score as a whole has already passed kLeast by then.
    if (kind == Kind::C && cpp >= 5) return Kind::Cpp;
    // A higher bar than for C++: a single marker of weight 5 does not make TypeScript of a
    // JavaScript text, two lines of it do.
    if (kind == Kind::JavaScript && ts >= 8) return Kind::TypeScript;
    return kind;
}

// The kind of the call's text, classified once.
Kind KindOf(FormatProbe &p) {
    // Taken by reference, so that what is written below stays with the probe for the next row that
    // asks.
    FormatMemo &memo = p.memo(FormatMemoSlot::TextKind);
    // The known flag, not the value, tells whether the work is done. None is stored as 0, and a
    // text of no kind is thus not scored again for each row.
    if (!memo.known) {
        memo.known = true;
        memo.value = static_cast<uint64_t>(Classify(p.text(), p.textTruncated()));
    }
    return static_cast<Kind>(memo.value);
}

// A row's test: the text is of kind K.
template <Kind K>
bool IsKind(FormatProbe &p, FormatHit &) {
    // Compares with the template argument, which hides the alias K inside this function. KindOf
    // gives one kind for a text, so at most one row of the table can accept it; None and Other
    // have no row and match nothing.
    return KindOf(p) == K;
}

using S = FormatStage;

// Every kind here is a weak reading: markers, no signature.
// clang-format off
constexpr FormatRow kRows[] = {
    {"python",             "Python source",                   "text/x-script.python",               "py\0",    S::Text,   IsKind<K::Python>,     "the markers of Python's lines (def ...:, from ... import, elif ...:)", {}, ORV_STRENGTH_WEAK},
    {"c",                  "C source",                        "text/x-c",                           "c\0h\0", S::Text,   IsKind<K::C>,          "the markers of C's lines (#include, #define, typedef), few of C++'s", {}, ORV_STRENGTH_WEAK},
    {"cpp",                "C++ source",                      "text/x-c++",                         "cpp\0cc\0cxx\0hpp\0h\0", S::Text, IsKind<K::Cpp>, "the markers of C's lines, and of C++'s (namespace, template, public:, headers without .h)", {}, ORV_STRENGTH_WEAK},
    {"csharp",             "C# source",                       "text/x-csharp",                      "cs\0",    S::Text,   IsKind<K::CSharp>,     "the markers of C#'s lines (using System...;, #region, [assembly:)", {}, ORV_STRENGTH_WEAK},
    {"java",               "Java source",                     "text/x-java",                        "java\0",  S::Text,   IsKind<K::Java>,       "the markers of Java's lines (package a.b;, import java., @Override)", {}, ORV_STRENGTH_WEAK},
    {"go",                 "Go source",                       "text/x-go",                          "go\0",    S::Text,   IsKind<K::Go>,         "the markers of Go's lines (package, import (, func, if err != nil)", {}, ORV_STRENGTH_WEAK},
    {"rust",               "Rust source",                     "text/x-rust",                        "rs\0",    S::Text,   IsKind<K::Rust>,       "the markers of Rust's lines (fn, use std::, impl, let mut, #[derive)", {}, ORV_STRENGTH_WEAK},
    {"javascript",         "JavaScript source",               "text/javascript",                    "js\0mjs\0cjs\0", S::Text, IsKind<K::JavaScript>, "the markers of JavaScript's lines (function, var, module.exports, import ... from)", {}, ORV_STRENGTH_WEAK},
    {"typescript",         "TypeScript source",               "application/x-typescript",           "ts\0mts\0cts\0", S::Text, IsKind<K::TypeScript>, "the markers of JavaScript's lines, and of TypeScript's (interface, declare, export type)", {}, ORV_STRENGTH_WEAK},
    {"css",                "CSS style sheet",                 "text/css",                           "css\0",   S::Text,   IsKind<K::Css>,        "the markers of CSS's lines (selector {, property: value;, @media)", {}, ORV_STRENGTH_WEAK},
    {"shell",              "shell script",                    "text/x-shellscript",                 "sh\0",    S::Text,   IsKind<K::Shell>,      "the markers of a shell's lines (if [ ...; then, fi, esac, case ... in)", {}, ORV_STRENGTH_WEAK},
    {"perl",               "Perl source",                     "text/x-perl",                        "pl\0pm\0", S::Text,  IsKind<K::Perl>,       "the markers of Perl's lines (use strict;, my $, sub ... {, =head1)", {}, ORV_STRENGTH_WEAK},
    {"ruby",               "Ruby source",                     "text/x-ruby",                        "rb\0",    S::Text,   IsKind<K::Ruby>,       "the markers of Ruby's lines (require, def without ':', end, attr_accessor)", {}, ORV_STRENGTH_WEAK},
    {"php",                "PHP source",                      "text/x-php",                         "php\0",   S::Text,   IsKind<K::Php>,        "the markers of PHP's lines (<?php, $this->, public function)", {}, ORV_STRENGTH_WEAK},
    {"lua",                "Lua source",                      "text/x-lua",                         "lua\0",   S::Text,   IsKind<K::Lua>,        "the markers of Lua's lines (local, ... then, elseif, end, in pairs()", {}, ORV_STRENGTH_WEAK},
    {"r",                  "R source",                        "text/x-r",                           "R\0r\0", S::Text,   IsKind<K::R>,          "the markers of R's lines (library(, #' , setMethod()", {}, ORV_STRENGTH_WEAK},
    {"sql",                "SQL script",                      "application/sql",                    "sql\0",   S::Text,   IsKind<K::Sql>,        "the markers of SQL's lines (CREATE TABLE, INSERT INTO, in any case)", {}, ORV_STRENGTH_WEAK},
    {"assembly",           "assembly source",                 "text/x-asm",                         "s\0S\0asm\0", S::Text, IsKind<K::Assembly>, "the markers of an assembler's lines (.globl, .text, TEXT ...(SB), mov)", {}, ORV_STRENGTH_WEAK},
    {"makefile",           "makefile",                        "text/x-makefile",                    "mk\0",    S::Text,   IsKind<K::Makefile>,   "the markers of a makefile's lines (.PHONY:, ifeq (, $(MAKE))", {}, ORV_STRENGTH_WEAK},
    {"cmake",              "CMake script",                    "text/x-cmake",                       "cmake\0", S::Text,   IsKind<K::CMake>,      "the markers of CMake's lines (cmake_minimum_required(, set(, endif()", {}, ORV_STRENGTH_WEAK},
    {"dockerfile",         "Dockerfile",                      "text/x-dockerfile",                  "dockerfile\0", S::Text, IsKind<K::Dockerfile>, "the markers of a Dockerfile's lines (FROM, RUN, COPY, WORKDIR)", {}, ORV_STRENGTH_WEAK},
    {"tex",                "TeX document",                    "text/x-tex",                         "tex\0sty\0cls\0", S::Text, IsKind<K::Tex>,    "the markers of TeX's lines (\\documentclass, \\usepackage, \\def\\)", {}, ORV_STRENGTH_WEAK},
    {"troff",              "troff document",                  "text/troff",                         "man\0roff\0", S::Text, IsKind<K::Troff>,     "the markers of troff's lines (.TH, .SH, .PP, .\\\")", {}, ORV_STRENGTH_WEAK},
    {"m4",                 "M4 macro source",                 "text/x-m4",                          "m4\0",    S::Text,   IsKind<K::M4>,         "the markers of M4's lines (dnl, AC_DEFUN(, m4_define()", {}, ORV_STRENGTH_WEAK},
    {"fortran",            "Fortran source",                  "text/x-fortran",                     "f\0f90\0for\0", S::Text, IsKind<K::Fortran>,  "the markers of Fortran's lines (SUBROUTINE, IMPLICIT NONE, END DO, in any case)", {}, ORV_STRENGTH_WEAK},
    {"pascal",             "Pascal source",                   "text/x-pascal",                      "pas\0pp\0", S::Text,  IsKind<K::Pascal>,     "the markers of Pascal's lines (unit ...;, implementation, begin, end.)", {}, ORV_STRENGTH_WEAK},
    {"tcl",                "Tcl source",                      "text/x-tcl",                         "tcl\0",   S::Text,   IsKind<K::Tcl>,        "the markers of Tcl's lines (package require, proc ... {, namespace eval)", {}, ORV_STRENGTH_WEAK},
    {"markdown",           "Markdown document",               "text/markdown",                      "md\0",    S::Text,   IsKind<K::Markdown>,   "the markers of Markdown's lines (#, ```, [text](link)), few of reStructuredText's", {}, ORV_STRENGTH_WEAK},
};
// clang-format on

}  // namespace

// A const object at namespace scope has internal linkage by default; extern gives this one
// external linkage, so that other files can refer to it while kRows itself stays private to the
// unnamed namespace.
extern const FormatGroup kSourceCodeFormats = GroupOf<kRows>();

}  // namespace orv
