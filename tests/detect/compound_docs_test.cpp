// SPDX-License-Identifier: MIT
// The detectors that look inside compound documents, and those of them that
// also accept the same data as a plain file.
#include <gtest/gtest.h>

#include "compound/compound_file.h"
#include "detect/detectors.h"
#include "support/compound_builder.h"
#include "support/detector_runs.h"
#include "support/hooks.h"

namespace {

using namespace orvtest;
using orvtest::cfb::Build;
using orvtest::cfb::Streams;

// Checks the detectors that look for a named stream inside a compound document, two groups of
// which also accept the same header as a plain file. The helpers first make the header bytes, then
// either hand them over as they are or wrap them as a stream with the compound document builder.
// Each case runs on a fresh source of every kind that applies to it and compares the detector's
// own answer. A second test instead runs several detectors on one shared probe, to show that none
// depends on where the one before it stopped reading.
struct Case {
    const char *name;
    orv::StreamDetector detector;
    Bytes bytes;
    // 0 stands for no match. A detector that returns a byte of the data also gives 0 when that
    // byte is zero, as in the row where the designer's byte 13 is 0.
    uint16_t expected;
    bool callbackToo = true;  // false: the answer rests on the source refusing a seek past its end
};

Bytes Doc(const std::vector<std::pair<std::string, Bytes>> &streams) { return Build(Streams(streams)).bytes; }

// Works on its own copy, so one base buffer can serve several cases. Writing past the end
// lengthens the result, so a caller that needs an exact size must restore it, as VisiPlain does.
Bytes With(Bytes b, size_t offset, std::initializer_list<uint8_t> values) {
    for (uint8_t v : values) {
        if (offset >= b.size()) b.resize(offset + 1);
        b[offset++] = v;
    }
    return b;
}

// The 0x11 filler makes a read at the wrong offset show up as 0x11. A size under 14 would be
// stretched to 14 by With, so the row for a 13-byte stream builds its document directly.
Bytes Designer(size_t size, uint8_t byte13) {
    return Doc({{"DesignerDoc", With(Bytes(size, 0x11), 13, {byte13})}});
}

const Bytes kSummaryClassId = {0xE0, 0x85, 0x9F, 0xF2, 0xF9, 0x4F, 0x68, 0x10,
                               0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9};

// damagedByte counts from the start of the 16-byte identifier: 0 flips a bit in its first byte, 15
// in its last. A value of 16 or more leaves the identifier whole, and the default 99 falls on byte
// 107 at the earliest use of the field's offset. The size must be at least 2, because the first
// two bytes are written without a check.
Bytes SummaryStream(size_t size, size_t damagedByte = 99) {
    Bytes s(size, 0);
    s[0] = 0xFE;
    s[1] = 0xFF;
    // The identifier fills bytes 8 to 23, so a stream needs 24 bytes to hold it. With 23 the loop
    // stops after 15 of the 16, which is the short stream the cases expect to be refused.
    for (size_t i = 0; i < 16 && 8 + i < size; ++i) s[8 + i] = kSummaryClassId[i];
    if (8 + damagedByte < size) s[8 + damagedByte] ^= 0x01;
    return s;
}

Bytes VisiPlain(size_t size, std::initializer_list<uint8_t> at26) {
    // Bytes 4 and 5 are set to 0x21 and 0x43 so that a read there can be told from one at 26. The
    // plain 20-byte row expects 0x4321, these two bytes taken low byte first.
    Bytes b = With(Bytes(size, 0), 0, {'V', 'i', 's', 'i', 0x21, 0x43});
    b = With(b, 26, at26);
    // Cuts off whatever the write at 26 added, so that size is the true length even for sources
    // that end before or inside the value.
    b.resize(size);
    return b;
}

// A product-file header: FF "WPC", product and file type at 8 and 9, major
// version at 10.
Bytes Product(uint8_t product, uint8_t file, uint8_t major, size_t size = 16) {
    Bytes b = With(Bytes(size, 0x20), 0, {0xFF, 0x57, 0x50, 0x43});
    // The checks let size cut the header short without writing past the end. The cases use 15 and
    // 16, the lengths on either side of the smallest header accepted.
    if (size > 8) b[8] = product;
    if (size > 9) b[9] = file;
    if (size > 10) b[10] = major;
    return b;
}

// Puts another stream first, so the detector has to find the header by its stream name. Found this
// way, the answer is 7 whatever the major version, while a plain file gives version 1 or 2 and is
// refused for others.
Bytes Main(const Bytes &header) { return Doc({{"Other", Bytes(40, 1)}, {"PerfectOffice_MAIN", header}}); }

TEST(CompoundDocumentDetectors, Cases) {
    // A valid document with none of the stream names looked for, so a 0 here comes from the search
    // and not from a failed open.
    const Bytes plainDoc = Doc({{"Unrelated", Bytes(100, 1)}, {"Big", Bytes(5000, 2)}});
    // Starts with the compound document signature but has only zeros after it, so the signature
    // alone must not be enough.
    const Bytes notADoc = With(Bytes(600, 0), 0, {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1});
    cfb::Document sub = Streams({{"Storage", {}}});
    // Turns the single stream entry into a storage (type 1) and hangs the entry with index 2 below
    // it. That index is right only while the root and this entry are the only ones before the
    // push_back.
    sub.entries[1].type = 1;
    sub.entries[1].child = 2;
    // The nested stream would give 4 from its byte 13 if the search went below the root, so the
    // expected 0 proves that it doesn't.
    sub.entries.push_back(cfb::Entry{"DesignerDoc", 2, With(Bytes(16, 0), 13, {4})});

    const Case cases[] = {
        {"designer: byte 13", orv::DetectDesigner, Designer(16, 0x05), 5},
        {"designer: byte 13 of a 14-byte stream", orv::DetectDesigner, Designer(14, 0xFF), 0xFF},
        {"designer: in regular sectors", orv::DetectDesigner, Designer(5000, 0x42), 0x42},
        {"designer: byte 13 is 0", orv::DetectDesigner, Designer(16, 0), 0},
        {"designer: 13-byte stream", orv::DetectDesigner, Doc({{"DesignerDoc", Bytes(13, 7)}}), 0},
        {"designer: no such stream", orv::DetectDesigner, plainDoc, 0},
        {"designer: only inside a sub-storage", orv::DetectDesigner, Build(sub).bytes, 0},
        {"designer: not a compound document", orv::DetectDesigner, notADoc, 0},
        {"designer: empty source", orv::DetectDesigner, Bytes{}, 0},

        {"summary: marked, with global info", orv::DetectSummaryMarked,
         Doc({{"\x05SummaryInformation", SummaryStream(200)}, {"\x05Global Info", Bytes(10, 1)}}), 1},
        {"summary: first byte differs", orv::DetectSummaryMarked,
         Doc({{"\x05SummaryInformation", SummaryStream(200, 0)}, {"\x05Global Info", Bytes(10, 1)}}), 0},
        {"summary: last byte differs", orv::DetectSummaryMarked,
         Doc({{"\x05SummaryInformation", SummaryStream(200, 15)}, {"\x05Global Info", Bytes(10, 1)}}), 0},
        {"summary: no global info", orv::DetectSummaryMarked,
         Doc({{"\x05SummaryInformation", SummaryStream(200)}}), 0},
        {"summary: 23-byte stream", orv::DetectSummaryMarked,
         Doc({{"\x05SummaryInformation", SummaryStream(23)}, {"\x05Global Info", Bytes(10, 1)}}), 0},
        {"summary: name without its 0x05", orv::DetectSummaryMarked,
         Doc({{"SummaryInformation", SummaryStream(200)}, {"\x05Global Info", Bytes(10, 1)}}), 0},
        {"summary: no summary stream", orv::DetectSummaryMarked, Doc({{"\x05Global Info", Bytes(10, 1)}}), 0},

        {"visio plain: 0x0105 at 26", orv::DetectVisio, VisiPlain(40, {0x05, 0x01}), 0x0105},
        {"visio plain: 0 at 26", orv::DetectVisio, VisiPlain(40, {0, 0}), 0},
        {"visio plain: 27 bytes", orv::DetectVisio, VisiPlain(27, {0x44}), 0x44},
        {"visio plain: 26 bytes", orv::DetectVisio, VisiPlain(26, {}), 0},
        {"visio plain: 20 bytes gives bytes 4 and 5", orv::DetectVisio, VisiPlain(20, {}), 0x4321, false},
        {"visio plain: lower case", orv::DetectVisio, With(VisiPlain(40, {1}), 0, {'v'}), 0},
        {"visio inside", orv::DetectVisio, Doc({{"visiodocument", VisiPlain(64, {0x03, 0x02})}}), 0x0203},
        {"visio inside: regular sectors", orv::DetectVisio, Doc({{"VisioDocument", VisiPlain(6000, {0x07})}}), 7},
        {"visio inside: not Visi", orv::DetectVisio, Doc({{"VisioDocument", With(VisiPlain(64, {3}), 3, {'o'})}}),
         0},
        {"visio inside: 20-byte stream", orv::DetectVisio, Doc({{"VisioDocument", VisiPlain(20, {})}}), 0},
        {"visio inside: 3-byte stream", orv::DetectVisio, Doc({{"VisioDocument", {'V', 'i', 's'}}}), 0},
        {"visio: no such stream", orv::DetectVisio, plainDoc, 0},
        {"visio: not a compound document", orv::DetectVisio, notADoc, 0},

        {"product 1/22 plain: version 1", orv::DetectPerfectOfficeType1, Product(1, 22, 1), 1},
        {"product 1/22 plain: version 2", orv::DetectPerfectOfficeType1, Product(1, 22, 2, 4000), 2},
        {"product 1/22 plain: version 3", orv::DetectPerfectOfficeType1, Product(1, 22, 3), 0},
        {"product 1/22 plain: 15 bytes", orv::DetectPerfectOfficeType1, Product(1, 22, 1, 15), 0},
        {"product 1/22 plain: file type 15", orv::DetectPerfectOfficeType1, Product(1, 15, 1), 0},
        {"product 1/22 inside, any version", orv::DetectPerfectOfficeType1, Main(Product(1, 22, 9)), 7},
        {"product 1/22 inside: 15 bytes", orv::DetectPerfectOfficeType1, Main(Product(1, 22, 1, 15)), 0},
        {"product 1/22 inside: product 15", orv::DetectPerfectOfficeType1, Main(Product(15, 15, 1)), 0},
        {"product 1/22: no such stream", orv::DetectPerfectOfficeType1, plainDoc, 0},
        {"product 15/15 plain: version 1", orv::DetectPerfectOfficeType15, Product(15, 15, 1), 1},
        {"product 15/15 plain: version 2", orv::DetectPerfectOfficeType15, Product(15, 15, 2), 2},
        {"product 15/15 plain: version 0", orv::DetectPerfectOfficeType15, Product(15, 15, 0), 0},
        {"product 15/15 plain: 15 bytes", orv::DetectPerfectOfficeType15, Product(15, 15, 1, 15), 0},
        {"product 15/15 inside", orv::DetectPerfectOfficeType15, Main(Product(15, 15, 0)), 7},
        {"product 15/15 inside: product 1", orv::DetectPerfectOfficeType15, Main(Product(1, 22, 1)), 0},
        {"product 15/15: not a compound document", orv::DetectPerfectOfficeType15, notADoc, 0},
    };
    for (const Case &c : cases) {
        // Names the row in each failure, since all rows share the one EXPECT below.
        SCOPED_TRACE(c.name);
        for (SourceKind kind : kAllSourceKinds) {
            if (kind == SourceKind::Callback && !c.callbackToo) continue;
            EXPECT_EQ(RunDetector(c.detector, c.bytes, kind), c.expected) << SourceKindName(kind);
        }
    }
}

TEST(CompoundDocumentDetectors, PlainVisioFileIsReadFromItsStartAfterAnotherDetector) {
    // Each detector leaves the source where its reads put it, and the next
    // positions it again: a Visio test after a product-file test still sees
    // the file's start.
    const Bytes bytes = VisiPlain(40, {0x09});
    // The counter runs on across tests, so only its difference from this starting value says
    // something about the calls below.
    const int64_t opens0 = orv::CompoundCountsGet().opens;
    // Declared before the probe that uses it, and so destroyed after it.
    OpenSource source(bytes, SourceKind::Memory);
    orv::Probe probe(source.get(), {}, 0, -1);
    // The source begins with "Visi" and not with the product header. The call is there to move the
    // read position before the Visio detector runs.
    EXPECT_EQ(orv::DetectPerfectOfficeType1(probe), 0);
    EXPECT_EQ(orv::DetectVisio(probe), 9);
    // Asks again on the same probe, now with the position left by the Visio detector itself. The
    // answer is again 9, from the bytes 09 00 at offset 26.
    EXPECT_EQ(orv::DetectVisio(probe), 9);
    EXPECT_EQ(orv::CompoundCountsGet().opens, opens0) << "a plain file opened as a compound document";
}

}  // namespace
