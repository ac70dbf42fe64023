// SPDX-License-Identifier: MIT
// NAPLPS pictures: a videotex byte stream in which text and Picture
// Description Instructions (PDIs) are interleaved, with C0 and C1 controls,
// SI/SO shifts between the text set and the PDI set, and operands carried in
// data bytes (bit 6 set: 40-7F and C0-FE).
//
// There is no signature to look for. A header is accepted unless it carries
// the extension marker 91 01 or 91 03; then it is walked as a stream with
// extension commands, and rejected when a data byte 40-7F turns up as a
// command byte while the PDI set is shifted in (SO).
#include <array>

#include "detect/detectors.h"
#include "detect/header_view.h"
#include "stream/bytes.h"

namespace orv {

namespace {

// What a read yields at the end of the header or for a byte FF. Its low eight
// bits are all ones, so it passes the data-byte test (bit 6) and every
// "at least C0" test, and it is never a GL byte 20-7F.
constexpr int kEndMarker = 0xFF;

constexpr bool IsDataByte(int v) { return (v & 0x40) != 0; }
constexpr bool IsGl(int v) { return v >= 0x20 && v <= 0x7F; }

// The reads an operand list is made of. A row of a table is up to four of
// them, performed in order.
enum class Op : uint8_t {
    kNone,            // end of the row
    kMv,              // multi-value operand (a coordinate)
    kMvAlways,        // the same, but an end outcome does not stop the row
    kMvIfRead,        // an operand only if the row's previous one was read
    kMvInShiftOut,    // an operand only in SO state
    kMvList,          // operands while they are read
    kDataRun,         // data bytes while they come
    kOptionalData,    // one data byte if one comes
    kColour,          // up to three data bytes
    kAny,             // one byte of any value
    kSkip,            // one byte passed over, FF included
    kDomain,          // the domain byte, which sets the multi-value length
    kTexture,         // a byte, then an operand if it was a data byte
    kSelectColour,    // a byte, then a colour or a mode byte
    kZeroRun,         // a run of 00 bytes
    kShiftOut,        // GL bytes become PDI opcodes
    kShiftIn,         // GL bytes become text
    kAfterControl19,  // one byte unless it is a GL byte
    kExtension,       // the extension command named by the next byte
    kExtensionOr91,   // the same for numbers up to 5D, else two optional data bytes
    kBlock,           // a 16-bit length counting its own four bytes, then the rest
    kUntilNul,        // bytes up to and including a 00
    kUntilDot,        // bytes up to and including a ".", at most 64
    kTriples,         // up to 256 groups of three bytes
    kUntilTilde,      // bytes up to and including a "~"
};

struct Row {
    Op ops[4];
};

using O = Op;

// C0 controls 00-1F.
constexpr std::array<Row, 32> kC0 = [] {
    std::array<Row, 32> t{};
    t[0x00] = {{O::kZeroRun}};
    t[0x0E] = {{O::kShiftOut}};
    t[0x0F] = {{O::kShiftIn}};
    t[0x19] = {{O::kAfterControl19}};
    t[0x1B] = {{O::kExtension}};  // ESC
    t[0x1C] = {{O::kSkip, O::kSkip}};
    t[0x1D] = {{O::kSkip}};
    t[0x1F] = {{O::kDataRun}};
    return t;
}();

// C1 controls 80-9F.
constexpr std::array<Row, 32> kC1 = [] {
    std::array<Row, 32> t{};
    t[0x81 - 0x80] = {{O::kExtension}};
    t[0x91 - 0x80] = {{O::kExtensionOr91}};
    return t;
}();

// PDI opcodes A0-BF (in SO state also as GL 20-3F).
// clang-format off
constexpr std::array<Row, 32> kPdi = {{
    {{O::kDataRun}},                       // A0 reset
    {{O::kDomain, O::kMv}},                // A1 domain
    {{O::kAny, O::kAny, O::kMvInShiftOut}},// A2 text
    {{O::kTexture}},                       // A3 texture
    {{O::kMv}},                            // A4 point set absolute
    {{O::kMv}},                            // A5 point set relative
    {{O::kMv}},                            // A6 point absolute
    {{O::kMv}},                            // A7 point relative
    {{O::kMvList}},                        // A8 line absolute
    {{O::kMvList}},                        // A9 line relative
    {{O::kMv, O::kMv, O::kMvList}},        // AA set and line absolute
    {{O::kMv, O::kMv}},                    // AB set and line relative
    {{O::kMv, O::kMv}},                    // AC arc outlined
    {{O::kMv, O::kMv}},                    // AD arc filled
    {{O::kMv, O::kMv, O::kMv}},            // AE set and arc outlined
    {{O::kMv, O::kMv, O::kMv}},            // AF set and arc filled
    {{O::kMv}},                            // B0 rectangle outlined
    {{O::kMv}},                            // B1 rectangle filled
    {{O::kMv, O::kMv}},                    // B2 set and rectangle outlined
    {{O::kMv, O::kMv}},                    // B3 set and rectangle filled
    {{O::kMvList}},                        // B4 polygon outlined
    {{O::kMvList}},                        // B5 polygon filled
    {{O::kMv, O::kMvList}},                // B6 set and polygon outlined
    {{O::kMvAlways, O::kMvList}},          // B7 set and polygon filled
    {{O::kMv, O::kMvIfRead}},              // B8 field
    {{}},                                  // B9 incremental point
    {{O::kMv, O::kDataRun}},               // BA incremental line
    {{O::kMv, O::kDataRun}},               // BB incremental polygon filled
    {{O::kColour}},                        // BC set colour
    {{O::kOptionalData, O::kOptionalData}},// BD wait
    {{O::kSelectColour}},                  // BE select colour
    {{O::kOptionalData, O::kOptionalData, O::kOptionalData, O::kOptionalData}},  // BF blink
}};
// clang-format on

// Extension commands 0-254, the byte after ESC, 81 or 91.
constexpr int kExtensionCount = 255;
constexpr std::array<Row, kExtensionCount> kExtensions = [] {
    std::array<Row, kExtensionCount> t{};
    for (auto &row : t) row = {{O::kOptionalData}};
    auto set = [&t](std::initializer_list<int> numbers, Row row) {
        for (int x : numbers) t[static_cast<size_t>(x)] = row;
    };
    set({1}, {{O::kBlock}});
    set({2}, {{O::kUntilNul}});
    set({6}, {{O::kUntilDot}});
    set({9}, {{O::kMv, O::kMvList}});
    set({14, 32, 71, 72, 73, 74}, {{O::kMv, O::kMv, O::kMv}});
    set({15, 20}, {{O::kColour}});
    set({16, 21, 60}, {{O::kMv, O::kMv}});
    set({30}, {{O::kDataRun}});
    set({35, 36, 44, 45, 54, 80}, {{O::kSkip}});
    set({37}, {{O::kAny, O::kMv}});
    set({39}, {{O::kAny, O::kAny, O::kAny}});
    set({43}, {{O::kOptionalData, O::kOptionalData}});
    set({47}, {{O::kColour, O::kColour}});
    set({56}, {{O::kTriples}});
    set({65}, {{O::kUntilTilde}});
    set({3, 4, 5, 8, 10, 11, 12, 13, 17, 18, 19, 26, 27, 28, 29, 31, 33, 34, 38, 40, 41, 42, 46, 48, 62, 63},
        {{}});
    return t;
}();

// Outcome of a multi-value operand.
enum class Mv { kRead, kAbsent, kEnd };

class PictureParse {
public:
    explicit PictureParse(HeaderView header) : h_(header) {}

    bool MarkerPresent() {
        // Neighbouring pairs up to the first FF, which ends the prescan as the
        // end of the header does: a 91 whose next byte, before that bound,
        // is 01 or 03.
        int64_t end = h_.find(kEndMarker, 0, h_.size());
        if (end < 0) end = h_.size();
        for (int64_t p = h_.find(0x91, 0, end - 1); p >= 0; p = h_.find(0x91, p + 1, end - 1)) {
            const int b = h_.at(p + 1);
            if (b == 0x01 || b == 0x03) return true;
        }
        return false;
    }

    // The extended-mode parse from the first byte: 1 accepted, 0 rejected.
    uint16_t Run() {
        cursor_ = 0;
        shiftedOut_ = false;
        mvLength_ = 3;
        for (;;) {
            if (!Remaining()) return 1;
            const int b = Read();
            if (b == kEndMarker) return 1;
            if (b < 0x20) {
                Perform(kC0[static_cast<size_t>(b)]);
            } else if (b < 0x80) {
                if (!shiftedOut_) {
                    TextRun();
                } else if (b < 0x40) {
                    Perform(kPdi[static_cast<size_t>(b - 0x20)]);
                } else {
                    return 0;  // a data byte where an opcode must stand
                }
            } else if (b < 0xA0) {
                Perform(kC1[static_cast<size_t>(b - 0x80)]);
            } else if (b < 0xC0) {
                Perform(kPdi[static_cast<size_t>(b - 0xA0)]);
            } else {
                return 1;  // GR data as a command byte ends the parse
            }
        }
    }

private:
    bool Remaining() const { return cursor_ < h_.size(); }

    // One byte, or the end marker at the end (the cursor then stays) or for
    // a byte FF (which stays consumed).
    int Read() {
        if (!Remaining()) return kEndMarker;
        return h_.at(cursor_++);
    }

    // Only ever right after a read that consumed a byte other than FF.
    void StepBack() { --cursor_; }

    void Skip() {
        if (Remaining()) ++cursor_;
    }

    // Text in SI state: the command byte and at most 253 more GL bytes.
    void TextRun() {
        for (int i = 0; i < 253; ++i) {
            const int v = Read();
            if (v == kEndMarker) return;
            if (!IsGl(v)) {
                StepBack();
                return;
            }
        }
    }

    // Two bytes, a third if it is a data byte, and for the lengths 4, 5 and 8
    // the rest of the operand whatever its bytes are. Only the length
    // matters here, not the coordinate it encodes.
    Mv MultiValue() {
        int v = Read();
        if (v == kEndMarker) return Mv::kEnd;
        if (!IsDataByte(v)) {
            StepBack();
            return Mv::kAbsent;
        }
        if (Read() == kEndMarker) return Mv::kEnd;
        v = Read();
        if (v == kEndMarker) return Mv::kEnd;
        if (!IsDataByte(v)) StepBack();
        const int more = mvLength_ == 4 ? 1 : mvLength_ == 5 ? 2 : mvLength_ == 8 ? 5 : 0;
        for (int i = 0; i < more; ++i)
            if (Read() == kEndMarker) return Mv::kEnd;
        return Mv::kRead;
    }

    void DataRun() {
        for (;;) {
            const int v = Read();
            if (v == kEndMarker) return;
            if (!IsDataByte(v)) {
                StepBack();
                return;
            }
        }
    }

    void OptionalData() {
        if (!IsDataByte(Read())) StepBack();
    }

    void Colour() {
        for (int i = 0; i < 3; ++i) {
            const int v = Read();
            if (v == kEndMarker) return;
            if (!IsDataByte(v)) {
                StepBack();
                return;
            }
        }
    }

    // Reads until `stop` has been read or the end marker comes, at most
    // `limit` bytes.
    void ReadThrough(int stop, int limit) {
        for (int i = 0; i < limit; ++i) {
            const int v = Read();
            if (v == kEndMarker || v == stop) return;
        }
    }

    void Extension(int x) { Perform(kExtensions[static_cast<size_t>(x)]); }

    // Performs a row; it stops early where an operand or a byte of any value
    // meets the end marker (unless the row's op says otherwise).
    void Perform(const Row &row) {
        Mv last = Mv::kRead;
        for (Op op : row.ops) {
            if (op == O::kNone) return;
            if (!Step(op, last)) return;
        }
    }

    // One read of a row; false ends the row.
    bool Step(Op op, Mv &last) {
        switch (op) {
            case O::kNone: return false;
            case O::kMv: last = MultiValue(); return last != Mv::kEnd;
            case O::kMvAlways: last = MultiValue(); return true;
            case O::kMvIfRead:
                if (last != Mv::kRead) return false;
                last = MultiValue();
                return last != Mv::kEnd;
            case O::kMvInShiftOut:
                if (!shiftedOut_) return true;
                last = MultiValue();
                return last != Mv::kEnd;
            case O::kMvList:
                do last = MultiValue();
                while (last == Mv::kRead);
                return last != Mv::kEnd;
            case O::kDataRun: DataRun(); return true;
            case O::kOptionalData: OptionalData(); return true;
            case O::kColour: Colour(); return true;
            case O::kAny: return Read() != kEndMarker;
            case O::kSkip: Skip(); return true;
            case O::kDomain: {
                const int d = Read();
                if (d == kEndMarker) return false;
                // Bits 2-5 give the multi-value length less one; bits 0-1
                // (the single-value length) are not needed.
                mvLength_ = ((d >> 2) & 15) + 1;
                return true;
            }
            case O::kTexture:
                if (!Remaining()) return true;
                if (IsDataByte(Read())) last = MultiValue();
                return true;
            case O::kSelectColour: {
                if (Read() == kEndMarker) return false;
                const int v = Read();
                if (v == 0xBC) {
                    Colour();
                } else if (v >= 0xC0) {
                    if (Read() < 0xC0) StepBack();
                } else {
                    StepBack();
                }
                return true;
            }
            case O::kZeroRun:
                for (;;) {
                    const int v = Read();
                    if (v == kEndMarker) return true;
                    if (v != 0x00) {
                        StepBack();
                        return true;
                    }
                }
            case O::kShiftOut: shiftedOut_ = true; return true;
            case O::kShiftIn: shiftedOut_ = false; return true;
            case O::kAfterControl19:
                if (IsGl(Read())) StepBack();
                return true;
            case O::kExtension: {
                const int x = Read();
                if (x != kEndMarker) Extension(x);
                return true;
            }
            case O::kExtensionOr91: {
                const int x = Read();
                if (x == kEndMarker) return true;
                if (x <= 0x5D) {
                    Extension(x);
                } else {
                    OptionalData();
                    OptionalData();
                }
                return true;
            }
            case O::kBlock: {
                const int lo = Read();
                if (lo == kEndMarker) return false;
                const int hi = Read();
                if (hi == kEndMarker) return false;
                // The length is signed and counts its own four bytes.
                const uint8_t stored[2] = {static_cast<uint8_t>(lo), static_cast<uint8_t>(hi)};
                const int length = static_cast<int16_t>(LoadLe16(stored));
                ReadThrough(-1, length - 4);
                return true;
            }
            case O::kUntilNul:
                // A byte FF does not stop this search; only a 00 or the end.
                while (Remaining())
                    if (h_.at(cursor_++) == 0x00) break;
                return true;
            case O::kUntilDot: ReadThrough('.', 64); return true;
            case O::kTriples:
                for (int i = 0; i < 256 * 3; ++i)
                    if (Read() == kEndMarker) return false;
                return true;
            case O::kUntilTilde:
                // Ends at the end of the header, where every read is the end marker.
                for (;;) {
                    const int v = Read();
                    if (v == kEndMarker || v == '~') return true;
                }
        }
        return false;
    }

    HeaderView h_;
    int32_t cursor_ = 0;
    bool shiftedOut_ = false;
    int mvLength_ = 3;  // 1 to 16, set by the domain instruction
};

}  // namespace

uint16_t DetectNaplps(HeaderView h) {
    PictureParse parse(h);
    if (!parse.MarkerPresent()) return 1;
    return parse.Run();
}

}  // namespace orv
