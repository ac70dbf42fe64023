// SPDX-License-Identifier: MIT
// Further header tests: four fixed prefixes and MacPaint's packed rows.
#include <cstdint>

#include "detect/detectors.h"
#include "detect/header_view.h"

namespace orv {

namespace {

// MacPaint rows are 576 one-bit pixels, 72 bytes unpacked, PackBits-coded.
constexpr int32_t kMacPaintRowBytes = 72;
constexpr int kMacPaintRowsChecked = 5;

// Walks the PackBits count bytes from `start` and succeeds when the first
// five rows unpack to exactly 72 bytes each. Only count bytes are read; a run
// reaching past the header is counted, and the walk ends after it.
bool MacPaintRowsFrom(const HeaderView &h, int64_t start) {
    if (!h.has(start)) return false;
    int rows = 0;
    int32_t count = 0;
    int64_t p = start;
    while (h.has(p) && rows < kMacPaintRowsChecked) {
        const int b = static_cast<int8_t>(h.at(p));  // NOLINT(bugprone-signed-char-misuse): a signed count
        if (b >= 0) {
            count += b + 1;  // literal run: count byte and b + 1 bytes
            p += b + 2;
        } else {
            count += 1 - b;  // repeat run: count byte and one byte; -128 is 129
            p += 2;
        }
        if (count == kMacPaintRowBytes) {
            ++rows;
            count = 0;
        } else if (count > kMacPaintRowBytes) {
            return false;
        }
    }
    return rows == kMacPaintRowsChecked;
}

}  // namespace

// ESC "*t1gW": needs one byte beyond the six it compares.
uint16_t DetectEscTransferRaster(HeaderView h) { return h.size() >= 7 && h.startsWith("\x1B*t1gW") ? 1 : 0; }

// Three digits, a space and a digit; the three-digit number is the subtype,
// so 000 is not recognised and values above 255 only match a record of
// subtype 0.
uint16_t DetectDigitsHeader(HeaderView h) {
    if (!h.has(0, 5)) return 0;
    if (!IsDigit(h.at(0)) || !IsDigit(h.at(1)) || !IsDigit(h.at(2)) || h.at(3) != ' ' || !IsDigit(h.at(4)))
        return 0;
    return static_cast<uint16_t>((h.at(0) - '0') * 100 + (h.at(1) - '0') * 10 + (h.at(2) - '0'));
}

uint16_t DetectPrefix01000000(HeaderView h) {
    static constexpr uint8_t kPrefix[17] = {0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x08, 0x00, 0x44,
                                            0x00, 0x00, 0x00, 0x00, 0x0C, 0x7F, 0x09, 0x06};
    return h.startsWith(kPrefix, sizeof kPrefix) ? 1 : 0;
}

uint16_t DetectSrcDocId(HeaderView h) { return h.startsWith("srcdocid:") ? 1 : 0; }

// MacPaint has no magic number: byte 0 (the version's high byte) is zero and
// the image rows decode to the right width, from 512 after the pattern block,
// or from 640 behind a 128-byte prefix.
uint16_t DetectMacPaint(HeaderView h) {
    if (h.at(0) != 0) return 0;
    return MacPaintRowsFrom(h, 512) || MacPaintRowsFrom(h, 640) ? 1 : 0;
}

}  // namespace orv
