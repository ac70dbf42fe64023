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

#include "descriptors.h"
#include "long_path_posix.h"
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
    PosixWalker(const WalkRules &rules, const std::function<void(Input &&)> &sink) : rules_(rules), sink_(sink) {}

    void Add(const std::string &path) {
        struct stat st;
        if (rules_.noDereference && StatLong(path, st, false) == 0 && S_ISLNK(st.st_mode))
            return PushLink(path, true);
        if (!rules_.recursive) return Push(path, InputKind::File, {}, false, true);
        // Anything that cannot be measured here is reported by the
        // identification, which opens the path itself. A link named by the
        // user is followed, to a folder too.
        if (StatLong(path, st, true) != 0) return Push(path, InputKind::File, {}, false, true);
        if (!S_ISDIR(st.st_mode)) return Push(path, InputKind::File, {}, S_ISREG(st.st_mode), true);
        device_ = st.st_dev;
        Folder(path, st);
    }

private:
    void Push(std::string path, InputKind kind, std::string message = {}, bool regular = false,
              bool named = false) {
        sink_(Input{std::move(path), kind, std::move(message), regular, named});
    }

    // A link that is not followed: its line names its target.
    void PushLink(const std::string &path, bool named = false) {
        std::string target;
        if (!ReadLinkLong(path, target))
            return Push(path, InputKind::Error, "cannot read the symbolic link (" + Reason(errno) + ")");
        Push(path, InputKind::Link, std::move(target), false, named);
    }

    struct Entry {
        std::string name;
        unsigned char type;
    };

    // Opens a folder to read its entries, with the flags opendir uses.
    // Under the limit of open files, tried again once another is closed.
    static int OpenFolder(const std::string &path) {
        for (;;) {
            const unsigned long freed = DescriptorsFreed();
            const int fd = OpenLong(path, O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0 || errno != EMFILE || !AwaitDescriptor(freed, false)) return fd;
        }
    }

    static void CloseFolder(int fd) {
        ::close(fd);
        DescriptorFreed();
    }

    // Walks the folder at `path`, measured as `st`; `fd` is the folder
    // opened already, or -1.
    void Folder(const std::string &path, const struct stat &st, int fd = -1) {
        if (rules_.oneFileSystem && st.st_dev != device_) {
            if (fd >= 0) CloseFolder(fd);
            return Push(path, InputKind::Note, "on another file system, not entered");
        }
        // A followed link to a folder above it would walk forever, so every
        // folder is walked once, known by device and inode.
        if (!walked_.insert({st.st_dev, st.st_ino}).second) {
            if (fd >= 0) CloseFolder(fd);
            return Push(path, InputKind::Note,
                        "folder already walked (a symbolic link loop or a second name), not followed");
        }
        if (fd < 0) fd = OpenFolder(path);
        if (fd < 0) return Push(path, InputKind::Error, "cannot open folder (" + Reason(errno) + ")");
        std::vector<Entry> entries;
        const int readError = ReadEntries(fd, entries);
        CloseFolder(fd);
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
                    if (childFd >= 0) CloseFolder(childFd);
                    break;  // measured by name below, which tells why it cannot be walked
                }
                case DT_LNK: Link(child); continue;
                case DT_FIFO:
                case DT_SOCK:
                case DT_CHR:
                case DT_BLK: Push(child, InputKind::Note, "not a regular file, skipped"); continue;
                default: break;  // unknown types are measured
            }
            struct stat cst;
            if (StatLong(child, cst, false) != 0) {
                Push(child, InputKind::Error, "cannot open (" + Reason(errno) + ")");
            } else if (S_ISLNK(cst.st_mode)) {
                Link(child);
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

    // A symbolic link met in a folder: a link to a file is identified by
    // its target's content; a link to a folder is entered only with -L.
    void Link(const std::string &child) {
        if (rules_.noDereference) return PushLink(child);
        struct stat cst;
        if (StatLong(child, cst, true) != 0) {
            const int error = errno;
            return Push(child, InputKind::Error,
                        error == ENOENT ? "broken symbolic link" : "cannot open (" + Reason(error) + ")");
        }
        if (S_ISDIR(cst.st_mode)) return rules_.follow ? Folder(child, cst) : PushLink(child);
        if (S_ISREG(cst.st_mode)) return Push(child, InputKind::File, {}, true);
        Push(child, InputKind::Note, "not a regular file, skipped");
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

    WalkRules rules_;
    const std::function<void(Input &&)> &sink_;
    dev_t device_ = 0;  // the file system of the folder named (-x)
    std::set<std::pair<dev_t, ino_t>> walked_;
    // Shared by every folder: a folder's entries are all read before any
    // folder below it is opened.
    alignas(struct dirent64) char buffer_[32768];
};

}  // namespace

struct Walker::State : PosixWalker {
    using PosixWalker::PosixWalker;
};

Walker::Walker(const WalkRules &rules, const std::function<void(Input &&)> &sink)
    : state_(std::make_unique<State>(rules, sink)) {}

Walker::~Walker() = default;

void Walker::Add(const std::string &path) { state_->Add(path); }

}  // namespace cli
