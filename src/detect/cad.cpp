// SPDX-License-Identifier: MIT
// CAD drawings and exchange files: DWG, DXF (text and binary), DWF,
// AutoShade slides and IGES.
#include <cstdint>

#include "detect/detectors.h"
#include "detect/header_view.h"

namespace orv {

namespace {

// The leading decimal number of the `length` bytes at `offset`: white space
// (the isspace set) skipped, an optional sign, then digits up to the first
// non-digit; no digits give 0. A value outside the signed 32-bit range
// saturates, so a long run of digits can never wrap round to 0, 999 or a
// plausible sequence number.
int32_t LeadingNumber(const HeaderView &h, int64_t offset, int64_t length) {
    int64_t p = offset;
    const int64_t end = offset + length;
    while (p < end && IsSpace(h.at(p))) ++p;
    bool negative = false;
    if (p < end && (h.at(p) == '+' || h.at(p) == '-')) {
        negative = h.at(p) == '-';
        ++p;
    }
    constexpr int64_t kLimit = int64_t{INT32_MAX} + 1;  // magnitude of INT32_MIN
    int64_t magnitude = 0;
    for (; p < end && IsDigit(h.at(p)); ++p) {
        magnitude = magnitude * 10 + (h.at(p) - '0');
        if (magnitude > kLimit) magnitude = kLimit;  // stays saturated
    }
    if (negative) return static_cast<int32_t>(-magnitude);
    return magnitude > INT32_MAX ? INT32_MAX : static_cast<int32_t>(magnitude);
}

// One line of a DXF header: where its text lies and whether a line break
// ended it.
struct DxfLine {
    int64_t start = 0;
    int64_t length = 0;
    bool complete = false;
};

// The DXF reader's line buffer holds 134 characters; a line that fills it is
// cut there (incomplete) and its remainder is what the next read returns.
constexpr int64_t kDxfLineBuffer = 134;

// Reads the line at *pos and moves *pos past it and its line break. A break
// is CR, LF, CR LF or LF CR: one CR or LF, plus the other kind directly
// after it; CR CR is two breaks.
DxfLine DxfReadLine(const HeaderView &h, int64_t *pos) {
    DxfLine line;
    line.start = *pos;
    int64_t p = *pos;
    const int64_t end = h.findEither('\r', '\n', p, p + kDxfLineBuffer);
    if (end >= 0) {
        line.length = end - p;
        const int c = h.at(end);
        p = end + 1;
        const int partner = c == '\r' ? '\n' : '\r';  // NOLINT(bugprone-signed-char-misuse): ASCII literals
        if (h.at(p) == partner) ++p;
        line.complete = true;
    } else {
        // No break within the buffer's reach: what is left, at most a full
        // buffer, incomplete.
        const int64_t left = p < h.size() ? h.size() - p : 0;
        line.length = left < kDxfLineBuffer ? left : kDxfLineBuffer;
        p += line.length;
    }
    *pos = p;
    return line;
}

// "SECTION" somewhere in the header.
bool HasSection(const HeaderView &h) {
    for (int64_t at = h.find('S', 0, h.size()); at >= 0; at = h.find('S', at + 1, h.size()))
        if (h.equals(at, "SECTION")) return true;
    return false;
}

int32_t DxfGroupCode(const HeaderView &h, const DxfLine &line) {
    return LeadingNumber(h, line.start, line.length);
}

// The 80-column IGES line at `offset`: section letter in column 73, sequence
// number in columns 74 to 80.
struct IgesLine {
    int letter;
    int32_t number;
};

IgesLine IgesParse(const HeaderView &h, int64_t offset) {
    return {h.at(offset + 72), LeadingNumber(h, offset + 73, 7)};
}

constexpr int64_t kIgesLine = 80;

// Skips one line end at p: CR LF or LF CR, else a single CR or LF, else
// nothing (fixed-length records without breaks).
int64_t IgesSkipLineEnd(const HeaderView &h, int64_t p) {
    const int a = h.at(p), b = h.at(p + 1);
    if ((a == '\r' && b == '\n') || (a == '\n' && b == '\r')) return p + 2;
    if (a == '\r' || a == '\n') return p + 1;
    return p;
}

}  // namespace

// The version string opens the file; later releases (AC1015 on) are not
// claimed.
uint16_t DetectDwg(HeaderView h) {
    struct Version {
        const char *text;
        uint16_t subtype;
    };
    static constexpr Version kVersions[] = {
        {"AC1006", 10}, {"AC1009", 12}, {"AC1012", 13}, {"AC1013", 14}, {"AC1014", 14},
    };
    for (const Version &v : kVersions)
        if (h.equals(0, v.text, 6)) return v.subtype;
    return 0;
}

// Binary DXF opens with its sentinel. A text DXF is pairs of lines, a group
// code then its value; comments (999) and other code-0 groups may come before
// the first "SECTION". Any other group code first means it is not DXF.
uint16_t DetectDxf(HeaderView h) {
    if (h.startsWith("AutoCAD Binary DXF")) return 1;
    int64_t pos = 0;
    DxfLine codeLine = DxfReadLine(h, &pos);
    int32_t code = codeLine.complete ? DxfGroupCode(h, codeLine) : 0;
    if (!h.has(pos) || !codeLine.complete) return 0;
    // Needed: a text DXF opens with group code 0 or 999, and is accepted
    // only at a "SECTION" value line, which lies in the header. Most headers
    // fail the first; of the rest most have no "SECTION" at all, and the
    // line walk below costs more than looking for it.
    if ((code != 0 && code != 999) || !HasSection(h)) return 0;
    for (;;) {
        if (!codeLine.complete) return 0;
        if (code != 0 && code != 999) return 0;
        const DxfLine value = DxfReadLine(h, &pos);
        if (value.complete && code == 0 && value.length >= 7 && h.equals(value.start, "SECTION")) return 1;
        if (!h.has(pos)) return 0;  // no group-code line left, so none to pair
        codeLine = DxfReadLine(h, &pos);
        if (codeLine.complete) code = DxfGroupCode(h, codeLine);
        if (!h.has(pos)) return 0;
    }
}

uint16_t DetectDwf(HeaderView h) { return h.startsWith("(DWF V") ? 1 : 0; }

// The title is compared without regard to case; a NUL among the 25 bytes
// cannot match, since the title holds none.
uint16_t DetectAutoShadeSlide(HeaderView h) {
    static constexpr char kTitle[] = "AUTOSHADE RENDERING SLIDE";
    return h.equalsNoCase(0, kTitle, sizeof kTitle - 1) ? 1 : 0;
}

// IGES is 80-column lines: the Start section (letter S) numbered from 1 with
// no gap, then the Global section, whose first line is G 1. Line ends may be
// CR LF, LF CR, CR, LF or absent. A header that runs out inside the Start
// section is taken as IGES.
uint16_t DetectIges(HeaderView h) {
    if (h.size() < kIgesLine) return 0;
    int64_t line = 0;
    if (!h.has(line + kIgesLine, 2)) return 0;
    int64_t next = IgesSkipLineEnd(h, line + kIgesLine);
    IgesLine parsed = IgesParse(h, line);
    int64_t previous = 0;
    while (parsed.letter == 'S') {
        if (int64_t{parsed.number} != previous + 1) return 0;
        previous = parsed.number;
        line = next;
        if (!h.has(line, kIgesLine)) return 1;
        if (!h.has(line + kIgesLine, 2)) return 1;
        next = IgesSkipLineEnd(h, line + kIgesLine);
        parsed = IgesParse(h, line);
    }
    return parsed.letter == 'G' && parsed.number == 1 ? 1 : 0;
}

}  // namespace orv
