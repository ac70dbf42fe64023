// SPDX-License-Identifier: MIT
// The file primitives on POSIX.
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "files.h"
#include "long_path_posix.h"
#include "orvtype/orvtype.h"

namespace cli {

namespace {

// Wraps the POSIX calls for opening, measuring, reading and spooling so that callers see only a
// FileRef and an error text. Opens go through one helper that retries when a signal interrupts,
// and most failures turn errno into text at once, before another call can overwrite it. An input
// is opened without blocking and measured; a FIFO may then be reopened to wait for its writer, and
// its bytes moved to a spool that ReadAt can read at any place.
int Fd(FileRef file) { return static_cast<int>(file); }

FileRef Failed(std::string &error) {
    error = std::strerror(errno);
    return kNoFile;
}

int OpenPath(const std::string &path, int flags) {
    int fd;
    do {
        fd = OpenLong(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | flags);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

}  // namespace

// O_NONBLOCK makes the open of a FIFO return at once even with no writer. `exhausted` is written
// only on failure, and before Failed, while errno is still that of the open.
FileRef OpenInput(const std::string &path, std::string &error, bool *exhausted) {
    const int fd = OpenPath(path, O_NONBLOCK);
    if (fd < 0 && exhausted != nullptr) *exhausted = errno == EMFILE || errno == ENFILE;
    return fd >= 0 ? fd : Failed(error);
}

long DescriptorRoom() {
    struct rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 1L << 20;
    // Counted one by one only under a low limit, where it matters.
    if (limit.rlim_cur > 4096)
        return static_cast<long>(limit.rlim_cur > (1u << 20) ? 1u << 20 : limit.rlim_cur) - 64;
    const auto most = static_cast<int>(limit.rlim_cur);
    long open = 0;
    // F_GETFD fails on a number that is not open, so each open descriptor adds one: a limit of 256
    // with 5 open leaves 251.
    for (int fd = 0; fd < most; ++fd) open += ::fcntl(fd, F_GETFD) != -1;
    return most - open;
}

bool WaitForWriter(const std::string &, FileRef &file, std::string &error) {
    // On the descriptor that is open already, never closed and opened
    // again: a writer it let through would meet no reader in between and
    // fail with EPIPE. Until a writer comes, the FIFO shows neither data
    // nor a hang-up; then reads wait for the data as a blocking open's do.
    struct pollfd p {
        Fd(file), POLLIN, 0
    };
    int n;
    do {
        n = ::poll(&p, 1, -1);
    } while (n < 0 && errno == EINTR);
    const int flags = n < 0 ? -1 : ::fcntl(Fd(file), F_GETFL);
    if (flags >= 0 && ::fcntl(Fd(file), F_SETFL, flags & ~O_NONBLOCK) == 0) return true;
    Failed(error);
    return false;
}

FileRef StandardInput() { return STDIN_FILENO; }

void Close(FileRef file) {
    if (file >= 0) ::close(Fd(file));
}

bool Measure(FileRef file, FileKind &kind, int64_t &size, int64_t &offset, std::string &error) {
    struct stat st;
    if (::fstat(Fd(file), &st) != 0) {
        Failed(error);
        return false;
    }
    kind = S_ISREG(st.st_mode)    ? FileKind::Regular
           : S_ISDIR(st.st_mode)  ? FileKind::Folder
           : S_ISFIFO(st.st_mode) ? FileKind::Pipe
                                  : FileKind::Other;
    size = st.st_size;
    // A regular file may not stand at its start, as when standard input was partly read before.
    offset = kind == FileKind::Regular ? ::lseek(Fd(file), 0, SEEK_CUR) : -1;
    return true;
}

bool LibraryOpensFirst(const std::string &path, bool) {
    // A path too long for the library's own open is opened here.
    return path.size() < PATH_MAX;
}

bool OpenFailure(int32_t error, std::string &reason) {
    // A folder, a FIFO or a device is opened again to say what it is or to
    // read it; without a descriptor the open here waits for one.
    if (error <= 0 || error >= ORV_ERROR_NOT_REGULAR || error == EISDIR || error == EMFILE || error == ENFILE)
        return false;
    reason = std::strerror(error);
    return true;
}

int64_t ReadSome(FileRef file, void *destination, size_t count, std::string &error) {
    for (;;) {
        const ssize_t n = ::read(Fd(file), destination, count);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) Failed(error);
        return n;
    }
}

bool WouldWait(FileRef file) {
    struct pollfd p {
        Fd(file), POLLIN, 0
    };
    // With a timeout of 0, poll gives 0 only when nothing is pending; a hang-up or a failure is
    // nonzero and so counts as not waiting.
    return ::poll(&p, 1, 0) == 0;
}

int64_t ReadAt(FileRef file, int64_t position, void *destination, size_t count) {
    for (;;) {
        // pread leaves the file's own offset alone, so reading a spool back does not shift where
        // the next write lands.
        const ssize_t n = ::pread(Fd(file), destination, count, static_cast<off_t>(position));
        if (n < 0 && errno == EINTR) continue;
        return n;
    }
}

FileRef OpenSpool(std::string &folder, std::string &error) {
    const char *dir = std::getenv("TMPDIR");
    folder = dir != nullptr && *dir != '\0' ? dir : "/tmp";
    // An unnamed file, or, where the file system cannot make one, a named
    // one unlinked at once.
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR)) {
        std::string name = folder + "/orvtype-XXXXXX";
        // mkostemp puts the real name in place of the X's, and unlink needs that name.
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd >= 0) ::unlink(name.c_str());
    }
    return fd >= 0 ? fd : Failed(error);
}

bool WriteAll(FileRef file, const void *data, size_t count, std::string &error) {
    const auto *p = static_cast<const uint8_t *>(data);
    while (count > 0) {
        const ssize_t n = ::write(Fd(file), p, count);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            Failed(error);
            return false;
        }
        // A write may take only part: of 10 bytes with 4 written, the next round starts 4 further
        // on with 6 left.
        p += n;
        count -= static_cast<size_t>(n);
    }
    return true;
}

int64_t MoveToSpool(FileRef in, FileRef spool, size_t count, std::string &error, bool &spoolFailed) {
    // From a pipe the kernel moves the pages itself; anything else (a
    // terminal) is read and written.
    for (;;) {
        // Null offsets make splice use and advance both files' own positions, so successive calls
        // append.
        const ssize_t n = ::splice(Fd(in), nullptr, Fd(spool), nullptr, count, SPLICE_F_MOVE);
        if (n >= 0) return n;
        if (errno == EINTR) continue;
        if (errno != EINVAL) {
            // The error does not say which side failed: a file too large or
            // a full file system is the spool's.
            spoolFailed = errno == EFBIG || errno == ENOSPC || errno == EDQUOT;
            Failed(error);
            return -1;
        }
        break;
    }
    // One buffer a thread, so concurrent inputs do not share it; a call moves at most 64 KiB this
    // way, and the caller must call again until 0.
    static thread_local char chunk[1 << 16];
    const int64_t n = ReadSome(in, chunk, count < sizeof chunk ? count : sizeof chunk, error);
    spoolFailed = false;
    if (n > 0 && !WriteAll(spool, chunk, static_cast<size_t>(n), error)) {
        spoolFailed = true;
        return -1;
    }
    return n;
}

}  // namespace cli
