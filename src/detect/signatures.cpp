// SPDX-License-Identifier: MIT
// Each test states the header length below which it answers 0 ("needs"); a
// test that looks further checks those bytes through the view as well.
#include "detect/signatures.h"

#include "detect/header_view.h"

namespace orv {

uint16_t DetectBitmap(HeaderView h) { return h.startsWith("BM") || h.startsWith("BA") ? 1 : 0; }

// "GIF" alone is not enough: the version and the screen size must follow.
uint16_t DetectGif(HeaderView h) { return h.size() >= 9 && h.startsWith("GIF") ? 1 : 0; }

// The version word is the result, so 00 01 gives 0x0100.
uint16_t DetectPhotoshop(HeaderView h) {
    if (h.size() < 6 || !h.startsWith("8BPS")) return 0;
    return h.le16(4);
}

// Version 1 with a header of 8 or 9 words; bytes 0 and 2 are not examined.
uint16_t DetectGemRaster(HeaderView h) {
    return h.size() >= 8 && h.at(1) == 0x01 && (h.at(3) == 0x08 || h.at(3) == 0x09) ? 1 : 0;
}

uint16_t DetectJpeg(HeaderView h) { return h.startsWith("\xFF\xD8") ? 1 : 0; }

uint16_t DetectFfRun(HeaderView h) {
    if (h.size() < 33) return 0;
    for (int i = 0; i < 32; ++i)
        if (h.at(i) != 0xFF) return 0;
    return h.at(32) != 0xFF ? 1 : 0;
}

uint16_t DetectPcx(HeaderView h) {
    return h.size() >= 4 && h.at(0) == 0x0A && OneOf(h.at(1), {0, 2, 3, 4, 5}) ? 1 : 0;
}

uint16_t DetectPng(HeaderView h) { return h.startsWith("\x89PNG\r\n\x1A\n") ? 1 : 0; }

uint16_t DetectSunRaster(HeaderView h) { return h.size() >= 32 && h.startsWith("\x59\xA6\x6A\x95") ? 1 : 0; }

uint16_t DetectTiff(HeaderView h) {
    return h.size() >= 8 && (h.startsWith("II\x2A\x00") || h.startsWith("MM\x00\x2A")) ? 1 : 0;
}

// Version 7 dump; each test reads the low byte of a big-endian 32-bit field.
// 24 bits per pixel unit and per scanline pad are refused.
uint16_t DetectXWindowDump(HeaderView h) {
    if (h.size() < 100) return 0;
    return h.at(7) == 7 && h.at(11) <= 2 && OneOf(h.at(15), {1, 2, 4, 8, 16, 24, 32}) &&
                   OneOf(h.at(35), {8, 16, 32}) && OneOf(h.at(43), {8, 16, 32}) && OneOf(h.at(55), {0, 3, 4})
               ? 1
               : 0;
}

uint16_t DetectWord50C3(HeaderView h) { return h.startsWith("\x50\xC3") ? 1 : 0; }

// A Windows icon directory (reserved 0, type 1), or an OS/2 bitmap array
// whose first member is an icon ("IC") or colour icon ("CI").
uint16_t DetectIcon(HeaderView h) {
    if (h.size() < 4) return 0;
    if (h.startsWith("\x00\x00\x01\x00")) return 1;
    return h.startsWith("BA") && (h.equals(14, "IC") || h.equals(14, "CI")) ? 1 : 0;
}

uint16_t DetectScitexCt(HeaderView h) { return h.equals(80, "CT") ? 1 : 0; }

uint16_t DetectSgi(HeaderView h) { return h.startsWith("\x01\xDA") ? 1 : 0; }

// "RIFF" then the form type "VKP" or "vkp" and a version character; a file
// that starts "WL" is the family's older form, which no built-in record takes.
uint16_t DetectRiffDrawing(HeaderView h) {
    if (h.size() < 12) return 0;
    if (h.startsWith("RIFF")) {
        if (!h.equals(8, "VKP") && !h.equals(8, "vkp")) return 0;
        switch (h.at(11)) {
            case ' ': return 3;
            case '4': return 4;
            case '5': return 5;
            case '6': return 6;
            case '7': return 7;
            case '8': return 8;
            default: return 0;
        }
    }
    return h.startsWith("WL") ? 0xFFFE : 0;
}

uint16_t DetectNever(HeaderView) { return 0; }

// Byte 7 is the subtype; 01 is reported as 0xFFFF, so that only a record of
// subtype 0 accepts it.
uint16_t DetectPrefix01FF(HeaderView h) {
    if (h.size() < 8) return 0;
    if (h.at(0) != 0x01 || h.at(1) != 0xFF || h.at(3) != 0x04 || h.at(4) != 0x03) return 0;
    int b7 = h.at(7);
    return b7 == 0x01 ? 0xFFFF : static_cast<uint16_t>(b7);
}

uint16_t DetectPrefix0112Or010A(HeaderView h) {
    if (h.size() < 4 || h.at(0) != 0x01) return 0;
    return (h.at(1) == 0x12 && h.at(3) == 0x04) || (h.at(1) == 0x0A && h.at(3) == 0x02) ? 1 : 0;
}

uint16_t DetectPrefixFFFF(HeaderView h) {
    return h.size() >= 8 && h.startsWith("\xFF\xFF") && (h.at(6) == 0x00 || h.at(6) == 0x02) ? 1 : 0;
}

uint16_t DetectTagFalcTpltSmbl(HeaderView h) {
    return h.startsWith("Falc") || h.startsWith("tplt") || h.startsWith("smbl") ? 1 : 0;
}

uint16_t DetectTagHgb3(HeaderView h) { return h.startsWith("HGB3") ? 1 : 0; }

uint16_t DetectD3A8A8At2(HeaderView h) { return h.equals(2, "\xD3\xA8\xA8") ? 1 : 0; }

// A PICT file's picture opcodes start at 512 (after the 512-byte file
// header) with the picture size and frame, then the version opcode: 11 02 FF
// (version 2) or 11 01. A MacBinary header (byte 0 is 00, byte 1 the name
// length) puts it 128 bytes further on. Zero bytes before the opcode are
// padding.
uint16_t DetectPict(HeaderView h) {
    const int32_t n = h.size();
    if (n < 523) return 0;
    uint16_t result = 0;
    int32_t start = 522;
    for (int pass = 0; pass < 2; ++pass) {
        const int64_t nonzero = h.findNot(0x00, start, n);
        const int32_t i = nonzero >= 0 ? static_cast<int32_t>(nonzero) : n;
        if (i > n - 2) return 0;
        if (h.equals(i, "\x11\x02\xFF") || h.equals(i, "\x11\x01")) result = 1;
        if (pass == 0 && h.at(0) == 0x00 && h.at(1) != 0x00) {
            start = 650;
            continue;
        }
        break;
    }
    return result;
}

// A chain of (type, length, data) records: type 01 records, and type 02
// records whose first data byte is 00, 01 or 04, are stepped over; a type 02
// record whose data is 02 7E ends the test with a match. A record whose length
// byte or examined data byte lies past the header gives 0.
uint16_t DetectRecordsOfTypes1And2(HeaderView h) {
    const int32_t n = h.size();
    int32_t offset = 0;
    while (offset < n) {
        int t = h.at(offset);
        int length = h.at(offset + 1);
        if (length < 0) return 0;
        if (t == 0x02) {
            int x = h.at(offset + 2);
            if (x == 0x02) return length == 0x02 && h.at(offset + 3) == 0x7E ? 1 : 0;
            if (x != 0x00 && x != 0x01 && x != 0x04) return 0;
        } else if (t != 0x01) {
            return 0;
        }
        offset += 2 + length;
    }
    return 1;
}

// Placeable key, an enhanced metafile's " EMF" signature at 40, or a
// standard metafile header (type 1 or 2, header size 9 words).
uint16_t DetectWindowsMetafile(HeaderView h) {
    if (h.size() < 40) return 0;
    if (h.startsWith("\xD7\xCD\xC6\x9A")) return 1;
    if (h.equals(40, " EMF")) return 1;
    return (h.at(0) == 0x01 || h.at(0) == 0x02) && h.at(1) == 0x00 && h.equals(2, "\x09\x00") ? 1 : 0;
}

uint16_t DetectDebr(HeaderView h) { return h.equals(4, "DEBR\x40\x00\x04\x00") ? 1 : 0; }

uint16_t DetectPrefixDCFE(HeaderView h) {
    if (h.startsWith("\xDC\xFE\xD2\x01")) return 1;
    if (h.startsWith("\xDC\xFE\x18\x02")) return 2;
    return 0;
}

uint16_t DetectTagShow(HeaderView h) { return h.startsWith("SHOW") ? 1 : 0; }

uint16_t DetectTagHgb1(HeaderView h) { return h.startsWith("HGB1") ? 1 : 0; }

// Targa has no magic: the fields of its 18-byte header must be plausible.
uint16_t DetectTarga(HeaderView h) {
    if (h.size() < 18) return 0;
    int mapType = h.at(1);
    if (mapType != 0 && mapType != 1) return 0;
    if (!OneOf(h.at(2), {0, 1, 2, 3, 9, 10, 11})) return 0;
    if (mapType == 0) {
        for (int i = 3; i <= 7; ++i)
            if (h.at(i) != 0) return 0;
    } else if (!OneOf(h.at(7), {15, 16, 24, 32})) {
        return 0;
    }
    return h.at(16) != 0 && h.at(17) <= 32 ? 1 : 0;
}

}  // namespace orv
