// SPDX-License-Identifier: MIT
#include "front/family_table.h"

namespace orv {

// The slots, in the order of the records, each record's once or twice. The
// driver takes the first slot of a family, so the second slots are never
// reached.
constexpr std::array<FamilySlot, kFamilySlotCount> kFamilyTable = [] {
    std::array<FamilySlot, kFamilySlotCount> slots{};
    size_t i = 0;
    for (const Family &f : kFamilies) {
        const FamilySlot slot = f.header != nullptr
                                    ? FamilySlot{f.code, InputKind::Header, f.header, nullptr, f.first}
                                    : FamilySlot{f.code, InputKind::Stream, nullptr, f.stream, {}};
        for (int k = 0; k < f.slots; ++k) slots[i++] = slot;
    }
    return slots;
}();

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

// Each record's code, from the places of the families: every index is some
// family's place, once.
constexpr std::array<uint16_t, kDefaultTypeCount> kDefaultCodes = [] {
    std::array<uint16_t, kDefaultTypeCount> codes{};
    for (const Family &f : kFamilies)
        for (const Place &p : f.places)
            if (p.index >= 0) codes[static_cast<size_t>(p.index)] = static_cast<uint16_t>(f.code | p.subtype);
    return codes;
}();

constexpr bool EveryPlaceOnce() {
    std::array<int, kDefaultTypeCount> uses{};
    for (const Family &f : kFamilies)
        for (const Place &p : f.places) {
            if (p.index >= kDefaultTypeCount) return false;
            if (p.index >= 0) ++uses[static_cast<size_t>(p.index)];
        }
    for (int n : uses)
        if (n != 1) return false;
    return true;
}
static_assert(EveryPlaceOnce(), "the places of the families number the built-in list 0, 1, 2... once each");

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
    return index >= 0 && index < kDefaultTypeCount ? kDefaultCodes[static_cast<size_t>(index)] : 0xFFFF;
}

}  // namespace orv
