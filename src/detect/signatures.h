// SPDX-License-Identifier: MIT
// The fixed signature tests on the header bytes: Header-kind detectors whose
// whole test is a handful of bytes at known offsets.
#pragma once

#include <cstdint>

#include "detect/header_view.h"

namespace orv {

uint16_t DetectBitmap(HeaderView h);               // 0x6100
uint16_t DetectGif(HeaderView h);                  // 0x6200
uint16_t DetectPhotoshop(HeaderView h);            // 0x6F00
uint16_t DetectGemRaster(HeaderView h);            // 0x6400
uint16_t DetectJpeg(HeaderView h);                 // 0x6500
uint16_t DetectFfRun(HeaderView h);                // 0x6600
uint16_t DetectPcx(HeaderView h);                  // 0x6700
uint16_t DetectPng(HeaderView h);                  // 0x6800
uint16_t DetectSunRaster(HeaderView h);            // 0x6900
uint16_t DetectTiff(HeaderView h);                 // 0x6B00
uint16_t DetectXWindowDump(HeaderView h);          // 0x6E00
uint16_t DetectWord50C3(HeaderView h);             // 0x7100
uint16_t DetectIcon(HeaderView h);                 // 0x7200
uint16_t DetectScitexCt(HeaderView h);             // 0x7400
uint16_t DetectSgi(HeaderView h);                  // 0x7500
uint16_t DetectRiffDrawing(HeaderView h);          // 0x0100
uint16_t DetectNever(HeaderView h);                // 0x0400
uint16_t DetectPrefix01FF(HeaderView h);           // 0x0500 01 FF ?? 04 03, subtype at byte 7
uint16_t DetectPrefix0112Or010A(HeaderView h);     // 0x0B00 01 12 ?? 04 or 01 0A ?? 02
uint16_t DetectPrefixFFFF(HeaderView h);           // 0x0C00 FF FF, byte 6 00 or 02
uint16_t DetectTagFalcTpltSmbl(HeaderView h);      // 0x0D00
uint16_t DetectTagHgb3(HeaderView h);              // 0x0E00
uint16_t DetectD3A8A8At2(HeaderView h);            // 0x1100 D3 A8 A8 at offset 2
uint16_t DetectPict(HeaderView h);                 // 0x1300
uint16_t DetectRecordsOfTypes1And2(HeaderView h);  // 0x1600 (type, length) records of types 1 and 2 in the header
uint16_t DetectWindowsMetafile(HeaderView h);      // 0x1A00
uint16_t DetectDebr(HeaderView h);                 // 0xE100
uint16_t DetectPrefixDCFE(HeaderView h);           // 0xE200 DC FE D2 01 or DC FE 18 02
uint16_t DetectTagShow(HeaderView h);              // 0xE400
uint16_t DetectTagHgb1(HeaderView h);              // 0xE500
uint16_t DetectTarga(HeaderView h);                // 0x6A00

}  // namespace orv
