// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "detect/detector.h"
#include "detect/detectors.h"
#include "orvtype/orvtype.h"
#include "stream/byte_stream.h"
#include "support/detector_runs.h"
#include "support/sources.h"

namespace {

using orvtest::Bytes;

// Tests two detectors, one for a chain of typed records and one for ZIP archives, on sources built
// byte by byte in memory. Small helpers write values and signatures at chosen offsets; the case
// tables pair each resulting buffer with the expected answer. RunCases sends every row through a
// memory, a file and a callback source and wants the same answer from all three. The last test
// goes through the driver instead, first with a caller's list of type codes and then with the
// built-in one.
void Put(Bytes &bytes, size_t offset, const Bytes &what) {
    // Grows the buffer when the value would run past its end and never shrinks it. A gap between
    // the old end and the offset is filled with zeros by resize.
    if (bytes.size() < offset + what.size()) bytes.resize(offset + what.size());
    std::copy(what.begin(), what.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
}
// Stores the value low byte first, whatever the host's byte order: 0x02014B50 becomes 50 4B 01 02.
// It writes through Put, so an offset near the end can lengthen the buffer.
void PutLong(Bytes &bytes, size_t offset, uint32_t v) {
    Put(bytes, offset,
        {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
         static_cast<uint8_t>(v >> 24)});
}
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes &p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The signature of a ZIP local file header, the mark of a member. A central directory entry starts
// with 50 4B 01 02 instead, which is what the noMember case puts in its place.
const Bytes kSig{0x50, 0x4B, 0x03, 0x04};

struct Results {
    uint16_t memory, file, callback;
};

// Runs a Stream-kind detector the way the driver does, over a memory
// stream, a file stream and a host callback that hands over 3 bytes at a
// time, with and without the header read first.
Results DetectEveryWay(orv::StreamDetector detect, const Bytes &bytes) {
    // The braces fill memory, file and callback in the order the struct declares them. All three
    // have the same type, so calls in another order would still compile and only put the wrong
    // source name on a failure.
    return {orvtest::RunDetector(detect, bytes, orvtest::SourceKind::Memory),
            orvtest::RunDetector(detect, bytes, orvtest::SourceKind::Path),
            orvtest::RunDetector(detect, bytes, orvtest::SourceKind::Callback)};
}

struct Case {
    const char *name;
    Bytes source;
    uint16_t expected;
};

// Uses EXPECT rather than ASSERT, so one wrong answer doesn't hide the rows after it. The message
// carries the row's name and the source kind, since all rows fail on the same three lines.
void RunCases(orv::StreamDetector detect, const std::vector<Case> &cases) {
    for (const Case &c : cases) {
        const Results r = DetectEveryWay(detect, c.source);
        EXPECT_EQ(r.memory, c.expected) << c.name << " (memory)";
        EXPECT_EQ(r.file, c.expected) << c.name << " (file)";
        EXPECT_EQ(r.callback, c.expected) << c.name << " (callback)";
    }
}

// A record head: the type in the high byte of the first word, then the
// count of data words, then that many words.
Bytes Record(uint8_t type, uint16_t words, uint8_t low = 0x00) {
    // The count goes low byte first and is in words, not bytes: Record(9, 2) gives 00 09 02 00 A0
    // A1 A2 A3, a record of 8 bytes.
    Bytes r{low, type, static_cast<uint8_t>(words), static_cast<uint8_t>(words >> 8)};
    // The product is computed as int, so 0xFFFF words give 131070 data bytes without wrapping at
    // 16 bits. The data values do wrap at 256, so a long record also contains bytes that look like
    // types.
    for (int i = 0; i < 2 * words; ++i) r.push_back(static_cast<uint8_t>(0xA0 + i));
    return r;
}

TEST(RecordChain, Cases) {
    // A match needs types 8, 9 and 10 once each, in whatever order, among the first three records.
    // With counts of one and two words the records start at 0, 6 and 14; with the largest count
    // the second starts at 131074. In the row whose length leads past the end, the second record
    // sits at 4 and claims 16 words, so the third would start at 8 + 32 = 40 in a source of 12
    // bytes.
    RunCases(
        orv::DetectRecordsOfTypes8To10,
        {
            {"types 9 8 10, no data", Cat({Record(9, 0), Record(8, 0), Record(10, 0)}), 1},
            {"lengths of one and two words", Cat({Record(8, 1), Record(9, 2), Record(10, 0)}), 1},
            {"the largest length", Cat({Record(8, 0xFFFF), Record(9, 0), Record(10, 0)}), 1},
            {"the first byte is not examined", Cat({Record(10, 0, 0x7F), Record(8, 0, 0xFF), Record(9, 0)}), 1},
            {"third record needs only its first word",
             {0x00, 0x08, 0x00, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00, 0x0A},
             1},
            {"types 8 9 9", Cat({Record(8, 0), Record(9, 0), Record(9, 0)}), 0},
            {"types 8 9 then FF FF", Cat({Record(8, 0), Record(9, 0), {0xFF, 0xFF, 0x00, 0x00}}), 0},
            {"first word FF FF", Cat({{0xFF, 0xFF, 0x00, 0x00}, Record(8, 0), Record(9, 0), Record(10, 0)}), 0},
            {"type 88 is no type", Cat({Record(8, 0), Record(9, 0), Record(0x88, 0)}), 0},
            {"type 8A is no type", Cat({Record(8, 0), Record(0x8A, 0), Record(9, 0)}), 0},
            {"only three records count", Cat({Record(8, 0), Record(8, 0), Record(9, 0), Record(10, 0)}), 0},
            {"two records of 8 bytes", Cat({Record(8, 0), Record(9, 0)}), 0},
            {"length cut off", Cat({Record(8, 0), {0x00, 0x09, 0x00}}), 0},
            {"length leads past the end", Cat({Record(8, 0), {0x00, 0x09, 0x10, 0x00}, Record(10, 0)}), 0},
            {"one byte", {0x08}, 0},
            {"empty", {}, 0},
        });
}

// The end record's directory offset, 6 bytes before the end of `bytes`.
void PutDirectoryOffset(Bytes &bytes, uint32_t directory) { PutLong(bytes, bytes.size() - 6, directory); }

// Everything but the signature is zero, so the last bytes read as directory offset 0 unless a test
// overwrites them.
Bytes SignatureAt(size_t size, size_t offset) {
    Bytes b(size, 0x00);
    Put(b, offset, kSig);
    return b;
}

// An archive of `size` bytes with a stub of `stub` bytes before its first
// member, a central directory at `directory` whose first entry names the
// member, and an end record without a comment closing the source.
Bytes Archive(size_t size, uint32_t stub, uint32_t directory) {
    Bytes a = SignatureAt(size, stub);
    PutLong(a, directory, 0x02014B50);
    // A central directory entry keeps the offset of its member's local header at byte 42. With the
    // directory at 19000 the field is at 19042, the place the damaged variants below overwrite.
    PutLong(a, directory + 42, stub);
    // An end record without a comment is 22 bytes long and has its directory offset at byte 16,
    // hence the 6 bytes from the end that PutDirectoryOffset counts.
    PutLong(a, size - 22, 0x06054B50);
    PutDirectoryOffset(a, directory);
    return a;
}

TEST(Zip, Cases) {
    // The nine comment bytes move the end record away from the end of the source. The last six
    // bytes now lie inside the text, so the bytes "omme" are taken for a directory offset far past
    // the end.
    Bytes withComment = Cat({Archive(20000, 300, 19000), orvtest::ToBytes("a comment")});
    Put(withComment, 20000 - 2, {9, 0});  // the comment length
    Bytes entryPastEnd = SignatureAt(20000, 300);
    // 19960 is inside the source, but the member offset field at 19960 + 42 = 20002 is not.
    PutDirectoryOffset(entryPastEnd, 19960);
    Bytes entryBeyondPositions = SignatureAt(20000, 300);
    // Adding 42 gives exactly 0x80000000, the first position a signed 32-bit value can't hold.
    PutDirectoryOffset(entryBeyondPositions, 0x7FFFFFD6);
    Bytes wrapped = SignatureAt(20000, 400);
    // Adding 42 gives 0x10000001A, which cut to 32 bits is 26. The member offset planted there
    // leads to a real signature at 400, so a wrapped sum would turn the expected 0 into 1.
    PutDirectoryOffset(wrapped, 0xFFFFFFF0);
    PutLong(wrapped, 26, 400);  // where a 32-bit wrap of the offset + 42 would land
    Bytes memberBeyondPositions = Archive(20000, 400, 19000);
    PutLong(memberBeyondPositions, 19042, 0x80000000);
    Bytes memberPastEnd = Archive(20000, 400, 19000);
    PutLong(memberPastEnd, 19042, 20001);
    Bytes noMember = Archive(20000, 400, 19000);
    // The directory stays valid and still points at 400; only the bytes it points to are no longer
    // a local header.
    Put(noMember, 400, {0x50, 0x4B, 0x01, 0x02});

    // The rows fix where a signature counts without a directory: at 0, 100 and 12784. The last two
    // need a source of at least 12788 bytes, which is 12784 plus the four signature bytes, so
    // 12787 bytes fail even with the signature at 100. Offsets 300 and 400 are none of these
    // places, so the archives there can match only through the directory.
    RunCases(orv::DetectZip, {
                                 {"signature alone", kSig, 1},
                                 {"signature at 0 of a long source", Cat({kSig, Bytes(30000, 0x11)}), 1},
                                 {"three bytes of it", {0x50, 0x4B, 0x03}, 0},
                                 {"empty", {}, 0},
                                 {"short source without it", {0x50, 0x4B, 0x05, 0x06, 0x00}, 0},
                                 {"20000 bytes, signature at 12784", SignatureAt(20000, 12784), 1},
                                 {"20000 bytes, signature at 100", SignatureAt(20000, 100), 1},
                                 {"5000 bytes, signature at 100", SignatureAt(5000, 100), 0},
                                 {"5000 bytes, member found through the directory", Archive(5000, 300, 4000), 0},
                                 {"12787 bytes, signature at 100", SignatureAt(12787, 100), 0},
                                 {"12788 bytes, signature at 100", SignatureAt(12788, 100), 1},
                                 {"20000 bytes through the directory", Archive(20000, 300, 19000), 1},
                                 {"a comment hides the directory offset", withComment, 0},
                                 {"directory entry past the end", entryPastEnd, 0},
                                 {"directory offset + 42 beyond 32-bit positions", entryBeyondPositions, 0},
                                 {"directory offset + 42 is not wrapped", wrapped, 0},
                                 {"member offset beyond 32-bit positions", memberBeyondPositions, 0},
                                 {"member offset past the end", memberPastEnd, 0},
                                 {"no local header where the directory points", noMember, 0},
                             });
}

// The two families through the driver, with a caller's list naming them.
TEST(Archive, ThroughTheDriver) {
    const Bytes chain = Cat({Record(8, 0), Record(9, 0), Record(10, 0)});
    // In this list and the next the matching code stands second and the expected answer is 1, not
    // a type code.
    EXPECT_EQ(orvtest::IdentifyMemoryInstalled(chain, {0x1F00, 0x2200}), 1);
    EXPECT_EQ(orvtest::IdentifyMemoryInstalled(SignatureAt(20000, 100), {0x2200, 0x1F01}), 1);
    // The bytes that matched 0x1F01 must not match 0x1F02: the low byte of a listed code takes
    // part in the comparison.
    EXPECT_EQ(orvtest::IdentifyMemoryInstalled(SignatureAt(20000, 100), {0x1F02}), ORV_NO_MATCH);
    EXPECT_EQ(orvtest::IdentifyEveryWay(chain).memory, 0x2200);
    const orvtest::Answers zip = orvtest::IdentifyEveryWay(Archive(20000, 300, 19000));
    EXPECT_EQ(zip.path, 0x1F00);
    EXPECT_EQ(zip.memory, 0x1F00);
    EXPECT_EQ(zip.callback, 0x1F00);
}

}  // namespace
