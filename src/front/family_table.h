// The two constant tables that drive identification: the families with their
// detectors, and the built-in type list whose order is the precedence between
// formats.
#pragma once

#include <array>
#include <cstdint>

#include "detect/detector.h"

namespace orv {

struct FamilySlot {
    uint16_t family;  // a type code with the low byte 0
    InputKind inputKind;
    HeaderDetector header;  // the detector of a Header-kind slot, else null
    StreamDetector stream;  // the detector of a Stream-kind slot, else null
};

constexpr int kFamilySlotCount = 62;
extern const FamilySlot kFamilyTable[kFamilySlotCount];

// The first slot of kFamilyTable for the family (a code with its low byte
// cleared), or null; a lookup in an index built at compile time.
const FamilySlot *FamilyFind(uint16_t family);

constexpr int kDefaultTypeCount = 78;
constexpr int32_t kDefaultTypeListLength = kDefaultTypeCount * 4;

// The built-in TypeList: 78 records of 4 bytes (length 4, type code),
// little-endian, as a host would pass its own.
extern const std::array<uint8_t, kDefaultTypeListLength> kDefaultTypeList;

// The type code of record `index` of the built-in list.
uint16_t DefaultTypeCode(int index);

}  // namespace orv
