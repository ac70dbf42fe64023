// SPDX-License-Identifier: MIT
// The test sources' Windows side: temporary files, handle counts, guarded
// memory and the names of code addresses.
#include <windows.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "support/pages.h"
#include "support/sources.h"
#include "support/windows_text.h"

namespace orvtest {

// Supplies the Windows versions of the platform-dependent test helpers, along with the UTF-8 and
// UTF-16 conversions they use. Paths are held as UTF-8 and turned back into UTF-16 for the wide
// system calls, as when the destructor deletes the file. Both conversions call the system twice,
// first for the size and then for the text.
std::string Utf8(const std::wstring &wide) {
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    // A length of -1 makes the count include the terminator: "ab" gives 3, and the resize below
    // trims it to 2. A failed conversion gives 0; the single character kept then trims to an empty
    // string.
    std::string text(static_cast<size_t>(n > 0 ? n : 1), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, text.data(), n, nullptr, nullptr);
    text.resize(text.size() - 1);
    return text;
}

std::wstring Wide(const std::string &utf8) {
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
    std::wstring text(static_cast<size_t>(n > 0 ? n : 1), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, text.data(), n);
    text.resize(text.size() - 1);
    return text;
}

TempFile::TempFile(const Bytes &bytes) {
    wchar_t dir[MAX_PATH + 1], name[MAX_PATH + 1];
    // With a unique number of 0, GetTempFileNameW picks an unused name and creates the file, which
    // is why the open below uses CREATE_ALWAYS.
    if (::GetTempPathW(MAX_PATH + 1, dir) == 0 || ::GetTempFileNameW(dir, L"orv", 0, name) == 0)
        throw std::runtime_error("no temporary file name");
    HANDLE h = ::CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create a temporary file");
    DWORD written = 0;
    // An empty vector may have a null data pointer, so the write is skipped for it. Otherwise a
    // short write counts as a failure too.
    const bool ok = bytes.empty() ||
                    (::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                     written == bytes.size());
    ::CloseHandle(h);
    if (!ok) throw std::runtime_error("write failed");
    path_ = Utf8(name);
}

TempFile::~TempFile() { ::DeleteFileW(Wide(path_).c_str()); }

int OpenDescriptors() {
    DWORD count = 0;
    if (!::GetProcessHandleCount(::GetCurrentProcess(), &count)) throw std::runtime_error("no handle count");
    // This counts handles of every kind, not only files.
    return static_cast<int>(count);
}

uintptr_t ModuleOffset(const void *address) {
    HMODULE module = nullptr;
    uintptr_t offset = reinterpret_cast<uintptr_t>(address);
    // The flags look the module up by an address inside it and leave its reference count alone, so
    // nothing has to be released. A module handle is its load address, hence the subtraction.
    if (::GetModuleHandleExW(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            static_cast<LPCWSTR>(address), &module))
        offset -= reinterpret_cast<uintptr_t>(module);
    return offset;
}

size_t PageSize() {
    SYSTEM_INFO info;
    ::GetSystemInfo(&info);
    return info.dwPageSize;
}

void *PagesMap(size_t size) { return ::VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE); }

bool PagesGuard(void *address, size_t size) {
    // VirtualProtect fails without somewhere to store the old protection, even though it is not
    // used here.
    DWORD old;
    return ::VirtualProtect(address, size, PAGE_NOACCESS, &old) != 0;
}

// MEM_RELEASE requires a size of 0 and the address VirtualAlloc returned, so the whole mapping
// goes at once.
void PagesUnmap(void *address, size_t) { ::VirtualFree(address, 0, MEM_RELEASE); }

}  // namespace orvtest
