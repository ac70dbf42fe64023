// SPDX-License-Identifier: MIT
// A test's own family table for the walk: the families looked up by a plain
// search of its slots (the library's table is indexed at compile time).
#pragma once

#include <cstdint>

#include "front/family_table.h"

namespace orvtest {

template <const auto &Slots>
const orv::FamilySlot *FindIn(uint16_t family) {
    for (const orv::FamilySlot &slot : Slots)
        if (slot.family == family) return &slot;
    return nullptr;
}

// The walk's view of `Slots`: WalkTypeList(..., orvtest::kTableOf<kMySlots>).
template <const auto &Slots>
inline const orv::FamilyTable kTableOf{Slots, FindIn<Slots>};

}  // namespace orvtest
