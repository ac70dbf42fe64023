// SPDX-License-Identifier: MIT
// The read-only compound document (structured storage) reader: version 3
// files with 512-byte sectors, read through the source's own stream, whose
// windows it borrows. Streams inside it are CompoundStream values.
#pragma once

#include <cstdint>
#include <cstring>

#include "compound/compound_stream.h"
#include "compound/sectors.h"
#include "stream/byte_stream.h"

namespace orv {

// One directory entry, as "64C1S2C3L16C1L2D2L2C" stores its first 126 bytes.
struct DirectoryEntry {
    uint8_t name[64];     // UTF-16 little-endian
    uint16_t nameLength;  // bytes, terminator included
    uint8_t objectType;   // 1 storage, 2 stream, 5 root
    uint8_t colour;
    uint32_t leftSibling;
    uint32_t rightSibling;
    uint32_t child;
    uint8_t classId[16];
    uint32_t stateBits;
    alignas(8) uint8_t created[8];
    uint8_t modified[8];
    uint32_t startSector;
    uint32_t sizeLow;
    uint8_t sizeHigh[2];  // only 2 of its 4 bytes are read
};
static_assert(sizeof(DirectoryEntry) == 136, "aligned as the record codec stores it");

constexpr uint32_t kEntryRoot = 5;  // object type of the root entry

// Every compound document (structured storage) starts with these 8 bytes;
// the first 4 already tell it from the other formats.
constexpr uint8_t kCompoundSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
inline bool HasCompoundSignature(const uint8_t *bytes, int64_t length) {
    return length >= 8 && std::memcmp(bytes, kCompoundSignature, 8) == 0;
}
inline bool HasCompoundPrefix(const uint8_t *bytes, int64_t length) {
    return length >= 4 && std::memcmp(bytes, kCompoundSignature, 4) == 0;
}

// The names a document's index answers (see CompoundOpen), with room the
// caller gives for the answers: `present` and `found`, `count` each, which
// outlive the document. As many names as the caller has room for.
struct CompoundIndex {
    const char *const *names;
    int count;
    bool *present;
    CompoundStream *found;
};

struct CompoundFile {
    ByteStream *source;  // borrowed: open until CompoundClose
    int32_t size;        // the source's size at open: bound of every sector position
    CompoundHeader header;
    SectorTable fat;          // read through fatReader; empty for a FAT of no sectors
    SectorTable miniFat;      // miniFixed, or read through miniReader; empty when absent or unreadable
    uint32_t miniStart;       // the root entry's first sector: the mini stream
    uint32_t rootChild;       // the first entry of the root storage
    uint8_t rootClassId[16];  // the root entry's CLSID, as stored
    // The index: filled by one walk of the root storage at the first lookup
    // of an indexed name; found[k] is the stream of names[k]'s first entry
    // in the order a search meets the entries, when present[k].
    CompoundIndex index;
    bool indexed;
    bool indexFailed;
    // Left as they are at open: filled before they are read.
    uint32_t miniFixed[kEntriesPerTableSector];  // a mini FAT of one sector
    LazyTable fatReader;                         // the FAT, read where the chains need it
    LazyTable miniReader;                        // the mini FAT of more than one sector, the same way
};

// Opens the source as a compound document: null when it is not one of the
// accepted geometry or cannot be read (nothing is left allocated). The
// source must stay open until CompoundClose. `index` (may be null; its
// names constants that outlive the document) names the streams that
// CompoundOpenStream finds by one walk for all of them.
CompoundFile *CompoundOpen(ByteStream *source, const CompoundIndex *index = nullptr);

// Releases what the document owns; the source stays open. Null is ignored.
void CompoundClose(CompoundFile *doc);

// The stream `name` (ASCII letters folded) of the root storage, at its first
// byte; false when there is none. A name of the index given at open (the
// same constant) is looked up there: the first such call walks the
// directory once for all of them. Any other name is one walk of its own.
bool CompoundOpenStream(CompoundFile *doc, const char *name, CompoundStream *stream);

// True when the root storage holds an entry (stream or storage) whose name
// begins with `prefix` (ASCII letters folded). One walk of the directory.
bool CompoundRootHasPrefix(const CompoundFile *doc, const char *prefix);

// Compound documents open on this thread and opened in all, for tests that
// show nothing outlives an identification and that each is opened once.
// Counted only in builds with ORV_COUNT_COMPOUND; `counted` is false
// otherwise.
struct CompoundCounts {
    bool counted;
    int64_t files;     // open now
    int64_t opens;     // CompoundOpen calls that opened one
    int64_t attempts;  // CompoundOpen calls
};
CompoundCounts CompoundCountsGet();

}  // namespace orv
