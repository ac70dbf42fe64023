// SPDX-License-Identifier: MIT
// Metafile detectors: CGM binary element walk, clear text and character
// encodings; the suite's binary metafile.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "detect/detectors.h"
#include "support/detector_checks.h"
#include "support/sources.h"

namespace {

using namespace std::string_literals;
using orvtest::Bytes;
using orvtest::ToBytes;

using Case = orvtest::DetectorCase;

// Joins the parts in order, so a header in the table reads as a list of elements and parameter
// bytes; an empty part adds nothing.
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes &p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
Bytes Zeros(size_t n) { return Bytes(n, 0); }

// A binary CGM short-form element header (big-endian).
Bytes Element(unsigned elementClass, unsigned id, unsigned length) {
    // The class sits in the top four bits, the id in the next seven and the length in the low
    // five. Nothing is masked, so an oversized value would spill into its neighbour: keep class to
    // 15, id to 127 and length to 31. Element(1, 1, 2) gives 0x1000 | 0x20 | 2 = 0x1022, stored as
    // 0x10, 0x22.
    const unsigned word = elementClass << 12 | id << 5 | length;
    return {static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word)};
}
// Long form: length field 31, then the 16-bit length word.
Bytes LongElement(unsigned elementClass, unsigned id, unsigned lengthWord) {
    // Only the four header bytes are written; the caller appends the parameters and any pad byte.
    // LongElement(0, 1, 1993) gives 0x003F and then 0x07C9. A length word of 0x8004 sets the top
    // bit, which is how the partition flag case is made.
    return Cat({Element(elementClass, id, 31),
                {static_cast<uint8_t>(lengthWord >> 8), static_cast<uint8_t>(lengthWord)}});
}
// The bytes are 0x00, 0x22, 'a', 'b'. The parameter length is even, so no pad byte is needed and
// whatever is appended starts at offset 4 as the next element header.
const Bytes kBegin = Cat({Element(0, 1, 2), {'a', 'b'}});  // BEGIN METAFILE, 2 parameter bytes

// The suite's binary metafile: "cont" at 12, the signature at 20, the
// version byte at 72, 80 bytes in all.
Bytes BinaryMetafile(char version, size_t size = 80) {
    // The filler is deliberately not zero, so the eight zero bytes after the signature exist only
    // because they are copied in. The size must be at least 52, since the second copy below writes
    // offsets 20 to 51 without a check.
    Bytes b(size, 'z');
    const std::string cont = "cont";
    // The text is 24 characters long and the zeros bring it to 32. They are added as a counted
    // string because a plain literal would end at its first zero byte. The last of them lands at
    // offset 51, the byte that the padding case overwrites.
    const std::string sig = "{Nivra Binary Meta File}" + std::string(8, '\0');
    std::copy(cont.begin(), cont.end(), b.begin() + 12);
    std::copy(sig.begin(), sig.end(), b.begin() + 20);
    // The guard keeps the write inside a shorter buffer. At 79 bytes the version is still written,
    // so that case differs from the accepted one by length alone.
    if (size > 72) b[72] = static_cast<uint8_t>(version);
    return b;
}

// The table is a function-local static, built on the first call from a test, by which time kBegin
// has been initialised.
const std::vector<Case> &Cases() {
    using namespace orv;
    // Zero means the detector refuses the header. In the binary cases the element after BEGIN
    // decides, once no-ops are passed: Zeros(6) is three two-byte headers of class 0, id 0, length
    // 0. Parameters take an even number of bytes, so a length of 3 needs 4 bytes and 1993 needs
    // 1994. With length 1998 the next header would start at 4 + 1998 = 2002, beyond the 104 bytes
    // supplied. The id cases come in pairs, the highest accepted id and the one after it.
    static const std::vector<Case> cases = {
        // Binary encoding
        {"cgm begin then class 1 id 1", DetectCgm, Cat({kBegin, Element(1, 1, 2)}), 1},
        {"cgm begin then class 3", DetectCgm, Cat({kBegin, Element(3, 0, 2)}), 0},
        {"cgm next header needs both bytes", DetectCgm, Cat({kBegin, {0x10}}), 0},
        {"cgm begin alone", DetectCgm, kBegin, 0},
        {"cgm begin header only", DetectCgm, Element(0, 1, 0), 0},
        {"cgm no-ops stepped over", DetectCgm, Cat({kBegin, Zeros(6), Element(1, 1, 2)}), 1},
        {"cgm no-op with parameters", DetectCgm, Cat({kBegin, Element(0, 0, 4), {1, 2, 3, 4}, Element(2, 19, 0)}), 1},
        {"cgm begin then zeros to the end", DetectCgm, Cat({kBegin, Zeros(200)}), 0},
        {"cgm odd length padded", DetectCgm, Cat({Element(0, 1, 3), {'a', 'b', 'c', 0}, Element(1, 1, 0)}), 1},
        {"cgm odd length not padded is refused", DetectCgm, Cat({Element(0, 1, 3), {'a', 'b', 'c'}, Element(1, 1, 0)}), 0},
        {"cgm long form begin", DetectCgm, Cat({LongElement(0, 1, 5), Bytes(6, 'n'), Element(1, 1, 0)}), 1},
        {"cgm long form 1993 padded", DetectCgm, Cat({LongElement(0, 1, 1993), Zeros(1994), Element(1, 1, 0)}), 1},
        {"cgm long form 1998 walks past the header", DetectCgm, Cat({LongElement(0, 1, 1998), Bytes(100, 0x10)}), 0},
        {"cgm long form 2000 is not binary", DetectCgm, Cat({LongElement(0, 1, 2000), Element(1, 1, 0)}), 0},
        {"cgm partition flag is not binary", DetectCgm, Cat({LongElement(0, 1, 0x8004), Bytes(4, 0), Element(1, 1, 0)}), 0},
        {"cgm long form needs 4 header bytes", DetectCgm, Cat({kBegin, Element(1, 1, 31), {0}}), 0},
        {"cgm long form next element", DetectCgm, Cat({kBegin, LongElement(1, 1, 40)}), 1},
        {"cgm invalid next element", DetectCgm, Cat({kBegin, LongElement(1, 1, 2000)}), 0},
        {"cgm long form no-op", DetectCgm, Cat({kBegin, LongElement(0, 0, 3), Zeros(4), Element(7, 2, 0)}), 1},
        {"cgm class 0 id 6", DetectCgm, Cat({kBegin, Element(0, 6, 0)}), 1},
        {"cgm class 0 id 7", DetectCgm, Cat({kBegin, Element(0, 7, 0)}), 0},
        {"cgm class 1 id 23", DetectCgm, Cat({kBegin, Element(1, 23, 0)}), 1},
        {"cgm class 1 id 24", DetectCgm, Cat({kBegin, Element(1, 24, 0)}), 0},
        {"cgm class 2 id 19", DetectCgm, Cat({kBegin, Element(2, 19, 0)}), 1},
        {"cgm class 2 id 20", DetectCgm, Cat({kBegin, Element(2, 20, 0)}), 0},
        {"cgm class 6 id 1", DetectCgm, Cat({kBegin, Element(6, 1, 0)}), 1},
        {"cgm class 6 id 2", DetectCgm, Cat({kBegin, Element(6, 2, 0)}), 0},
        {"cgm class 7 id 2", DetectCgm, Cat({kBegin, Element(7, 2, 0)}), 1},
        {"cgm class 7 id 3", DetectCgm, Cat({kBegin, Element(7, 3, 0)}), 0},
        {"cgm class 4", DetectCgm, Cat({kBegin, Element(4, 1, 0)}), 0},
        {"cgm class 15", DetectCgm, Cat({kBegin, Element(15, 0, 0)}), 0},
        {"cgm a second begin", DetectCgm, Cat({kBegin, Element(0, 1, 0)}), 1},
        {"cgm first element not begin", DetectCgm, Cat({Element(0, 2, 0), Element(1, 1, 0)}), 0},
        {"cgm one byte", DetectCgm, {0x00}, 0},
        // Clear text
        {"cgm clear text", DetectCgm, ToBytes("BEGMF 'plot';\n"), 1},
        {"cgm clear text spaces and lower case", DetectCgm, ToBytes("   begmf"), 1},
        {"cgm clear text tab", DetectCgm, ToBytes("\tBEGMF 'plot';"), 0},
        {"cgm clear text cut", DetectCgm, ToBytes("  BEGM"), 0},
        {"cgm clear text spaces only", DetectCgm, ToBytes("     "), 0},
        {"cgm clear text glued", DetectCgm, ToBytes("BEGMFX"), 1},
        // Character encoding
        {"cgm character ESC", DetectCgm, ToBytes("0 \x1b"), 1},
        {"cgm character 7E", DetectCgm, ToBytes("0 \x7e"), 1},
        {"cgm character 9C", DetectCgm, ToBytes("0 \x9c"), 1},
        {"cgm character letter", DetectCgm, ToBytes("0 A"), 0},
        {"cgm character 2 bytes", DetectCgm, ToBytes("0 "), 0},

        // The suite's binary metafile
        {"metafile version 2", DetectBinaryMetafile, BinaryMetafile('2'), 5},
        {"metafile version 4", DetectBinaryMetafile, BinaryMetafile('4', 200), 7},
        {"metafile version 3", DetectBinaryMetafile, BinaryMetafile('3'), 0},
        {"metafile 79 bytes", DetectBinaryMetafile, BinaryMetafile('2', 79), 0},
        {"metafile no cont", DetectBinaryMetafile,
         [] { Bytes b = BinaryMetafile('2'); b[12] = 'C'; return b; }(), 0},
        {"metafile padding not zero", DetectBinaryMetafile,
         [] { Bytes b = BinaryMetafile('2'); b[51] = ' '; return b; }(), 0},
        {"metafile signature case", DetectBinaryMetafile,
         [] { Bytes b = BinaryMetafile('2'); b[21] = 'n'; return b; }(), 0},
    };
    return cases;
}

TEST(MetafileDetectors, Cases) { orvtest::CheckCases(Cases()); }

TEST(MetafileDetectors, BinaryMetafileThroughTheBuiltInList) {
    // The low byte is the detector's own answer from the table, 5 for version '2' and 7 for
    // version '4', and the high byte is the family, 0x03. This covers the path from detector to
    // combined code, which the table does not reach.
    EXPECT_EQ(orvtest::IdentifyEveryWay(BinaryMetafile('2', 300)).memory, 0x0305);
    EXPECT_EQ(orvtest::IdentifyEveryWay(BinaryMetafile('4', 300)).memory, 0x0307);
}

TEST(MetafileDetectors, Corpus) {
    // Each detector is paired with its family code, whose low byte is zero. The returned count
    // tells an absent corpus from one that was checked.
    const int files = orvtest::CheckCorpus({{0x0200, orv::DetectCgm}, {0x0300, orv::DetectBinaryMetafile}});
    // Without the skip, a run that compared no files would be reported as a pass.
    if (files == 0) GTEST_SKIP() << "no corpus";
}

}  // namespace
