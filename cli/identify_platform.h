// SPDX-License-Identifier: MIT
// What the tool's inputs need from each platform (identify_posix.cpp,
// identify_windows.cpp), and the shared pieces the platforms build on.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "identify.h"
#include "orvtype/orvtype.h"

namespace cli {

// A platform's open file: a descriptor, or a Windows handle.
using FileRef = intptr_t;

// Positions and sizes reach the library as signed 32-bit values; a larger
// file reads as the file layer presents one, its size held at the maximum.
constexpr int64_t kPositionMax = INT32_MAX;

struct SourceArgs {
    const char *path;
    void *context;
    ORVStreamCallback callback;
};

// Identifies and describes the source against the list, into `out`; the
// library opens it once.
void Run(const SourceArgs &s, const TypeList &list, bool explain, Outcome &out);

// A seekable file read through the callback source, from where its offset
// stood (as other tools read a redirected standard input).
struct FileSource {
    FileRef file;
    int64_t base;
    int64_t size;
    int64_t pos;
};
uint64_t FileCallback(uint64_t handleOrContext, uint32_t operation, void *data, uint32_t count);

// Makes room for the first bytes of piped data; false with `out.error` set
// when there is no memory for them.
bool SizeFor(std::vector<uint8_t> &memory, size_t size, Outcome &out);

// Identifies data read from a pipe: all of it in `memory` (`size` bytes), or
// its first bytes there and the whole in the `spool` file when `spooled`.
void IdentifyPipedData(const std::vector<uint8_t> &memory, int64_t size, bool spooled, FileRef spool,
                       const TypeList &list, bool explain, Outcome &out);

// The platform's part. A read at `position`: the count read, 0 at the end,
// -1 on failure.
int64_t ReadAt(FileRef file, int64_t position, void *destination, size_t count);
void FromPath(const std::string &path, bool knownRegular, const TypeList &list, bool explain, Outcome &out);
void FromStdin(const TypeList &list, bool explain, Outcome &out);

}  // namespace cli
