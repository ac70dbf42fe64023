// SPDX-License-Identifier: MIT
// The tool's inputs on POSIX: regular files by path, FIFOs opened as other
// tools open them, and pipes or terminals spooled to an unnamed temporary file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "identify_platform.h"

namespace cli {

int64_t ReadAt(FileRef file, int64_t position, void *destination, size_t count) {
    for (;;) {
        const ssize_t n = ::pread(static_cast<int>(file), destination, count, static_cast<off_t>(position));
        if (n < 0 && errno == EINTR) continue;
        return n;
    }
}

namespace {

// Data from a pipe, a FIFO or a terminal. The first bytes stay in memory;
// beyond them the data goes to an unlinked temporary file, and reading stops
// at the most bytes a source can present, so that memory stays small and an
// endless writer cannot keep the tool reading.
class Piped {
public:
    ~Piped() {
        if (spool_ >= 0) ::close(spool_);
    }

    // False with `out.error` set when the data cannot be read or spooled.
    bool Read(int in, Outcome &out) {
        if (!SizeFor(memory_, kInMemory, out)) return false;
        size_t have = 0;
        while (have < kInMemory) {
            const ssize_t n = ::read(in, memory_.data() + have, kInMemory - have);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return Fail(out, "cannot read", errno);
            if (n == 0) break;
            have += static_cast<size_t>(n);
        }
        size_ = static_cast<int64_t>(have);
        if (have < kInMemory) return true;

        dir_ = TempDir();
        spool_ = OpenTemp(dir_);
        if (spool_ < 0) return Fail(out, "cannot create a temporary file in " + dir_, errno);
        if (!WriteAll(memory_.data(), have)) return Fail(out, SpoolFailure(), errno);
        return Copy(in, out);
    }

    // Identifies and describes what was read.
    void Identify(const TypeList &list, bool explain, Outcome &out) {
        IdentifyPipedData(memory_, size_, spool_ >= 0, spool_, list, explain, out);
    }

private:
    static constexpr size_t kInMemory = 1 << 20;
    static constexpr size_t kChunk = 1 << 16;

    static std::string TempDir() {
        const char *dir = std::getenv("TMPDIR");
        return dir != nullptr && *dir != '\0' ? dir : "/tmp";
    }

    // An unnamed file in `dir`, or, where the file system cannot make one, a
    // named one unlinked at once.
    static int OpenTemp(const std::string &dir) {
        int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR)) return fd;
        std::string name = dir + "/orvtype-XXXXXX";
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd >= 0) ::unlink(name.c_str());
        return fd;
    }

    std::string SpoolFailure() const { return "cannot spool the data to a temporary file in " + dir_; }

    static bool Fail(Outcome &out, const std::string &what, int error) {
        out.error = what + " (" + std::strerror(error) + ")";
        return false;
    }

    // NOLINTNEXTLINE(readability-make-member-function-const): it writes the spool file
    bool WriteAll(const void *data, size_t count) {
        const auto *p = static_cast<const uint8_t *>(data);
        while (count > 0) {
            const ssize_t n = ::write(spool_, p, count);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return false;
            p += n;
            count -= static_cast<size_t>(n);
        }
        return true;
    }

    // The rest of the input into the spool, up to the most a source presents.
    // From a pipe the kernel moves the pages itself; anything else (a
    // terminal) is read and written.
    bool Copy(int in, Outcome &out) {
        bool splicing = true;
        std::vector<uint8_t> chunk;
        for (;;) {
            const int64_t room = kPositionMax - size_;
            if (room <= 0) return true;  // stop reading: the rest cannot be seen
            const size_t want = static_cast<size_t>(room < static_cast<int64_t>(kChunk) ? room : kChunk);
            ssize_t n;
            if (splicing) {
                n = ::splice(in, nullptr, spool_, nullptr, want, SPLICE_F_MOVE);
                if (n < 0 && errno == EINTR) continue;
                if (n < 0 && errno == EINVAL && size_ == static_cast<int64_t>(kInMemory)) {
                    splicing = false;
                    continue;
                }
                if (n < 0) {
                    // The error does not say which side failed: a file too
                    // large or a full file system is the spool's.
                    const int error = errno;
                    return Fail(
                        out,
                        error == EFBIG || error == ENOSPC || error == EDQUOT ? SpoolFailure() : "cannot read",
                        error);
                }
            } else {
                if (chunk.empty()) chunk.resize(kChunk);
                n = ::read(in, chunk.data(), want);
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) return Fail(out, "cannot read", errno);
                if (n > 0 && !WriteAll(chunk.data(), static_cast<size_t>(n)))
                    return Fail(out, SpoolFailure(), errno);
            }
            if (n == 0) return true;
            size_ += n;
        }
    }

    std::vector<uint8_t> memory_;  // the first bytes, all of them when not spooled
    int spool_ = -1;
    int64_t size_ = 0;
    std::string dir_;
};

void FromPiped(int fd, const TypeList &list, bool explain, Outcome &out) {
    Piped piped;
    if (piped.Read(fd, out)) piped.Identify(list, explain, out);
}

}  // namespace

void FromStdin(const TypeList &list, bool explain, Outcome &out) {
    struct stat st;
    if (::fstat(STDIN_FILENO, &st) != 0) {
        out.action = "cannot open";
        out.error = std::strerror(errno);
        return;
    }
    if (S_ISDIR(st.st_mode)) {
        out.error = "is a directory";
        return;
    }
    if (S_ISREG(st.st_mode)) {
        off_t base = ::lseek(STDIN_FILENO, 0, SEEK_CUR);
        if (base >= 0) {
            FileSource src{STDIN_FILENO, base, st.st_size > base ? st.st_size - base : 0, 0};
            Run(SourceArgs{"", &src, FileCallback}, list, explain, out);
            return;
        }
    }
    FromPiped(STDIN_FILENO, list, explain, out);
}

namespace {

int OpenPath(const std::string &path, int flags) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | flags);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// A FIFO named by the user is opened as other tools open it, waiting for a
// writer, and read as standard input is.
void FromFifo(const std::string &path, const TypeList &list, bool explain, Outcome &out) {
    const int fd = OpenPath(path, 0);
    if (fd < 0) {
        out.action = "cannot open";
        out.error = std::strerror(errno);
        return;
    }
    FromPiped(fd, list, explain, out);
    ::close(fd);
}

}  // namespace

void FromPath(const std::string &path, bool knownRegular, const TypeList &list, bool explain, Outcome &out) {
    // A regular file goes to the library by path at once: it opens the file
    // once, checks it and describes it, and opening it here as well would
    // cost three more system calls a file. Only a source the library could
    // not open is sent down the way below, which tells why.
    struct stat st;
    const bool measured = !knownRegular && ::stat(path.c_str(), &st) == 0;
    if (knownRegular || (measured && S_ISREG(st.st_mode))) {
        Run(SourceArgs{path.c_str(), nullptr, nullptr}, list, explain, out);
        if (out.description.opened != 0) return;
        out = Outcome{};
    }
    if (measured && S_ISFIFO(st.st_mode)) return FromFifo(path, list, explain, out);
    // Open it once first, for the reason when it cannot be read: the library
    // only answers 0xFFFF. O_NONBLOCK keeps a FIFO from waiting for a writer
    // before it is known to be one.
    const int fd = OpenPath(path, O_NONBLOCK);
    if (fd < 0) {
        out.action = "cannot open";
        out.error = std::strerror(errno);
        return;
    }
    if (::fstat(fd, &st) != 0) {
        out.action = "cannot open";
        out.error = std::strerror(errno);
    } else if (S_ISDIR(st.st_mode)) {
        out.error = "is a directory (-r walks folders)";
    } else if (S_ISREG(st.st_mode)) {
        // Read through the descriptor just opened, not opened once more.
        FileSource src{fd, 0, st.st_size, 0};
        Run(SourceArgs{"", &src, FileCallback}, list, explain, out);
    } else if (S_ISFIFO(st.st_mode)) {
        ::close(fd);
        return FromFifo(path, list, explain, out);
    } else {
        out.error = "not a regular file";
    }
    ::close(fd);
}

}  // namespace cli
