// SPDX-License-Identifier: MIT
#include "front/family_table.h"

namespace orv {

// The slots, in the order of the records, each record's once or twice. The
// driver takes the first slot of a family, so the second slots are never
// reached.
constexpr std::array<FamilySlot, kFamilySlotCount> kFamilyTable = [] {
    // Evaluated at compile time, so a slot written past kFamilySlotCount stops the build instead
    // of overrunning the array.
    std::array<FamilySlot, kFamilySlotCount> slots{};
    size_t i = 0;
    for (const Family &f : kFamilies) {
        // Only the detector of the family's own kind is copied; the other pointer is null, so
        // callers must look at inputKind first.
        const FamilySlot slot = f.input == InputKind::Header
                                    ? FamilySlot{f.code, InputKind::Header, f.header, nullptr, f.first}
                                    : FamilySlot{f.code, InputKind::Stream, nullptr, f.stream, {}};
        // The copies of a two-slot family are neighbours: PostScript has slots 44 and 45.
        for (int k = 0; k < f.slots; ++k) slots[i++] = slot;
    }
    return slots;
}();

namespace {

// For each family byte, 1 + the index of the family's first slot, or 0: the
// walk looks a family up for every record, so it is one load, not a search.
constexpr std::array<uint8_t, 256> BuildFamilyIndex() {
    std::array<uint8_t, 256> index{};
    // Runs backwards so that the first slot of a family is written last and wins. HGB3 has slots
    // 34 and 35: its entry becomes 36, then 35, which means slot 34.
    for (int i = kFamilySlotCount - 1; i >= 0; --i) {
        if ((kFamilyTable[i].family & 0xFF) == 0)
            index[kFamilyTable[i].family >> 8] = static_cast<uint8_t>(i + 1);
    }
    return index;
}
constexpr std::array<uint8_t, 256> kFamilyIndex = BuildFamilyIndex();

}  // namespace

const FamilySlot *FamilyFind(uint16_t family) {
    // Callers must clear the subtype first: 0x6100 is found, 0x6101 is not.
    if ((family & 0xFF) != 0) return nullptr;
    const uint8_t slot = kFamilyIndex[family >> 8];
    return slot == 0 ? nullptr : &kFamilyTable[slot - 1];
}

namespace {

// Each record's code, from the places of the families: every index is some
// family's place, once.
constexpr std::array<uint16_t, kDefaultTypeCount> kDefaultCodes = [] {
    // An index that no place claims would stay 0 here; EveryPlaceOnce below rules that out.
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
            // Must come before the count, since uses has no element for such an index.
            if (p.index >= kDefaultTypeCount) return false;
            if (p.index >= 0) ++uses[static_cast<size_t>(p.index)];
        }
    for (int n : uses)
        if (n != 1) return false;
    return true;
}
static_assert(EveryPlaceOnce(), "the places of the families number the built-in list 0, 1, 2... once each");

// A record is four bytes: 4, 0, then the code with its low byte first. Record 33, code 0x070A,
// becomes 04 00 0A 07.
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
        // The shift drops the subtype, so records 19 to 24, codes 0x0103 to 0x0108, get the same
        // slot pointer. BuildRuns relies on that to join them.
        const uint8_t slot = kFamilyIndex[kDefaultCodes[i] >> 8];
        slots[static_cast<size_t>(i)] = slot == 0 ? nullptr : &kFamilyTable[slot - 1];
    }
    return slots;
}();

namespace {

// The array has a fixed size, so count says how many of its runs are real.
struct Runs {
    std::array<RecordRun, kMaxRecordRuns> runs{};
    int count = 0;
};

constexpr Runs BuildRuns() {
    Runs r;
    for (int i = 0; i < kDefaultTypeCount; ++i) {
        const FamilySlot *slot = kDefaultSlots[static_cast<size_t>(i)];
        if (slot == nullptr) continue;  // answers 0: no run
        RecordRun *last = r.count > 0 ? &r.runs[static_cast<size_t>(r.count - 1)] : nullptr;
        // A record joins when it directly follows the run, has the same slot and finds room. For
        // record 24 the RIFF run has first 19 and count 5, and 19 + 5 is 24. The 78 records become
        // 59 runs.
        const bool joins = last != nullptr && last->first + last->count == i &&
                           kDefaultSlots[last->first] == slot && last->count < kMaxPlaces;
        if (!joins) {
            // Leaves a count of 0, which the static_assert rejects, rather than writing past the
            // array.
            if (r.count == kMaxRecordRuns) return Runs{};  // too many: caught below
            last = &r.runs[static_cast<size_t>(r.count++)];
            *last = RecordRun{slot->header, slot->stream, static_cast<uint8_t>(i), 0, {}};
        }
        // Subtypes keep the order of the records, so first plus the position gives the index:
        // position 2 of the RIFF run is record 21, version 5.
        last->subtypes[last->count++] = static_cast<uint8_t>(kDefaultCodes[static_cast<size_t>(i)] & 0xFF);
    }
    return r;
}
constexpr Runs kRuns = BuildRuns();
static_assert(kRuns.count > 0 && kRuns.count <= kMaxRecordRuns, "the built-in list's runs fit a 64-bit mask");

// Bit r stands for run r. A negative firstByte means no header, which leaves only the Stream runs.
constexpr uint64_t LiveRuns(int firstByte) {
    uint64_t mask = 0;
    for (int r = 0; r < kRuns.count; ++r) {
        const FamilySlot *slot = kDefaultSlots[kRuns.runs[static_cast<size_t>(r)].first];
        const bool live = slot->inputKind == InputKind::Stream ||
                          (firstByte >= 0 && slot->first.Has(static_cast<uint8_t>(firstByte)));
        // The constant must be 64 bits wide, because run numbers go up to 58.
        if (live) mask |= 1ull << r;
    }
    return mask;
}

}  // namespace

constexpr std::array<RecordRun, kMaxRecordRuns> kDefaultRuns = kRuns.runs;
constexpr std::array<uint64_t, 256> kDefaultLiveRuns = [] {
    std::array<uint64_t, 256> live{};
    for (int b = 0; b < 256; ++b) live[static_cast<size_t>(b)] = LiveRuns(b);
    return live;
}();
constexpr uint64_t kDefaultLiveRunsWithoutHeader = LiveRuns(-1);

// An index out of range gives 0xFFFF, so the no-match result of a walk can be passed straight in
// and stays no match.
uint16_t DefaultTypeCode(int index) {
    return index >= 0 && index < kDefaultTypeCount ? kDefaultCodes[static_cast<size_t>(index)] : 0xFFFF;
}

}  // namespace orv
