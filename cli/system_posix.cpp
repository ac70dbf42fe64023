// SPDX-License-Identifier: MIT
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>
#if defined(__GLIBC__)
#  include <malloc.h>
#endif

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "system.h"

namespace cli {

const char *const kPlatformNote = "";

namespace {

// Whether a write of lines is under way, or the run is ending: a signal
// that finds no write under way ends the run at once, and no write starts
// after it; one that finds a write lets it finish its line. (Lock-free, so
// safe in a handler on any thread.)
enum : int { kIdle, kWriting, kStopping };
std::atomic<int> gState{kIdle};
volatile sig_atomic_t gSignal = 0;

[[noreturn]] void EndBySignal(int sig) {
    std::signal(sig, SIG_DFL);
    // From the handler, where the signal is held until it returns.
    sigset_t held;
    sigemptyset(&held);
    sigaddset(&held, sig);
    ::pthread_sigmask(SIG_UNBLOCK, &held, nullptr);
    std::raise(sig);
    ::_exit(128 + sig);
}

extern "C" void OnStop(int sig) {
    gSignal = sig;
    int idle = kIdle;
    if (gState.compare_exchange_strong(idle, kStopping)) EndBySignal(sig);
    int writing = kWriting;
    gState.compare_exchange_strong(writing, kStopping);
}

// Ends the write under way: the run ends here when a signal came meanwhile.
void EndWrite() {
    int writing = kWriting;
    if (!gState.compare_exchange_strong(writing, kIdle)) EndBySignal(gSignal);
}

}  // namespace

bool WriteLines(const char *data, size_t size) {
    int idle = kIdle;
    if (!gState.compare_exchange_strong(idle, kWriting)) EndBySignal(gSignal);
    size_t done = 0;
    while (done < size) {
        // Stopped: the run ends where what is out ends a line, else once the
        // line begun is out whole.
        if (gState.load() == kStopping) {
            if (done == 0 || data[done - 1] == '\n') EndBySignal(gSignal);
            const void *end = std::memchr(data + done, '\n', size - done);
            if (end != nullptr) size = static_cast<size_t>(static_cast<const char *>(end) - data) + 1;
        }
        const ssize_t n = ::write(STDOUT_FILENO, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            EndWrite();
            errno = error;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    EndWrite();
    return true;
}

void PrepareProcess() {
    std::signal(SIGXFSZ, SIG_IGN);
    // No restart: a write blocked with nothing written gives up at once.
    struct sigaction stop {};
    stop.sa_handler = OnStop;
    sigemptyset(&stop.sa_mask);
    for (const int sig : {SIGINT, SIGTERM}) {
        struct sigaction was {};
        // A signal ignored from the start (a background job's SIGINT) stays so.
        if (::sigaction(sig, nullptr, &was) == 0 && was.sa_handler != SIG_IGN) ::sigaction(sig, &stop, nullptr);
    }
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
