// SPDX-License-Identifier: MIT
// The two constant tables that drive identification: the families with their
// detectors, and the built-in type list whose order is the precedence between
// formats.
#pragma once

#include <array>
#include <cstdint>

#include "detect/detector.h"

namespace orv {

// A set of byte values.
struct ByteSet {
    uint64_t bits[4] = {~0ull, ~0ull, ~0ull, ~0ull};  // every byte unless given
    constexpr bool Has(uint8_t b) const { return (bits[b >> 6] >> (b & 63) & 1) != 0; }
};

// The set of the N - 1 bytes of a literal (embedded zeros included).
template <size_t N>
constexpr ByteSet ByteSetOf(const char (&bytes)[N]) {
    ByteSet set{{0, 0, 0, 0}};
    for (size_t i = 0; i + 1 < N; ++i) {
        const auto b = static_cast<uint8_t>(bytes[i]);
        set.bits[b >> 6] |= 1ull << (b & 63);
    }
    return set;
}

struct FamilySlot {
    uint16_t family;  // a type code with the low byte 0
    InputKind inputKind;
    HeaderDetector header;  // the detector of a Header-kind slot, else null
    StreamDetector stream;  // the detector of a Stream-kind slot, else null
    // Header kind: the first bytes the detector can accept; any other gives
    // 0 without a call. Each set is implied by its detector's own test.
    ByteSet first;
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

// The first slots of the families of the built-in list's records, looked up
// at compile time (null: the family has none).
extern const std::array<const FamilySlot *, kDefaultTypeCount> kDefaultSlots;

// For each first byte of a header, the records of the built-in list that can
// accept a source whose header starts with it, one bit a record: a record
// without a slot, or of a Header-kind slot whose first-byte set lacks the
// byte, answers 0 for it. kDefaultLiveWithoutHeader: the records that can
// accept a source with no header (the Stream-kind ones).
using RecordMask = std::array<uint64_t, 2>;
extern const std::array<RecordMask, 256> kDefaultLive;
extern const RecordMask kDefaultLiveWithoutHeader;

// The type code of record `index` of the built-in list.
uint16_t DefaultTypeCode(int index);

}  // namespace orv
