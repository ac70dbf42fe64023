#include "front/family_table.h"

#include "detect/detectors.h"
#include "front/signatures.h"

namespace orv {

namespace {
constexpr InputKind H = InputKind::Header;
constexpr InputKind S = InputKind::Stream;
}  // namespace

// The driver takes the first slot of a family, so the second slots of
// 0x0D00, 0x0E00 and 0x1800 are never reached; they are kept so that slot
// numbers stay those hosts and tools know.
constexpr FamilySlot kFamilyTable[kFamilySlotCount] = {
    {0x6100, DetectBitmap, H},           // 0
    {0x6200, DetectGif, H},              // 1
    {0x6F00, DetectPhotoshop, H},        // 2
    {0x6300, DetectSrcDocId, H},         // 3
    {0x6400, DetectGemRaster, H},        // 4
    {0x6500, DetectJpeg, H},             // 5
    {0x6600, DetectFfRun, H},            // 6
    {0x6700, DetectPcx, H},              // 7
    {0x6800, DetectPng, H},              // 8
    {0x6900, DetectSunRaster, H},        // 9
    {0x6B00, DetectTiff, H},             // 10
    {0x6C00, DetectXbm, H},              // 11
    {0x6D00, DetectXpm, H},              // 12
    {0x6E00, DetectXWindowDump, H},      // 13
    {0x7100, DetectWord50C3, H},         // 14
    {0x7200, DetectIcon, H},             // 15
    {0x7400, DetectScitexCt, H},         // 16
    {0x7500, DetectSgi, H},              // 17
    {0x0100, DetectRiffDrawing, H},      // 18
    {0x0200, DetectCgm, H},              // 19
    {0x0300, DetectBinaryMetafile, H},   // 20
    {0x0400, DetectNever, H},            // 21
    {0x2200, DetectRecordChain, S},      // 22
    {0x0500, DetectFixed0500, H},        // 23
    {0x0600, DetectDesigner, S},         // 24
    {0x1C00, DetectDwf, H},              // 25
    {0x0700, DetectDwg, H},              // 26
    {0x0800, DetectDxf, H},              // 27
    {0x0900, DetectMakerVector, H},      // 28
    {0x0A00, DetectEscTransferRaster, H},// 29
    {0x0B00, DetectFixed0B00, H},        // 30
    {0x0C00, DetectFixed0C00, H},        // 31
    {0x0D00, DetectTagFalcTpltSmbl, H},  // 32
    {0x0D00, DetectTagFalcTpltSmbl, H},  // 33
    {0x0E00, DetectTagHgb3, H},          // 34
    {0x0E00, DetectTagHgb3, H},          // 35
    {0x0F00, DetectHpgl, H},             // 36
    {0x2000, DetectInterleaf, H},        // 37
    {0x1000, DetectIges, H},             // 38
    {0x1100, DetectFixed1100, H},        // 39
    {0x1300, DetectPict, H},             // 40
    {0x1400, DetectPdf, H},              // 41
    {0x1500, DetectFixed1500, H},        // 42
    {0x1600, DetectRecordWalk, H},       // 43
    {0x1800, DetectPostScript, H},       // 44
    {0x1800, DetectPostScript, H},       // 45
    {0x1900, DetectAutoShadeSlide, H},   // 46
    {0x1A00, DetectWindowsMetafile, H},  // 47
    {0x1B00, DetectPerfectOfficeType1, S},  // 48
    {0xE100, DetectDebr, H},             // 49
    {0xE200, DetectFixedE200, H},        // 50
    {0xE300, DetectPresentation, S},     // 51
    {0x2100, DetectDigitsHeader, H},     // 52
    {0xE400, DetectTagShow, H},          // 53
    {0xE500, DetectTagHgb1, H},          // 54
    {0xE600, DetectPerfectOfficeType15, S}, // 55
    {0x7000, DetectSummaryMarked, S},    // 56
    {0x1D00, DetectVisio, S},            // 57
    {0x1F00, DetectZip, S},              // 58
    {0x6A00, DetectTarga, H},            // 59
    {0x7300, DetectMacPaint, H},         // 60
    {0x1200, DetectNaplps, H},           // 61: last; accepts nearly every header
};

namespace {

// For each family byte, 1 + the index of the family's first slot, or 0: the
// walk looks a family up for every record, so it is one load, not a search.
constexpr std::array<uint8_t, 256> BuildFamilyIndex() {
    std::array<uint8_t, 256> index{};
    for (int i = kFamilySlotCount - 1; i >= 0; --i) {
        if ((kFamilyTable[i].family & 0xFF) == 0) index[kFamilyTable[i].family >> 8] = static_cast<uint8_t>(i + 1);
    }
    return index;
}
constexpr std::array<uint8_t, 256> kFamilyIndex = BuildFamilyIndex();

}  // namespace

const FamilySlot *FamilyFind(uint16_t family) {
    if ((family & 0xFF) != 0) return nullptr;
    const uint8_t slot = kFamilyIndex[family >> 8];
    return slot == 0 ? nullptr : &kFamilyTable[slot - 1];
}

namespace {

// The order is the precedence between formats for ORVGetFileType: the first
// record accepted wins. Tests overlap (a "BA" bitmap array whose first member
// is an icon passes both 0x6100 and 0x7200), so the order decides; tests
// without a magic number (Targa, MacPaint) come late, and NAPLPS, which
// accepts nearly every header, last. Records with a subtype list the only
// subtypes of their family this entry point reports.
constexpr uint16_t kDefaultCodes[kDefaultTypeCount] = {
    0x6100, 0x7000, 0x6200, 0x6300, 0x6400, 0x6500, 0x6600, 0x6F00, 0x6700, 0x6800,  //  0- 9
    0x6900, 0x7400, 0x7500, 0x6B00, 0x6C00, 0x6D00, 0x6E00, 0x7100, 0x7200, 0x0103,  // 10-19
    0x0104, 0x0105, 0x0106, 0x0107, 0x0108, 0x0200, 0x0305, 0x0307, 0x0400, 0x2200,  // 20-29
    0x0500, 0x0600, 0x1C00, 0x070A, 0x070C, 0x070D, 0x070E, 0x0800, 0x0900, 0x0A00,  // 30-39
    0x0B00, 0x0C00, 0x0D00, 0x0D00, 0x0E00, 0x0E00, 0x0F00, 0x2006, 0x1000, 0x1100,  // 40-49
    0x1300, 0x1400, 0x1500, 0x1600, 0x1800, 0x1800, 0x1900, 0x1A00, 0x1B01, 0x1B02,  // 50-59
    0x1B07, 0xE100, 0xE200, 0xE302, 0xE303, 0xE304, 0xE305, 0xE307, 0xE308, 0x2100,  // 60-69
    0xE400, 0xE500, 0xE600, 0x1D00, 0x1F00, 0x6A00, 0x7300, 0x1200,                  // 70-77
};

constexpr std::array<uint8_t, kDefaultTypeListLength> BuildDefaultList() {
    std::array<uint8_t, kDefaultTypeListLength> bytes{};
    for (int i = 0; i < kDefaultTypeCount; ++i) {
        bytes[i * 4 + 0] = 4;
        bytes[i * 4 + 1] = 0;
        bytes[i * 4 + 2] = static_cast<uint8_t>(kDefaultCodes[i] & 0xFF);
        bytes[i * 4 + 3] = static_cast<uint8_t>(kDefaultCodes[i] >> 8);
    }
    return bytes;
}

}  // namespace

const std::array<uint8_t, kDefaultTypeListLength> kDefaultTypeList = BuildDefaultList();

constexpr std::array<DefaultRecord, kDefaultTypeCount> kDefaultRecords = [] {
    std::array<DefaultRecord, kDefaultTypeCount> records{};
    for (int i = 0; i < kDefaultTypeCount; ++i) {
        const uint8_t slot = kFamilyIndex[kDefaultCodes[i] >> 8];
        if (slot != 0) {
            records[i] = {kFamilyTable[slot - 1].detector, kFamilyTable[slot - 1].inputKind,
                          static_cast<uint8_t>(kDefaultCodes[i] & 0xFF)};
        }
    }
    return records;
}();

uint16_t DefaultTypeCode(int index) {
    return index >= 0 && index < kDefaultTypeCount ? kDefaultCodes[index] : 0xFFFF;
}

}  // namespace orv
