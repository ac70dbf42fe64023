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
    return ToBytes(s + tail);
}

TEST(TextKinds, EachKindAndItsNearMisses) {
    std::vector<orvtest::cases::FormatCase> cases = {
        {"xml", ToBytes("<?xml version=\"1.0\"?>\n<root a=\"1\"/>\n"), "xml"},
        {"xml after a byte order mark", ToBytes("\xEF\xBB\xBF  <?xml version=\"1.0\"?><r/>"), "xml"},
        {"<?xml-stylesheet first", ToBytes("<?xml-stylesheet href=\"a\"?><r/>"), "text"},
        {"html doctype", ToBytes("<!DOCTYPE html>\n<p>hi\n"), "html"},
        {"html doctype of old", ToBytes("<!doctype HTML PUBLIC \"-//IETF//DTD HTML 2.0//EN\">\n<p>"), "html"},
        {"html element, upper case", ToBytes("<HTML><BODY>hi</BODY></HTML>\n"), "html"},
        {"comment then head", ToBytes("<!-- made by hand -->\n<head><title>t</title></head>\n"), "html"},
        {"xhtml", ToBytes("<?xml version=\"1.0\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"/>\n"), "xml"},
        {"htmlx element", ToBytes("<htmlx>hi</htmlx>\n"), "text"},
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
    orvtest::cases::CheckCases(cases);
}

// The charset comes from the text check, the media type from the row.
TEST(TextKinds, KeepTheirMediaTypeAndGetTheCharset) {
    const ORVDescription d = orvtest::cases::DescribeBytes(ToBytes("{\"caf\xC3\xA9\": 1}"));
    EXPECT_STREQ(d.format, "json");
    EXPECT_STREQ(d.mime, "application/json");
    EXPECT_STREQ(d.charset, "utf-8");
    EXPECT_EQ(d.origin, ORV_ORIGIN_TABLE);
}

}  // namespace
