// SPDX-License-Identifier: MIT
// The two constant tables that drive identification, both made from the
// family records (front/families.h) at compile time: the family table of
// detectors, and the built-in type list whose order is the precedence
// between formats.
#pragma once

#include <array>
#include <cstdint>

#include "front/families.h"

namespace orv {

struct FamilySlot {
    uint16_t family;  // a type code with the low byte 0
    InputKind inputKind;
    HeaderDetector header;  // the detector of a Header-kind slot, else null
    StreamDetector stream;  // the detector of a Stream-kind slot, else null
    // Header kind: the first bytes the detector can accept; any other gives
    // 0 without a call. Each set is implied by its detector's own test.
    ByteSet first;
};

// One slot a family, two for a family that keeps a second slot.
constexpr int kFamilySlotCount = [] {
    int count = 0;
    for (const Family &f : kFamilies) count += f.slots;
    return count;
}();
extern const std::array<FamilySlot, kFamilySlotCount> kFamilyTable;

// The first slot of kFamilyTable for the family (a code with its low byte
// cleared), or null; a lookup in an index built at compile time.
const FamilySlot *FamilyFind(uint16_t family);

// One record a place of a family.
constexpr int kDefaultTypeCount = [] {
    int count = 0;
    for (const Family &f : kFamilies)
        for (const Place &p : f.places) count += p.index >= 0 ? 1 : 0;
    return count;
}();
constexpr int32_t kDefaultTypeListLength = kDefaultTypeCount * 4;

// The built-in TypeList: kDefaultTypeCount records of 4 bytes (length 4, type code),
// little-endian, as a host would pass its own.
extern const std::array<uint8_t, kDefaultTypeListLength> kDefaultTypeList;

// The first slots of the families of the built-in list's records, looked up
// at compile time (null: the family has none).
extern const std::array<const FamilySlot *, kDefaultTypeCount> kDefaultSlots;

// Records of the built-in list that follow each other with one family (the
// presentation's six, the drawing versions...) ask its detector the same
// question, so the walk without an observer visits them as one run: one call,
// then the first record of the run that takes the answer. A run of a
// Header-kind family holds its detector and is only reached with a header.
struct RecordRun {
    HeaderDetector header;         // Header kind, else null
    StreamDetector stream;         // Stream kind, else null
    uint8_t first;                 // the index of the run's first record
    uint8_t count;                 // its records
    uint8_t subtypes[kMaxPlaces];  // each record's subtype (0: any)
};
// The runs in list order (at most 64), and for each first byte of a header
// the runs that can accept it, one bit a run (bit r: run r); the same
// without a header.
constexpr int kMaxRecordRuns = 64;
extern const std::array<RecordRun, kMaxRecordRuns> kDefaultRuns;
extern const std::array<uint64_t, 256> kDefaultLiveRuns;
extern const uint64_t kDefaultLiveRunsWithoutHeader;

// The type code of record `index` of the built-in list.
uint16_t DefaultTypeCode(int index);

}  // namespace orv
