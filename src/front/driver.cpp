// SPDX-License-Identifier: MIT
#include "front/driver.h"

#include "detect/probe.h"
#include "front/family_table.h"
#include "orvtype/orvtype.h"
#include "stream/bytes.h"

namespace orv {

// The one place where the caller's arguments choose the kind of source.
bool OpenSource(const char *path, void *blockOrContext, StreamCallback callback, Source &source) {
    source.header = nullptr;
    source.headerLength = source.delivered = source.size = 0;
    const bool pathEmpty = path == nullptr || path[0] == '\0';
    ByteStream *stream = &source.stream;

    bool opened;
    if (callback != nullptr && StreamOpenCallback(stream, callback, blockOrContext, path, source.window)) {
        opened = true;
    } else if (callback != nullptr) {
        // A callback whose open declines: the path, else an empty source
        // (the context is the callback's, never a memory source).
        opened = pathEmpty ? StreamOpenMemory(stream, nullptr, 0) : StreamOpenFile(stream, path, source.window);
    } else if (blockOrContext != nullptr && pathEmpty) {
        const auto *memory = static_cast<const ORVMemorySource *>(blockOrContext);
        opened = StreamOpenMemory(stream, memory->data, memory->size);
    } else {
        opened = StreamOpenFile(stream, path, source.window);
    }
    if (!opened) return false;

    int32_t size = StreamSeek(stream, 0, 2);
    source.size = size;
    if (size <= 0) return true;  // empty, or the size query failed: no header
    if (size > kHeaderMax) size = kHeaderMax;

    // Only a header read from position 0 is known to be the source's first
    // bytes; a host that could not seek there gives what it gives.
    const bool atStart = StreamSeek(stream, 0, 0) == 0;
    source.header = StreamPrefetch(stream, size, source.window, &source.delivered);
    if (!atStart) source.delivered = 0;
    source.headerLength = size;
    return true;
}

void ReleaseSource(Source &source) {
    StreamClose(&source.stream);
    source.header = nullptr;
    source.headerLength = 0;
}

namespace {

const FamilySlot *FindSlot(const FamilySlot *slots, int count, uint16_t family) {
    if (slots == kFamilyTable.data() && count == kFamilySlotCount) return FamilyFind(family);
    for (int i = 0; i < count; ++i)
        if (slots[i].family == family) return &slots[i];
    return nullptr;
}

}  // namespace

// Records of one family that follow each other (the presentation's six, the
// product file's three, the drawing versions...) call the same detector on
// the same source, so its answer is taken once: Header-kind detectors look
// at nothing but the header, and the Stream-kind ones position the source
// themselves before they read it, and share the one compound document.
Probe MakeProbe(Source &source) {
    return Probe(&source.stream, HeaderView(source.header, source.headerLength), source.delivered,
                 StreamSizeMeasured(&source.stream) ? source.size : -1);
}

uint16_t WalkTypeList(Source &source, const uint8_t *list, int32_t listLength, WalkObserver *observer,
                      const FamilySlot *slots, int slotCount) {
    Probe probe = MakeProbe(source);
    return WalkTypeList(probe, list, listLength, observer, slots, slotCount);
}

namespace {

// The built-in list with nobody watching: the runs that can accept this
// header's first byte, one detector call a run; every other record answers 0.
uint16_t WalkDefaultRuns(Probe &probe, const HeaderView &header) {
    uint64_t live = header.empty() ? kDefaultLiveRunsWithoutHeader : kDefaultLiveRuns[header.data()[0]];
    while (live != 0) {
        const RecordRun &run = kDefaultRuns[static_cast<size_t>(__builtin_ctzll(live))];
        live &= live - 1;
        const uint16_t result = run.header != nullptr ? run.header(header) : run.stream(probe);
        if (result == 0) continue;
        for (int k = 0; k < run.count; ++k)
            if (run.subtypes[k] == 0 || run.subtypes[k] == result) return static_cast<uint16_t>(run.first + k);
    }
    return kNoMatch;
}

}  // namespace

uint16_t WalkTypeList(Probe &probe, const uint8_t *list, int32_t listLength, WalkObserver *observer,
                      const FamilySlot *slots, int slotCount) {
    if (observer == nullptr && list == kDefaultTypeList.data() && listLength == kDefaultTypeListLength &&
        (slots == nullptr || (slots == kFamilyTable.data() && slotCount == kFamilySlotCount)))
        return WalkDefaultRuns(probe, probe.header());
    if (slots == nullptr) {
        slots = kFamilyTable.data();
        slotCount = kFamilySlotCount;
    }
    const HeaderView header = probe.header();
    // The built-in list over the built-in table: its records' slots were
    // found at compile time.
    const bool builtIn = slots == kFamilyTable.data() && slotCount == kFamilySlotCount &&
                         list == kDefaultTypeList.data() && listLength == kDefaultTypeListLength;
    const FamilySlot *previous = nullptr;
    uint16_t previousResult = 0;
    int32_t offset = 0;
    uint16_t index = 0;
    int lastTested = -1;
    // An index is kept in 16 bits and 0xFFFF means no match, so the walk ends
    // before a record that would need it rather than wrap to index 0.
    while (static_cast<int64_t>(offset) + 4 <= listLength && index != kNoMatch) {
        const uint8_t *record = list + offset;
        const uint16_t length = LoadLe16(record);
        const uint16_t code = LoadLe16(record + 2);

        const FamilySlot *slot = builtIn ? kDefaultSlots[index] : FindSlot(slots, slotCount, code & 0xFF00);
        bool called = false;
        uint16_t result = 0;
        if (slot != nullptr && slot == previous) {
            called = true;
            result = previousResult;
        } else if (slot != nullptr && slot->inputKind == InputKind::Stream) {
            called = true;
            result = slot->stream(probe);
        } else if (slot != nullptr && !header.empty()) {
            called = true;
            result = slot->first.Has(header.data()[0]) ? slot->header(header) : 0;
        }
        previous = called ? slot : nullptr;
        previousResult = result;
        const uint16_t subtype = code & 0xFF;
        const bool accepted = result != 0 && (subtype == 0 || subtype == result);
        if (observer != nullptr) {
            observer->OnStep(WalkStep{index, code, offset, slot != nullptr ? static_cast<int>(slot - slots) : -1,
                                      called, result, accepted});
        }
        lastTested = index;
        if (accepted) {
            if (observer != nullptr) observer->OnEnd(WalkObserver::End::Accepted, index);
            return index;
        }

        if (length == 0 || static_cast<int64_t>(offset) + length > listLength) {
            if (observer != nullptr)
                observer->OnEnd(length == 0 ? WalkObserver::End::LengthZero : WalkObserver::End::PastEnd, index);
            return kNoMatch;
        }
        offset += length;
        ++index;
    }
    if (observer != nullptr) observer->OnEnd(WalkObserver::End::EndOfList, lastTested);
    return kNoMatch;
}

uint16_t Identify(const char *path, const void *list, int32_t listLength, void *blockOrContext,
                  StreamCallback callback, WalkObserver *observer) {
    if (list == nullptr || listLength <= 0) return kNoMatch;
    Source source;
    if (!OpenSource(path, blockOrContext, callback, source)) return kNoMatch;
    if (observer != nullptr) observer->OnSource(source.size, source.headerLength);
    uint16_t index = WalkTypeList(source, static_cast<const uint8_t *>(list), listLength, observer);
    ReleaseSource(source);
    return index;
}

uint16_t IdentifyDefault(const char *path, void *blockOrContext, StreamCallback callback,
                         WalkObserver *observer) {
    uint16_t index = Identify(path, kDefaultTypeList.data(), kDefaultTypeListLength, blockOrContext, callback,
                              observer);
    return index == kNoMatch ? kNoMatch : DefaultTypeCode(index);
}

}  // namespace orv
