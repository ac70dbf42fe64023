// SPDX-License-Identifier: MIT
// The walk of folders on POSIX, and reading a list of names.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "descriptors.h"
#include "files.h"
#include "long_path_posix.h"
#include "walk.h"

namespace cli {

namespace {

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

int ReadEntries(int fd, std::vector<FolderEntry> &entries);
// Reads the folder open as `fd` whole, closes it, and sorts its entries by
// name: 0, or the error that ended the reading after the entries before it.
int ReadSorted(int fd, std::vector<FolderEntry> &entries);

// The walk keeps no frame of the machine's stack per folder: the folders on
// the way down are records on a stack of its own, with their entries not yet
// taken, and the path of the folder at hand is one string that grows and
// shrinks as the walk goes down and up. A folder is opened relative to the
// one that holds it, and that one is opened again, where needed, as its
// child's "..", so that the cost of a folder does not grow with its depth.
class PosixWalker {
public:
    PosixWalker(const WalkRules &rules, const std::function<void(Input &&)> &sink, const Offload &offload)
        : rules_(rules), sink_(sink), offload_(offload), holdAcrossInputs_(DescriptorRoom() > 5) {}
    ~PosixWalker() { Release(); }
    PosixWalker(const PosixWalker &) = delete;
    PosixWalker &operator=(const PosixWalker &) = delete;

    void Add(const std::string &path) {
        struct stat st;
        if (rules_.noDereference && StatLong(path, st, false) == 0 && S_ISLNK(st.st_mode))
            return PushLink(path, -1, path.c_str(), true);
        if (!rules_.recursive) return Push(path, InputKind::File, {}, false, true);
        // Anything that cannot be measured here is reported by the
        // identification, which opens the path itself. A link named by the
        // user is followed, to a folder too.
        if (StatLong(path, st, true) != 0) return Push(path, InputKind::File, {}, false, true);
        if (!S_ISDIR(st.st_mode)) return Push(path, InputKind::File, {}, S_ISREG(st.st_mode), true);
        device_ = st.st_dev;
        path_ = path;
        Enter(st, -1, nullptr);
        while (!stack_.empty()) Step();
        Release();
    }

private:
    using Entry = FolderEntry;

    // A folder being walked: its entries in name order and the next to take,
    // the length of its path in path_, what it is (device and inode), and
    // the error that ended the reading of its entries.
    struct Frame {
        std::vector<Entry> entries;
        size_t next = 0;
        size_t pathLength = 0;
        dev_t device = 0;
        ino_t inode = 0;
        int readError = 0;
    };

    void Push(std::string path, InputKind kind, std::string message = {}, bool regular = false,
              bool named = false) {
        // The one descriptor the walk may hold is given back while the
        // inputs may need it, when the limit of open files leaves no other.
        if (!holdAcrossInputs_) Release();
        sink_(Input{std::move(path), kind, std::move(message), regular, named});
    }

    // A link that is not followed: its line names its target. `name` is the
    // link in `dir`, or (`dir` -1) `path` itself.
    void PushLink(const std::string &path, int dir, const char *name, bool named = false) {
        std::string target;
        bool read = false;
        if (dir >= 0) {
            char buffer[PATH_MAX];
            const ssize_t n = ::readlinkat(dir, name, buffer, sizeof buffer);
            if (n >= 0) target.assign(buffer, static_cast<size_t>(n));
            read = n >= 0;
        } else {
            read = ReadLinkLong(path, target);
        }
        if (!read) return Push(path, InputKind::Error, "cannot read the symbolic link (" + Reason(errno) + ")");
        Push(path, InputKind::Link, std::move(target), false, named);
    }

    // Opens a folder to read its entries, with the flags opendir uses,
    // relative to `dir` when that is open. Under the limit of open files,
    // tried again once another is closed, the folder that holds it too.
    int OpenFolder(int dir, const char *name, const std::string &path) {
        constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC;
        if (dir >= 0) {
            const int fd = ::openat(dir, name, kFlags);
            if (fd >= 0 || errno != EMFILE) return fd;
            Release();
        }
        for (;;) {
            const unsigned long freed = DescriptorsFreed();
            const int fd = OpenLong(path, kFlags);
            if (fd >= 0 || errno != EMFILE || !AwaitDescriptor(freed, false)) return fd;
        }
    }

    static void CloseFolder(int fd) {
        ::close(fd);
        DescriptorFreed();
    }

    // Gives back the folder held open.
    void Release() {
        if (held_ < 0) return;
        CloseFolder(held_);
        held_ = -1;
    }

    // The folder held is a child of `to`, the frame at `depth`: `to` is held
    // instead, as the child's "..", when that is the same folder (not where
    // a followed link led from); else none is.
    void Climb(const Frame &to, size_t depth) {
        const int up = ::openat(held_, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        Release();
        struct stat st;
        if (up >= 0 && ::fstat(up, &st) == 0 && st.st_dev == to.device && st.st_ino == to.inode) {
            held_ = up;
            heldDepth_ = depth;
        } else if (up >= 0) {
            CloseFolder(up);
        }
    }

    // The folder on top of the stack, open: the one held, or its child's
    // "..", or the folder by its path; -1 when it cannot be opened (its
    // entries are then reached by their paths).
    int TopFolder() {
        const size_t depth = stack_.size();
        if (held_ >= 0 && heldDepth_ == depth + 1) Climb(stack_.back(), depth);
        if (held_ >= 0 && heldDepth_ == depth) return held_;
        Release();
        const int fd = OpenFolder(-1, nullptr, path_.substr(0, stack_.back().pathLength));
        if (fd >= 0) {
            held_ = fd;
            heldDepth_ = depth;
        }
        return fd;
    }

    // Enters the folder at path_, measured as `st`: opened already as `fd`,
    // or opened here relative to `dir` (by path when -1) as `name`, or its
    // entries `read` ahead.
    void Enter(const struct stat &st, int fd, const char *name, int dir = -1, FolderAhead *read = nullptr) {
        auto note = [&](const char *text) {
            if (fd >= 0) CloseFolder(fd);
            Push(path_, InputKind::Note, text);
        };
        if (rules_.oneFileSystem && st.st_dev != device_) return note("on another file system, not entered");
        // A followed link to a folder above it would walk forever, so every
        // folder is walked once, known by device and inode.
        if (!walked_.insert({st.st_dev, st.st_ino}).second)
            return note("folder already walked (a symbolic link loop or a second name), not followed");
        Frame frame;
        frame.pathLength = path_.size();
        frame.device = st.st_dev;
        frame.inode = st.st_ino;
        if (read != nullptr) {
            // Nothing opened: the folder held stays if it is the one this
            // lies in (a sibling walked before is climbed out of), and this
            // one is opened by its path only if one of its entries needs it.
            if (held_ >= 0 && heldDepth_ == stack_.size() + 1) Climb(stack_.back(), stack_.size());
            if (held_ >= 0 && heldDepth_ > stack_.size()) Release();
            frame.entries = std::move(read->entries);
            frame.readError = read->readError;
            ReadAhead(frame.entries);
            stack_.push_back(std::move(frame));
            return;
        }
        if (fd < 0) fd = OpenFolder(dir, name, path_);
        if (fd < 0) return Push(path_, InputKind::Error, "cannot open folder (" + Reason(errno) + ")");
        frame.readError = ReadEntries(fd, frame.entries);
        std::sort(frame.entries.begin(), frame.entries.end(),
                  [](const Entry &a, const Entry &b) { return a.name < b.name; });
        ReadAhead(frame.entries);
        // The folder it lies in is no longer needed open: this one is held.
        Release();
        held_ = fd;
        stack_.push_back(std::move(frame));
        heldDepth_ = stack_.size();
    }

    // Hands the reading of the folders among `entries` (of the folder at
    // path_) to other threads, while fewer than kMostAhead wait to be
    // walked: by the time the walk reaches one, its entries are in hand.
    void ReadAhead(std::vector<Entry> &entries) {
        if (!offload_) return;
        for (Entry &entry : entries) {
            if (entry.type != DT_DIR) continue;
            if (ahead_ >= kMostAhead) return;
            std::string path = path_;
            if (path.empty() || path.back() != '/') path += '/';
            path += entry.name;
            // Deeper, the walk's open relative to the folder it holds is
            // cheaper than one of the whole path.
            if (path.size() >= PATH_MAX) return;
            ++ahead_;
            entry.ahead = std::make_shared<FolderAhead>();
            entry.ahead->path = std::move(path);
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

    // Takes the next entry of the folder on top, or leaves that folder.
    void Step() {
        Frame &top = stack_.back();
        if (top.next == top.entries.size()) {
            path_.resize(top.pathLength);
            if (top.readError != 0)
                Push(path_, InputKind::Error, "cannot read folder (" + Reason(top.readError) + ")");
            // The folder held stays within one step of the top, so that the
            // one above is reached as its "..".
            if (held_ >= 0 && heldDepth_ == stack_.size() + 1) Climb(top, stack_.size());
            stack_.pop_back();
            return;
        }
        Entry &entry = top.entries[top.next++];
        path_.resize(top.pathLength);
        if (path_.empty() || path_.back() != '/') path_ += '/';
        path_ += entry.name;
        const char *name = entry.name.c_str();
        switch (entry.type) {
            case DT_REG: return Push(path_, InputKind::File, {}, true);
            case DT_DIR: {
                if (FolderAhead *ahead = Take(entry.ahead.get())) {
                    // Kept alive here: Enter moves the frame's entries.
                    const std::shared_ptr<FolderAhead> hold = std::move(entry.ahead);
                    return Enter(ahead->st, -1, nullptr, -1, ahead);
                }
                // Measured through the descriptor that reads it: one system
                // call fewer than a stat of the name first.
                const int fd = OpenFolder(TopFolder(), name, path_);
                struct stat st;
                if (fd >= 0 && ::fstat(fd, &st) == 0) return Enter(st, fd, name);
                if (fd >= 0) CloseFolder(fd);
                break;  // measured by name below, which tells why it cannot be walked
            }
            case DT_LNK: return Link(name);
            case DT_FIFO:
            case DT_SOCK:
            case DT_CHR:
            case DT_BLK: return Push(path_, InputKind::Note, "not a regular file, skipped");
            default: break;  // unknown types are measured
        }
        struct stat st;
        const int dir = TopFolder();
        if (Stat(dir, name, st, false) != 0)
            return Push(path_, InputKind::Error, "cannot open (" + Reason(errno) + ")");
        if (S_ISLNK(st.st_mode)) return Link(name);
        if (S_ISDIR(st.st_mode)) return Enter(st, -1, name, dir);
        if (S_ISREG(st.st_mode)) return Push(path_, InputKind::File, {}, true);
        Push(path_, InputKind::Note, "not a regular file, skipped");
    }

    // stat or lstat of `name` in `dir`, or of path_ when `dir` is -1.
    int Stat(int dir, const char *name, struct stat &st, bool follow) const {
        return dir >= 0 ? ::fstatat(dir, name, &st, follow ? 0 : AT_SYMLINK_NOFOLLOW)
                        : StatLong(path_, st, follow);
    }

    // A symbolic link met in a folder: a link to a file is identified by
    // its target's content; a link to a folder is entered only with -L.
    void Link(const char *name) {
        const int dir = TopFolder();
        if (rules_.noDereference) return PushLink(path_, dir, name);
        struct stat st;
        if (Stat(dir, name, st, true) != 0) {
            const int error = errno;
            return Push(path_, InputKind::Error,
                        error == ENOENT ? "broken symbolic link" : "cannot open (" + Reason(error) + ")");
        }
        if (S_ISDIR(st.st_mode)) return rules_.follow ? Enter(st, -1, name, dir) : PushLink(path_, dir, name);
        if (S_ISREG(st.st_mode)) return Push(path_, InputKind::File, {}, true);
        Push(path_, InputKind::Note, "not a regular file, skipped");
    }

    static constexpr unsigned kMostAhead = 256;

    WalkRules rules_;
    const std::function<void(Input &&)> &sink_;
    const Offload &offload_;
    unsigned ahead_ = 0;  // folders handed over and not walked yet
    // Whether the limit of open files leaves the walk a descriptor of its
    // own beside the inputs' (see BeginInput).
    bool holdAcrossInputs_;
    dev_t device_ = 0;  // the file system of the folder named (-x)
    std::set<std::pair<dev_t, ino_t>> walked_;
    std::vector<Frame> stack_;
    std::string path_;  // the path of the entry at hand
    // The one folder held open, and the depth of its frame (the stack's
    // size when it was on top).
    int held_ = -1;
    size_t heldDepth_ = 0;
};

// Reads a folder's entries but "." and ".."; 0, or the error that ended the
// reading after the entries before it.
int ReadEntries(int fd, std::vector<FolderEntry> &entries) {
    // One a thread: a folder's entries are all read before any folder below
    // it is opened.
    alignas(struct dirent64) static thread_local char buffer[32768];
    for (;;) {
        const ssize_t n = ::getdents64(fd, buffer, sizeof buffer);
        if (n < 0) return errno;
        if (n == 0) return 0;
        for (ssize_t at = 0; at < n;) {
            const auto *d = reinterpret_cast<const struct dirent64 *>(buffer + at);
            at += d->d_reclen;
            if (std::strcmp(d->d_name, ".") != 0 && std::strcmp(d->d_name, "..") != 0)
                entries.push_back(FolderEntry{d->d_name, d->d_type, nullptr});
        }
    }
}

int ReadSorted(int fd, std::vector<FolderEntry> &entries) {
    const int error = ReadEntries(fd, entries);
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
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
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
