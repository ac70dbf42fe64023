// SPDX-License-Identifier: MIT
// The tool's file primitives, one implementation a platform (files_posix.cpp,
// files_windows.cpp): open, what kind of input, read, read at a place, and a
// temporary spool. Every failure comes with the system's own words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace cli {

// A platform's open file: a descriptor, or a Windows handle.
using FileRef = intptr_t;
constexpr FileRef kNoFile = -1;

enum class FileKind {
    Regular,  // a disk file: it can be read at any place
    Folder,
    Pipe,   // a pipe or a FIFO: read once, in order
    Other,  // a device (a terminal too) or a socket
};

// Opens `path` for reading without waiting (a FIFO is not waited for);
// kNoFile with `error` set when it cannot be opened, and `exhausted` set
// when that is for want of descriptors (the limit of open files).
FileRef OpenInput(const std::string &path, std::string &error, bool *exhausted = nullptr);

// How many more descriptors the process may open now.
long DescriptorRoom();

// Waits, as other tools' open of the FIFO at `path` does, for a writer of
// `file`, the descriptor OpenInput gave; then reads of it wait for data.
bool WaitForWriter(const std::string &path, FileRef &file, std::string &error);

// Standard input (not to be closed).
FileRef StandardInput();

void Close(FileRef file);

// What `file` is; for a regular file its size and the offset it stands at
// (-1 where it cannot be told). False with `error` set.
bool Measure(FileRef file, FileKind &kind, int64_t &size, int64_t &offset, std::string &error);

// Whether `path` goes to the library before the tool opens it: where the
// library's own open takes it (POSIX: shorter than PATH_MAX; Windows: only
// what a walk found to be a file, `found`, as the system's words for a
// failure are not in the library's error number).
bool LibraryOpensFirst(const std::string &path, bool found);

// Why the library could not open a path, from its description's `error`:
// the words OpenInput would give, in `reason`; false where the tool opens
// the path itself, to tell or to read it (something other than a regular
// file, no descriptor free, a value without words here).
bool OpenFailure(int32_t error, std::string &reason);

// A read from where the file stands: the count read, 0 at the end, -1 with
// `error` set.
int64_t ReadSome(FileRef file, void *destination, size_t count, std::string &error);

// Whether a read from `file` would wait for its writer now (false where
// that cannot be told).
bool WouldWait(FileRef file);

// A read at `position`: the count read, 0 at the end, -1 on failure.
int64_t ReadAt(FileRef file, int64_t position, void *destination, size_t count);

// A temporary file that the system removes once it is closed, in the
// folder named in `folder` (set even on failure, for the message).
FileRef OpenSpool(std::string &folder, std::string &error);

// Writes all of `count` bytes; false with `error` set.
bool WriteAll(FileRef file, const void *data, size_t count, std::string &error);

// Moves up to `count` bytes from `in` to the end of `spool`, as the kernel
// can (without copying them through the tool where it may): the count moved,
// 0 at the end of `in`, -1 with `error` set and `spoolFailed` telling which
// side failed.
int64_t MoveToSpool(FileRef in, FileRef spool, size_t count, std::string &error, bool &spoolFailed);

}  // namespace cli
