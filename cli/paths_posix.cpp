// SPDX-License-Identifier: MIT
// The walk of folders on POSIX, and reading a list of names.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "walk.h"

namespace cli {

namespace {

std::string Join(const std::string &folder, const char *name) {
    std::string path = folder;
    if (path.empty() || path.back() != '/') path += '/';
    return path + name;
}

std::string Reason(int error) { return std::strerror(error); }

class PosixWalker {
public:
    PosixWalker(bool recursive, const std::function<void(Input &&)> &sink) : recursive_(recursive), sink_(sink) {}

    void Add(const std::string &path) {
        if (!recursive_) return Push(path, InputKind::File, {}, false, true);
        struct stat st;
        // Anything that cannot be measured here is reported by the
        // identification, which opens the path itself.
        if (::stat(path.c_str(), &st) != 0) return Push(path, InputKind::File, {}, false, true);
        if (!S_ISDIR(st.st_mode)) return Push(path, InputKind::File, {}, S_ISREG(st.st_mode), true);
        Folder(path, st);
    }

private:
    void Push(std::string path, InputKind kind, std::string message = {}, bool regular = false,
              bool named = false) {
        sink_(Input{std::move(path), kind, std::move(message), regular, named});
    }

    struct Entry {
        std::string name;
        unsigned char type;
    };

    // Opens a folder to read its entries, with the flags opendir uses.
    static int OpenFolder(const std::string &path) {
        return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    }

    // Walks the folder at `path`, measured as `st`; `fd` is the folder
    // opened already, or -1.
    void Folder(const std::string &path, const struct stat &st, int fd = -1) {
        // Symbolic links are followed, so a link to a folder above it would
        // walk forever; every folder is walked once, known by device and inode.
        if (!walked_.insert({st.st_dev, st.st_ino}).second) {
            if (fd >= 0) ::close(fd);
            return Push(path, InputKind::Note,
                        "folder already walked (a symbolic link loop or a second name), not followed");
        }
        if (fd < 0) fd = OpenFolder(path);
        if (fd < 0) return Push(path, InputKind::Error, "cannot open folder (" + Reason(errno) + ")");
        std::vector<Entry> entries;
        const int readError = ReadEntries(fd, entries);
        ::close(fd);
        std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.name < b.name; });

        for (const Entry &entry : entries) {
            std::string child = Join(path, entry.name.c_str());
            switch (entry.type) {
                case DT_REG: Push(std::move(child), InputKind::File, {}, true); continue;
                case DT_DIR: {
                    // Measured through the descriptor that reads it: one
                    // system call fewer than a stat of the name first.
                    const int childFd = OpenFolder(child);
                    struct stat cst;
                    if (childFd >= 0 && ::fstat(childFd, &cst) == 0) {
                        Folder(child, cst, childFd);
                        continue;
                    }
                    if (childFd >= 0) ::close(childFd);
                    break;  // measured by name below, which tells why it cannot be walked
                }
                case DT_FIFO:
                case DT_SOCK:
                case DT_CHR:
                case DT_BLK: Push(child, InputKind::Note, "not a regular file, skipped"); continue;
                default: break;  // links and unknown types are measured
            }
            struct stat cst;
            if (::stat(child.c_str(), &cst) != 0) {
                const int error = errno;
                struct stat lst;
                if (error == ENOENT && ::lstat(child.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode))
                    Push(child, InputKind::Error, "broken symbolic link");
                else
                    Push(child, InputKind::Error, "cannot open (" + Reason(error) + ")");
            } else if (S_ISDIR(cst.st_mode)) {
                Folder(child, cst);
            } else if (S_ISREG(cst.st_mode)) {
                Push(std::move(child), InputKind::File, {}, true);
            } else {
                Push(child, InputKind::Note, "not a regular file, skipped");
            }
        }
        if (readError != 0) Push(path, InputKind::Error, "cannot read folder (" + Reason(readError) + ")");
    }

    // Reads a folder's entries but "." and ".."; 0, or the error that ended
    // the reading after the entries before it.
    int ReadEntries(int fd, std::vector<Entry> &entries) {
        for (;;) {
            const ssize_t n = ::getdents64(fd, buffer_, sizeof buffer_);
            if (n < 0) return errno;
            if (n == 0) return 0;
            for (ssize_t at = 0; at < n;) {
                const auto *d = reinterpret_cast<const struct dirent64 *>(buffer_ + at);
                at += d->d_reclen;
                if (std::strcmp(d->d_name, ".") != 0 && std::strcmp(d->d_name, "..") != 0)
                    entries.push_back(Entry{d->d_name, d->d_type});
            }
        }
    }

    bool recursive_;
    const std::function<void(Input &&)> &sink_;
    std::set<std::pair<dev_t, ino_t>> walked_;
    // Shared by every folder: a folder's entries are all read before any
    // folder below it is opened.
    alignas(struct dirent64) char buffer_[32768];
};

}  // namespace

struct Walker::State : PosixWalker {
    using PosixWalker::PosixWalker;
};

Walker::Walker(bool recursive, const std::function<void(Input &&)> &sink)
    : state_(std::make_unique<State>(recursive, sink)) {}

Walker::~Walker() = default;

void Walker::Add(const std::string &path) { state_->Add(path); }

}  // namespace cli
