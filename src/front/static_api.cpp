// SPDX-License-Identifier: MIT
// The calls of orvtype_static.h, for a tool linked with the library itself:
// compiled hidden, so the shared library does not export them.
#define ORVTYPE_STATIC_LINKING_ONLY
#include "orvtype/orvtype_static.h"

#include "detect/formats/text.h"
#include "front/describe.h"
#include "front/driver.h"
#include "front/family_table.h"

namespace {

// The watch of the C call over the walk's observer.
class Watcher final : public orv::WalkObserver {
public:
    // Only a reference is kept, so the watch must outlive the watcher; ORVDescribeWatched makes
    // the watcher on its own stack for a single walk.
    explicit Watcher(const ORVWalkWatch &watch) : w_(watch) {}
    // Each of the three callbacks is optional: a null one skips its event and the walk goes on.
    void OnSource(int32_t size, int32_t headerLength) override {
        if (w_.source != nullptr) w_.source(w_.context, size, headerLength);
    }
    void OnStep(const orv::WalkStep &s) override {
        if (w_.step == nullptr) return;
        // The step is built on the stack for this one call, so a callback that wants to keep it
        // must copy it.
        const ORVWalkStep step{s.index,
                               s.code,
                               s.offset,
                               s.slot,
                               s.result,
                               static_cast<uint8_t>(s.called),
                               static_cast<uint8_t>(s.accepted)};
        w_.step(w_.context, &step);
    }
    void OnEnd(End end, int lastIndex) override {
        if (w_.end == nullptr) return;
        // Indexed by the numeric value of End, so the order here must follow that enum's
        // numbering.
        static constexpr uint32_t kReasons[] = {ORV_WALK_ACCEPTED, ORV_WALK_END_OF_LIST, ORV_WALK_LENGTH_ZERO,
                                                ORV_WALK_PAST_END};
        w_.end(w_.context, kReasons[static_cast<int>(end)], lastIndex);
    }

private:
    const ORVWalkWatch &w_;
};

}  // namespace

extern "C" {

uint16_t ORVDescribeWatched(void *, const char *path, const void *list, int32_t listLength, void *blockOrContext,
                            ORVStreamCallback callback, ORVDescription *description, const ORVWalkWatch *watch) {
    // Describe fills this local in every case, so a null description still yields the type code;
    // the caller's struct is only touched by DescriptionCopy at the end.
    ORVDescription full;
    uint16_t code;
    if (watch != nullptr) {
        Watcher watcher(*watch);
        code = orv::Describe(path, list, listLength, blockOrContext, callback, full, &watcher);
    } else {
        code = orv::Describe(path, list, listLength, blockOrContext, callback, full);
    }
    if (description != nullptr) orv::DescriptionCopy(full, description);
    return code;
}

int32_t ORVFamilySlotCount(void) { return orv::kFamilySlotCount; }

// Returns 1 when the slot was filled; a null slot or an index outside 0 to kFamilySlotCount - 1
// returns 0 and writes nothing.
int ORVFamilySlotAt(int32_t index, ORVFamilySlot *slot) {
    if (index < 0 || index >= orv::kFamilySlotCount || slot == nullptr) return 0;
    // This must stay a reference: the used test below compares its address with the one FamilyFind
    // returns, and a copy would never be equal.
    const orv::FamilySlot &f = orv::kFamilyTable[static_cast<size_t>(index)];
    slot->family = f.family;
    slot->input = f.kind == orv::DetectorKind::Stream ? ORV_INPUT_STREAM : ORV_INPUT_HEADER;
    // The walk takes the first slot of a family.
    slot->used = orv::FamilyFind(f.family) == &f ? 1 : 0;
    return 1;
}

int32_t ORVBuiltInTypeCount(void) { return orv::kDefaultTypeCount; }

uint16_t ORVBuiltInTypeCode(int32_t index) {
    return index >= 0 && index < orv::kDefaultTypeCount ? orv::DefaultTypeCode(index) : ORV_NO_MATCH;
}

// Zero covers null text, a position outside the text and any result of the inner call that is not
// positive, so callers never see a negative length.
int32_t ORVUtf8Length(const void *text, int64_t size, int64_t at) {
    if (text == nullptr || at < 0 || at >= size) return 0;
    const int n = orv::Utf8Length(static_cast<const uint8_t *>(text), size, at);
    return n > 0 ? n : 0;
}

}  // extern "C"
