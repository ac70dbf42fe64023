// SPDX-License-Identifier: MIT
// A NAPLPS picture by the grammar of its stream, stricter than the family's
// detector (which accepts nearly every header): every byte from the first on
// must be a command the grammar allows, each Picture Description Instruction
// (PDI) followed by exactly the operand bytes its shape and the domain's
// multi-value length make, and enough of the stream must be drawing.
//
// The extension marker (91 01 or 91 03) is not needed: a 7-bit stream that
// shifts the PDI set in with SO, or an 8-bit one with its PDI opcodes in GR,
// qualifies without it. Where the marker is present the family's own walk
// must also accept the header, so that a picture is never named where the
// family rejected it.
#include <array>
#include <cstdint>

#include "detect/detectors.h"
#include "detect/formats/text.h"

namespace orv {

namespace {

constexpr uint8_t kList = 255;  // no upper bound on the operands

// The operands of a PDI: `lead` single data bytes, then between `min` and
// `max` units, a unit being one data byte or (`mv`) one multi-value operand
// of the domain's length; `tail`: any further data bytes (packed bits).
struct Shape {
    uint8_t lead, min, max;
    bool mv, tail, draws;
};

// clang-format off
constexpr std::array<Shape, 32> kShapes = {{
    {0, 0, 2, false, false, false},    // 20 reset: two optional mode bytes
    {1, 0, 1, true, false, false},     // 21 domain: the length byte, the logical pel
    {2, 0, 1, true, false, false},     // 22 text: two mode bytes, the character field
    {1, 0, 1, true, false, false},     // 23 texture: the pattern byte, the mask size
    {0, 1, 1, true, false, true},      // 24 point set absolute
    {0, 1, 1, true, false, true},      // 25 point set relative
    {0, 1, 1, true, false, true},      // 26 point absolute
    {0, 1, 1, true, false, true},      // 27 point relative
    {0, 1, kList, true, false, true},  // 28 line absolute: the end points
    {0, 1, kList, true, false, true},  // 29 line relative
    {0, 2, kList, true, false, true},  // 2A set and line absolute: the start, the ends
    {0, 2, kList, true, false, true},  // 2B set and line relative
    {0, 1, 2, true, false, true},      // 2C arc outlined: a circle's diameter, or mid and end
    {0, 1, 2, true, false, true},      // 2D arc filled
    {0, 2, 3, true, false, true},      // 2E set and arc outlined
    {0, 2, 3, true, false, true},      // 2F set and arc filled
    {0, 1, 1, true, false, true},      // 30 rectangle outlined: width and height
    {0, 1, 1, true, false, true},      // 31 rectangle filled
    {0, 2, 2, true, false, true},      // 32 set and rectangle outlined
    {0, 2, 2, true, false, true},      // 33 set and rectangle filled
    {0, 1, kList, true, false, true},  // 34 polygon outlined: the vertices
    {0, 1, kList, true, false, true},  // 35 polygon filled
    {0, 2, kList, true, false, true},  // 36 set and polygon outlined
    {0, 2, kList, true, false, true},  // 37 set and polygon filled
    {0, 0, 2, true, false, false},     // 38 field: origin and size
    {0, 0, 0, false, true, true},      // 39 incremental point: packed colour bits
    {0, 1, 1, true, true, true},       // 3A incremental line: the step, packed moves
    {0, 1, 1, true, true, true},       // 3B incremental polygon filled
    {0, 0, 3, false, false, false},    // 3C set colour: up to three colour bytes
    {0, 0, 2, false, false, false},    // 3D wait: the time
    {0, 1, 1, false, false, false},    // 3E select colour: the colour map index
    {0, 0, 4, false, false, false},    // 3F blink
}};
// clang-format on

constexpr int kDomain = 0x01, kMinPdis = 4, kMinDrawings = 2;
constexpr int64_t kFirstPdiWithin = 128;

// Whether n operand bytes fit the shape with multi-value length `length`.
bool Fits(const Shape &s, int64_t n, int length) {
    const int64_t unit = s.mv ? length : 1;
    const int64_t rest = n - s.lead;
    if (rest < s.min * unit) return false;
    if (s.tail) return true;
    return rest % unit == 0 && (s.max == kList || rest / unit <= s.max);
}

// The multi-value length a domain byte sets: bits 2-4 give it less one (bit
// 5 is the dimension, bits 0-1 the single-value length).
constexpr int DomainLength(int d) { return ((d >> 2) & 7) + 1; }

class PictureWalk {
public:
    PictureWalk(HeaderView h, bool truncated) : h_(h), truncated_(truncated) {}

    bool Run() {
        const int64_t n = h_.size();
        int64_t end = n;  // trailing NUL (time fill) or SUB padding is a proper end
        while (end > 0 && (h_.at(end - 1) == 0x00 || h_.at(end - 1) == 0x1A)) --end;
        end_ = end;
        while (pos_ < end_) {
            if (!Command()) return false;
        }
        return pdis_ >= kMinPdis && drawings_ >= kMinDrawings && firstPdi_ < kFirstPdiWithin &&
               pdiBytes_ * 8 >= end_ && skipped_ * 2 <= end_;
    }

private:
    // One command at pos_; false where the grammar does not allow it.
    bool Command() {
        const int b = h_.at(pos_);
        if (b >= 0x08 && b <= 0x0D) return Step(1);  // cursor moves, clear screen, CR
        if (b == 0x0E || b == 0x0F) {                // SO and SI: the PDI set or text in GL
            shiftedOut_ = b == 0x0E;
            return Step(1);
        }
        if (b == 0x1E) return Step(1);  // active position home
        if (b == 0x1B) return Escape();
        if (b < 0x20) return false;
        if (b < 0x80) {
            if (!shiftedOut_) return b != 0x7F && Step(1);  // text
            if (b >= 0x40) return false;                    // a data byte where an opcode must stand
            return Instruction(b, 0x40, 0x7F);
        }
        if (b == 0x91) return Extension();
        if (b >= 0xA0 && b < 0xC0) return Instruction(b, 0xC0, 0xFF);
        return false;  // other C1 controls, and GR data as a command byte
    }

    bool Step(int64_t k) {
        pos_ += k;
        return true;
    }

    // An ISO 2022 sequence (a designation): up to three intermediates 20-2F,
    // then a final byte 30-7E.
    bool Escape() {
        int64_t p = pos_ + 1;
        for (int i = 0; i < 3 && h_.at(p) >= 0x20 && h_.at(p) <= 0x2F; ++i) ++p;
        if (p >= end_) return CutShort();
        if (p == pos_ + 1 || h_.at(p) < 0x30 || h_.at(p) > 0x7E) return false;
        pos_ = p + 1;
        return true;
    }

    // The extension marker 91 03, or 91 01 and a block whose 16-bit
    // little-endian length counts its own four bytes.
    bool Extension() {
        const int x = h_.at(pos_ + 1);
        if (x == 0x03) return Step(2);
        if (x != 0x01) return pos_ + 1 >= end_ && CutShort();
        if (pos_ + 3 >= end_) return CutShort();
        const int64_t length = h_.at(pos_ + 2) | h_.at(pos_ + 3) << 8;
        if (length < 4 || length > 0x7FFF) return false;
        if (pos_ + length > end_ && !truncated_) return false;
        skipped_ += length - 4;
        pos_ += length;
        return true;
    }

    // A PDI opcode and its run of operand bytes (lo-hi: 40-7F after a GL
    // opcode, C0-FF after a GR one).
    bool Instruction(int opcode, int lo, int hi) {
        const Shape &shape = kShapes[static_cast<size_t>(opcode & 0x1F)];
        int64_t p = pos_ + 1;
        while (p < end_ && h_.at(p) >= lo && h_.at(p) <= hi) ++p;
        const int64_t operands = p - pos_ - 1;
        int length = mvLength_;
        if ((opcode & 0x1F) == kDomain && operands > 0) length = DomainLength(h_.at(pos_ + 1));
        if (!Fits(shape, operands, length) && !(p >= end_ && CutShort())) return false;
        mvLength_ = length;
        if (firstPdi_ < 0) firstPdi_ = pos_;
        ++pdis_;
        if (shape.draws) ++drawings_;
        pdiBytes_ += p - pos_;
        pos_ = p;
        return true;
    }

    // A command cut by the end: well formed as far as it goes only when the
    // source goes on after the bytes read.
    bool CutShort() {
        pos_ = end_;
        return truncated_ && end_ == h_.size();
    }

    HeaderView h_;
    bool truncated_;
    int64_t end_ = 0, pos_ = 0;
    bool shiftedOut_ = false;
    int mvLength_ = 3;
    int pdis_ = 0, drawings_ = 0;
    int64_t firstPdi_ = -1, pdiBytes_ = 0, skipped_ = 0;
};

}  // namespace

bool IsNaplpsPicture(HeaderView h, bool truncated) {
    if (h.empty() || DetectNaplps(h) == 0) return false;
    return PictureWalk(h, truncated).Run();
}

}  // namespace orv
