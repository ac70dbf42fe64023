// SPDX-License-Identifier: MIT
// The process around the tool, one implementation a platform
// (system_posix.cpp, system_windows.cpp).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace cli {

// What the tool does its own way on this platform, for the end of --help:
// empty, or a paragraph that starts with a blank line.
extern const char *const kPlatformNote;

// Before anything else runs. POSIX: past a file size limit, a write to the
// spool of a pipe fails with EFBIG, which is reported, instead of the signal
// ending the run; SIGINT and SIGTERM end the run between lines, never in
// the middle of one (WriteLines). Windows: the standard streams carry bytes
// as they are (no CR before LF), and a console shows UTF-8.
void PrepareProcess();

// Writes `size` bytes of whole lines to standard output. A SIGINT or SIGTERM
// that comes meanwhile ends the run once the line being written is whole,
// or at once when none of it is out yet. False with errno set when the
// write fails.
bool WriteLines(const char *data, size_t size);

// Address space held back while threads are started, and given back when
// one cannot be (the address space is spent): what the threads that could
// be made still need to allocate.
void HoldReserve();
void FreeReserve();

// At the start of a worker thread: a descriptor table of the thread's own
// where the system has them (Linux), a copy of the process's as it stands,
// so that its opens and closes never wait on another thread's. Where that
// fails, or elsewhere, the thread goes on with the process's table.
void OwnDescriptorTable();

// The command line as UTF-8 strings, the program's name first.
std::vector<std::string> Arguments(int argc, char **argv);

bool IsTerminal(std::FILE *stream);

}  // namespace cli
