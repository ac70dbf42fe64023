// The two constant tables that drive identification: the families with their
// detectors, and the built-in type list whose order is the precedence between
// formats.
#pragma once

#include <array>
#include <cstdint>

#include "front/detector.h"

namespace orv {

struct FamilySlot {
    uint16_t family;  // a type code with the low byte 0
    Detector detector;
    InputKind inputKind;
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

// The records of the built-in list with their families' first slots looked
// up once, at compile time: the walk of the built-in list without a lookup
// per record. A null detector: the family has no slot.
struct DefaultRecord {
    Detector detector;
    InputKind inputKind;
    uint8_t subtype;
};
extern const std::array<DefaultRecord, kDefaultTypeCount> kDefaultRecords;

// The type code of record `index` of the built-in list.
uint16_t DefaultTypeCode(int index);

}  // namespace orv
