// SPDX-License-Identifier: MIT
// The file primitives on Windows: files opened as the library opens them,
// named pipes connected to once, and a spool the system deletes on close.
#include <string>

#include "files.h"
#include "windows_text.h"

namespace cli {

namespace {

HANDLE Handle(FileRef file) { return reinterpret_cast<HANDLE>(file); }  // NOLINT(performance-no-int-to-ptr)
FileRef Ref(HANDLE h) { return reinterpret_cast<FileRef>(h); }

FileRef Failed(std::string &error, DWORD code = ::GetLastError()) {
    error = SystemMessage(code);
    return kNoFile;
}

}  // namespace

FileRef OpenInput(const std::string &path, std::string &error, bool *exhausted) {
    if (exhausted != nullptr) *exhausted = false;  // handles have no such limit here
    bool ok;
    const std::wstring wide = Wide(path, &ok);
    if (!ok || wide.empty()) return Failed(error, ERROR_INVALID_NAME);  // not UTF-8: no file has that name
    // Shared as the library shares it; folders open too (to be told apart).
    HANDLE h = ::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    return h != INVALID_HANDLE_VALUE ? Ref(h) : Failed(error);
}

long DescriptorRoom() { return 1L << 20; }

// The handle is connected to the pipe already: a second connection could
// take another instance, or none.
bool WaitForWriter(const std::string &, FileRef &, std::string &) { return true; }

FileRef StandardInput() {
    HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
    return in == nullptr || in == INVALID_HANDLE_VALUE ? kNoFile : Ref(in);
}

void Close(FileRef file) {
    if (file != kNoFile) ::CloseHandle(Handle(file));
}

bool Measure(FileRef file, FileKind &kind, int64_t &size, int64_t &offset, std::string &error) {
    size = 0;
    offset = -1;
    const DWORD type = ::GetFileType(Handle(file));
    if (type == FILE_TYPE_PIPE) {
        kind = FileKind::Pipe;
        return true;
    }
    if (type != FILE_TYPE_DISK) {
        kind = FileKind::Other;
        return true;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileInformationByHandle(Handle(file), &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        kind = FileKind::Folder;
        return true;
    }
    kind = FileKind::Regular;
    LARGE_INTEGER length{}, zero{}, at{};
    if (!::GetFileSizeEx(Handle(file), &length)) {
        Failed(error);
        return false;
    }
    size = length.QuadPart;
    if (::SetFilePointerEx(Handle(file), zero, &at, FILE_CURRENT)) offset = at.QuadPart;
    return true;
}

// Only by opening it: a name does not say cheaply whether it is a pipe.
bool LibraryOpensFirst(const std::string &, bool found) { return found; }

bool OpenFailure(int32_t, std::string &) { return false; }

int64_t ReadSome(FileRef file, void *destination, size_t count, std::string &error) {
    DWORD n = 0;
    if (::ReadFile(Handle(file), destination, static_cast<DWORD>(count), &n, nullptr)) return n;
    const DWORD code = ::GetLastError();
    // The writer closed its end: the end of the data.
    if (code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF) return 0;
    Failed(error, code);
    return -1;
}

bool WouldWait(FileRef file) {
    DWORD available = 0;
    return ::GetFileType(Handle(file)) == FILE_TYPE_PIPE &&
           ::PeekNamedPipe(Handle(file), nullptr, 0, nullptr, &available, nullptr) && available == 0;
}

int64_t ReadAt(FileRef file, int64_t position, void *destination, size_t count) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(static_cast<uint64_t>(position));
    at.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(position) >> 32);
    const DWORD want = count > (1u << 30) ? (1u << 30) : static_cast<DWORD>(count);
    DWORD n = 0;
    if (::ReadFile(Handle(file), destination, want, &n, &at)) return n;
    return ::GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
}

// A file in the temporary folder (TMP, TEMP or the profile's) that the
// system deletes once its one handle is closed, whatever way the run ends.
FileRef OpenSpool(std::string &folder, std::string &error) {
    wchar_t dir[MAX_PATH + 1], name[MAX_PATH + 1];
    const DWORD n = ::GetTempPathW(MAX_PATH + 1, dir);
    folder = n > 0 && n <= MAX_PATH ? Utf8(dir) : "the temporary folder";
    if (n == 0 || n > MAX_PATH || ::GetTempFileNameW(dir, L"orv", 0, name) == 0) return Failed(error);
    HANDLE spool = ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (spool != INVALID_HANDLE_VALUE) return Ref(spool);
    const DWORD code = ::GetLastError();
    ::DeleteFileW(name);
    return Failed(error, code);
}

bool WriteAll(FileRef file, const void *data, size_t count, std::string &error) {
    DWORD written = 0;
    if (::WriteFile(Handle(file), data, static_cast<DWORD>(count), &written, nullptr) && written == count)
        return true;
    Failed(error);
    return false;
}

int64_t MoveToSpool(FileRef in, FileRef spool, size_t count, std::string &error, bool &spoolFailed) {
    static thread_local char chunk[1 << 16];
    spoolFailed = false;
    const int64_t n = ReadSome(in, chunk, count < sizeof chunk ? count : sizeof chunk, error);
    if (n > 0 && !WriteAll(spool, chunk, static_cast<size_t>(n), error)) {
        spoolFailed = true;
        return -1;
    }
    return n;
}

}  // namespace cli
