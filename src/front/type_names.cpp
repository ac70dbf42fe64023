// SPDX-License-Identifier: MIT
#include "front/type_names.h"

#include <algorithm>
#include <array>

#include "detect/formats/format.h"
#include "front/families.h"

namespace orv {

namespace {

// Must count by the same rule as the fill of kTable: a family with two nonzero subtypes gives 3.
// Too small a count stops the build, while too large a one leaves blank entries with code 0.
constexpr size_t kNameCount = [] {
    size_t count = 0;
    for (const Family &f : kFamilies) {
        ++count;
        for (const Subtype &sub : f.subtypes) count += sub.value != 0 ? 1 : 0;
    }
    return count;
}();

// Every family and named subtype, sorted by code; a subtype has its family's
// media type, and no identifier or extension of its own.
constexpr std::array<TypeName, kNameCount> kTable = [] {
    std::array<TypeName, kNameCount> table{};
    size_t i = 0;
    for (const Family &f : kFamilies) {
        table[i++] = {f.code, f.name, f.mime, f.id, f.ext};
        for (const Subtype &sub : f.subtypes)
            if (sub.value != 0)
                table[i++] = {static_cast<uint16_t>(f.code | sub.value), sub.name, f.mime, nullptr, nullptr};
    }
    // Exact searches by halves and Distinct compares neighbours only, so both depend on this
    // order.
    std::sort(table.begin(), table.end(), [](const TypeName &x, const TypeName &y) { return x.code < y.code; });
    return table;
}();

constexpr bool FamilyExtensionsHold() {
    for (const Family &f : kFamilies)
        if (!ExtensionListHolds(f.ext)) return false;
    return true;
}
static_assert(FamilyExtensionsHold(), "a family's extensions must end with \"\\0\" (see Family::ext)");

constexpr bool Distinct() {
    for (size_t i = 1; i < kTable.size(); ++i)
        if (kTable[i - 1].code == kTable[i].code) return false;
    return true;
}
static_assert(Distinct(), "one entry a code");

// The search stops at the first entry not below the code, which may be a larger code or the end,
// hence both tests.
const TypeName *Exact(uint16_t code) {
    const TypeName *end = kTable.data() + kTable.size();
    const TypeName *it = std::lower_bound(kTable.data(), end, code,
                                          [](const TypeName &entry, uint16_t c) { return entry.code < c; });
    return it != end && it->code == code ? it : nullptr;
}

}  // namespace

// A code without an entry falls back to its family: 0x6203, if not listed, gives the entry of
// 0x6200. The early test keeps 0xFFFF from being looked up as family 0xFF00.
const TypeName *TypeNameFind(uint16_t code) {
    if (code == 0xFFFF) return nullptr;
    if (const TypeName *entry = Exact(code)) return entry;
    return Exact(code & 0xFF00);
}

// Skips the exact match, so a subtype's code leads to the entry that carries the identifier and
// extensions.
const TypeName *TypeFamilyFind(uint16_t code) { return code == 0xFFFF ? nullptr : Exact(code & 0xFF00); }

}  // namespace orv
