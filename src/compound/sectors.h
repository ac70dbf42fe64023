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

// An allocation table and its entry count (0 when absent): the FAT holds
// N x 128 entries, the mini FAT M x 128.
struct SectorTable {
    const uint32_t *entries;
    uint64_t length;
};

// Follows `links` links from `sector`. False when a link starts outside the
// table, or when more links are asked than the table has entries: such a
// chain would have to pass some sector twice, so it loops.
bool FollowChain(SectorTable table, uint32_t &sector, uint64_t links);

// Positions the source at `position` of a document of `size` bytes. False
// when the position lies beyond the size or the positioning did not land
// there: the sector there did not arrive.
bool SeekDocument(ByteStream *source, int32_t size, uint64_t position);

}  // namespace orv
