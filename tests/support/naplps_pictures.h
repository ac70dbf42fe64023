// SPDX-License-Identifier: MIT
// NAPLPS pictures built in code from the instruction set: a 7-bit stream
// shifts the PDI set into GL with SO (opcodes 20-3F, operands 40-7F); an
// 8-bit one keeps text in GL and sends PDI opcodes in GR (A0-BF, operands
// C0-FF).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/sources.h"

namespace orvtest {

// PDI opcodes, as their 7-bit values.
enum NaplpsOp : uint8_t {
    kReset = 0x20,
    kDomain = 0x21,
    kTextMode = 0x22,
    kTexture = 0x23,
    kPointSetAbs = 0x24,
    kPointSetRel = 0x25,
    kPointAbs = 0x26,
    kLineAbs = 0x28,
    kLineRel = 0x29,
    kSetLineAbs = 0x2A,
    kArcOutlined = 0x2C,
    kSetArcFilled = 0x2F,
    kRectFilled = 0x31,
    kSetRectOutlined = 0x32,
    kPolygonOutlined = 0x34,
    kSetPolygonFilled = 0x37,
    kField = 0x38,
    kIncrementalPoint = 0x39,
    kIncrementalLine = 0x3A,
    kSetColour = 0x3C,
    kWait = 0x3D,
    kSelectColour = 0x3E,
    kBlink = 0x3F,
};

class NaplpsPicture {
public:
    explicit NaplpsPicture(bool eightBit) : eightBit_(eightBit) {}

    NaplpsPicture &Raw(const Bytes &bytes);
    // The domain: a length byte (bits 2-4: the multi-value length less
    // one) and the logical pel size as a multi-value operand.
    NaplpsPicture &Domain(uint8_t lengthBits, std::pair<int, int> pel);
    // An instruction with single data bytes (each 0-63), then points, each
    // packed into the domain's multi-value length.
    NaplpsPicture &Pdi(NaplpsOp op, const std::vector<uint8_t> &single,
                       const std::vector<std::pair<int, int>> &points = {});
    // Text in GL (after SI in a 7-bit stream).
    NaplpsPicture &Text(const std::string &text);

    const Bytes &bytes() const { return bytes_; }
    int mvLength() const { return mvLength_; }

private:
    void Shift(bool out);
    void Point(int x, int y);
    uint8_t Data(int bits) const { return static_cast<uint8_t>((eightBit_ ? 0xC0 : 0x40) | (bits & 0x3F)); }

    bool eightBit_;
    bool shiftedOut_ = false;
    int mvLength_ = 3;
    Bytes bytes_;
};

struct NamedPicture {
    const char *name;
    Bytes bytes;
};

// Five pictures: 7-bit and 8-bit, with and without the extension marker,
// multi-value lengths 3, 4, 5 and 8, text among the drawing.
std::vector<NamedPicture> NaplpsPictures();

}  // namespace orvtest
