// SPDX-License-Identifier: MIT
#include "support/naplps_pictures.h"

namespace orvtest {

// Assembles NAPLPS byte streams by appending to one buffer through chained calls, and builds the
// sample pictures that way. Two pieces of state steer the encoding: whether the stream is shifted
// out, which decides if an SO or SI must go first, and the current multi-value length, which sets
// how many bytes a point takes. Domain changes that length, so it has to come before the points
// that rely on it. Raw bytes bypass both and leave the state as it was.
NaplpsPicture &NaplpsPicture::Raw(const Bytes &bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

void NaplpsPicture::Shift(bool out) {
    // A shift goes out only on a change, and not at all in an 8-bit stream. A new picture counts
    // as shifted in, so leading text gets no SI.
    if (eightBit_ || shiftedOut_ == out) return;
    bytes_.push_back(out ? 0x0E : 0x0F);
    shiftedOut_ = out;
}

NaplpsPicture &NaplpsPicture::Domain(uint8_t lengthBits, std::pair<int, int> pel) {
    Shift(true);
    bytes_.push_back(static_cast<uint8_t>(eightBit_ ? kDomain | 0x80 : kDomain));
    bytes_.push_back(Data(lengthBits));
    // Stored before the pel is written, because the pel is itself packed at the new length: 0x0C
    // gives ((0x0C >> 2) & 7) + 1 = 4, so four operand bytes follow.
    mvLength_ = ((lengthBits >> 2) & 7) + 1;
    Point(pel.first, pel.second);
    return *this;
}

// Three bits of x and three of y a byte, most significant first, in two's
// complement over the whole operand.
void NaplpsPicture::Point(int x, int y) {
    // At length 3, (40, 20) splits into x digits 0, 5, 0 and y digits 0, 2, 4, giving 40 6A 44 in
    // a 7-bit stream. Length n holds 3n bits, so 3 covers -256 to 255; higher bits of a larger
    // value are dropped without an error.
    for (int i = mvLength_ - 1; i >= 0; --i)
        bytes_.push_back(Data(((x >> (3 * i)) & 7) << 3 | ((y >> (3 * i)) & 7)));
}

NaplpsPicture &NaplpsPicture::Pdi(NaplpsOp op, const std::vector<uint8_t> &single,
                                  const std::vector<std::pair<int, int>> &points) {
    Shift(true);
    // The high bit moves the opcode from 20-3F to A0-BF, so kReset goes out as 20 or A0. Data does
    // the same for the operands.
    bytes_.push_back(static_cast<uint8_t>(eightBit_ ? op | 0x80 : op));
    for (uint8_t b : single) bytes_.push_back(Data(b));
    for (auto [x, y] : points) Point(x, y);
    return *this;
}

NaplpsPicture &NaplpsPicture::Text(const std::string &text) {
    Shift(false);
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    return *this;
}

std::vector<NamedPicture> NaplpsPictures() {
    std::vector<NamedPicture> out;

    // A house: 7-bit, the default multi-value length of 3.
    NaplpsPicture house(false);
    // The first instruction brings the SO with it, so the stream starts 0E 20 7F, then 21 48 40 40
    // 49 for the domain. The 255 in the last line is the largest coordinate that length 3 can
    // hold.
    house.Pdi(kReset, {0x3F})
        .Domain(0x08, {1, 1})
        .Pdi(kSetColour, {0x3F, 0x00, 0x00})
        .Pdi(kSetRectOutlined, {}, {{40, 20}, {120, 90}})
        .Pdi(kSetColour, {0x24, 0x12, 0x00})
        .Pdi(kSetPolygonFilled, {}, {{40, 110}, {80, 30}, {80, -30}})
        .Pdi(kSetColour, {0x00, 0x00, 0x3F})
        .Pdi(kSetRectOutlined, {}, {{85, 20}, {20, 40}})
        .Pdi(kPointSetAbs, {}, {{60, 10}})
        .Text("HOME")
        .Pdi(kSetLineAbs, {}, {{0, 20}, {255, 20}});
    out.push_back({"house", house.bytes()});

    // A bar chart: 8-bit after a designation sequence, multi-value length 4.
    NaplpsPicture chart(true);
    // No shifts appear here: after the raw sequence come A0 FC C1, then A1 CC C0 C0 C0 D2 for the
    // domain and its four-byte pel.
    chart.Raw({0x1B, 0x25, 0x41})
        .Pdi(kReset, {0x3C, 0x01})
        .Domain(0x0C, {2, 2})
        .Pdi(kSetColour, {0x2A, 0x2A, 0x2A})
        .Pdi(kPointSetAbs, {}, {{100, 100}})
        .Pdi(kLineRel, {}, {{0, 1500}, {1800, 0}})
        .Pdi(kSetColour, {0x3F, 0x20, 0x00})
        .Pdi(kSetRectOutlined, {}, {{300, 100}, {200, 900}})
        .Pdi(kSetRectOutlined, {}, {{700, 100}, {200, 1200}})
        .Pdi(kSetRectOutlined, {}, {{1100, 100}, {200, 500}})
        .Pdi(kPointSetAbs, {}, {{300, 1700}})
        .Text("Sales 1983")
        .Pdi(kSetArcFilled, {}, {{1600, 1500}, {1700, 1600}, {1800, 1500}});
    out.push_back({"8-bit bar chart", chart.bytes()});

    // A flag behind the extension marker: 7-bit, multi-value length 5.
    NaplpsPicture flag(false);
    // Raw does not shift, so the marker stays ahead of the first SO. Coordinates up to 8000 need
    // the length of 5 set below, which reaches 16383.
    flag.Raw({0x91, 0x03})
        .Pdi(kReset, {})
        .Domain(0x10, {1, 1})
        .Pdi(kTextMode, {0x00, 0x01}, {{300, 400}})
        .Pdi(kSetColour, {0x3F, 0x3F, 0x3F})
        .Pdi(kSetRectOutlined, {}, {{1000, 1000}, {8000, 5000}})
        .Pdi(kSetColour, {0x3F, 0x00, 0x00})
        .Pdi(kSetPolygonFilled, {}, {{1000, 1000}, {4000, 2500}, {-4000, 2500}})
        .Pdi(kSelectColour, {0x05})
        .Pdi(kPolygonOutlined, {}, {{100, 0}, {0, 100}, {-100, 0}})
        .Text("FLAG");
    out.push_back({"flag behind the marker", flag.bytes()});

    // A clock: a block extension (91 01, its length counting its four
    // bytes), then multi-value length 8, arcs, a field, blink and wait.
    NaplpsPicture clock(false);
    // The 08 equals all eight bytes of the block, so it must change if bytes are added to or taken
    // from it.
    clock.Raw({0x91, 0x01, 0x08, 0x00, 0x41, 0x42, 0x43, 0x44})
        .Domain(0x1C, {1, 1})
        .Pdi(kField, {}, {{0, 0}, {100000, 100000}})
        .Pdi(kSetColour, {0x10, 0x10, 0x3F})
        .Pdi(kPointSetAbs, {}, {{50000, 50000}})
        .Pdi(kArcOutlined, {}, {{40000, 0}})
        .Pdi(kLineAbs, {}, {{50000, 80000}})
        .Pdi(kPointSetAbs, {}, {{50000, 50000}})
        .Pdi(kLineAbs, {}, {{70000, 50000}})
        .Pdi(kBlink, {0x01, 0x02, 0x03, 0x04})
        .Pdi(kWait, {0x10})
        .Text("12");
    out.push_back({"clock with a block and long coordinates", clock.bytes()});

    // A videotex page: clear screen, lines of text, then a frame drawn
    // stepwise with incremental instructions and a texture.
    NaplpsPicture page(false);
    // With no Domain call the points keep the default length of 3. The later raw run is already in
    // operand form (40-7F) and follows an instruction, so the stream is still shifted out there.
    page.Raw({0x0C})
        .Text("WEATHER FOR TODAY\r\n")
        .Text("Sunny, a high of 21 and a low of 9.\r\n")
        .Pdi(kTexture, {0x01})
        .Pdi(kPointSetAbs, {}, {{10, 10}})
        .Pdi(kIncrementalLine, {}, {{2, 2}})
        .Raw({0x52, 0x52, 0x49, 0x49, 0x5B, 0x5B, 0x64})
        .Pdi(kSetColour, {0x3F, 0x3F, 0x00})
        .Pdi(kPointSetAbs, {}, {{200, 200}})
        .Pdi(kIncrementalPoint, {0x15, 0x2A, 0x15})
        .Pdi(kSetArcFilled, {}, {{200, 220}, {220, 200}, {200, 180}})
        .Text("Sun");
    out.push_back({"videotex page", page.bytes()});
    return out;
}

}  // namespace orvtest
