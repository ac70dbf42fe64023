// SPDX-License-Identifier: MIT
// Detectors of the families whose tests go beyond a fixed signature, one
// source file per group, in one of the two shapes of detect/detector.h.
#pragma once

#include <cstdint>

#include "detect/detector.h"

namespace orv {

// CAD drawings and exchange files (detect/cad.cpp).
uint16_t DetectDwg(HeaderView h);             // 0x0700 DWG drawing: version string
uint16_t DetectDxf(HeaderView h);             // 0x0800 DXF exchange file, text or binary
uint16_t DetectDwf(HeaderView h);             // 0x1C00 DWF file
uint16_t DetectAutoShadeSlide(HeaderView h);  // 0x1900 AutoShade rendering slide
uint16_t DetectIges(HeaderView h);            // 0x1000 IGES exchange file

// Vector metafiles (detect/metafile.cpp).
uint16_t DetectCgm(HeaderView h);             // 0x0200 CGM in its binary, clear-text or character encoding
uint16_t DetectBinaryMetafile(HeaderView h);  // 0x0300 the suite's binary metafile

// X11 text images (detect/x11_text.cpp).
uint16_t DetectXbm(HeaderView h);  // 0x6C00 X11 bitmap
uint16_t DetectXpm(HeaderView h);  // 0x6D00 X11 pixmap

// Plotter files (detect/hpgl.cpp).
uint16_t DetectHpgl(HeaderView h);  // 0x0F00 HP-GL and HP-GL/2, also among printer escape sequences
// The HP-GL test's reading of a header: whether it accepts it, and how many
// instructions it parsed on the way (escape sequences not counted).
struct HpglReading {
    bool accepted = false;
    int32_t instructions = 0;
};
HpglReading ReadHpgl(HeaderView h);

// Page description and markup (detect/page_description.cpp).
uint16_t DetectPostScript(HeaderView h);   // 0x1800 PostScript or EPS
uint16_t DetectPdf(HeaderView h);          // 0x1400 PDF 1.0 to 1.2
uint16_t DetectInterleaf(HeaderView h);    // 0x2000 Interleaf ASCII document
uint16_t DetectMakerVector(HeaderView h);  // 0x0900 MakerVector graphics

// Further header signatures (detect/misc_header.cpp).
uint16_t DetectEscTransferRaster(HeaderView h);  // 0x0A00 ESC "*t1gW" raster header
uint16_t DetectDigitsHeader(HeaderView h);       // 0x2100 three digits, a space and a digit
uint16_t DetectPrefix01000000(HeaderView h);     // 0x1500 01 00 00 00 and 13 fixed bytes more
uint16_t DetectSrcDocId(HeaderView h);           // 0x6300 "srcdocid:" prefix
uint16_t DetectMacPaint(HeaderView h);           // 0x7300 MacPaint image

// NAPLPS pictures (detect/naplps.cpp).
uint16_t DetectNaplps(HeaderView h);  // 0x1200 NAPLPS picture stream; accepts nearly every header

// Formats inside compound documents (detect/compound_docs.cpp).
uint16_t DetectDesigner(Probe &probe);             // 0x0600 Designer drawing
uint16_t DetectSummaryMarked(Probe &probe);        // 0x7000 compound document with a marked summary stream
uint16_t DetectVisio(Probe &probe);                // 0x1D00 Visio document
uint16_t DetectPerfectOfficeType1(Probe &probe);   // 0x1B00 PerfectOffice product file, product type 1
uint16_t DetectPerfectOfficeType15(Probe &probe);  // 0xE600 PerfectOffice product file, product type 15

// Presentations (detect/presentation.cpp).
uint16_t DetectPresentation(Probe &probe);  // 0xE300 presentation, plain or inside a compound document

// Record chains and ZIP archives (detect/archive.cpp).
uint16_t DetectRecordsOfTypes8To10(
    Probe &probe);                 // 0x2200 (type, word count) records of types 8, 9 and 10 in the stream
uint16_t DetectZip(Probe &probe);  // 0x1F00 ZIP archive

}  // namespace orv
