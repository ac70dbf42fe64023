// SPDX-License-Identifier: MIT
// 3D models and mail, contacts and calendars: the text forms by their first
// lines (with the comments, blank lines, line ends and byte order marks
// their writers emit), the binary ones by their headers, and the text that
// must stay text.
#include <gtest/gtest.h>

#include "detect/formats/described_cases.h"

namespace {

using orvtest::Bytes;
using orvtest::cases::Build;

// Padding for binary fixtures. It is not ASCII, and on its own it is not valid UTF-8, so a long
// run of it cannot make a short header look like text.
constexpr uint8_t kFill = 0x80;

// The argument is a std::string, so a literal ends at its first zero byte. Fixtures with zero
// bytes are put together with Build instead.
Bytes Text(const std::string &s) { return orvtest::ToBytes(s); }

// A binary STL whose header begins with solid, the word that also opens the text form, so the
// format has to be told by its size and not by that word.
Bytes StlBinary(uint32_t triangles, size_t extra) {
    // The size rule is an 80-byte header, a 4-byte count and 50 bytes for each triangle: two
    // triangles make 184 bytes. An extra of 1 gives 185, which no longer fits the count and is
    // expected to be data.
    return Build{}
        .text("solid made by a binary writer")
        .to(80, ' ')
        .le32(triangles)
        .to(84 + 50 * triangles + extra, 0x3F);
}

TEST(ModelFormats, TextAndBinaryModelsAndTheirNearMisses) {
    const std::string facet =
        "facet normal 0 0 1\n outer loop\n  vertex 0 0 0\n  vertex 1 0 0\n  vertex 0 1 0\n"
        " endloop\nendfacet\n";
    // Several near misses keep the right words in the wrong place or number. glTF needs the
    // version inside the asset object, so a version beside it leaves plain JSON, and two vertices
    // are too few for OBJ where three pass. The 3DS main chunk states 200, the length of the whole
    // fixture, while 900 reaches past it.
    orvtest::cases::CheckCases({
        {"stl text", Text("solid cube\n" + facet + "endsolid cube\n"), "stl-ascii"},
        {"stl text, CRLF and indented", Text("solid\r\n  facet normal -1.5e-01 0 +1\r\n  endfacet\r\n"),
         "stl-ascii"},
        {"stl text, empty solid", Text("solid empty\nendsolid empty\n"), "stl-ascii"},
        {"a text about a solid", Text("solid state physics\nis a field of study.\n"), "text"},
        {"stl binary", StlBinary(2, 0), "stl-binary"},
        {"stl binary whose header says solid", StlBinary(1, 0), "stl-binary"},
        {"stl binary, a byte over", StlBinary(2, 1), "data"},
        {"obj", Text("# Blender\nmtllib cube.mtl\no Cube\nv 1.0 1.0 -1.0\nv 1.0 -1.0 -1.0\nv 1 1 1\nf 1 2 3\n"),
         "obj"},
        {"obj, vertices with a weight", Text("v 0 0 0 1\nv 1 0 0 1\nv 0 1 0 1\n"), "obj"},
        {"obj, two vertices only", Text("v 0 0 0\nv 1 0 0\nf 1 2\n"), "text"},
        {"obj, a word among the numbers", Text("v 0 zero 0\nv 1 0 0\nv 0 1 0\n"), "text"},
        {"ply ascii", Text("ply\nformat ascii 1.0\nelement vertex 8\nend_header\n"), "ply"},
        {"ply binary, CRLF", Text("ply\r\nformat binary_little_endian 1.0\r\n"), "ply", "PLY model, binary"},
        {"ply version 2", Text("ply\nformat ascii 2.0\n"), "text"},
        {"off", Text("OFF\n# a cube\n8 6 12\n"), "off"},
        {"off without counts", Text("OFF\nno counts\n"), "text"},
        {"gltf",
         Text("{\n  \"asset\" : {\n    \"generator\" : \"Khronos\",\n    \"version\" : \"2.0\"\n  },\n"
              "  \"scenes\" : []\n}\n"),
         "gltf"},
        {"gltf, asset after other keys", Text("{\"scene\":0,\"asset\":{\"version\":\"2.0\"}}"), "gltf"},
        {"json with an asset without a version", Text("{\"asset\":{\"name\":\"x\"},\"version\":1}"), "json"},
        {"fbx", Build{}.lit("Kaydara FBX Binary  \0\x1A\0").le32(7400).to(200, kFill), "fbx"},
        {"blend", Build{}.text("BLENDER-v293REND").to(200, kFill), "blend"},
        {"blend, version not digits", Build{}.text("BLENDER-vabcREND").to(200, 0), "data"},
        {"3ds", Build{}.le16(0x4D4D).le32(200).le16(0x0002).le32(10).le32(3).to(200, kFill), "3ds"},
        {"3ds, longer than the source", Build{}.le16(0x4D4D).le32(900).le16(0x0002).le32(10).to(200, kFill),
         "data"},
        {"directx", Text("xof 0303txt 0032\nFrame Root {\n}\n"), "directx-x"},
        {"directx, unknown encoding", Text("xof 0303abc 0032\n"), "text"},
        {"step", Text("ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION(('a'),'2;1');\nFILE_SCHEMA(('AP214'));\n"),
         "step"},
        {"ifc", Text("ISO-10303-21;\r\nHEADER;\r\nFILE_SCHEMA(('IFC4'));\r\nENDSEC;\r\n"), "step",
         "IFC building model (STEP)"},
        {"step without its header", Text("ISO-10303-21;\nDATA;\n"), "text"},
        {"lwo", Build{}.text("FORM").be32(100).text("LWO2TAGS").to(108, kFill), "lwo"},
        {"md2", Build{}.text("IDP2").le32(8).to(100, kFill), "md2"},
        {"md3 of another version", Build{}.text("IDP3").le32(16).to(100, kFill), "data"},
        {"dwg", Build{}.text("AC1032").fill(5).byte(0).byte(1).le32(0x1C0).byte(0x1B).byte(0x19).to(200, 0),
         "dwg"},
        {"dwg of a release not 10xx", Build{}.text("AC2032").fill(5).byte(0).byte(1).to(200, 0), "hpgl"},
    });
}

TEST(MessageFormats, MailboxesMessagesContactsAndCalendars) {
    // Four header fields, one of them folded onto a second line by a tab, then a blank line and a
    // body. Alone this is a message; behind a From line with an address and a date it is a
    // mailbox.
    const std::string header =
        "Return-Path: <a@example.org>\nReceived: from mail.example.org\n\tby mx; Mon\n"
        "From: A <a@example.org>\nSubject: hello\n\nBody.\n";
    // Field counts separate mail from ordinary text: four known fields pass, two do not, and an
    // unknown first field fails even with three known ones after it. The byte order mark is a
    // literal of its own because the b and e of begin are hexadecimal digits and would be read as
    // part of the escape before them. The PST version stands at offset 10, where 23 means Unicode
    // and 14 ANSI.
    orvtest::cases::CheckCases({
        {"mbox", Text("From a@example.org Mon Jan  4 10:00:00 2027\n" + header), "mbox"},
        {"mbox of one field", Text("From a@example.org Mon Jan  4 10:00:00 2027\nFrom: a\n\nBody\n"), "text"},
        {"a letter opening From", Text("From the desk of the editor:\nThanks for writing.\n"), "text"},
        {"message", Text(header), "eml"},
        {"message, CRLF and folded lines",
         Text("Received: from a\r\n by b\r\nDate: Mon, 4 Jan 2027\r\nMessage-ID: <1@a>\r\nX-Mailer: "
              "m\r\n\r\nHi\r\n"),
         "eml"},
        {"message of two fields", Text("From: a\nTo: b\n\nHi\n"), "text"},
        {"message, an unusual first field", Text("Colour: red\nFrom: a\nTo: b\nSubject: c\n\n"), "text"},
        {"vcard", Text("BEGIN:VCARD\r\nVERSION:4.0\r\nFN:A\r\nEND:VCARD\r\n"), "vcard"},
        {"vcard, lower case and a byte order mark",
         Text("\xEF\xBB\xBF"
              "begin:vcard\nversion:3.0\n"),
         "vcard"},
        {"vcard on one line", Text("BEGIN:VCARD VERSION:4.0"), "text"},
        {"icalendar", Text("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//x//y\r\nEND:VCALENDAR\r\n"), "icalendar"},
        {"vcalendar 1.0", Text("BEGIN:VCALENDAR\nVERSION:1.0\nEND:VCALENDAR\n"), "icalendar",
         "vCalendar 1.0 calendar"},
        {"pst unicode", Build{}.text("!BDN").le32(0).text("SM").le16(23).to(600, 0), "pst"},
        {"pst ansi", Build{}.text("!BDN").le32(0).text("SM").le16(14).to(600, 0), "pst",
         "Outlook personal folders (ANSI)"},
        {"pst, version 40", Build{}.text("!BDN").le32(0).text("SM").le16(40).to(600, kFill), "data"},
    });
}

}  // namespace
