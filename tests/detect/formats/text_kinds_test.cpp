// SPDX-License-Identifier: MIT
// Kinds of text: markup by its first element, and JSON by a syntax check
// that accepts a source the read cut when it is valid so far.
#include <gtest/gtest.h>

#include "detect/formats/described_cases.h"

namespace {

using orvtest::Bytes;
using orvtest::ToBytes;

// A JSON array longer than the header read, cut wherever `tail` puts it.
Bytes LongJson(const std::string &head, const std::string &tail) {
    std::string s = head;
    while (s.size() < 4000) s += "{\"k\": [1, -2.5e+3, true, null, \"a\\u00e9\\n\"]}, ";
    // The tail is added after the loop, so it appears once and comes last. Neither this function
    // nor its callers close the outer array, so the whole string is never complete JSON. That is
    // the contrast with the short source {"a": 1, which ends in plain view and has to stay text,
    // while a source that goes on past the read gets the benefit of the doubt.
    return ToBytes(s + tail);
}

// The markup rows fix where a name ends. "<?xml-stylesheet" begins with the same five characters
// as an XML declaration and "<htmlx>" with the same five as "<html", yet neither may count as the
// shorter name; the second still becomes xml because its root is closed. A byte order mark, blanks
// and a comment may come before the first markup, but ordinary words may not: "Dear reader,
// <html>" stays text. A declaration followed by an html root in the XHTML namespace must yield
// xhtml, so the declaration alone cannot settle the answer as xml.
TEST(TextKinds, EachKindAndItsNearMisses) {
    // The JSON rows need a whole value with an object or array at the top, so a lone string and a
    // second value after the first are both refused. The nesting rows mark the limit: 256 brackets
    // opened and closed, 512 bytes, are json, while 257 are text although the syntax is just as
    // correct. Anyone changing the depth limit must move both rows together. In the bad escape row
    // the C++ literal yields a backslash and x41 in the source, which JSON does not allow, and not
    // the letter A.
    std::vector<orvtest::cases::FormatCase> cases = {
        {"xml", ToBytes("<?xml version=\"1.0\"?>\n<root a=\"1\"/>\n"), "xml"},
        {"xml after a byte order mark", ToBytes("\xEF\xBB\xBF  <?xml version=\"1.0\"?><r/>"), "xml"},
        {"<?xml-stylesheet first", ToBytes("<?xml-stylesheet href=\"a\"?><r/>"), "text"},
        {"html doctype", ToBytes("<!DOCTYPE html>\n<p>hi\n"), "html"},
        {"html doctype of old", ToBytes("<!doctype HTML PUBLIC \"-//IETF//DTD HTML 2.0//EN\">\n<p>"), "html"},
        {"html element, upper case", ToBytes("<HTML><BODY>hi</BODY></HTML>\n"), "html"},
        {"comment then head", ToBytes("<!-- made by hand -->\n<head><title>t</title></head>\n"), "html"},
        {"xhtml", ToBytes("<?xml version=\"1.0\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"/>\n"), "xhtml"},
        {"htmlx element is xml's", ToBytes("<htmlx>hi</htmlx>\n"), "xml"},
        {"html after other text", ToBytes("Dear reader, <html> is a tag\n"), "text"},
        {"json object", ToBytes("{\n  \"corpus\": [1, 2, 3],\n  \"ok\": true\n}\n"), "json"},
        {"json array, every kind of value",
         ToBytes("[0, -1, 2.5, 1e9, 3E-2, \"s\\\"\\\\\\/\\b\\f\\n\\r\\t\\u12aF\", true, false, null, {}, []]"),
         "json"},
        {"json empty array", ToBytes("[]\n"), "json"},
        {"json, unclosed", ToBytes("{\"a\": 1"), "text"},
        {"json, a trailing comma", ToBytes("[1, 2,]"), "text"},
        {"json, a leading zero", ToBytes("[01]"), "text"},
        {"json, a bare word", ToBytes("{\"a\": yes}"), "text"},
        {"json, a key not a string", ToBytes("{a: 1}"), "text"},
        {"json, a bad escape", ToBytes("[\"\\x41\"]"), "text"},
        {"json, closed with the wrong bracket", ToBytes("[1}"), "text"},
        {"json, text after the value", ToBytes("{} {}"), "text"},
        {"json scalar at the top", ToBytes("\"just a string\""), "text"},
        {"json cut by the read", LongJson("[", ""), "json"},
        {"json cut inside a string", LongJson("[", "\"unterminated"), "json"},
        {"json cut, invalid before the cut", LongJson("[1,,", ""), "text"},
        {"json nested 256 deep", ToBytes(std::string(256, '[') + std::string(256, ']')), "json"},
        {"json nested 257 deep", ToBytes(std::string(257, '[') + std::string(257, ']')), "text"},
        {"linker script",
         ToBytes("/* Script for -r */\n/* Copyright */\nOUTPUT_FORMAT(pe-i386)\nSEARCH_DIR(\"/usr\");\n"),
         "linker-script"},
        {"linker script of a shared library", ToBytes("/* GNU ld script */\nGROUP ( /lib/libc.so.6 )\n"),
         "linker-script"},
        {"linker script, sections first", ToBytes("SECTIONS\n{\n  .text : { *(.text) }\n}\n"), "linker-script"},
        {"a command word without its bracket", ToBytes("/* notes */\nENTRY point of the program\n"), "text"},
        {"a command word in lower case", ToBytes("entry(_start)\n"), "text"},
        {"a comment never closed", ToBytes("/* OUTPUT_FORMAT(elf64-x86-64)\n"), "text"},
        {"C after a comment", ToBytes("/* main */\nint main(void) { return 0; }\n"), "text"},
    };
    // The linker script rows at the end of the table show what a command word needs. It must be in
    // upper case and be followed by an opening bracket, which may be round or curly and may stand
    // after a space or on the next line, as in SECTIONS. Comments before it are skipped, but one
    // that is never closed hides the command inside it, so that source stays text. "ENTRY point of
    // the program" has the word without the bracket, and the C source shows that a leading comment
    // proves nothing by itself.
    orvtest::cases::CheckCases(cases);
}

// The charset comes from the text check, the media type from the row.
TEST(TextKinds, KeepTheirMediaTypeAndGetTheCharset) {
    // The two bytes C3 A9 are one UTF-8 character inside the key. They give the text check a
    // multi-byte sequence to recognise, and they also show that the JSON syntax check accepts
    // bytes above 0x7F within a string.
    const ORVDescription d = orvtest::cases::DescribeBytes(ToBytes("{\"caf\xC3\xA9\": 1}"));
    // The string form of the check compares characters. A plain equality check on these C strings
    // would compare addresses, and could fail although the names are the same. It also reports a
    // null pointer as a failure instead of reading through it.
    EXPECT_STREQ(d.format, "json");
    // The media type must be the specific one, not a general text type, even though the source is
    // also plain text. It carries no charset parameter, because the charset is reported in a field
    // of its own.
    EXPECT_STREQ(d.mime, "application/json");
    // This is the half of the result that the table row cannot know, since one JSON file may be
    // encoded differently from the next. If a matched row ended the work before the text check had
    // its say, this line would fail.
    EXPECT_STREQ(d.charset, "utf-8");
    // The origin tells which stage gave the answer. Checking it here shows that filling in the
    // charset does not turn the result into one credited to the text check, even though both
    // stages contributed.
    EXPECT_EQ(d.origin, ORV_ORIGIN_TABLE);
}

// Source code and the other kinds of text: a short real-looking snippet per
// kind, and the texts of other kinds or of none that must not take it.
TEST(TextKinds, SourceCodeByItsLines) {
    // Each snippet mixes several habits of its language, since single lines are often shared:
    // #include opens both the C and the C++ row, import appears in Python, Java, Go and
    // TypeScript, and "#" starts comments in shell, Ruby, makefiles and Dockerfiles as well as
    // headings in Markdown. When a rule gains a new marker, the other rows show whether it now
    // takes a neighbour's source. The plain and the macro-only TeX rows share one name, as do man
    // and mdoc pages, and both Fortran layouts.
    const std::vector<orvtest::cases::FormatCase> cases = {
        {"python",
         ToBytes(
             "import os\nfrom pathlib import Path\n\n\nclass Walker(object):\n    def __init__(self, root):\n"
             "        self.root = root\n\n    def files(self):\n        for p in Path(self.root).iterdir():\n"
             "            if p.is_file():\n                yield p\n            elif p.is_dir():\n"
             "                continue\n\n\nif __name__ == '__main__':\n    print(list(Walker('.').files()))\n"),
         "python"},
        {"c",
         ToBytes("/* a counter */\n#include <stdio.h>\n#include \"counter.h\"\n\n#define LIMIT 10\n\n"
                 "typedef struct counter {\n    int value;\n} counter_t;\n\nstatic int step(counter_t *c)\n{\n"
                 "    return ++c->value;\n}\n\nint main(void)\n{\n    counter_t c = {0};\n    while (step(&c) < "
                 "LIMIT)\n"
                 "        ;\n    return 0;\n}\n"),
         "c"},
        {"c++",
         ToBytes("#include <vector>\n#include <string>\n#include \"shape.h\"\n\nnamespace geo {\n\n"
                 "template <typename T>\nclass Box {\npublic:\n    explicit Box(T w) : w_(w) {}\n    T area() "
                 "const;\n"
                 "private:\n    T w_;\n};\n\nstd::vector<std::string> names();\n\n}  // namespace geo\n"),
         "cpp"},
        {"c#",
         ToBytes("using System;\nusing System.Collections.Generic;\n\nnamespace Demo.App\n{\n    public sealed "
                 "class Program\n"
                 "    {\n        #region Entry\n        public static void Main(string[] args)\n        {\n"
                 "            Console.WriteLine(\"hi\");\n        }\n        #endregion\n    }\n}\n"),
         "csharp"},
        {"java",
         ToBytes("package org.example.util;\n\nimport java.util.List;\nimport java.util.ArrayList;\n\n"
                 "public class Names {\n    private static final int MAX = 4;\n\n    @Override\n"
                 "    public String toString() {\n        return \"names\";\n    }\n}\n"),
         "java"},
        {"go",
         ToBytes("// Package walk lists files.\npackage walk\n\nimport (\n\t\"fmt\"\n\t\"os\"\n)\n\n"
                 "type Walker struct {\n\tRoot string\n}\n\nfunc (w *Walker) Files() error {\n"
                 "\tf, err := os.Open(w.Root)\n\tif err != nil {\n\t\treturn err\n\t}\n\tdefer f.Close()\n"
                 "\tfmt.Println(f.Name())\n\treturn nil\n}\n"),
         "go"},
        {"rust",
         ToBytes(
             "use std::fs;\nuse std::io;\n\n#[derive(Debug, Clone)]\npub struct Walker {\n    root: "
             "String,\n}\n\n"
             "impl Walker {\n    pub fn files(&self) -> io::Result<Vec<String>> {\n        let mut out = "
             "Vec::new();\n"
             "        for e in fs::read_dir(&self.root)? {\n            out.push(format!(\"{:?}\", e?.path()));\n"
             "        }\n        Ok(out)\n    }\n}\n"),
         "rust"},
        {"javascript",
         ToBytes("'use strict';\n\nconst path = require('path');\n\nfunction walk(root) {\n"
                 "  var out = [];\n  return out;\n}\n\nmodule.exports = { walk: walk };\n"
                 "exports.version = '1.0';\n"),
         "javascript"},
        {"typescript",
         ToBytes("import { readdirSync } from 'fs';\n\nexport interface Entry {\n  name: string;\n"
                 "  size: number;\n}\n\nexport type Filter = (e: Entry) => boolean;\n\n"
                 "declare const root: string;\n\nexport function list(f: Filter): Entry[] {\n"
                 "  const out: Entry[] = [];\n  return out;\n}\n"),
         "typescript"},
        {"css",
         ToBytes("@charset \"utf-8\";\n\nbody {\n  margin: 0;\n  font-family: sans-serif;\n  color: #222;\n}\n\n"
                 ".header {\n  background: #eee;\n  padding: 4px;\n}\n\n@media (max-width: 600px) {\n"
                 "  .header { display: none; }\n}\n"),
         "css"},
        {"shell without #!",
         ToBytes("# completion for walk\n\nif [ -n \"$BASH_VERSION\" ]; then\n    set -e\nfi\n\n"
                 "case \"$1\" in\n    start)\n        echo starting\n        ;;\n    *)\n"
                 "        exit 1\n        ;;\nesac\n\nfor f in *.txt; do\n    echo \"$f\"\ndone\n"),
         "shell"},
        {"perl",
         ToBytes("package Walk::Files;\n\nuse strict;\nuse warnings;\n\nour $VERSION = '1.0';\n\n"
                 "sub new {\n    my ($class, %args) = @_;\n    my $self = { root => $args{root} };\n"
                 "    return bless $self, $class;\n}\n\n1;\n\n__END__\n\n=head1 NAME\n"),
         "perl"},
        {"ruby",
         ToBytes("# frozen_string_literal: true\n\nrequire 'pathname'\n\nmodule Walk\n  class Files < Base\n"
                 "    attr_reader :root\n\n    def initialize(root)\n      @root = root\n    end\n\n"
                 "    def each\n      yield root\n    rescue Errno::ENOENT\n      nil\n    end\n  end\nend\n"),
         "ruby"},
        {"php",
         ToBytes("<?php\nnamespace App\\Walk;\n\nuse App\\Base\\Thing;\n\nclass Files\n{\n"
                 "    public function list()\n    {\n        return $this->root;\n    }\n}\n"),
         "php"},
        {"lua",
         ToBytes("local M = {}\n\nlocal function walk(t)\n  for k, v in pairs(t) do\n    if v then\n"
                 "      print(k)\n    elseif k then\n      print(v)\n    end\n  end\nend\n\nM.walk = walk\n"
                 "return M\n"),
         "lua"},
        {"r",
         ToBytes("#' Fit a model\nlibrary(stats)\n\nfit <- function(x, y) {\n  m <- lm(y ~ x)\n"
                 "  stopifnot(is.numeric(x))\n  invisible(m)\n}\nres <- fit(1:3, c(2, 4, 6))\n"),
         "r"},
        {"sql",
         ToBytes(
             "-- the schema\nBEGIN;\n\nCREATE TABLE files (\n    id integer PRIMARY KEY,\n    name text\n);\n\n"
             "CREATE INDEX files_name ON files (name);\n\nINSERT INTO files VALUES (1, 'a');\nCOMMIT;\n"),
         "sql"},
        {"assembly",
         ToBytes("\t.text\n\t.globl\tmain\n\t.type\tmain, @function\nmain:\n\tpushq\t%rbp\n"
                 "\tmovq\t%rsp, %rbp\n\tmovl\t$0, %eax\n\tpopq\t%rbp\n\tret\n\t.size\tmain, .-main\n"),
         "assembly"},
        {"makefile",
         ToBytes("CC ?= cc\nCFLAGS = -O2\n\n.PHONY: all clean\n\nall: walk\n\nwalk: walk.o\n"
                 "\t$(CC) $(CFLAGS) -o $@ $^\n\nclean:\n\trm -f walk walk.o\n\nifeq ($(V),1)\nQ =\nendif\n"),
         "makefile"},
        {"cmake",
         ToBytes("cmake_minimum_required(VERSION 3.16)\nproject(walk C)\n\noption(WALK_TESTS \"tests\" ON)\n"
                 "add_executable(walk walk.c)\ntarget_link_libraries(walk PRIVATE m)\nif(WALK_TESTS)\n"
                 "  message(STATUS \"tests\")\nendif()\n"),
         "cmake"},
        {"dockerfile",
         ToBytes("# build\nFROM debian:bookworm\n\nRUN apt-get update && apt-get install -y make\n"
                 "WORKDIR /src\nCOPY . .\nRUN make\nENTRYPOINT [\"/src/walk\"]\n"),
         "dockerfile"},
        {"latex",
         ToBytes("\\documentclass{article}\n\\usepackage{amsmath}\n\\title{Walk}\n\n\\begin{document}\n"
                 "\\maketitle\n\\section{Intro}\nText.\n\\end{document}\n"),
         "tex"},
        {"tex macros",
         ToBytes("\\NeedsTeXFormat{LaTeX2e}\n\\ProvidesPackage{walk}[2024/01/01]\n\\RequirePackage{keyval}\n"
                 "\\def\\walk@a{1}\n\\newcommand\\walk{x}\n\\endinput\n"),
         "tex"},
        {"troff",
         ToBytes(".\\\" walk manual\n.TH WALK 1 \"2024\" \"walk 1.0\"\n.SH NAME\nwalk \\- list files\n"
                 ".SH SYNOPSIS\n.B walk\n.RI [ dir ]\n.SH DESCRIPTION\n.PP\nLists files.\n"),
         "troff"},
        {"mdoc", ToBytes(".Dd January 1, 2024\n.Dt WALK 1\n.Os\n.Sh NAME\n.Nm walk\n.Nd list files\n"), "troff"},
        {"m4",
         ToBytes("# serial 3\ndnl Check for walk\nAC_DEFUN([AX_CHECK_WALK], [\n  AC_REQUIRE([AC_PROG_CC])\n"
                 "  AC_MSG_CHECKING([for walk])\n  if test -x walk; then\n    have=yes\n  fi\n])\n"),
         "m4"},
        {"fortran, fixed form",
         ToBytes("C     A SUM\n      PROGRAM SUMS\n      IMPLICIT NONE\n      INTEGER I, N\n"
                 "      REAL*8 S\n      S = 0\n      DO 10 I = 1, N\n   10 CONTINUE\n      CALL OUT(S)\n"
                 "      END\n"),
         "fortran"},
        {"fortran, free form",
         ToBytes("module sums\n  implicit none\ncontains\n  subroutine add(a, b)\n"
                 "    real, intent(in) :: a\n    real, intent(out) :: b\n    b = a\n"
                 "  end subroutine add\nend module sums\n"),
         "fortran"},
        {"pascal",
         ToBytes("unit Walk;\n\n{$mode objfpc}\n\ninterface\n\nuses\n  SysUtils;\n\n"
                 "procedure List(const Root: string);\n\nimplementation\n\nprocedure List(const Root: string);\n"
                 "begin\n  WriteLn(Root);\nend;\n\nend.\n"),
         "pascal"},
        {"tcl",
         ToBytes("package require Tcl 8.5\npackage provide walk 1.0\n\nnamespace eval ::walk {\n"
                 "    namespace export list\n}\n\nproc ::walk::list {root} {\n    set out [glob -dir $root *]\n"
                 "    return $out\n}\n"),
         "tcl"},
        {"markdown",
         ToBytes("# walk\n\nLists files.\n\n## Usage\n\n```sh\nwalk DIR\n```\n\n"
                 "See [the manual](doc/walk.md) and ![logo](logo.png).\n\n- one\n- two\n"),
         "markdown"},
        // What must stay text (or keep another kind).
        {"prose",
         ToBytes("Walk lists files.\n\nIt reads a folder and prints each name on a line of its own,\n"
                 "in the order the folder gives them. Nothing else is done.\n"),
         "text"},
        {"reStructuredText",
         ToBytes("Walk\n====\n\n.. note::\n\n   Lists files.\n\nUsage\n-----\n\n"
                 ".. code-block:: sh\n\n   walk DIR\n\n# not a heading\n## nor this\n"),
         "text"},
        {"comments alone are no markdown", ToBytes("# one\n# two\n## three\n## four\n# five\n## six\n"), "text"},
        {"a txtar archive",
         ToBytes("-- go.mod --\nmodule example.com/m\n-- main.go --\npackage main\n\nimport (\n"
                 "\t\"fmt\"\n)\n\nfunc main() {\n\tfmt.Println(1)\n}\n-- other.txt --\n-- b.txt --\n"),
         "text"},
        {"a line diff without hunks",
         ToBytes("- // MIR for `f` before Pass\n+ // MIR for `f` after Pass\n  \n"
                 "  fn f() -> u32 {\n      let mut _0: u32;\n-     let mut _1: u32;\n"
                 "  }\n"),
         "text"},
        {"C-like, too few lines", ToBytes("#include <stdio.h>\n"), "text"},
        {"m4 that holds shell",
         ToBytes("dnl check\nAC_DEFUN([AX_A], [\n  if test x = y; then\n    echo a\n  fi\n"
                 "  case $x in\n    a) ;;\n  esac\n  for f in a b; do\n    echo $f\n  done\n])\n"),
         "m4"},
        {"a #! line decides", ToBytes("#!/bin/sh\nimport os\nfrom a import b\n"), "shell-script"},
    };
    // The closing rows hold the limits. A lone #include line is too little to call a source C, and
    // lines starting with "#" are not Markdown without something else beside them. The archive row
    // contains real Go lines and the diff row real Rust lines, yet both remain text because other
    // material surrounds them. In the m4 row nine lines of shell stand inside a macro of three m4
    // lines, so counting lines alone would give the wrong name. A "#!" line outranks the imports
    // below it and gives "shell-script", a different name from the "shell" found by content.
    orvtest::cases::CheckCases(cases);
}

// Markup and the kinds of text in lines: each with its near misses.
TEST(TextKinds, MarkupAndLineKinds) {
    // Kinds made of lines need a minimum of evidence, and paired rows show where it lies. Mail
    // with To, Subject and Date passes, while two fields do not. A tab-separated table of two
    // columns passes with four lines and fails with three; a comma-separated one of two columns
    // fails even with four, since commas are common in prose. The quoted "a, b" counts as one
    // field, which keeps that line at three like its neighbours. An INI file with a section and
    // one key is refused, and the accepted one has two sections and three keys.
    const std::vector<orvtest::cases::FormatCase> cases = {
        {"xml without a declaration, by its namespace",
         ToBytes("<feed xmlns=\"http://www.w3.org/2005/Atom\">\n<title>t</title>\n"), "xml"},
        {"xml without a declaration, closed",
         ToBytes("<!-- a -->\n<fontconfig>\n  <dir>/x</dir>\n</fontconfig>\n"), "xml"},
        {"xml root neither closed nor namespaced", ToBytes("<fontconfig>\n  <dir>/x</dir>\n"), "text"},
        {"xml root closed by another name", ToBytes("<config>\n</configs>\n"), "text"},
        {"xhtml",
         ToBytes("<?xml version=\"1.0\"?>\n<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" "
                 "lang=\"en\">\n"),
         "xhtml"},
        {"html with another namespace is html", ToBytes("<html xmlns=\"urn:other\"><body></body></html>"),
         "html"},
        {"html fragment", ToBytes("<div class=\"note\">\n  <p>Lists files.</p>\n</div>\n"), "html-fragment"},
        {"html fragment, never closed", ToBytes("<div class=\"note\">\n  text\n"), "text"},
        {"php page with markup is php", ToBytes("<?php echo 1; ?>\n<div>\n</div>\n"), "php"},
        {"gettext catalogue",
         ToBytes("# Translation of walk.\n#\nmsgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; "
                 "charset=UTF-8\\n\"\n\n"
                 "#: walk.c:10\nmsgid \"files\"\nmsgstr \"Dateien\"\n"),
         "gettext-po"},
        {"gettext with a context first", ToBytes("msgctxt \"menu\"\nmsgid \"Open\"\nmsgstr \"Ouvrir\"\n"),
         "gettext-po"},
        {"msgid without msgstr", ToBytes("msgid \"a\"\nmsgid \"b\"\n"), "text"},
        {"msgid after other text", ToBytes("Notes\nmsgid \"a\"\nmsgstr \"b\"\n"), "text"},
        {"unified diff", ToBytes("Fix the walk.\n\n--- a/walk.c\n+++ b/walk.c\n@@ -1,2 +1,2 @@\n-old\n+new\n"),
         "diff"},
        {"git diff",
         ToBytes("diff --git a/walk.c b/walk.c\nindex 1..2 100644\n--- a/walk.c\n+++ b/walk.c\n@@ -1 +1 @@\n"),
         "diff"},
        {"git diff header without a hunk",
         ToBytes("diff --git a/walk.c b/walk.c\nindex 1..2 100644\n--- a/walk.c\n+++ b/walk.c\n"), "text"},
        {"a hunk line inside another line", ToBytes("--- a\n+++ b\nx @@ -1 +1 @@\n"), "text"},
        {"context diff not at the start", ToBytes("notes\n*** a\n--- b\n***************\n"), "text"},
        {"context diff",
         ToBytes("*** walk.c.orig\n--- walk.c\n***************\n*** 1 ****\n! old\n--- 1 ----\n! new\n"), "diff"},
        {"--- and +++ without a hunk", ToBytes("--- a\n+++ b\nnothing\n"), "text"},
        {"+++ before ---", ToBytes("+++ b\n--- a\n@@ -1 +1 @@\n"), "text"},
        {"e-mail",
         ToBytes(
             "Return-Path: <a@example.org>\nReceived: from x by y;\n\tTue, 5 Jan 2027 02:00:00 +0000\n"
             "From: A <a@example.org>\nTo: b@example.org\nSubject: walk\nDate: Tue, 5 Jan 2027 02:00:00 +0000\n"
             "\nHello.\n"),
         "eml"},
        {"mail header of two fields", ToBytes("From: a@example.org\nSubject: walk\n\nHello.\n"), "text"},
        {"a draft: fields without an origin",
         ToBytes("To: b@example.org\nSubject: walk\nDate: today\n\nHello.\n"), "eml"},
        {"a Debian control paragraph",
         ToBytes("Package: walk\nVersion: 1.0\nDescription: lists files\n more\n\n"), "text"},
        {"json lines", ToBytes("{\"a\": 1}\n{\"a\": 2, \"b\": [true, null]}\n[3]\n"), "jsonl"},
        {"one json object on a line is json", ToBytes("{\"a\": 1}\n"), "json"},
        {"json lines with a bad line", ToBytes("{\"a\": 1}\n{\"a\": 2,}\n"), "text"},
        {"yaml",
         ToBytes("# config\nname: walk\nversion: 1.0\ndepends:\n  - libc\n  - zlib\nscripts:\n  build: make\n"),
         "yaml"},
        {"yaml document marker and a block scalar",
         ToBytes("---\ntitle: Walk\ntext: |\n  Lists files,\n  one a line.\nauthor: a\ntags: [a, b]\n"), "yaml"},
        {"yaml with a tab", ToBytes("name: walk\nversion: 1.0\ndepends:\n\t- libc\n  - zlib\n"), "text"},
        {"key lines alone are no yaml", ToBytes("Name: walk\nVersion: 1.0\nAuthor: a\nLicense: MIT\n"), "text"},
        {"prose after keys", ToBytes("name: walk\nversion: 1.0\ndepends:\n  - libc\nThis is prose.\n"), "text"},
        {"toml",
         ToBytes("[package]\nname = \"walk\"\nversion = \"1.0.0\"\nedition = 2021\n\n[dependencies]\n"
                 "libc = { version = \"0.2\" }\nfeatures = [\n  \"a\",\n]\n"),
         "toml"},
        {"toml without a section is no toml", ToBytes("DATE_FORMAT = 'j F Y'\nTIME_FORMAT = 'H:i'\nFIRST = 0\n"),
         "text"},
        {"ini", ToBytes("; settings\n[walk]\nroot=/srv\nhidden = no\n\n[output]\nformat=plain\n"), "ini"},
        {"ini with a section and one key", ToBytes("[walk]\nroot=/srv\n"), "text"},
        {"ini with prose", ToBytes("[walk]\nroot=/srv\nhidden=no\nThis line is prose.\n"), "text"},
        {"csv", ToBytes("name,size,kind\nwalk,10,file\n\"a, b\",20,dir\nc,30,file\n"), "csv"},
        {"csv with an uneven line", ToBytes("name,size,kind\nwalk,10,file\na,20\nc,30,file\n"), "text"},
        {"csv of two fields is too little", ToBytes("a,1\nb,2\nc,3\nd,4\n"), "text"},
        {"tsv", ToBytes("name\tsize\nwalk\t10\na\t20\nc\t30\n"), "tsv"},
        {"tsv of three lines", ToBytes("name\tsize\nwalk\t10\na\t20\n"), "text"},
    };
    // Other rows turn on a single line that breaks the pattern. One sentence of prose after valid
    // YAML or INI lines, one invalid line among JSON lines, or one tab used as YAML indentation
    // sends the whole source back to text. Order counts too: a diff needs "---" before "+++" and
    // then a hunk header at the start of a line, so "x @@" does not serve. Four plain key lines
    // are not YAML, because mail-like headers and control files look the same; the accepted
    // sources add nesting, a list or a block scalar.
    orvtest::cases::CheckCases(cases);
}

// The optional structure real writers emit, each beside the contrast that
// must not match: other line ends, byte order marks, plural forms, folded
// fields, quoted fields, array tables, comments between keys.
TEST(TextKinds, OptionalStructureOfWriters) {
    const std::vector<orvtest::cases::FormatCase> cases = {
        {"python with CRLF line ends",
         ToBytes("import os\r\nfrom a import b\r\n\r\ndef f(x):\r\n    return x\r\n\r\n"
                 "class C(object):\r\n    pass\r\n"),
         "python"},
        {"python after a UTF-8 byte order mark",
         ToBytes("\xEF\xBB\xBFimport os\nfrom a import b\n\ndef f(x):\n    return x\n"
                 "\n\nclass C(object):\n    pass\n"),
         "python"},
        {"go assembler",
         ToBytes("#include \"textflag.h\"\n\n// func add(a, b int) int\nTEXT \xC2\xB7"
                 "add(SB),NOSPLIT,$0-24\n"
                 "\tMOVQ a+0(FP), AX\n\tADDQ b+8(FP), AX\n\tMOVQ AX, ret+16(FP)\n\tRET\n"),
         "assembly"},
        {"a licence comment above java",
         ToBytes("/*\n * Copyright (c) 2024\n *\n * Licensed under the terms\n * of a licence.\n"
                 " * Line six.\n * Line seven.\n * Line eight.\n * Line nine.\n * Line ten.\n"
                 " * Line eleven.\n * Line twelve.\n * Line thirteen.\n * Line fourteen.\n"
                 " * Line fifteen.\n * Line sixteen.\n * Line seventeen.\n */\n\n"
                 "package org.example;\n\nimport java.util.List;\n\npublic class A {\n"
                 "    @Override\n    public String toString() { return \"\"; }\n}\n"),
         "java"},
        {"gettext plural forms",
         ToBytes("msgid \"\"\nmsgstr \"\"\n\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\n\n"
                 "msgid \"file\"\nmsgid_plural \"files\"\nmsgstr[0] \"Datei\"\nmsgstr[1] \"Dateien\"\n"),
         "gettext-po"},
        {"gettext template, fuzzy",
         ToBytes("#, fuzzy\nmsgid \"\"\nmsgstr \"\"\n\"Project-Id-Version: walk\\n\"\n"), "gettext-po"},
        {"mail with folded fields and a MIME body",
         ToBytes("Received: from a.example.org\n by b.example.org; Tue, 5 Jan 2027\n"
                 "Message-ID: <1@a>\nMIME-Version: 1.0\nContent-Type: multipart/mixed;\n"
                 "\tboundary=\"x\"\nFrom: a@example.org\n\n--x\n"),
         "eml"},
        {"a folded line first is no mail",
         ToBytes(" folded: a\nFrom: a@example.org\nTo: b\nSubject: c\n\nbody\n"), "text"},
        {"mail header a space breaks", ToBytes("From: a@example.org\nTo: b\nSubject c\nDate: d\n\nbody\n"),
         "text"},
        {"unified diff of several files",
         ToBytes("Index: a.c\n===================================================================\n"
                 "--- a.c\t(revision 1)\n+++ a.c\t(working copy)\n@@ -1,3 +1,3 @@\n a\n-b\n+c\n"),
         "diff"},
        {"csv with CRLF and empty fields", ToBytes("a,b,c\r\n1,,3\r\n,,\r\n4,5,\r\n"), "csv"},
        {"csv with a quoted line end", ToBytes("a,b,c\n1,\"x\ny\",3\n4,5,6\n7,8,9\n"), "text"},
        {"tsv with empty fields", ToBytes("a\tb\tc\n1\t\t3\n\t\t\n4\t5\t\n"), "tsv"},
        {"yaml with comments, flow values and a document end",
         ToBytes("%YAML 1.2\n---\n# build\nname: walk  # the tool\n"
                 "flags: {debug: false}\nlist: [a, b]\n"
                 "nested:\n  # inside\n  key: value\n...\n"),
         "yaml"},
        {"yaml of quoted keys", ToBytes("\"a b\": 1\n'c': 2\nd:\n  - e\n  - f\n"), "yaml"},
        {"toml array tables and dotted keys",
         ToBytes("# config\n[[bin]]\nname = \"walk\"\npath = \"src/main.rs\"\n\n"
                 "[profile.release]\nopt-level = 3\nlto = true\n"
                 "when = 2024-01-01T00:00:00Z\n"),
         "toml"},
        {"toml with a bare word value is ini", ToBytes("[walk]\nname = \"walk\"\nmode = fast\n"), "ini"},
        {"ini with continuation lines and colons",
         ToBytes("[metadata]\nname: walk\nclassifiers =\n    A\n    B\n\n"
                 "[options]\nzip_safe = False\n"),
         "ini"},
        {"ini before its first section", ToBytes("key=value\n[walk]\nroot=/srv\nmore=1\n"), "ini"},
        {"json lines with blank lines and arrays", ToBytes("{\"a\": 1}\n\n[1, 2]\n{\"b\": {\"c\": null}}\n"),
         "jsonl"},
        {"xml with a doctype and a namespace prefix",
         ToBytes("<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                 "<fontconfig>\n  <dir>/x</dir>\n</fontconfig>\n"),
         "xml"},
        {"xml of a prefixed root", ToBytes("<svg:g xmlns:svg=\"http://www.w3.org/2000/svg\"/>\n"), "xml"},
        {"xhtml without a declaration",
         ToBytes("<html xmlns=\"http://www.w3.org/1999/xhtml\">\n<body/></html>\n"), "xhtml"},
    };
    // Empty fields still count, so ",," is a line of three like "a,b,c" above it. A quoted field
    // with a line end inside is different: it leaves two fields on each of the two lines, so the
    // table is uneven and stays text. The bare word in "mode = fast" is no TOML value, yet the
    // section and its two keys are enough for ini, which shows that a source refused by one rule
    // can still be named by another. Key lines before the first INI section are accepted as long
    // as a section follows.
    orvtest::cases::CheckCases(cases);
}

}  // namespace
