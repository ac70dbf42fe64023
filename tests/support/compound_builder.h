// SPDX-License-Identifier: MIT
// Builds version 3 compound documents in code: header, DIFAT, FAT, mini FAT,
// a directory of named entries and streams of chosen sizes. A case states
// only what differs from the plain layout, then patches the image where it
// needs a damaged one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/sources.h"

namespace orvtest::cfb {

constexpr uint32_t kNone = 0xFFFFFFFFu;  // no entry / free sector
constexpr uint32_t kEndOfChain = 0xFFFFFFFEu;
constexpr uint32_t kFatSector = 0xFFFFFFFDu;
constexpr uint32_t kDifatSector = 0xFFFFFFFCu;

// Header field offsets.
enum : size_t {
    kHdrMajorVersion = 26,
    kHdrByteOrder = 28,
    kHdrSectorShift = 30,
    kHdrMiniSectorShift = 32,
    kHdrFatCount = 44,
    kHdrFirstDir = 48,
    kHdrCutoff = 56,
    kHdrFirstMiniFat = 60,
    kHdrMiniFatCount = 64,
    kHdrFirstDifat = 68,
    kHdrDifatCount = 72,
    kHdrDifat = 76,
};

// Directory entry field offsets.
enum : size_t {
    kEntNameLength = 64,
    kEntType = 66,
    kEntLeft = 68,
    kEntRight = 72,
    kEntChild = 76,
    kEntStart = 116,
    kEntSize = 120,
};

struct Entry {
    std::string name;  // stored as UTF-16 units of its bytes
    uint8_t type = 2;  // 1 storage, 2 stream, 5 root
    Bytes data;        // streams; the root's data is the mini stream, built
    uint32_t left = kNone, right = kNone, child = kNone;
    int nameLength = -1;  // bytes as stored; -1: the name and its terminator
};

struct Document {
    std::vector<Entry> entries;  // entries[0] is the root entry
    uint32_t minFatSectors = 0;  // lay out at least this many FAT sectors
};

struct Image {
    Bytes bytes;
    std::vector<uint32_t> fatSectors, difatSectors, miniFatSectors, dirSectors;
    std::vector<uint32_t> start;  // per entry: its first sector or mini sector

    static size_t SectorOffset(uint32_t sector) { return (static_cast<size_t>(sector) + 1) * 512; }
    size_t EntryOffset(uint32_t index) const;
    uint32_t Get32(size_t offset) const;
    void Put32(size_t offset, uint32_t value);
    void Put16(size_t offset, uint16_t value);
    void PutEntry32(uint32_t index, size_t field, uint32_t value) { Put32(EntryOffset(index) + field, value); }
    void SetFat(uint32_t sector, uint32_t next);
    uint32_t Fat(uint32_t sector) const;
    // The regular sectors of entry `index`'s chain, in order.
    std::vector<uint32_t> Chain(uint32_t index) const;
};

// A root entry with the given streams under it, each the right sibling of
// the one before.
Document Streams(const std::vector<std::pair<std::string, Bytes>> &streams);

Image Build(const Document &document);

// Bytes that differ from one 64-byte mini sector, and one 512-byte sector,
// to the next, so that a read from the wrong place shows.
Bytes Pattern(size_t size, uint8_t seed = 0);

}  // namespace orvtest::cfb
