// SPDX-License-Identifier: MIT
#include "compound/compound_file.h"

#include <climits>
#include <cstddef>
#include <cstring>
#include <initializer_list>

#include "compound/record.h"
#include "platform/memory.h"
#include "stream/bytes.h"
#include "stream/typed_reads.h"

namespace orv {

namespace {

constexpr RecordLayout kHeaderLayout = "8c16c5s10c8l";
constexpr RecordLayout kEntryLayout = "64C1S2C3L16C1L2D2L2C";
// Parsed at compile time: the header is decoded at every open and an entry at
// every step of a directory walk.
constexpr RecordPlan kHeaderPlan = RecordPlanOf(kHeaderLayout);
constexpr RecordPlan kEntryPlan = RecordPlanOf(kEntryLayout);
static_assert(kHeaderPlan.valid && kHeaderPlan.complete && kEntryPlan.valid && kEntryPlan.complete);
constexpr uint32_t kHeaderDifatEntries = 109;  // in the header, from offset 76
constexpr uint32_t kDifatSectorEntries = 127;  // then the next DIFAT sector
constexpr uint32_t kEntrySize = 128;
constexpr uint32_t kEntriesPerSector = kSectorSize / kEntrySize;

#ifdef ORV_COUNT_COMPOUND
thread_local CompoundCounts tCounts{true, 0, 0, 0};
#  define ORV_COUNT(field, delta) (tCounts.field += (delta))
#else
#  define ORV_COUNT(field, delta) ((void)0)
#endif

void FreeTables(CompoundFile *doc) {
    for (LazyTable *lazy : {&doc->fatReader, &doc->miniReader}) {
        MemFree(lazy->whole);
        MemFree(lazy->ownedSectors);
    }
}

void StartLazyTable(LazyTable &lazy, ByteStream *source, int32_t size) {
    lazy.source = source;
    lazy.size = size;
    lazy.sectors = nullptr;
    lazy.ownedSectors = nullptr;
    lazy.count = lazy.misses = lazy.next = lazy.last = 0;
    lazy.whole = nullptr;
    lazy.broken = false;
    for (uint32_t &k : lazy.held) k = kNoEntry;
}

// Room for a table's `n` sector numbers: in place for up to 109, else
// zeroed from MemAlloc and owned by the table; null when it cannot be had.
uint32_t *SectorList(LazyTable &lazy, uint32_t n) {
    if (n <= kFixedDifat) return lazy.fixedSectors;
    lazy.ownedSectors = static_cast<uint32_t *>(MemAlloc(static_cast<size_t>(n) * sizeof(uint32_t)));
    return lazy.ownedSectors;
}

// The table of the `n` sectors whose numbers SectorList gave, read where
// its entries are asked for.
SectorTable Lazily(LazyTable &lazy, uint32_t n) {
    lazy.sectors = lazy.ownedSectors != nullptr ? lazy.ownedSectors : lazy.fixedSectors;
    lazy.count = n;
    return {nullptr, static_cast<uint64_t>(n) * kEntriesPerTableSector, &lazy};
}

// The FAT sector numbers: the first 109 in the header, the rest from the
// DIFAT chain, 127 to a sector.
bool LoadDifat(const CompoundFile *doc, uint32_t *difat) {
    const CompoundHeader &header = doc->header;
    const uint32_t n = header.fatSectors;
    uint32_t filled = n < kHeaderDifatEntries ? n : kHeaderDifatEntries;
    if (filled > 0 &&
        (!SeekDocument(doc->source, doc->size, sizeof(CompoundHeader)) ||
         StreamReadLongs(doc->source, difat, static_cast<int32_t>(filled)) != static_cast<int32_t>(filled)))
        return false;
    uint32_t sector = header.firstDifatSector;
    // A DIFAT sector due when no entry is missing ends the loop; so the loop
    // never runs more often than N, bounded by the source, calls for.
    for (uint32_t k = 0; k < header.difatSectors && filled < n; ++k) {
        if (!SeekDocument(doc->source, doc->size, SectorPosition(sector))) return false;
        const uint32_t missing = n - filled;
        const auto want = static_cast<int32_t>(missing < kDifatSectorEntries ? missing : kDifatSectorEntries);
        if (StreamReadLongs(doc->source, difat + filled, want) != want) return false;
        filled += static_cast<uint32_t>(want);
        uint32_t next;
        if (StreamReadLongs(doc->source, &next, 1) == 1) sector = next;
    }
    return true;
}

// The FAT: its sector numbers now, its sectors where a walk first needs
// them, for every kind of source, so that no count a header states makes
// the open read or hold more than the chains it follows need. Each sector
// must lie within the source's size, as reading them all at open would
// demand; a host's size is its own claim, and a sector within it that the
// host then fails to deliver is a read that fails, as a file's I/O error is.
bool LoadFat(CompoundFile *doc) {
    const uint32_t n = doc->header.fatSectors;
    if (n == 0) {
        doc->fat = {nullptr, 0, nullptr};
        return true;
    }
    // Zeroed: a DIFAT chain that ends early leaves the rest at sector 0.
    uint32_t *sectors = SectorList(doc->fatReader, n);
    if (sectors == nullptr || !LoadDifat(doc, sectors)) return false;
    for (uint32_t i = 0; i < n; ++i)
        if (SectorPosition(sectors[i]) + kSectorSize > static_cast<uint64_t>(doc->size)) return false;
    doc->fat = Lazily(doc->fatReader, n);
    // The directory is read next, and its chain's links: their FAT sector
    // now, so that its window does not come between two of the directory's.
    uint32_t link;
    if (doc->header.firstDirSector < doc->fat.length) TableEntry(doc->fat, doc->header.firstDirSector, link);
    return true;
}

// The mini FAT; absent when the header states none, more than the source can
// hold, or its chain does not reach that many sectors within the source: the
// document then opens without one. One sector is read now; more are read
// where a stream's chain needs them, as the FAT's are, their numbers taken
// from the chain now, so that the count the header states costs 4 bytes a
// sector, never the sectors themselves.
void LoadMiniFat(CompoundFile *doc) {
    const uint32_t m = doc->header.miniFatSectors;
    if (m == 0 || static_cast<uint64_t>(m) * kSectorSize > static_cast<uint64_t>(doc->size)) return;
    uint32_t sector = doc->header.firstMiniFatSector;
    if (m == 1) {
        if (ReadTableSector(doc->source, doc->size, sector, doc->miniFixed))
            doc->miniFat = {doc->miniFixed, kEntriesPerTableSector, nullptr};
        return;
    }
    uint32_t *sectors = SectorList(doc->miniReader, m);
    if (sectors == nullptr) return;
    for (uint32_t j = 0; j < m; ++j) {
        sectors[j] = sector;
        // Left to the close to free, as the document opens without it.
        if (SectorPosition(sector) + kSectorSize > static_cast<uint64_t>(doc->size) ||
            (j + 1 < m && !FollowChain(doc->fat, sector, 1)))
            return;
    }
    doc->miniFat = Lazily(doc->miniReader, m);
}

// A growable array of 32-bit values: the first 32 in place, which every
// walk of an ordinary document's directory needs at most, then from MemAlloc.
struct U32Array {
    uint32_t fixed[32];
    uint32_t *data = fixed;
    uint64_t size = 0, capacity = 32;
    U32Array() = default;
    U32Array(const U32Array &) = delete;
    U32Array &operator=(const U32Array &) = delete;
    ~U32Array() {
        if (data != fixed) MemFree(data);
    }
    bool Push(uint32_t value) {
        if (size == capacity) {
            const uint64_t grown = capacity * 2;
            auto *bigger = static_cast<uint32_t *>(MemAlloc(static_cast<size_t>(grown) * sizeof(uint32_t)));
            if (bigger == nullptr) return false;
            std::memcpy(bigger, data, static_cast<size_t>(size) * sizeof(uint32_t));
            if (data != fixed) MemFree(data);
            data = bigger;
            capacity = grown;
        }
        data[size++] = value;
        return true;
    }
};

// The name an entry answers to: each UTF-16 unit that begins within the
// stated length gives its low byte, and the name ends at the first zero
// byte, or at the end of the field when there is none. Compacted in place;
// returns its length.
size_t EntryName(DirectoryEntry &entry) {
    for (size_t k = 0; 2 * k < entry.nameLength && k < sizeof entry.name / 2; ++k)
        entry.name[k] = entry.name[2 * k];
    size_t n = 0;
    while (n < sizeof entry.name && entry.name[n] != 0) ++n;
    return n;
}

bool NameIs(const DirectoryEntry &entry, size_t length, const char *name) {
    for (size_t i = 0; i < length; ++i) {
        if (name[i] == '\0' || FoldUpper(static_cast<uint8_t>(name[i])) != FoldUpper(entry.name[i])) return false;
    }
    return name[length] == '\0';
}

// The entries a walk has met, a bit each: the first 32,768 in place, the
// rest in pages of as many, made where the walk first meets an entry, so
// that what a FAT the header claims could hold costs only the pages of the
// entries the walk reaches (the list of pages: 8 bytes a page).
class EntrySet {
public:
    explicit EntrySet(uint64_t capacity) : pageCount_((capacity + kPageBits - 1) / kPageBits) {
        std::memset(first_, 0, sizeof first_);
    }
    ~EntrySet() {
        for (uint64_t k = 0; pages_ != nullptr && k < pageCount_; ++k) MemFree(pages_[k]);
        MemFree(static_cast<void *>(pages_));
    }
    EntrySet(const EntrySet &) = delete;
    EntrySet &operator=(const EntrySet &) = delete;

    // Adds entry i (below the capacity): 1 when it is new, 0 when it was
    // met before, -1 when memory ran out.
    int Add(uint32_t i) {
        uint8_t *page = first_;
        if (i >= kPageBits) {
            if (pages_ == nullptr) {
                pages_ = static_cast<uint8_t **>(MemAlloc(static_cast<size_t>(pageCount_) * sizeof(uint8_t *)));
                if (pages_ == nullptr) return -1;
            }
            uint8_t *&slot = pages_[i / kPageBits];
            if (slot == nullptr) slot = static_cast<uint8_t *>(MemAlloc(kPageBits / 8));
            if (slot == nullptr) return -1;
            page = slot;
        }
        const uint32_t bit = i % kPageBits;
        uint8_t &bits = page[bit / 8];
        const auto mask = static_cast<uint8_t>(1u << (bit % 8));
        if ((bits & mask) != 0) return 0;
        bits = static_cast<uint8_t>(bits | mask);
        return 1;
    }

private:
    static constexpr uint32_t kPageBits = 32768;
    uint64_t pageCount_;
    uint8_t **pages_ = nullptr;  // pages_[0] stays null: first_ is that page
    uint8_t first_[kPageBits / 8];
};

// One walk over the directory. Entry i lies in the (i / 4)-th sector of the
// directory chain; the chain is followed once and its sectors remembered, so
// that each entry costs one step at most. The chain can hold no more sectors
// than the FAT has entries (plus its first), so no more entry indices than
// `capacity`; the set of entries met makes an entry met a second time count
// as absent, which ends any cycle of sibling links.
class DirectoryWalk {
public:
    explicit DirectoryWalk(const CompoundFile *doc)
        : doc_(doc), capacity_((doc->fat.length + 1) * kEntriesPerSector), visited_(capacity_) {
        ok_ = chain_.Push(doc->header.firstDirSector);
    }
    DirectoryWalk(const DirectoryWalk &) = delete;
    DirectoryWalk &operator=(const DirectoryWalk &) = delete;

    // Visits the entries from `start` (an entry before its left sibling's
    // subtree, that before the right sibling's) until `stop` returns true:
    // true then, false when the walk ended without it or memory ran out.
    // Iterative, so that a long sibling chain cannot exhaust the machine
    // stack.
    template <class Stop>
    bool Run(uint32_t start, Stop stop) {
        if (!ok_) return false;
        U32Array pending;
        if (!pending.Push(start)) return false;
        while (pending.size > 0) {
            const uint32_t i = pending.data[--pending.size];
            DirectoryEntry entry;
            if (!Visit(i, entry)) {
                if (failed_) return false;
                continue;
            }
            const uint32_t left = entry.leftSibling, right = entry.rightSibling;
            if (stop(entry)) return true;
            if (!pending.Push(right) || !pending.Push(left)) {
                failed_ = true;
                return false;
            }
        }
        return false;
    }

    // Memory ran out: the walk did not visit every entry it should have.
    bool failed() const { return !ok_ || failed_; }

private:
    // Reads entry i when it is a fresh, readable entry whose siblings are to
    // be walked.
    bool Visit(uint32_t i, DirectoryEntry &entry) {
        if (i == kNoEntry || i >= capacity_) return false;
        const int added = visited_.Add(i);
        if (added < 0) failed_ = true;
        if (added <= 0) return false;

        uint32_t sector;
        if (!DirectorySector(i / kEntriesPerSector, sector)) return false;
        const uint64_t position = SectorPosition(sector) + uint64_t{i % kEntriesPerSector} * kEntrySize;
        if (!SeekDocument(doc_->source, doc_->size, position) ||
            RecordRead(doc_->source, kEntryPlan, &entry) != 1)
            return false;
        return entry.nameLength <= sizeof entry.name;
    }

    // The k-th sector of the directory chain; false when the chain leaves
    // the FAT before it.
    bool DirectorySector(uint64_t k, uint32_t &sector) {
        while (chain_.size <= k) {
            if (chainEnded_) return false;
            uint32_t next = chain_.data[chain_.size - 1];
            if (!FollowChain(doc_->fat, next, 1)) {
                chainEnded_ = true;
                return false;
            }
            if (!chain_.Push(next)) {
                chainEnded_ = true;
                failed_ = true;
                return false;
            }
        }
        sector = chain_.data[k];
        return true;
    }

    const CompoundFile *doc_;
    uint64_t capacity_;
    EntrySet visited_;
    U32Array chain_;
    bool chainEnded_ = false;
    bool ok_ = false;
    bool failed_ = false;
};

CompoundStream StreamOf(const CompoundFile *doc, const DirectoryEntry &entry) {
    return {doc, entry.startSector, entry.sizeLow, 0};
}

}  // namespace

CompoundFile *CompoundOpen(ByteStream *source, const CompoundIndex *index) {
    if (source == nullptr) return nullptr;
    ORV_COUNT(attempts, 1);
    CompoundHeader header{};
    StreamSeek(source, 0, 0);
    if (RecordRead(source, kHeaderPlan, &header) != 1) return nullptr;
    if (!HasCompoundSignature(header.signature, sizeof header.signature) || header.byteOrder != 0xFFFE ||
        header.sectorShift != 9 || header.miniSectorShift != 6 || header.miniStreamCutoff != kMiniStreamCutoff)
        return nullptr;
    // The tables are sized by counts the file states: a FAT larger than the
    // source can hold cannot be read in full, so it is refused before any
    // allocation.
    const int32_t sourceSize = StreamSeek(source, 0, 2);
    if (sourceSize < 0 ||
        static_cast<uint64_t>(header.fatSectors) * kSectorSize > static_cast<uint64_t>(sourceSize))
        return nullptr;

    auto *doc = static_cast<CompoundFile *>(MemAllocBuffer(sizeof(CompoundFile)));
    if (doc == nullptr) return nullptr;
    // Zeroed up to the buffers, which are filled before they are read.
    std::memset(static_cast<void *>(doc), 0, offsetof(CompoundFile, miniFixed));
    StartLazyTable(doc->fatReader, source, sourceSize);
    StartLazyTable(doc->miniReader, source, sourceSize);
    doc->source = source;
    // The size bounds every sector position; a callback stream records none
    // of its own.
    doc->size = sourceSize;
    doc->header = header;
    if (index != nullptr && index->count > 0) {
        doc->index = *index;
        for (int k = 0; k < index->count; ++k) index->present[k] = false;
    }
    bool ok = LoadFat(doc);
    if (ok) {
        LoadMiniFat(doc);
        // The root entry: the first entry of root type, or named so, from
        // entry 0 on.
        DirectoryWalk walk(doc);
        ok = walk.Run(0, [&](DirectoryEntry &entry) {
            if (entry.objectType != kEntryRoot && !NameIs(entry, EntryName(entry), "Root Entry")) return false;
            doc->miniStart = entry.startSector;
            doc->rootChild = entry.child;
            std::memcpy(doc->rootClassId, entry.classId, sizeof doc->rootClassId);
            return true;
        });
    }
    if (!ok) {
        FreeTables(doc);
        MemFree(doc);
        return nullptr;
    }
    ORV_COUNT(files, 1);
    ORV_COUNT(opens, 1);
    return doc;
}

void CompoundClose(CompoundFile *doc) {
    if (doc == nullptr) return;
    FreeTables(doc);
    MemFree(doc);
    ORV_COUNT(files, -1);
}

namespace {

// names[k] of the index.
bool FindIndexed(CompoundFile *doc, int k, CompoundStream *stream) {
    if (!doc->indexed) {
        // One walk of the whole root storage: each name's first entry in the
        // walk's order is the one a search for it alone would stop at.
        doc->indexed = true;
        int missing = doc->index.count;
        DirectoryWalk walk(doc);
        walk.Run(doc->rootChild, [&](DirectoryEntry &entry) {
            const size_t length = EntryName(entry);
            for (int j = 0; j < doc->index.count; ++j) {
                if (!doc->index.present[j] && NameIs(entry, length, doc->index.names[j])) {
                    doc->index.present[j] = true;
                    doc->index.found[j] = StreamOf(doc, entry);
                    --missing;
                }
            }
            return missing == 0;
        });
        // Out of memory part way: the names not met may lie further on. The
        // lookups fail for the rest of the call, as an open that failed.
        doc->indexFailed = walk.failed();
    }
    if (doc->indexFailed || !doc->index.present[k]) return false;
    *stream = doc->index.found[k];
    return true;
}

}  // namespace

bool CompoundOpenStream(CompoundFile *doc, const char *name, CompoundStream *stream) {
    if (doc == nullptr || name == nullptr) return false;
    for (int k = 0; k < doc->index.count; ++k)
        if (doc->index.names[k] == name) return FindIndexed(doc, k, stream);
    DirectoryWalk walk(doc);
    return walk.Run(doc->rootChild, [&](DirectoryEntry &entry) {
        if (!NameIs(entry, EntryName(entry), name)) return false;
        *stream = StreamOf(doc, entry);
        return true;
    });
}

bool CompoundRootHasPrefix(const CompoundFile *doc, const char *prefix) {
    if (doc == nullptr || prefix == nullptr) return false;
    const size_t n = std::strlen(prefix);
    DirectoryWalk walk(doc);
    return walk.Run(doc->rootChild, [&](DirectoryEntry &entry) {
        const size_t length = EntryName(entry);
        if (length < n) return false;
        for (size_t i = 0; i < n; ++i)
            if (FoldUpper(static_cast<uint8_t>(prefix[i])) != FoldUpper(entry.name[i])) return false;
        return true;
    });
}

CompoundCounts CompoundCountsGet() {
#ifdef ORV_COUNT_COMPOUND
    return tCounts;
#else
    return {false, 0, 0, 0};
#endif
}

}  // namespace orv
