// SPDX-License-Identifier: MIT
// The file layer over POSIX descriptors.
#include "platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/file_counts.h"

namespace orv {

namespace {

thread_local int32_t lastError = 0;

// Records errno (or `error`) as the reason of the failure being returned.
template <typename T>
T Fail(T result, int32_t error) {
    lastError = error;
    return result;
}

}  // namespace

int32_t FileLastError() { return lastError; }

FileHandle FileOpenRead(const char *path, int32_t *length) {
    ORV_COUNT(opens);
    if (path == nullptr || path[0] == '\0') return Fail(kNoHandle, ENOENT);
    // O_NONBLOCK: opening a FIFO must not wait for a writer. It has no effect
    // on reads of a regular file, the only kind accepted below.
    int fd;
    do {
        fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return Fail(kNoHandle, errno);
    struct stat st;
    int32_t why = 0;
    if (::fstat(fd, &st) != 0)
        why = errno;
    else if (!S_ISREG(st.st_mode))
        why = S_ISDIR(st.st_mode) ? EISDIR : kErrorNotRegular;
    if (why != 0) {
        ::close(fd);
        return Fail(kNoHandle, why);
    }
    if (length != nullptr) *length = st.st_size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(st.st_size);
    return fd;
}

int32_t FileSeek(FileHandle file, int32_t offset, int origin) {
    ORV_COUNT(seeks);
    int whence;
    switch (origin) {
        case 0: whence = SEEK_SET; break;
        case 1: whence = SEEK_CUR; break;
        case 2: whence = SEEK_END; break;
        default: return Fail(-1, EINVAL);
    }
    off_t result = ::lseek(static_cast<int>(file), static_cast<off_t>(offset), whence);
    if (result < 0) return Fail(-1, errno);
    return result > INT32_MAX ? INT32_MAX : static_cast<int32_t>(result);
}

int32_t FileReadAt(FileHandle file, int64_t position, void *destination, int32_t count) {
    ORV_COUNT(reads);
    if (position < 0) return Fail(-1, EINVAL);
    if (count <= 0) return 0;
    ssize_t n;
    do {
        n = ::pread(static_cast<int>(file), destination, static_cast<size_t>(count),
                    static_cast<off_t>(position));
    } while (n < 0 && errno == EINTR);
    return n < 0 ? Fail(-1, errno) : static_cast<int32_t>(n);
}

int FileClose(FileHandle file) {
    ORV_COUNT(closes);
    return ::close(static_cast<int>(file)) == 0 ? 0 : Fail(-1, errno);
}

}  // namespace orv
