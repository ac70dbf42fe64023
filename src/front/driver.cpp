#include "front/driver.h"

#include "front/family_table.h"
#include "orvtype/orvtype.h"
#include "platform/memory.h"

namespace orv {

bool OpenSource(const char *path, void *blockOrContext, StreamCallback callback, Source &source) {
    source = Source{};
    const bool pathEmpty = path == nullptr || path[0] == '\0';

    ByteStream *stream = nullptr;
    if (callback != nullptr) {
        StreamDescriptor d{blockOrContext, 0, callback};
        stream = StreamOpenFile(path, &d);
    } else if (blockOrContext != nullptr && pathEmpty) {
        // The host's memory source; `bytes` is the variable the descriptor's
        // context leads to.
        const auto *memory = static_cast<const ORVMemorySource *>(blockOrContext);
        if (memory->data == nullptr && memory->size != 0) return false;
        const void *bytes = memory->data;
        StreamDescriptor d{&bytes, memory->size, nullptr};
        stream = StreamOpenFile(nullptr, &d);
    } else {
        stream = StreamOpenFile(path, nullptr);
    }
    if (stream == nullptr) return false;
    source.stream = stream;

    int32_t size = StreamSeek(stream, 0, 2);
    source.size = size;
    if (size <= 0) return true;  // empty, or the size query failed: no header
    if (size > kHeaderMax) size = kHeaderMax;

    auto *header = static_cast<uint8_t *>(MemAlloc(static_cast<size_t>(size)));
    if (header == nullptr) return true;  // Stream-kind detectors still run
    StreamSeek(stream, 0, 0);
    // Bytes that do not arrive stay zero; the header length is what was asked.
    StreamRead(stream, header, size);
    source.header = header;
    source.headerLength = size;
    return true;
}

void ReleaseSource(Source &source) {
    MemFree(source.header);
    StreamClose(source.stream);
    source = Source{};
}

namespace {

const FamilySlot *FindSlot(const FamilySlot *slots, int count, uint16_t family) {
    if (slots == kFamilyTable && count == kFamilySlotCount) return FamilyFind(family);
    for (int i = 0; i < count; ++i)
        if (slots[i].family == family) return &slots[i];
    return nullptr;
}

// The built-in list over the built-in table with nobody watching: the same
// walk over records whose slots were found at compile time. Records of one
// family that follow each other (the presentation's six, the product file's
// three, the drawing versions...) call the same detector on the same source,
// so its answer is taken once: Header-kind detectors look at nothing but the
// header, and the Stream-kind ones repeated in the list position the source
// themselves before they read it.
uint16_t WalkDefaultList(const Source &source) {
    Detector previous = nullptr;
    uint16_t previousResult = 0;
    for (int i = 0; i < kDefaultTypeCount; ++i) {
        const DefaultRecord &r = kDefaultRecords[static_cast<size_t>(i)];
        uint16_t result;
        if (r.detector == nullptr) {
            previous = nullptr;
            continue;
        }
        if (r.detector == previous) {
            result = previousResult;
        } else if (r.inputKind == InputKind::Stream) {
            result = r.detector(nullptr, 0, source.stream);
        } else if (source.headerLength > 0) {
            result = r.detector(source.header, source.headerLength, nullptr);
        } else {
            previous = nullptr;
            continue;
        }
        previous = r.detector;
        previousResult = result;
        if (result != 0 && (r.subtype == 0 || r.subtype == result)) return static_cast<uint16_t>(i);
    }
    return kNoMatch;
}

}  // namespace

uint16_t WalkTypeList(const Source &source, const uint8_t *list, int32_t listLength,
                      WalkObserver *observer, const FamilySlot *slots, int slotCount) {
    if (slots == nullptr) {
        slots = kFamilyTable;
        slotCount = kFamilySlotCount;
    }
    if (observer == nullptr && slots == kFamilyTable && slotCount == kFamilySlotCount &&
        list == kDefaultTypeList.data() && listLength == kDefaultTypeListLength) {
        return WalkDefaultList(source);
    }
    int32_t offset = 0;
    uint16_t index = 0;
    // An index is kept in 16 bits and 0xFFFF means no match, so the walk ends
    // before a record that would need it rather than wrap to index 0.
    while (static_cast<int64_t>(offset) + 4 <= listLength && index != kNoMatch) {
        const uint8_t *record = list + offset;
        const uint16_t length = static_cast<uint16_t>(record[0] | record[1] << 8);
        const uint16_t code = static_cast<uint16_t>(record[2] | record[3] << 8);

        WalkStep step{index, code, offset, -1, false, 0, false};
        if (const FamilySlot *slot = FindSlot(slots, slotCount, code & 0xFF00)) {
            step.slot = static_cast<int>(slot - slots);
            if (slot->inputKind == InputKind::Stream) {
                step.called = true;
                step.result = slot->detector(nullptr, 0, source.stream);
            } else if (source.headerLength > 0) {
                step.called = true;
                step.result = slot->detector(source.header, source.headerLength, nullptr);
            }
            const uint16_t subtype = code & 0xFF;
            step.accepted = step.result != 0 && (subtype == 0 || subtype == step.result);
        }
        if (observer != nullptr) observer->OnStep(step);
        if (step.accepted) return index;

        if (length == 0 || static_cast<int64_t>(offset) + length > listLength) break;
        offset += length;
        ++index;
    }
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
    uint16_t index = Identify(path, kDefaultTypeList.data(), kDefaultTypeListLength, blockOrContext,
                              callback, observer);
    return index == kNoMatch ? kNoMatch : DefaultTypeCode(index);
}

}  // namespace orv
