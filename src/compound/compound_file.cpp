#include "compound/compound_file.h"

#include <climits>
#include <cstring>

#include "compound/record.h"
#include "compound/sectors.h"
#include "platform/memory.h"
#include "stream/chain.h"
#include "stream/typed_reads.h"

namespace orv {

namespace {

constexpr RecordLayout kHeaderLayout = "8c16c5s10c8l";
constexpr RecordLayout kEntryLayout = "64C1S2C3L16C1L2D2L2C";
// Parsed at compile time: the header is decoded at every open and an entry at
// every step of a directory search.
constexpr RecordPlan kHeaderPlan = RecordPlanOf(kHeaderLayout);
constexpr RecordPlan kEntryPlan = RecordPlanOf(kEntryLayout);
static_assert(kHeaderPlan.valid && kHeaderPlan.complete && kEntryPlan.valid && kEntryPlan.complete);
constexpr uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr uint32_t kHeaderDifatEntries = 109;  // in the header, from offset 76
constexpr uint32_t kDifatSectorEntries = 127;  // then the next DIFAT sector
constexpr uint32_t kEntrySize = 128;
constexpr uint32_t kEntriesPerSector = kSectorSize / kEntrySize;

#ifdef ORV_COUNT_COMPOUND
thread_local CompoundCounts tCounts{true, 0, 0};
#  define ORV_COUNT(field, delta) (tCounts.field += (delta))
#else
#  define ORV_COUNT(field, delta) ((void)0)
#endif

// Gives a copied record a buffer window of its own, positioned at 0; over a
// file the copy gets a buffer of its own, so that its reads leave the
// source's window alone. When the source holds the window at 0 (as after the
// header prefetch, and for a small document the whole file), the copy starts
// with those bytes rather than reading them again. Over memory the window is
// the bytes themselves and stays as copied.
bool TakeOwnWindow(ByteStream *copy) {
    if (StreamIsMemory(copy)) return true;
    const uint8_t *held = copy->buffer;
    const bool keep = copy->ownsBuffer != 0 && held != nullptr && copy->bufBase == 0 && copy->bufLast >= 0 &&
                      copy->bufLast < kFileBufferSize;
    copy->bufPos = 0;
    copy->bufLimit = kFileBufferSize - 1;
    if (keep) {
        copy->nextFill = static_cast<uint32_t>(copy->bufLast) + 1;  // the bytes after the window
    } else {
        copy->bufLast = -1;
        copy->bufBase = 0;
        copy->nextFill = 0;
    }
    if (copy->ownsBuffer == 0) return true;
    copy->buffer = static_cast<uint8_t *>(MemAllocBuffer(kFileBufferSize));
    if (copy->buffer == nullptr) return false;
    if (keep) std::memcpy(copy->buffer, held, static_cast<size_t>(copy->bufLast) + 1);
    return true;
}

void FreeTable(uint32_t **ref) {
    if (ref == nullptr) return;
    MemFree(*ref);
    MemFree(ref);
}

// Frees a compound file record and everything it owns.
void ReleaseRecord(ByteStream *record) {
    if (record->ownsBuffer != 0) MemFree(record->buffer);
    if (record->ownsTables != 0) {
        MemFree(record->docHeader);
        FreeTable(record->miniFatRef);
        FreeTable(record->fatRef);
    }
    MemFree(record);
}

// A table holder and its N x 512-byte table (none for 0 sectors).
uint32_t **NewTable(uint32_t sectors) {
    auto **ref = static_cast<uint32_t **>(MemAlloc(sizeof(uint32_t *)));
    if (ref == nullptr || sectors == 0) return ref;
    *ref = static_cast<uint32_t *>(MemAlloc(static_cast<size_t>(sectors) * kSectorSize));
    if (*ref == nullptr) {
        MemFree(ref);
        return nullptr;
    }
    return ref;
}

bool ReadSector(ByteStream *record, uint32_t sector, uint32_t *entries) {
    return SeekDocument(record, SectorPosition(sector)) &&
           StreamReadLongs(record, entries, kEntriesPerTableSector) ==
               static_cast<int32_t>(kEntriesPerTableSector);
}

// The FAT sector numbers: the first 109 in the header, the rest from the
// DIFAT chain, 127 to a sector. Reads through `record` with chained mode off.
bool LoadDifat(ByteStream *record, const CompoundHeader &header, uint32_t *difat) {
    const uint32_t n = header.fatSectors;
    uint32_t filled = n < kHeaderDifatEntries ? n : kHeaderDifatEntries;
    if (filled > 0 && (!SeekDocument(record, sizeof(CompoundHeader)) ||
                       StreamReadLongs(record, difat, static_cast<int32_t>(filled)) !=
                           static_cast<int32_t>(filled)))
        return false;
    uint32_t sector = header.firstDifatSector;
    // A DIFAT sector due when no entry is missing ends the loop; so the loop
    // never runs more often than N, bounded by the source, calls for.
    for (uint32_t k = 0; k < header.difatSectors && filled < n; ++k) {
        if (!SeekDocument(record, SectorPosition(sector))) return false;
        const uint32_t missing = n - filled;
        const auto want = static_cast<int32_t>(missing < kDifatSectorEntries ? missing : kDifatSectorEntries);
        if (StreamReadLongs(record, difat + filled, want) != want) return false;
        filled += static_cast<uint32_t>(want);
        uint32_t next;
        if (StreamReadLongs(record, &next, 1) == 1) sector = next;
    }
    return true;
}

// The mini FAT, or null when it is absent, larger than the source can hold,
// or cannot be read: the document then opens without one.
uint32_t **LoadMiniFat(ByteStream *record, const CompoundHeader &header, int32_t sourceSize) {
    const uint32_t m = header.miniFatSectors;
    if (m == 0 || static_cast<uint64_t>(m) * kSectorSize > static_cast<uint64_t>(sourceSize))
        return nullptr;
    uint32_t **ref = NewTable(m);
    if (ref == nullptr) return nullptr;
    const SectorTable fat = RegularTable(record);
    uint32_t sector = header.firstMiniFatSector;
    for (uint32_t j = 0; j < m; ++j) {
        if (!ReadSector(record, sector, *ref + static_cast<size_t>(j) * kEntriesPerTableSector) ||
            (j + 1 < m && !FollowChain(fat, sector, 1))) {
            FreeTable(ref);
            return nullptr;
        }
    }
    return ref;
}

// A growable array of 32-bit values from MemAlloc.
struct U32Array {
    uint32_t *data = nullptr;
    uint64_t size = 0, capacity = 0;
    ~U32Array() { MemFree(data); }
    bool Push(uint32_t value) {
        if (size == capacity) {
            const uint64_t grown = capacity == 0 ? 64 : capacity * 2;
            auto *bigger = static_cast<uint32_t *>(MemAlloc(static_cast<size_t>(grown) * sizeof(uint32_t)));
            if (bigger == nullptr) return false;
            if (size > 0) std::memcpy(bigger, data, static_cast<size_t>(size) * sizeof(uint32_t));
            MemFree(data);
            data = bigger;
            capacity = grown;
        }
        data[size++] = value;
        return true;
    }
};

// One lookup over the directory. Entry i lies in the (i / 4)-th sector of the
// directory chain; the chain is followed once and its sectors remembered, so
// that each entry costs one step at most. The chain can hold no more sectors
// than the FAT has entries (plus its first), so no more entry indices than
// `capacity`; the visited bitmap over them makes an entry met a second time
// count as not found, which ends any cycle of sibling links.
class DirectorySearch {
public:
    DirectorySearch(ByteStream *record, const char *name, uint32_t type)
        : record_(record), name_(name), type_(type), fat_(RegularTable(record)) {
        const auto *header = static_cast<const CompoundHeader *>(record->docHeader);
        capacity_ = (fat_.length + 1) * kEntriesPerSector;
        visited_ = static_cast<uint8_t *>(MemAlloc(static_cast<size_t>((capacity_ + 7) / 8)));
        ok_ = visited_ != nullptr && chain_.Push(header->firstDirSector);
    }
    ~DirectorySearch() { MemFree(visited_); }
    DirectorySearch(const DirectorySearch &) = delete;
    DirectorySearch &operator=(const DirectorySearch &) = delete;

    // The search from entry `start`: an entry before its left sibling's
    // subtree, that before the right sibling's. Iterative, so that a long
    // sibling chain cannot exhaust the machine stack.
    bool Run(uint32_t start, DirectoryEntry &found) {
        if (!ok_) return false;
        U32Array pending;
        if (!pending.Push(start)) return false;
        while (pending.size > 0) {
            const uint32_t i = pending.data[--pending.size];
            DirectoryEntry entry;
            if (!Visit(i, entry)) continue;
            if (Matches(entry)) {
                found = entry;
                return true;
            }
            if (!pending.Push(entry.rightSibling) || !pending.Push(entry.leftSibling)) return false;
        }
        return false;
    }

private:
    // Reads entry i when it is a fresh, readable entry whose siblings are to
    // be searched.
    bool Visit(uint32_t i, DirectoryEntry &entry) {
        if (i == kNoEntry || i >= capacity_) return false;
        uint8_t &bits = visited_[i / 8];
        const auto bit = static_cast<uint8_t>(1u << (i % 8));
        if ((bits & bit) != 0) return false;
        bits = static_cast<uint8_t>(bits | bit);

        uint32_t sector;
        if (!DirectorySector(i / kEntriesPerSector, sector)) return false;
        const uint64_t position = SectorPosition(sector) + (i % kEntriesPerSector) * kEntrySize;
        if (!SeekDocument(record_, position) || RecordReadPlanned(record_, kEntryPlan, &entry) != 1)
            return false;
        return entry.nameLength <= sizeof entry.name;
    }

    // The k-th sector of the directory chain; false when the chain leaves
    // the FAT before it.
    bool DirectorySector(uint64_t k, uint32_t &sector) {
        while (chain_.size <= k) {
            if (chainEnded_) return false;
            uint32_t next = chain_.data[chain_.size - 1];
            if (!FollowChain(fat_, next, 1) || !chain_.Push(next)) {
                chainEnded_ = true;
                return false;
            }
        }
        sector = chain_.data[k];
        return true;
    }

    bool Matches(DirectoryEntry &entry) const {
        if (type_ == kEntryRoot && entry.objectType == kEntryRoot) return true;
        // Each UTF-16 unit that begins within the stated length gives its low
        // byte. The name ends at its first zero byte, or at the end of the
        // field when there is none.
        for (uint32_t k = 0; 2 * k < entry.nameLength && k < sizeof entry.name / 2; ++k)
            entry.name[k] = entry.name[2 * k];
        size_t i = 0;
        for (; i < sizeof entry.name && entry.name[i] != 0; ++i) {
            if (name_[i] == '\0' || FoldAscii(name_[i]) != FoldAscii(static_cast<char>(entry.name[i])))
                return false;
        }
        return name_[i] == '\0';
    }

    static char FoldAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

    ByteStream *record_;
    const char *name_;
    uint32_t type_;
    SectorTable fat_;
    uint64_t capacity_ = 0;
    uint8_t *visited_ = nullptr;
    U32Array chain_;
    bool chainEnded_ = false;
    bool ok_ = false;
};

struct StreamHandle {
    ByteStream *record;  // the chained record behind a stream
};

ByteStream *RecordOf(uint64_t handle) {
    auto *h = reinterpret_cast<StreamHandle *>(handle);
    return h != nullptr ? h->record : nullptr;
}

}  // namespace

CompoundFile *CompoundOpen(ByteStream *source) {
    if (source == nullptr) return nullptr;
    CompoundHeader header{};
    StreamSeek(source, 0, 0);
    if (RecordReadPlanned(source, kHeaderPlan, &header) != 1) return nullptr;
    if (std::memcmp(header.signature, kSignature, sizeof kSignature) != 0 || source->storedStream != 0 ||
        header.byteOrder != 0xFFFE || header.sectorShift != 9 || header.miniSectorShift != 6 ||
        header.miniStreamCutoff != kMiniStreamCutoff)
        return nullptr;
    // The tables are sized by counts the file states: a FAT larger than the
    // source can hold cannot be read in full, so it is refused before any
    // allocation.
    const int32_t sourceSize = StreamSeek(source, 0, 2);
    if (sourceSize < 0 ||
        static_cast<uint64_t>(header.fatSectors) * kSectorSize > static_cast<uint64_t>(sourceSize))
        return nullptr;

    auto *record = static_cast<ByteStream *>(MemAlloc(sizeof(ByteStream)));
    if (record == nullptr) return nullptr;
    *record = *source;
    record->ownsTables = 1;
    record->docHeader = nullptr;
    record->fatRef = record->miniFatRef = nullptr;
    if (!TakeOwnWindow(record)) {
        ReleaseRecord(record);
        return nullptr;
    }
    // The size bounds every sector position; a callback stream records none
    // of its own.
    record->size = sourceSize;
    record->chained = 0;  // the loading below reads the document directly
    record->storedStream = 0;
    record->dirStart = 0;

    auto *headerCopy = static_cast<CompoundHeader *>(MemAlloc(sizeof(CompoundHeader)));
    record->docHeader = headerCopy;
    record->fatRef = NewTable(header.fatSectors);
    uint32_t *difat = nullptr;
    if (header.fatSectors > 0)
        difat = static_cast<uint32_t *>(MemAlloc(static_cast<size_t>(header.fatSectors) * sizeof(uint32_t)));
    bool ok = headerCopy != nullptr && record->fatRef != nullptr && (header.fatSectors == 0 || difat != nullptr);
    if (ok) {
        *headerCopy = header;
        ok = LoadDifat(record, header, difat);
        for (uint32_t i = 0; ok && i < header.fatSectors; ++i)
            ok = ReadSector(record, difat[i], *record->fatRef + static_cast<size_t>(i) * kEntriesPerTableSector);
    }
    MemFree(difat);
    if (ok) {
        record->miniFatRef = LoadMiniFat(record, header, sourceSize);
        record->chained = 1;
        ok = DirectoryFind(record, "Root Entry", kEntryRoot) == 0;
    }
    if (!ok) {
        ReleaseRecord(record);
        return nullptr;
    }
    ORV_COUNT(files, 1);
    return record;
}

int32_t DirectoryFind(ByteStream *record, const char *name, uint32_t type) {
    if (record == nullptr || name == nullptr || record->docHeader == nullptr) return -1;
    record->chained = 0;
    DirectoryEntry entry;
    bool found;
    {
        DirectorySearch search(record, name, type);
        found = search.Run(record->dirStart, entry);
    }
    record->chained = 1;
    if (!found) return -1;
    if (record->ownsTables != 0) record->miniStart = entry.startSector;
    record->dirStart = entry.child;
    record->startSector = entry.startSector;
    record->chainSize = entry.sizeLow;
    return 0;
}

ByteStream *CompoundOpenStream(CompoundFile *compoundFile, const char *name) {
    if (compoundFile == nullptr || compoundFile->chained == 0 || compoundFile->storedStream != 0)
        return nullptr;
    auto *record = static_cast<ByteStream *>(MemAlloc(sizeof(ByteStream)));
    if (record == nullptr) return nullptr;
    *record = *compoundFile;
    record->bufPos = 0;
    record->chained = 1;
    record->storedStream = 1;
    record->ownsTables = 0;
    record->chainPos = 0;
    if (!TakeOwnWindow(record) || DirectoryFind(record, name, kEntryStream) != 0) {
        ReleaseRecord(record);
        return nullptr;
    }
    auto *handle = static_cast<StreamHandle *>(MemAlloc(sizeof(StreamHandle)));
    auto *wrapper = static_cast<ByteStream *>(MemAlloc(sizeof(ByteStream)));
    if (handle == nullptr || wrapper == nullptr) {
        MemFree(handle);
        MemFree(wrapper);
        ReleaseRecord(record);
        return nullptr;
    }
    handle->record = record;
    wrapper->handle = kNoFile;
    wrapper->callback = CompoundStreamCallback;
    wrapper->cbHandle = CompoundStreamCallback(reinterpret_cast<uint64_t>(handle), kOpOpen, nullptr, 0);
    return wrapper;
}

uint64_t CompoundStreamCallback(uint64_t handleOrContext, uint32_t operation, void *data, uint32_t count) {
    constexpr auto kFailed = static_cast<uint64_t>(-1);
    ByteStream *record = RecordOf(handleOrContext);
    if (record == nullptr) return kFailed;
    switch (operation) {
        case kOpOpen:
            ORV_COUNT(streams, 1);
            return handleOrContext;
        case kOpRead:
            return static_cast<uint64_t>(ChainRead(record, data, count > INT32_MAX ? INT32_MAX : static_cast<int32_t>(count)));
        case kOpSeek: {
            if (data == nullptr) return kFailed;
            int32_t offset;
            std::memcpy(&offset, data, sizeof offset);
            return static_cast<uint64_t>(static_cast<int64_t>(ChainSeek(record, offset, static_cast<int>(count))));
        }
        case kOpClose:
            ReleaseRecord(record);
            MemFree(reinterpret_cast<StreamHandle *>(handleOrContext));
            ORV_COUNT(streams, -1);
            return 1;
        default:
            return kFailed;
    }
}

int32_t CompoundClose(CompoundFile *compoundFile) {
    if (compoundFile == nullptr) return -1;
    ReleaseRecord(compoundFile);
    ORV_COUNT(files, -1);
    return 0;
}

CompoundCounts CompoundCountsGet() {
#ifdef ORV_COUNT_COMPOUND
    return tCounts;
#else
    return {false, 0, 0};
#endif
}

}  // namespace orv
