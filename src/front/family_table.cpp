// SPDX-License-Identifier: MIT
#include "front/family_table.h"

#include "detect/detectors.h"
#include "detect/signatures.h"

namespace orv {

namespace {
constexpr FamilySlot H(uint16_t family, HeaderDetector detect, ByteSet first = {}) {
    return {family, InputKind::Header, detect, nullptr, first};
}
constexpr FamilySlot S(uint16_t family, StreamDetector detect) {
    return {family, InputKind::Stream, nullptr, detect, {}};
}
}  // namespace

// A first-byte set lists every byte value at offset 0 that its detector's
// test can accept (its signature's first byte, or the choices it allows);
// the walk does not call the detector for any other.
//
// The driver takes the first slot of a family, so the second slots of
// 0x0D00, 0x0E00 and 0x1800 are never reached; they are kept so that slot
// numbers stay those hosts and tools know.
// clang-format off
constexpr FamilySlot kFamilyTable[kFamilySlotCount] = {
    H(0x6100, DetectBitmap, ByteSetOf("B")),                 // 0
    H(0x6200, DetectGif, ByteSetOf("G")),                    // 1
    H(0x6F00, DetectPhotoshop, ByteSetOf("8")),              // 2
    H(0x6300, DetectSrcDocId, ByteSetOf("s")),               // 3
    H(0x6400, DetectGemRaster),                              // 4
    H(0x6500, DetectJpeg, ByteSetOf("\xFF")),                // 5
    H(0x6600, DetectFfRun, ByteSetOf("\xFF")),               // 6
    H(0x6700, DetectPcx, ByteSetOf("\x0A")),                 // 7
    H(0x6800, DetectPng, ByteSetOf("\x89")),                 // 8
    H(0x6900, DetectSunRaster, ByteSetOf("\x59")),           // 9
    H(0x6B00, DetectTiff, ByteSetOf("IM")),                  // 10
    H(0x6C00, DetectXbm),                                    // 11
    H(0x6D00, DetectXpm),                                    // 12
    H(0x6E00, DetectXWindowDump),                            // 13
    H(0x7100, DetectWord50C3, ByteSetOf("\x50")),            // 14
    H(0x7200, DetectIcon, ByteSetOf("\x00" "B")),            // 15
    H(0x7400, DetectScitexCt),                               // 16
    H(0x7500, DetectSgi, ByteSetOf("\x01")),                 // 17
    H(0x0100, DetectRiffDrawing, ByteSetOf("RW")),           // 18
    H(0x0200, DetectCgm),                                    // 19
    H(0x0300, DetectBinaryMetafile),                         // 20
    H(0x0400, DetectNever, ByteSetOf("")),                   // 21
    S(0x2200, DetectRecordChain),                            // 22
    H(0x0500, DetectFixed0500, ByteSetOf("\x01")),           // 23
    S(0x0600, DetectDesigner),                               // 24
    H(0x1C00, DetectDwf, ByteSetOf("(")),                    // 25
    H(0x0700, DetectDwg, ByteSetOf("A")),                    // 26
    H(0x0800, DetectDxf),                                    // 27
    H(0x0900, DetectMakerVector),                            // 28
    H(0x0A00, DetectEscTransferRaster, ByteSetOf("\x1B")),   // 29
    H(0x0B00, DetectFixed0B00, ByteSetOf("\x01")),           // 30
    H(0x0C00, DetectFixed0C00, ByteSetOf("\xFF")),           // 31
    H(0x0D00, DetectTagFalcTpltSmbl, ByteSetOf("Fts")),      // 32
    H(0x0D00, DetectTagFalcTpltSmbl, ByteSetOf("Fts")),      // 33
    H(0x0E00, DetectTagHgb3, ByteSetOf("H")),                // 34
    H(0x0E00, DetectTagHgb3, ByteSetOf("H")),                // 35
    H(0x0F00, DetectHpgl),                                   // 36
    H(0x2000, DetectInterleaf),                              // 37
    H(0x1000, DetectIges),                                   // 38
    H(0x1100, DetectFixed1100),                              // 39
    H(0x1300, DetectPict),                                   // 40
    H(0x1400, DetectPdf, ByteSetOf("%")),                    // 41
    H(0x1500, DetectFixed1500, ByteSetOf("\x01")),           // 42
    H(0x1600, DetectRecordWalk),                             // 43
    H(0x1800, DetectPostScript),                             // 44
    H(0x1800, DetectPostScript),                             // 45
    H(0x1900, DetectAutoShadeSlide),                         // 46
    H(0x1A00, DetectWindowsMetafile),                        // 47
    S(0x1B00, DetectPerfectOfficeType1),                     // 48
    H(0xE100, DetectDebr),                                   // 49
    H(0xE200, DetectFixedE200, ByteSetOf("\xDC")),           // 50
    S(0xE300, DetectPresentation),                           // 51
    H(0x2100, DetectDigitsHeader, ByteSetOf("0123456789")),  // 52
    H(0xE400, DetectTagShow, ByteSetOf("S")),                // 53
    H(0xE500, DetectTagHgb1, ByteSetOf("H")),                // 54
    S(0xE600, DetectPerfectOfficeType15),                    // 55
    S(0x7000, DetectSummaryMarked),                          // 56
    S(0x1D00, DetectVisio),                                  // 57
    S(0x1F00, DetectZip),                                    // 58
    H(0x6A00, DetectTarga),                                  // 59
    H(0x7300, DetectMacPaint, ByteSetOf("\x00")),            // 60
    H(0x1200, DetectNaplps),                                 // 61: last; accepts nearly every header
};
// clang-format on

namespace {

// For each family byte, 1 + the index of the family's first slot, or 0: the
// walk looks a family up for every record, so it is one load, not a search.
constexpr std::array<uint8_t, 256> BuildFamilyIndex() {
    std::array<uint8_t, 256> index{};
    for (int i = kFamilySlotCount - 1; i >= 0; --i) {
        if ((kFamilyTable[i].family & 0xFF) == 0)
            index[kFamilyTable[i].family >> 8] = static_cast<uint8_t>(i + 1);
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
// clang-format off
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
// clang-format on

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

constexpr std::array<const FamilySlot *, kDefaultTypeCount> kDefaultSlots = [] {
    std::array<const FamilySlot *, kDefaultTypeCount> slots{};
    for (int i = 0; i < kDefaultTypeCount; ++i) {
        const uint8_t slot = kFamilyIndex[kDefaultCodes[i] >> 8];
        slots[static_cast<size_t>(i)] = slot == 0 ? nullptr : &kFamilyTable[slot - 1];
    }
    return slots;
}();

namespace {

constexpr RecordMask LiveRecords(int firstByte) {
    RecordMask mask{};
    for (int i = 0; i < kDefaultTypeCount; ++i) {
        const FamilySlot *slot = kDefaultSlots[static_cast<size_t>(i)];
        const bool live = slot != nullptr &&
                          (slot->inputKind == InputKind::Stream ||
                           (firstByte >= 0 && slot->first.Has(static_cast<uint8_t>(firstByte))));
        if (live) mask[static_cast<size_t>(i / 64)] |= 1ull << (i % 64);
    }
    return mask;
}

}  // namespace

constexpr std::array<RecordMask, 256> kDefaultLive = [] {
    std::array<RecordMask, 256> live{};
    for (int b = 0; b < 256; ++b) live[static_cast<size_t>(b)] = LiveRecords(b);
    return live;
}();
constexpr RecordMask kDefaultLiveWithoutHeader = LiveRecords(-1);

uint16_t DefaultTypeCode(int index) {
    return index >= 0 && index < kDefaultTypeCount ? kDefaultCodes[index] : 0xFFFF;
}

}  // namespace orv
