// SPDX-License-Identifier: MIT
// Read-only file access, with the results the byte stream relies on: -1 for
// a failed open, seek or read; otherwise the bytes read, the new position, or
// the length from a seek to the end. One implementation a platform:
// file_posix.cpp (descriptors) and file_windows.cpp (Win32 handles).
#pragma once

#include <cstdint>

namespace orv {

using FileHandle = intptr_t;
constexpr FileHandle kNoHandle = -1;

// Why a call below failed, beside errno values: a path that names neither a
// regular file nor a folder (a FIFO, a device, a socket; on Windows a pipe
// or a console). The public header's ORV_ERROR_NOT_REGULAR.
constexpr int32_t kErrorNotRegular = 0x10001;

// Opens an existing regular file for reading only. Anything else (a missing
// path, a directory, a FIFO, a device; on Windows a pipe or a console too)
// gives kNoHandle without blocking. On Windows the path is UTF-8: a path that
// is not valid UTF-8 gives kNoHandle. With
// `length`, the file's length at open is stored there (at most 0x7FFFFFFF,
// like a seek to the end): the check that the path is a regular file
// measures it anyway, so the size query needs no seeks.
FileHandle FileOpenRead(const char *path, int32_t *length = nullptr);

// Why the last failed call of this layer on this thread failed: an errno
// value (on Windows the system's error mapped to the errno of the same
// meaning, EIO where there is none), EISDIR for a folder, kErrorNotRegular,
// and ENOENT for an empty path. Read it right after the failure.
int32_t FileLastError();

// Positions the file: origin 0 from the start, 1 from the current position,
// 2 from the end. Returns the new position, or -1. Positions are signed
// 32-bit in the stream layer, so a file is seen as at most its first
// 0x7FFFFFFF bytes: a result beyond that is reported as 0x7FFFFFFF.
int32_t FileSeek(FileHandle file, int32_t offset, int origin);

// Reads up to count bytes at position, without moving the position that
// FileSeek uses: one call where a seek and a read would be two.
// The count read (short only at the end of the file), or -1.
int32_t FileReadAt(FileHandle file, int64_t position, void *destination, int32_t count);

// Closes the file: 0, or -1.
int FileClose(FileHandle file);

// Counts of the calls above on this thread (FileReadAt counts as a read), for
// the benchmark's system-call figures and the tests that check I/O is not
// repeated. Kept only in builds
// with ORV_COUNT_FILE_CALLS; all zero otherwise.
struct FileCallCounts {
    uint64_t opens, seeks, reads, closes;
};
FileCallCounts FileCallCountsGet();

}  // namespace orv
