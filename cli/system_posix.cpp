// SPDX-License-Identifier: MIT
#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>
#if defined(__GLIBC__)
#  include <malloc.h>
#endif

#include <csignal>

#include "system.h"

namespace cli {

const char *const kPlatformNote = "";

void PrepareProcess() {
    std::signal(SIGXFSZ, SIG_IGN);
#if defined(__GLIBC__)
    // A thread's own heap reserves 64 MiB of address space: under a limit
    // of it, heaps past the first few would fail the threads' small
    // allocations. The tool allocates little per input; a few heaps do.
    mallopt(M_ARENA_MAX, 4);
#endif
}

namespace {
void *gReserve = MAP_FAILED;
constexpr size_t kReserve = 32 << 20;
}  // namespace

void HoldReserve() {
    if (gReserve == MAP_FAILED)
        gReserve = ::mmap(nullptr, kReserve, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
}

void FreeReserve() {
    if (gReserve != MAP_FAILED) ::munmap(gReserve, kReserve);
    gReserve = MAP_FAILED;
}

void OwnDescriptorTable() {
#if defined(__linux__)
    (void)::unshare(CLONE_FILES);
#endif
}

std::vector<std::string> Arguments(int argc, char **argv) { return std::vector<std::string>(argv, argv + argc); }

bool IsTerminal(std::FILE *stream) { return ::isatty(::fileno(stream)) != 0; }

}  // namespace cli
