// SPDX-License-Identifier: MIT
// Identification by path only ever reads: the file is opened read-only and
// keeps its bytes and times, and a path that is not a regular file (a FIFO
// with or without a writer, a directory, a device) is refused at once with
// no match instead of being read or waited on. Either way no descriptor is
// left open.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "front/driver.h"
#include "platform/file.h"
#include "support/sources.h"

namespace {

using orvtest::Bytes;

const Bytes kBitmap = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 62, 0, 0, 0, 40, 0, 0, 0, 8, 0, 0, 0, 2, 0,
                       0,   0,   1,  0, 1, 0, 0, 0, 0, 0, 8,  0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 0, 0};

// The inotify events seen on `path` while `body` runs.
template <typename Body>
uint32_t EventsDuring(const char *path, Body body) {
    int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) return ~0u;
    int wd = ::inotify_add_watch(fd, path, IN_ALL_EVENTS);
    body();
    uint32_t mask = 0;
    alignas(inotify_event) char buf[4096];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) break;
        for (ssize_t at = 0; at < n;) {
            auto *e = reinterpret_cast<inotify_event *>(buf + at);
            mask |= e->mask;
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        }
    }
    ::inotify_rm_watch(fd, wd);
    ::close(fd);
    return mask;
}

bool SameTime(const timespec &a, const timespec &b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

void ExpectReadOnlyIdentification(const std::string &path) {
    SCOPED_TRACE(path);
    const Bytes before = orvtest::ReadFile(path);
    struct stat st0 {
    }, st1{};
    ASSERT_EQ(::stat(path.c_str(), &st0), 0);
    const uint32_t events = EventsDuring(path.c_str(), [&] {
        const int fds = orvtest::OpenDescriptors();
        ORVGetFileType(nullptr, path.c_str(), nullptr, nullptr);
        EXPECT_EQ(orvtest::OpenDescriptors(), fds) << "descriptor left open";
    });
    ASSERT_NE(events, ~0u) << "no inotify";
    EXPECT_TRUE(events & IN_OPEN);
    EXPECT_TRUE(events & IN_CLOSE_NOWRITE);
    // A write-mode open shows as IN_CLOSE_WRITE even when nothing is written.
    EXPECT_FALSE(events & (IN_CLOSE_WRITE | IN_MODIFY | IN_ATTRIB)) << std::hex << events;
    ASSERT_EQ(::stat(path.c_str(), &st1), 0);
    EXPECT_TRUE(SameTime(st0.st_mtim, st1.st_mtim));
    EXPECT_TRUE(SameTime(st0.st_ctim, st1.st_ctim));
    EXPECT_EQ(orvtest::ReadFile(path), before);
}

TEST(FileSafety, IdentifyingReadsOnly) {
    orvtest::TempFile file(kBitmap);
    // An old time, so that any touch would show.
    timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.path(), times, 0), 0);
    ExpectReadOnlyIdentification(file.path());

    orv::FileHandle h = orv::FileOpenRead(file.path());
    ASSERT_NE(h, orv::kNoHandle);
    EXPECT_EQ(::fcntl(static_cast<int>(h), F_GETFL) & O_ACCMODE, O_RDONLY);
    EXPECT_TRUE(::fcntl(static_cast<int>(h), F_GETFD) & FD_CLOEXEC);
    orv::FileClose(h);
}

TEST(FileSafety, CorpusFilesAreOnlyRead) {
    auto entries = orvtest::CorpusManifest();
    if (entries.empty()) GTEST_SKIP() << "corpus absent";
    for (const auto &e : entries) ExpectReadOnlyIdentification(e.path);
}

// Identifies `path` in a child that is killed after 5 seconds: 0 when the
// path was refused, 1 when it was not, 2 when a descriptor was left open, or
// -1 when the child hung or died.
int IdentifyInChild(const std::string &path) {
    pid_t pid = ::fork();
    if (pid == 0) {
        ::alarm(5);
        const int fds = orvtest::OpenDescriptors();
        uint16_t a = ORVGetFileType(nullptr, path.c_str(), nullptr, nullptr);
        uint16_t b = orv::FileOpenRead(path.c_str()) == orv::kNoHandle ? 0 : 1;
        if (orvtest::OpenDescriptors() != fds) ::_exit(2);
        ::_exit(a == orv::kNoMatch && b == 0 ? 0 : 1);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST(FileSafety, NonRegularPathsAreRefusedPromptly) {
    char dir[] = "/tmp/orvtype-special-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    const std::string fifo = std::string(dir) + "/fifo";
    const std::string busyFifo = std::string(dir) + "/busy";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(busyFifo.c_str(), 0600), 0);
    // A FIFO with a writer that has put a bitmap header in it.
    int writer = ::open(busyFifo.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::write(writer, kBitmap.data(), kBitmap.size()), static_cast<ssize_t>(kBitmap.size()));

    for (const std::string &path : {fifo, busyFifo, std::string(dir), std::string("/dev/zero"),
                                    std::string("/dev/null"), std::string("/dev/urandom")}) {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) continue;
        EXPECT_EQ(IdentifyInChild(path), 0) << path << ": not refused (1), a descriptor left open (2), or hung";
    }
    ::close(writer);
    ::unlink(fifo.c_str());
    ::unlink(busyFifo.c_str());
    ::rmdir(dir);
}

TEST(FileSafety, SymlinkToRegularFileIsThatFile) {
    orvtest::TempFile file(kBitmap);
    const std::string link = std::string(file.path()) + ".link";
    ASSERT_EQ(::symlink(file.path(), link.c_str()), 0);
    EXPECT_EQ(ORVGetFileType(nullptr, link.c_str(), nullptr, nullptr),
              ORVGetFileType(nullptr, file.path(), nullptr, nullptr));
    ::unlink(link.c_str());
}

}  // namespace
