// The fixed signature tests on the header bytes: Header-kind detectors whose
// whole test is a handful of bytes at known offsets.
#pragma once

#include <cstdint>

#include "stream/byte_stream.h"

namespace orv {

#define ORV_SIGNATURE(name) uint16_t name(const uint8_t *header, int32_t headerLength, ByteStream *stream)
ORV_SIGNATURE(DetectBitmap);          // 0x6100
ORV_SIGNATURE(DetectGif);             // 0x6200
ORV_SIGNATURE(DetectPhotoshop);       // 0x6F00
ORV_SIGNATURE(DetectGemRaster);       // 0x6400
ORV_SIGNATURE(DetectJpeg);            // 0x6500
ORV_SIGNATURE(DetectFfRun);           // 0x6600
ORV_SIGNATURE(DetectPcx);             // 0x6700
ORV_SIGNATURE(DetectPng);             // 0x6800
ORV_SIGNATURE(DetectSunRaster);       // 0x6900
ORV_SIGNATURE(DetectTiff);            // 0x6B00
ORV_SIGNATURE(DetectXWindowDump);     // 0x6E00
ORV_SIGNATURE(DetectWord50C3);        // 0x7100
ORV_SIGNATURE(DetectIcon);            // 0x7200
ORV_SIGNATURE(DetectScitexCt);        // 0x7400
ORV_SIGNATURE(DetectSgi);             // 0x7500
ORV_SIGNATURE(DetectRiffDrawing);     // 0x0100
ORV_SIGNATURE(DetectNever);           // 0x0400
ORV_SIGNATURE(DetectFixed0500);       // 0x0500
ORV_SIGNATURE(DetectFixed0B00);       // 0x0B00
ORV_SIGNATURE(DetectFixed0C00);       // 0x0C00
ORV_SIGNATURE(DetectTagFalcTpltSmbl); // 0x0D00
ORV_SIGNATURE(DetectTagHgb3);         // 0x0E00
ORV_SIGNATURE(DetectFixed1100);       // 0x1100
ORV_SIGNATURE(DetectPict);            // 0x1300
ORV_SIGNATURE(DetectRecordWalk);      // 0x1600
ORV_SIGNATURE(DetectWindowsMetafile); // 0x1A00
ORV_SIGNATURE(DetectDebr);            // 0xE100
ORV_SIGNATURE(DetectFixedE200);       // 0xE200
ORV_SIGNATURE(DetectTagShow);         // 0xE400
ORV_SIGNATURE(DetectTagHgb1);         // 0xE500
ORV_SIGNATURE(DetectTarga);           // 0x6A00
#undef ORV_SIGNATURE

}  // namespace orv
