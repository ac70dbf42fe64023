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
        const FamilySlot slot = f.kind == DetectorKind::Header
                                    ? FamilySlot{f.code, DetectorKind::Header, f.header, nullptr, f.first}
                                    : FamilySlot{f.code, DetectorKind::Stream, nullptr, f.stream, {}};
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

constexpr const FamilySlot *SlotOf(uint16_t code) {
    const uint8_t slot = kFamilyIndex[code >> 8];
    return slot == 0 ? nullptr : &kFamilyTable[slot - 1];
}

// The index of the code's family in kFamilies, or -1. (An index, not an
// address: a sanitizer build cannot compare an address with null at compile
// time.)
constexpr int FamilyIndexOf(uint16_t code) {
    for (int i = 0; i < kFamilyCount; ++i)
        if (kFamilies[i].code == (code & 0xFF00)) return i;
    return -1;
}

// Every record of the list is of a family with a record, and takes any
// subtype or one its family names; every family has a record in the list.
constexpr bool ListMatchesFamilies() {
    for (const ListRecord &r : kBuiltInList) {
        const int f = FamilyIndexOf(r.code);
        if (f < 0) return false;
        bool named = (r.code & 0xFF) == 0;
        for (const Subtype &sub : kFamilies[f].subtypes)
            named = named || (sub.value != 0 && sub.value == (r.code & 0xFF));
        if (!named) return false;
    }
    for (const Family &f : kFamilies) {
        bool listed = false;
        for (const ListRecord &r : kBuiltInList) listed = listed || (r.code & 0xFF00) == f.code;
        if (!listed) return false;
    }
    return true;
}
static_assert(ListMatchesFamilies(),
              "each record of the built-in list is of a family in kFamilies, with a subtype it names, and each "
              "family has a record");

constexpr std::array<uint8_t, kDefaultTypeListLength> BuildDefaultList() {
    std::array<uint8_t, kDefaultTypeListLength> bytes{};
    for (int i = 0; i < kDefaultTypeCount; ++i) {
        bytes[i * 4 + 0] = 4;
        bytes[i * 4 + 1] = 0;
        bytes[i * 4 + 2] = static_cast<uint8_t>(kBuiltInList[i].code & 0xFF);
        bytes[i * 4 + 3] = static_cast<uint8_t>(kBuiltInList[i].code >> 8);
    }
    return bytes;
}

}  // namespace

const FamilySlot *FamilyFind(uint16_t family) { return (family & 0xFF) != 0 ? nullptr : SlotOf(family); }

const FamilyTable kBuiltInFamilies{kFamilyTable.data(), FamilyFind};

const std::array<uint8_t, kDefaultTypeListLength> kDefaultTypeList = BuildDefaultList();

namespace {

// The array has a fixed size, so count says how many of its runs are real.
struct Runs {
    std::array<RecordRun, kMaxRecordRuns> runs{};
    int count = 0;
};

constexpr Runs BuildRuns() {
    Runs r;
    for (int i = 0; i < kDefaultTypeCount; ++i) {
        const uint16_t code = kBuiltInList[i].code;
        const FamilySlot *slot = SlotOf(code);
        RecordRun *last = r.count > 0 ? &r.runs[static_cast<size_t>(r.count - 1)] : nullptr;
        const bool joins = last != nullptr && last->slot == slot && last->count < kMaxRunRecords;
        if (!joins) {
            if (r.count == kMaxRecordRuns) return Runs{};  // too many: caught below
            last = &r.runs[static_cast<size_t>(r.count++)];
            *last = RecordRun{slot->header,
                              slot->stream,
                              slot,
                              static_cast<uint16_t>(code & 0xFF00),
                              static_cast<uint16_t>(i),
                              0,
                              0,
                              {}};
        }
        last->subtypes[last->count++] = static_cast<uint8_t>(code & 0xFF);
    }
    return r;
}
constexpr Runs kRuns = BuildRuns();
static_assert(kRuns.count > 0 && kRuns.count <= kMaxRecordRuns, "the built-in list's runs fit a 64-bit mask");

// The walk asks each run of the built-in list its own question: no two runs
// that follow each other share a slot (a family's row fits one run).
constexpr bool RunsOfOneSlotApart() {
    for (int r = 1; r < kRuns.count; ++r)
        if (kRuns.runs[static_cast<size_t>(r)].slot == kRuns.runs[static_cast<size_t>(r - 1)].slot) return false;
    return true;
}
static_assert(RunsOfOneSlotApart(), "a row of one family in the built-in list longer than kMaxRunRecords");

constexpr uint64_t LiveRuns(int firstByte) {
    uint64_t mask = 0;
    for (int r = 0; r < kRuns.count; ++r) {
        const FamilySlot *slot = kRuns.runs[static_cast<size_t>(r)].slot;
        const bool live = slot->kind == DetectorKind::Stream ||
                          (firstByte >= 0 && slot->first.Has(static_cast<uint8_t>(firstByte)));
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
constexpr uint64_t kDefaultAllRuns = kRuns.count == 64 ? ~0ull : (1ull << kRuns.count) - 1;

uint16_t DefaultTypeCode(int index) {
    return index >= 0 && index < kDefaultTypeCount ? kBuiltInList[static_cast<size_t>(index)].code : 0xFFFF;
}

}  // namespace orv
