// SPDX-License-Identifier: MIT
// The tool's inputs on Windows: disk files by path, named pipes opened and
// read as standard input is, and pipes or consoles spooled to a temporary
// file that the system deletes when it is closed.
#include <string>
#include <vector>

#include "identify_platform.h"
#include "windows_text.h"

namespace cli {

namespace {

HANDLE Handle(FileRef file) { return reinterpret_cast<HANDLE>(file); }
FileRef Ref(HANDLE h) { return reinterpret_cast<FileRef>(h); }

void Fail(Outcome &out, const std::string &what, DWORD error) {
    out.error = what + " (" + SystemMessage(error) + ")";
}

// A handle closed on every path.
class OwnedHandle {
public:
    explicit OwnedHandle(HANDLE h) : h_(h) {}
    ~OwnedHandle() {
        if (h_ != INVALID_HANDLE_VALUE) ::CloseHandle(h_);
    }
    OwnedHandle(const OwnedHandle &) = delete;
    OwnedHandle &operator=(const OwnedHandle &) = delete;
    HANDLE get() const { return h_; }
    bool valid() const { return h_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE h_;
};

// Opens `path` for reading as the library does, sharing everything; folders
// open too (to be told apart).
HANDLE OpenPath(const std::string &path, DWORD &error) {
    bool ok;
    const std::wstring wide = Wide(path, &ok);
    if (!ok || wide.empty()) {
        error = ERROR_INVALID_NAME;  // not UTF-8: no file has that name
        return INVALID_HANDLE_VALUE;
    }
    HANDLE h = ::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    error = h == INVALID_HANDLE_VALUE ? ::GetLastError() : 0;
    return h;
}

// Reads from a pipe or console: the count read, 0 at the end of the data
// (the writer closed its end), -1 on failure with the error in `error`.
int64_t ReadSome(HANDLE in, void *destination, size_t count, DWORD &error) {
    DWORD n = 0;
    if (::ReadFile(in, destination, static_cast<DWORD>(count), &n, nullptr)) return n;
    error = ::GetLastError();
    return error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF ? 0 : -1;
}

// Data from a pipe or a console. The first bytes stay in memory; beyond them
// the data goes to a temporary file, and reading stops at the most bytes a
// source can present, so that memory stays small and an endless writer
// cannot keep the tool reading.
class Piped {
public:
    ~Piped() {
        if (spool_ != INVALID_HANDLE_VALUE) ::CloseHandle(spool_);
    }

    // False with `out.error` set when the data cannot be read or spooled.
    bool Read(HANDLE in, Outcome &out) {
        if (!SizeFor(memory_, kInMemory, out)) return false;
        size_t have = 0;
        DWORD error = 0;
        while (have < kInMemory) {
            const int64_t n = ReadSome(in, memory_.data() + have, kInMemory - have, error);
            if (n < 0) return Fail(out, "cannot read", error), false;
            if (n == 0) break;
            have += static_cast<size_t>(n);
        }
        size_ = static_cast<int64_t>(have);
        if (have < kInMemory) return true;

        if (!OpenTemp(error)) return Fail(out, "cannot create a temporary file in " + dir_, error), false;
        if (!WriteAll(memory_.data(), have, error)) return Fail(out, SpoolFailure(), error), false;
        std::vector<uint8_t> chunk(kChunk);
        for (;;) {
            const int64_t room = kPositionMax - size_;
            if (room <= 0) return true;  // stop reading: the rest cannot be seen
            const size_t want = static_cast<size_t>(room < static_cast<int64_t>(kChunk) ? room : kChunk);
            const int64_t n = ReadSome(in, chunk.data(), want, error);
            if (n < 0) return Fail(out, "cannot read", error), false;
            if (n == 0) return true;
            if (!WriteAll(chunk.data(), static_cast<size_t>(n), error))
                return Fail(out, SpoolFailure(), error), false;
            size_ += n;
        }
    }

    void Identify(const TypeList &list, bool explain, Outcome &out) {
        IdentifyPipedData(memory_, size_, spool_ != INVALID_HANDLE_VALUE, Ref(spool_), list, explain, out);
    }

private:
    static constexpr size_t kInMemory = 1 << 20;
    static constexpr size_t kChunk = 1 << 16;

    // A file in the temporary folder (TMP, TEMP or the profile's) that the
    // system deletes once its one handle is closed, whatever way the run ends.
    bool OpenTemp(DWORD &error) {
        wchar_t dir[MAX_PATH + 1], name[MAX_PATH + 1];
        const DWORD n = ::GetTempPathW(MAX_PATH + 1, dir);
        dir_ = n > 0 && n <= MAX_PATH ? Utf8(dir) : "the temporary folder";
        if (n == 0 || n > MAX_PATH || ::GetTempFileNameW(dir, L"orv", 0, name) == 0) {
            error = ::GetLastError();
            return false;
        }
        spool_ = ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (spool_ != INVALID_HANDLE_VALUE) return true;
        error = ::GetLastError();
        ::DeleteFileW(name);
        return false;
    }

    std::string SpoolFailure() const { return "cannot spool the data to a temporary file in " + dir_; }

    bool WriteAll(const void *data, size_t count, DWORD &error) {
        DWORD written = 0;
        if (::WriteFile(spool_, data, static_cast<DWORD>(count), &written, nullptr) && written == count)
            return true;
        error = ::GetLastError();
        return false;
    }

    std::vector<uint8_t> memory_;  // the first bytes, all of them when not spooled
    HANDLE spool_ = INVALID_HANDLE_VALUE;
    int64_t size_ = 0;
    std::string dir_;
};

void FromPiped(HANDLE in, const TypeList &list, bool explain, Outcome &out) {
    Piped piped;
    if (piped.Read(in, out)) piped.Identify(list, explain, out);
}

}  // namespace

int64_t ReadAt(FileRef file, int64_t position, void *destination, size_t count) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(static_cast<uint64_t>(position));
    at.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(position) >> 32);
    const DWORD want = count > (1u << 30) ? (1u << 30) : static_cast<DWORD>(count);
    DWORD n = 0;
    if (::ReadFile(Handle(file), destination, want, &n, &at)) return n;
    return ::GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
}

void FromStdin(const TypeList &list, bool explain, Outcome &out) {
    HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
    if (in == nullptr || in == INVALID_HANDLE_VALUE) {
        out.action = "cannot open";
        out.error = "no standard input";
        return;
    }
    if (::GetFileType(in) == FILE_TYPE_DISK) {
        LARGE_INTEGER zero{}, base, size;
        if (::SetFilePointerEx(in, zero, &base, FILE_CURRENT) && ::GetFileSizeEx(in, &size)) {
            FileSource src{Ref(in), base.QuadPart,
                           size.QuadPart > base.QuadPart ? size.QuadPart - base.QuadPart : 0, 0};
            Run(SourceArgs{"", &src, FileCallback}, list, explain, out);
            return;
        }
    }
    FromPiped(in, list, explain, out);
}

void FromPath(const std::string &path, bool knownRegular, const TypeList &list, bool explain, Outcome &out) {
    // A file the walk found goes to the library by path at once, which
    // opens it once; only a source it could not open is sent down the way
    // below, which tells why.
    if (knownRegular) {
        Run(SourceArgs{path.c_str(), nullptr, nullptr}, list, explain, out);
        if (out.description.opened != 0) return;
        out = Outcome{};
    }
    // Opened here first, so that a named pipe is connected to once, and read
    // as standard input is, and a failure has its reason.
    DWORD error;
    OwnedHandle h(OpenPath(path, error));
    if (!h.valid()) {
        out.action = "cannot open";
        out.error = SystemMessage(error);
        return;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const DWORD type = ::GetFileType(h.get());
    if (type == FILE_TYPE_DISK && ::GetFileInformationByHandle(h.get(), &info) &&
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        out.error = "is a directory (-r walks folders)";
    } else if (type == FILE_TYPE_DISK) {
        // Read through the handle just opened, not opened once more.
        LARGE_INTEGER size{};
        if (!::GetFileSizeEx(h.get(), &size)) {
            out.action = "cannot open";
            out.error = SystemMessage(::GetLastError());
            return;
        }
        FileSource src{Ref(h.get()), 0, size.QuadPart, 0};
        Run(SourceArgs{"", &src, FileCallback}, list, explain, out);
    } else if (type == FILE_TYPE_PIPE) {
        FromPiped(h.get(), list, explain, out);
    } else {
        out.error = "not a regular file";
    }
}

}  // namespace cli
