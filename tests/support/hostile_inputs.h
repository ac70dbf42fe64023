// SPDX-License-Identifier: MIT
// The attacks on the sources (POSIX), built in code so that the tests, the bench and
// the bindings' tests share them (tests/hostile/write_hostile_inputs writes
// them to a folder): a presentation grown sparse to 2 GiB whose header
// claims the FAT such a file could hold, a presentation of 80,000 directory
// entries, and a ZIP archive whose central directory is large. Each is
// answered 0xE308 (PowerPoint 97) or 0x1F00 (ZIP) by path.
#pragma once

#include <cstdint>
#include <string>

#include "support/sources.h"

namespace orvtest::hostile {

// The most any source is seen as (positions are signed 32-bit).
constexpr int64_t kSparseSize = 0x7FFFFFFF;

// A presentation of a few sectors, then zeros to `size` bytes, written at
// `path` with a hole where the zeros are. Its header claims as many FAT
// sectors as the file could hold (4,194,303 at 2 GiB): the first is the
// document's own, the header's others and every one the DIFAT chain gives
// (the chain loops on one sector of zeros) are sector 0; it claims as many
// mini FAT sectors, its one sector followed by a sector of zeros linked to
// itself. A reader of the whole FAT, or of the whole mini FAT, reads and
// holds 2 GiB; the chains need a few sectors. False when the file could not
// be written.
bool WriteSparsePresentation(const std::string &path, int64_t size = kSparseSize);

// A presentation whose root storage holds `entries` streams of no bytes in
// one chain of right siblings, its "PowerPoint Document" the last: every
// lookup of a name walks them all (80,000 entries: 10 MB of directory).
Bytes WideDirectory(uint32_t entries = 80000);

// A ZIP archive of `members` empty stored members (at most 65,535, what the
// end record counts) named so that no kind of archive is told from them
// before the last, whose central directory is read whole by a description,
// and `padding` bytes of a first member's data before them.
Bytes LargeCentralDirectory(uint32_t members = 65535, uint32_t padding = 0);

// A host's callback source over a file, through the adapter the tool uses
// (orvtype::StreamCallback), counting the operations and bytes it serves.
struct FileHost {
    std::string path;
    int64_t position = 0;
    int fd = -1;
    int64_t size = 0;
    uint64_t reads = 0, seeks = 0, bytes = 0;

    explicit FileHost(std::string file) : path(std::move(file)) {}
    bool Open(const char *);
    int64_t ReadAt(int64_t at, void *to, uint32_t count);
    int64_t Size() const { return size; }
    void Close();
    static uint64_t Callback(uint64_t handleOrContext, uint32_t operation, void *data, uint32_t count);
};

}  // namespace orvtest::hostile
