// SPDX-License-Identifier: MIT
// The file layer over Win32 handles. Paths arrive as UTF-8 and are opened
// through the wide-character API, so every name the file system holds can be
// reached, including long ones written with the \\?\ prefix.
#include "platform/file.h"

#include <windows.h>

#include <cerrno>
#include <climits>

#include "platform/file_counts.h"
#include "platform/memory.h"

namespace orv {

namespace {

HANDLE Handle(FileHandle file) { return reinterpret_cast<HANDLE>(file); }

// A path as UTF-16: in the caller's frame when it fits (any ordinary path
// does, so that opening a file allocates nothing), else in a block from
// MemAlloc. Invalid UTF-8 has no UTF-16 spelling and converts to nothing.
class WidePath {
public:
    explicit WidePath(const char *path) {
        int n = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, inFrame_, kInFrame);
        if (n <= 0 && ::GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
            n = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, nullptr, 0);
            if (n <= 0) return;
            block_ = static_cast<wchar_t *>(MemAlloc(static_cast<size_t>(n) * sizeof(wchar_t)));
            if (block_ == nullptr ||
                ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, block_, n) != n)
                return;
            wide_ = block_;
        } else if (n > 0) {
            wide_ = inFrame_;
        }
    }
    ~WidePath() { MemFree(block_); }
    WidePath(const WidePath &) = delete;
    WidePath &operator=(const WidePath &) = delete;

    // Null when the path could not be converted.
    const wchar_t *get() const { return wide_; }

private:
    static constexpr int kInFrame = 1024;
    wchar_t inFrame_[kInFrame];
    wchar_t *block_ = nullptr;
    const wchar_t *wide_ = nullptr;
};

thread_local int32_t lastError = 0;

// The errno of the same meaning as a system error.
int32_t ErrnoOf(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME: return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_INVALID_ACCESS: return EACCES;
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION: return EBUSY;
        case ERROR_INVALID_NAME:
        case ERROR_INVALID_PARAMETER: return EINVAL;
        case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
        case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY: return ENOMEM;
        case ERROR_NO_UNICODE_TRANSLATION: return EILSEQ;
        case ERROR_CANT_RESOLVE_FILENAME: return ELOOP;
        default: return EIO;
    }
}

// Records the reason of the failure being returned.
template <typename T>
T Fail(T result, int32_t error) {
    lastError = error;
    return result;
}

template <typename T>
T FailSystem(T result) {
    return Fail(result, ErrnoOf(::GetLastError()));
}

int32_t Clamp(int64_t value) { return value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value); }

}  // namespace

int32_t FileLastError() { return lastError; }

FileHandle FileOpenRead(const char *path, int32_t *length) {
    ORV_COUNT(opens);
    if (path == nullptr || path[0] == '\0') return Fail(kNoHandle, ENOENT);
    const WidePath wide(path);
    if (wide.get() == nullptr)
        return Fail(kNoHandle, ::GetLastError() == ERROR_NO_UNICODE_TRANSLATION ? EILSEQ : ENOMEM);
    // Shared for reading, writing and deleting: a file another program holds
    // open, even for writing, is still read, and identifying it never stands
    // in the way of that program renaming or deleting it. Without
    // FILE_FLAG_BACKUP_SEMANTICS a folder cannot be opened at all.
    HANDLE h = ::CreateFileW(wide.get(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        // A folder cannot be opened this way: it is refused as access denied.
        const DWORD error = ::GetLastError();
        const DWORD attributes = ::GetFileAttributesW(wide.get());
        if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
            (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            return Fail(kNoHandle, EISDIR);
        return Fail(kNoHandle, ErrnoOf(error));
    }
    // Pipes, consoles and devices are refused, like a FIFO elsewhere: a read
    // of one could wait for ever, and its bytes cannot be read twice.
    LARGE_INTEGER size;
    if (::GetFileType(h) != FILE_TYPE_DISK) {
        ::CloseHandle(h);
        return Fail(kNoHandle, kErrorNotRegular);
    }
    if (!::GetFileSizeEx(h, &size)) {
        const int32_t why = ErrnoOf(::GetLastError());
        ::CloseHandle(h);
        return Fail(kNoHandle, why);
    }
    if (length != nullptr) *length = Clamp(size.QuadPart);
    return reinterpret_cast<FileHandle>(h);
}

int32_t FileSeek(FileHandle file, int32_t offset, int origin) {
    ORV_COUNT(seeks);
    DWORD method;
    switch (origin) {
        case 0: method = FILE_BEGIN; break;
        case 1: method = FILE_CURRENT; break;
        case 2: method = FILE_END; break;
        default: return Fail(-1, EINVAL);
    }
    LARGE_INTEGER distance, result;
    distance.QuadPart = offset;
    if (!::SetFilePointerEx(Handle(file), distance, &result, method)) return FailSystem(-1);
    return Clamp(result.QuadPart);
}

int32_t FileReadAt(FileHandle file, int64_t position, void *destination, int32_t count) {
    ORV_COUNT(reads);
    if (position < 0) return Fail(-1, EINVAL);
    if (count <= 0) return 0;
    // A read at an offset moves the file pointer of a handle opened for
    // plain (not overlapped) use; it is put back, as a positioned read on
    // POSIX leaves it.
    LARGE_INTEGER zero{}, pointer;
    if (!::SetFilePointerEx(Handle(file), zero, &pointer, FILE_CURRENT)) return FailSystem(-1);
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(static_cast<uint64_t>(position));
    at.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(position) >> 32);
    DWORD n = 0;
    const bool ok = ::ReadFile(Handle(file), destination, static_cast<DWORD>(count), &n, &at) != 0;
    // Reading from the end of the file or past it is no failure: nothing is read.
    const DWORD error = ok ? 0 : ::GetLastError();
    const bool atEnd = !ok && error == ERROR_HANDLE_EOF;
    ::SetFilePointerEx(Handle(file), pointer, nullptr, FILE_BEGIN);
    if (!ok && !atEnd) return Fail(-1, ErrnoOf(error));
    return ok ? static_cast<int32_t>(n) : 0;
}

int FileClose(FileHandle file) {
    ORV_COUNT(closes);
    return ::CloseHandle(Handle(file)) ? 0 : FailSystem(-1);
}

}  // namespace orv
