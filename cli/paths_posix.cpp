// SPDX-License-Identifier: MIT
// The walk of folders on POSIX, and reading a list of names.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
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

struct FolderAhead;

struct FolderEntry {
    std::string name;
    unsigned char type;
    std::shared_ptr<FolderAhead> ahead;  // a folder read by another thread, or null
};

// A folder read by another thread ahead of the walk. The walk takes it
// when it reaches it: read, or not begun yet (dropped: the walk reads it
// itself), or it waits for the reading to end.
struct FolderAhead {
    static constexpr int kWaiting = 0, kReading = 1, kRead = 2, kDropped = 3;
    std::atomic<int> state{kWaiting};
    std::string path;
    // Set while kReading, read by the walk after kRead.
    bool read = false;  // opened and measured
    struct stat st {};
    std::vector<FolderEntry> entries;
    int readError = 0;

    void Read();
};

// Reads the folder open as `fd` whole, closes it, and sorts its entries by
// name: 0, or the error that ended the reading after the entries before it.
int ReadSorted(int fd, std::vector<FolderEntry> &entries);

class PosixWalker {
public:
    PosixWalker(const WalkRules &rules, const std::function<void(Input &&)> &sink, const Offload &offload)
        : rules_(rules), sink_(sink), offload_(offload) {}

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

    using Entry = FolderEntry;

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
    // opened already, or -1; `read`, its entries read ahead, or null.
    void Folder(const std::string &path, const struct stat &st, int fd = -1, FolderAhead *read = nullptr) {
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
        std::vector<Entry> entries;
        int readError;
        if (read != nullptr) {
            entries = std::move(read->entries);
            readError = read->readError;
        } else {
            if (fd < 0) fd = OpenFolder(path);
            if (fd < 0) return Push(path, InputKind::Error, "cannot open folder (" + Reason(errno) + ")");
            readError = ReadSorted(fd, entries);
        }
        ReadAhead(path, entries);

        for (const Entry &entry : entries) {
            std::string child = Join(path, entry.name.c_str());
            switch (entry.type) {
                case DT_REG: Push(std::move(child), InputKind::File, {}, true); continue;
                case DT_DIR: {
                    if (FolderAhead *ahead = Take(entry.ahead.get())) {
                        Folder(child, ahead->st, -1, ahead);
                        continue;
                    }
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

    // Hands the reading of the folders among `entries` to other threads,
    // while fewer than kMostAhead wait to be walked: by the time the walk
    // reaches one, its entries are in hand.
    void ReadAhead(const std::string &path, std::vector<Entry> &entries) {
        if (!offload_) return;
        for (Entry &entry : entries) {
            if (entry.type != DT_DIR) continue;
            if (ahead_ >= kMostAhead) return;
            ++ahead_;
            entry.ahead = std::make_shared<FolderAhead>();
            entry.ahead->path = Join(path, entry.name.c_str());
            offload_([ahead = entry.ahead] { ahead->Read(); });
        }
    }

    // The folder read ahead, once its reading is over; null when it was not
    // read (not handed over, not begun yet, or it failed: the walk then
    // opens it itself and tells why it cannot).
    FolderAhead *Take(FolderAhead *ahead) {
        if (ahead == nullptr) return nullptr;
        --ahead_;
        int state = FolderAhead::kWaiting;
        if (ahead->state.compare_exchange_strong(state, FolderAhead::kDropped)) return nullptr;
        while ((state = ahead->state.load()) == FolderAhead::kReading) ahead->state.wait(state);
        return ahead->read ? ahead : nullptr;
    }

    static constexpr unsigned kMostAhead = 256;

    WalkRules rules_;
    const std::function<void(Input &&)> &sink_;
    const Offload &offload_;
    unsigned ahead_ = 0;  // folders handed over and not walked yet
    dev_t device_ = 0;    // the file system of the folder named (-x)
    std::set<std::pair<dev_t, ino_t>> walked_;
};

int ReadSorted(int fd, std::vector<FolderEntry> &entries) {
    // A folder's entries are all read before any folder below it is opened.
    alignas(struct dirent64) static thread_local char buffer[32768];
    int error = 0;
    for (;;) {
        const ssize_t n = ::getdents64(fd, buffer, sizeof buffer);
        if (n <= 0) {
            if (n < 0) error = errno;
            break;
        }
        for (ssize_t at = 0; at < n;) {
            const auto *d = reinterpret_cast<const struct dirent64 *>(buffer + at);
            at += d->d_reclen;
            if (std::strcmp(d->d_name, ".") != 0 && std::strcmp(d->d_name, "..") != 0)
                entries.push_back(FolderEntry{d->d_name, d->d_type, nullptr});
        }
    }
    ::close(fd);
    DescriptorFreed();
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry &a, const FolderEntry &b) { return a.name < b.name; });
    return error;
}

void FolderAhead::Read() {
    int expected = kWaiting;
    if (!state.compare_exchange_strong(expected, kReading)) return;
    // Never waits for a descriptor: the walk opens the folder itself then.
    const int fd = OpenLong(path, O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0 && ::fstat(fd, &st) == 0) {
        readError = ReadSorted(fd, entries);
        read = true;
    } else if (fd >= 0) {
        ::close(fd);
        DescriptorFreed();
    }
    state = kRead;
    state.notify_all();
}

}  // namespace

struct Walker::State : PosixWalker {
    using PosixWalker::PosixWalker;
};

Walker::Walker(const WalkRules &rules, const std::function<void(Input &&)> &sink, const Offload &offload)
    : state_(std::make_unique<State>(rules, sink, offload)) {}

Walker::~Walker() = default;

void Walker::Add(const std::string &path) { state_->Add(path); }

}  // namespace cli
