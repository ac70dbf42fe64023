// SPDX-License-Identifier: MIT
// The constant tables that drive identification, all made from the family
// records and the built-in list (front/families.h) at compile time: the
// family table of detectors, the built-in type list whose order is the
// precedence between formats, and its runs of records of one family.
#pragma once

#include <array>
#include <cstdint>

#include "front/families.h"

namespace orv {

struct FamilySlot {
    uint16_t family;  // a type code with the low byte 0
    DetectorKind kind;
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

// The family table a walk looks families up in: the built-in one, or a
// test's own (tests/support).
struct FamilyTable {
    const FamilySlot *slots;                     // the table; a step's slot is an index into it
    const FamilySlot *(*find)(uint16_t family);  // the first slot of a family, or null
};
extern const FamilyTable kBuiltInFamilies;

constexpr int kDefaultTypeCount = kBuiltInCount;
constexpr int32_t kDefaultTypeListLength = kDefaultTypeCount * 4;

// The built-in TypeList: kDefaultTypeCount records of 4 bytes (length 4, type code),
// little-endian, as a host would pass its own.
extern const std::array<uint8_t, kDefaultTypeListLength> kDefaultTypeList;

// Records of a list that follow each other with one family (the
// presentation's six, the drawing versions...) ask its detector the same
// question, so a walk visits them as one run: one call, then the first record
// of the run that takes the answer. A longer row of one family is several
// runs, which share that one answer.
constexpr int kMaxRunRecords = 8;
struct RecordRun {
    HeaderDetector header;  // the slot's detectors (one of them set), or both null
    StreamDetector stream;
    const FamilySlot *slot;  // null: the family has none
    uint16_t family;
    uint16_t first;  // the index of the run's first record
    uint8_t count;   // its records
    // The list ends at the run's last record: 0 (no), or the walk's end
    // (WalkObserver::End) as a number.
    uint8_t end;
    uint8_t subtypes[kMaxRunRecords];  // each record's subtype (0: any)
};
// The built-in list's runs in list order (at most 64), and for each first
// byte of a header the runs that can accept it, one bit a run (bit r: run r);
// the same without a header; and every run.
constexpr int kMaxRecordRuns = 64;
extern const std::array<RecordRun, kMaxRecordRuns> kDefaultRuns;
extern const std::array<uint64_t, 256> kDefaultLiveRuns;
extern const uint64_t kDefaultLiveRunsWithoutHeader;
extern const uint64_t kDefaultAllRuns;

// The type code of record `index` of the built-in list.
uint16_t DefaultTypeCode(int index);

}  // namespace orv
