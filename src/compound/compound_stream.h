// SPDX-License-Identifier: MIT
// A stream stored inside a compound document: read through its chain of
// 512-byte sectors, or of 64-byte mini sectors when it is smaller than 4096
// bytes, from the document's source. A plain value: it owns nothing and is
// valid while its document is open.
#pragma once

#include <cstdint>

namespace orv {

struct CompoundFile;

struct CompoundStream {
    const CompoundFile *doc = nullptr;
    uint32_t startSector = 0;  // first sector, or mini sector
    uint32_t size = 0;         // as its directory entry states (low 32 bits)
    uint32_t position = 0;
};

// Bytes delivered from the position on, at most count and never past the
// stream's size: a short count where a sector did not arrive or the chain
// ends. Never -1.
int32_t StreamRead(CompoundStream *stream, void *destination, int32_t count);

// Moves the position only, clamped to 0..size (and to 0x7FFFFFFF): the new
// position, or -1 for an origin other than 0, 1, 2.
int32_t StreamSeek(CompoundStream *stream, int32_t offset, int origin);

}  // namespace orv
