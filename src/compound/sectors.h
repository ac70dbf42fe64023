// SPDX-License-Identifier: MIT
// Geometry of version 3 compound documents, shared by the reader and by the
// streams inside a document: 512-byte sectors after a 512-byte header,
// 64-byte mini sectors, the 76-byte decoded header, and bounded chain walks.
#pragma once

#include <cstdint>

#include "stream/byte_stream.h"

namespace orv {

constexpr uint32_t kSectorSize = 512;
constexpr uint32_t kMiniSectorSize = 64;
constexpr uint32_t kMiniStreamCutoff = 4096;  // smaller streams live in the mini stream
constexpr uint32_t kEntriesPerTableSector = kSectorSize / 4;
constexpr uint32_t kNoEntry = 0xFFFFFFFFu;

// The first 76 bytes of the header, as "8c16c5s10c8l" stores them.
struct CompoundHeader {
    uint8_t signature[8];
    uint8_t classId[16];
    uint16_t minorVersion;
    uint16_t majorVersion;
    uint16_t byteOrder;
    uint16_t sectorShift;
    uint16_t miniSectorShift;
    uint8_t reserved[10];  // 6 reserved bytes and the directory sector count
    uint32_t fatSectors;   // N
    uint32_t firstDirSector;
    uint32_t transactionSignature;
    uint32_t miniStreamCutoff;
    uint32_t firstMiniFatSector;
    uint32_t miniFatSectors;  // M
    uint32_t firstDifatSector;
    uint32_t difatSectors;
};
static_assert(sizeof(CompoundHeader) == 76, "the header layout has no padding");

// Sector n starts after the header: (n + 1) * 512, in 64 bits.
constexpr uint64_t SectorPosition(uint32_t sector) { return (static_cast<uint64_t>(sector) + 1) * kSectorSize; }

// The FAT of a document: each of its sectors is read where a chain first
// needs it, into one of a few slots, since a walk touches few of them. The
// sectors' positions were checked against the source's size at open, so a
// read can fail only as an I/O error does (or a host that claimed more than
// it holds). After as many misses as the table has sectors, it is read
// whole, so that a chain hopping between sectors costs at most twice the
// reads of loading the table at open.
constexpr uint32_t kLazySlots = 16;
constexpr uint32_t kFixedDifat = 109;  // the header's own FAT sector numbers
struct LazyTable {
    ByteStream *source;
    int32_t size;
    const uint32_t *sectors;  // the FAT's sector numbers, `count` of them
    uint32_t *ownedSectors;   // `sectors` when they did not fit `fixedSectors`
    uint32_t count;
    uint32_t misses;
    uint32_t next;              // the slot to fill next
    uint32_t last;              // the slot that answered last
    uint32_t *whole;            // owned; the whole table once read whole
    bool broken;                // reading it whole failed: only the slots answer
    uint32_t held[kLazySlots];  // which FAT sector a slot holds; kNoEntry for none
    // Not zeroed at open: a slot's entries are read before they are used.
    uint32_t fixedSectors[kFixedDifat];
    uint32_t slots[kLazySlots][kEntriesPerTableSector];
};

// An allocation table and its entry count (0 when absent): the FAT holds
// N x 128 entries, the mini FAT M x 128. Either every entry is in memory, or
// `lazy` reads them as they are needed.
struct SectorTable {
    const uint32_t *entries;
    uint64_t length;
    LazyTable *lazy;  // borrowed from the document; null where `entries` holds all
};

// Entry `index` (below the table's length) of the table; false when a
// sector of a lazily read table could not be read.
bool TableEntry(SectorTable table, uint64_t index, uint32_t &value);

// Reads the 128 entries of table sector `sector` of a document of `size`
// bytes; false when they do not all arrive.
bool ReadTableSector(ByteStream *source, int32_t size, uint32_t sector, uint32_t *entries);

// Follows `links` links from `sector`. False when a link starts outside the
// table, or when more links are asked than the table has entries: such a
// chain would have to pass some sector twice, so it loops.
bool FollowChain(SectorTable table, uint32_t &sector, uint64_t links);

// Positions the source at `position` of a document of `size` bytes. False
// when the position lies beyond the size or the positioning did not land
// there: the sector there did not arrive.
bool SeekDocument(ByteStream *source, int32_t size, uint64_t position);

}  // namespace orv
