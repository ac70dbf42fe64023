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

    int32_t size = StreamSeek(stream, 0, ORV_SEEK_END);
    source.size = size;
    if (size <= 0) return true;  // empty, or the size query failed: no header
    if (size > kHeaderMax) size = kHeaderMax;

    // Only a header read from position 0 is known to be the source's first
    // bytes; a host that could not seek there gives what it gives.
    const bool atStart = StreamSeek(stream, 0, ORV_SEEK_SET) == 0;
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
                      const FamilyTable &table) {
    Probe probe = MakeProbe(source);
    return WalkTypeList(probe, list, listLength, observer, table);
}

namespace {

using End = WalkObserver::End;

// The runs of a caller's list, read from its bytes one run at a time into
// the caller's record: no allocation, whatever the list's length. A record
// that has length 0 or reaches past the list is tested, then ends it; an
// index is kept in 16 bits and 0xFFFF means no match, so the list ends before
// a record that would need it rather than wrap to index 0.
class ListRuns {
public:
    ListRuns(const uint8_t *list, int32_t length, const FamilyTable &table)
        : list_(list), length_(length), table_(table) {}

    const RecordRun *Next() { return Read(run_) ? &run_ : nullptr; }
    int32_t Offset(const RecordRun &, int k) const { return offsets_[k]; }
    static constexpr bool kSifted = false;
    static constexpr bool kUnwatched = false;
    // A longer row of one family than a run holds is several runs; a record
    // may end the list.
    static constexpr bool kAdjoins = true;
    static constexpr bool kEndsInARun = true;

private:
    bool Read(RecordRun &run) {
        run.count = 0;
        run.end = 0;
        while (!ended_ && static_cast<int64_t>(offset_) + 4 <= length_ && index_ != kNoMatch &&
               run.count < kMaxRunRecords) {
            const uint8_t *record = list_ + offset_;
            const uint16_t length = LoadLe16(record);
            const uint16_t code = LoadLe16(record + 2);
            const auto family = static_cast<uint16_t>(code & 0xFF00);
            if (run.count == 0) {
                run.slot = table_.find(family);
                run.header = run.slot != nullptr ? run.slot->header : nullptr;
                run.stream = run.slot != nullptr ? run.slot->stream : nullptr;
                run.family = family;
                run.first = index_;
            } else if (family != run.family) {
                break;
            }
            run.subtypes[run.count] = static_cast<uint8_t>(code & 0xFF);
            offsets_[run.count++] = offset_;
            if (length == 0 || static_cast<int64_t>(offset_) + length > length_) {
                ended_ = true;
                run.end = static_cast<uint8_t>(length == 0 ? End::LengthZero : End::PastEnd);
                break;
            }
            offset_ += length;
            ++index_;
        }
        return run.count > 0;
    }

    const uint8_t *list_;
    int32_t length_;
    const FamilyTable &table_;
    int32_t offset_ = 0;
    uint16_t index_ = 0;
    bool ended_ = false;
    RecordRun run_{};
    int32_t offsets_[kMaxRunRecords] = {};  // each record's byte offset in the list
};

// The built-in list's runs, made at compile time: unwatched only those that
// can accept the header's first byte (any other answers 0), watched every
// one.
template <bool kWatched>
class BuiltInRuns {
public:
    explicit BuiltInRuns(const HeaderView &header)
        : live_(kWatched         ? kDefaultAllRuns
                : header.empty() ? kDefaultLiveRunsWithoutHeader
                                 : kDefaultLiveRuns[header.data()[0]]) {}

    const RecordRun *Next() {
        if (live_ == 0) return nullptr;
        const RecordRun *run = &kDefaultRuns[static_cast<size_t>(__builtin_ctzll(live_))];
        live_ &= live_ - 1;
        return run;
    }
    static int32_t Offset(const RecordRun &run, int k) { return (run.first + k) * 4; }
    // The runs given were sifted by the header's first byte already; nobody
    // watches them.
    static constexpr bool kSifted = !kWatched;
    static constexpr bool kUnwatched = !kWatched;
    // Runs of one slot never follow each other here (family_table.cpp), and
    // the list ends after its last run.
    static constexpr bool kAdjoins = false;
    static constexpr bool kEndsInARun = false;

private:
    uint64_t live_;
};

// One walk for every list: run by run, one detector call a run, each record
// reported to the observer where there is one. `Runs` gives the runs, in
// list order (BuiltInRuns, ListRuns): the loop is compiled for each.
template <class Runs>
uint16_t WalkRuns(Probe &probe, Runs &runs, WalkObserver *observer, const FamilyTable &table) {
    if (Runs::kUnwatched) observer = nullptr;
    const HeaderView header = probe.header();
    // The answer of the run just before, shared by a run of the same slot
    // that follows it at once.
    const FamilySlot *previous = nullptr;
    uint16_t previousResult = 0;
    int previousNext = -1;
    int lastTested = -1;
    while (const RecordRun *run = runs.Next()) {
        const FamilySlot *slot = run->slot;
        bool called = false;
        uint16_t result = 0;
        if (Runs::kAdjoins && slot != nullptr && slot == previous && run->first == previousNext) {
            called = true;
            result = previousResult;
        } else if (run->stream != nullptr) {
            called = true;
            result = run->stream(probe);
        } else if (run->header != nullptr && !header.empty()) {
            called = true;
            result = Runs::kSifted || slot->first.Has(header.data()[0]) ? run->header(header) : 0;
        }
        if constexpr (Runs::kAdjoins) {
            previous = called ? slot : nullptr;
            previousResult = result;
            previousNext = run->first + run->count;
        }
        // No record takes 0, and unwatched there is nothing to report.
        if (result == 0 && observer == nullptr && (!Runs::kEndsInARun || run->end == 0)) continue;
        for (int k = 0; k < run->count; ++k) {
            const auto index = static_cast<uint16_t>(run->first + k);
            const uint8_t subtype = run->subtypes[k];
            const bool accepted = result != 0 && (subtype == 0 || subtype == result);
            if (observer != nullptr) {
                observer->OnStep(WalkStep{
                    index, static_cast<uint16_t>(run->family | subtype), runs.Offset(*run, k),
                    slot != nullptr ? static_cast<int>(slot - table.slots) : -1, called, result, accepted});
            }
            if (accepted) {
                if (observer != nullptr) observer->OnEnd(End::Accepted, index);
                return index;
            }
            lastTested = index;
        }
        if (Runs::kEndsInARun && run->end != 0) {
            if (observer != nullptr) observer->OnEnd(static_cast<End>(run->end), lastTested);
            return kNoMatch;
        }
    }
    if (observer != nullptr) observer->OnEnd(End::EndOfList, lastTested);
    return kNoMatch;
}

}  // namespace

uint16_t WalkTypeList(Probe &probe, const uint8_t *list, int32_t listLength, WalkObserver *observer,
                      const FamilyTable &table) {
    if (list == kDefaultTypeList.data() && listLength == kDefaultTypeListLength &&
        table.slots == kFamilyTable.data()) {
        if (observer == nullptr) {
            BuiltInRuns<false> runs(probe.header());
            return WalkRuns(probe, runs, nullptr, table);
        }
        BuiltInRuns<true> runs(probe.header());
        return WalkRuns(probe, runs, observer, table);
    }
    ListRuns runs(list, listLength, table);
    return WalkRuns(probe, runs, observer, table);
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
