// SPDX-License-Identifier: MIT
// The walk of folders on Windows, and reading a list of names. Folders are
// known by volume and file index, so that one reached again through a
// junction or a symbolic link (a loop, or a second name) is not walked twice.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "walk.h"
#include "windows_text.h"

namespace cli {

struct Walker::State {
    State(const WalkRules &rules, const std::function<void(Input &&)> &sink) : rules_(rules), sink_(sink) {}

    void Add(const std::string &path) {
        bool ok;
        const std::wstring wide = Wide(path, &ok);
        const DWORD attributes = ok ? ::GetFileAttributesW(wide.c_str()) : INVALID_FILE_ATTRIBUTES;
        if (rules_.noDereference && attributes != INVALID_FILE_ATTRIBUTES &&
            (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
            return PushLink(path, true);
        if (!rules_.recursive) return Push(path, InputKind::File, {}, false, true);
        // Anything that cannot be measured here is reported by the
        // identification, which opens the path itself. A link or junction
        // named by the user is followed.
        if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
            return Push(path, InputKind::File, {}, false, true);
        volume_.reset();
        Folder(path);
    }

private:
    void Push(std::string path, InputKind kind, std::string message = {}, bool regular = false,
              bool named = false) {
        sink_(Input{std::move(path), kind, std::move(message), regular, named});
    }

    struct Entry {
        std::string name;
        DWORD attributes;
    };

    // A link or junction not followed: its line names where it leads.
    void PushLink(const std::string &path, bool named = false) {
        HANDLE h = ::CreateFileW(Wide(path).c_str(), FILE_READ_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        wchar_t target[32768];
        const DWORD n = h != INVALID_HANDLE_VALUE ? ::GetFinalPathNameByHandleW(h, target, 32768, 0) : 0;
        const DWORD error = ::GetLastError();
        if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
        if (n == 0 || n >= 32768)
            return Push(path, InputKind::Error, "cannot read the symbolic link (" + SystemMessage(error) + ")");
        // Shown as the user writes a path: without the \\?\ the call puts first.
        std::string shown = Utf8(target, static_cast<int>(n));
        if (shown.rfind("\\\\?\\UNC\\", 0) == 0)
            shown = "\\" + shown.substr(7);
        else if (shown.rfind("\\\\?\\", 0) == 0)
            shown = shown.substr(4);
        Push(path, InputKind::Link, std::move(shown), false, named);
    }

    // The folder's identity, through a handle that follows junctions and
    // links to the folder they lead to; false when it cannot be opened.
    static bool Identify(const std::wstring &path, std::pair<DWORD, uint64_t> &id, DWORD &error) {
        HANDLE h = ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            error = ::GetLastError();
            return false;
        }
        BY_HANDLE_FILE_INFORMATION info;
        const bool ok = ::GetFileInformationByHandle(h, &info) != 0;
        error = ok ? 0 : ::GetLastError();
        ::CloseHandle(h);
        id = {info.dwVolumeSerialNumber, (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
        return ok;
    }

    // A folder being walked: its entries in name order and the next to
    // take, the length of its path in path_, and the error that ended the
    // reading of its entries. The walk keeps these on a stack of its own,
    // not on the machine's, so that no depth of folders exhausts it, and
    // the path at hand is one string that grows and shrinks with the walk.
    struct Frame {
        std::vector<Entry> entries;
        size_t next = 0;
        size_t pathLength = 0;
        DWORD readError = 0;
    };

    void Folder(const std::string &path) {
        path_ = path;
        Enter();
        while (!stack_.empty()) Step();
    }

    // Enters the folder at path_.
    void Enter() {
        const std::wstring wide = Wide(path_);
        std::pair<DWORD, uint64_t> id;
        DWORD error;
        if (!Identify(wide, id, error))
            return Push(path_, InputKind::Error, "cannot open folder (" + SystemMessage(error) + ")");
        if (rules_.oneFileSystem && volume_ && *volume_ != id.first)
            return Push(path_, InputKind::Note, "on another file system, not entered");
        if (!volume_) volume_ = id.first;
        if (!walked_.insert(id).second)
            return Push(path_, InputKind::Note,
                        "folder already walked (a link or junction loop or a second name), not followed");

        Frame frame;
        frame.pathLength = path_.size();
        WIN32_FIND_DATAW found;
        HANDLE find = ::FindFirstFileExW((wide + L"\\*").c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                         nullptr, FIND_FIRST_EX_LARGE_FETCH);
        if (find == INVALID_HANDLE_VALUE)
            return Push(path_, InputKind::Error, "cannot open folder (" + SystemMessage(::GetLastError()) + ")");
        do {
            if (std::wcscmp(found.cFileName, L".") == 0 || std::wcscmp(found.cFileName, L"..") == 0) continue;
            frame.entries.push_back(Entry{Utf8(found.cFileName), found.dwFileAttributes});
        } while (::FindNextFileW(find, &found));
        if (::GetLastError() != ERROR_NO_MORE_FILES) frame.readError = ::GetLastError();
        ::FindClose(find);
        std::sort(frame.entries.begin(), frame.entries.end(),
                  [](const Entry &a, const Entry &b) { return a.name < b.name; });
        stack_.push_back(std::move(frame));
    }

    // Takes the next entry of the folder on top, or leaves that folder.
    void Step() {
        Frame &top = stack_.back();
        path_.resize(top.pathLength);
        if (top.next == top.entries.size()) {
            if (top.readError != 0)
                Push(path_, InputKind::Error, "cannot read folder (" + SystemMessage(top.readError) + ")");
            stack_.pop_back();
            return;
        }
        const Entry &entry = top.entries[top.next++];
        const DWORD attributes = entry.attributes;
        if (!path_.empty() && path_.back() != '\\' && path_.back() != '/') path_ += '\\';
        path_ += entry.name;
        const bool link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        if (link && rules_.noDereference)
            PushLink(path_);
        else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && link && !rules_.follow)
            PushLink(path_);  // a junction or a link to a folder: entered with -L only
        else if (attributes & FILE_ATTRIBUTE_DIRECTORY)
            Enter();
        else
            // A link to a file is measured by the identification.
            Push(path_, InputKind::File, {}, !link);
    }

    WalkRules rules_;
    const std::function<void(Input &&)> &sink_;
    std::optional<DWORD> volume_;  // the volume of the folder named (-x)
    std::set<std::pair<DWORD, uint64_t>> walked_;
    std::vector<Frame> stack_;
    std::string path_;  // the path of the entry at hand
};

// Every folder is read by the walk itself here.
Walker::Walker(const WalkRules &rules, const std::function<void(Input &&)> &sink, const Offload &)
    : state_(std::make_unique<State>(rules, sink)) {}

Walker::~Walker() = default;

void Walker::Add(const std::string &path) { state_->Add(path); }

}  // namespace cli
