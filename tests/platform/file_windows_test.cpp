// SPDX-License-Identifier: MIT
// What the Windows file layer opens and what it refuses: names beyond the
// ANSI code page, a file another program is writing, long paths, and the
// handles that are not disk files (folders, consoles, devices, pipes), which
// must be refused without waiting.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "orvtype/orvtype.h"
#include "support/sources.h"
#include "support/windows_text.h"

namespace {

using orvtest::Bytes;
using orvtest::Utf8;
using orvtest::Wide;

// A Windows bitmap: file header, info header, two palette entries, 8x2 pixels.
Bytes Bitmap() {
    Bytes b = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 62,   0,    0,    0, 40,   0, 0, 0, 8,    0, 0, 0,
               2,   0,   0,  0, 1, 0, 1, 0, 0, 0, 0,    0,    8,    0, 0,    0, 0, 0, 0,    0, 0, 0,
               0,   0,   0,  0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0xAA, 0, 0, 0, 0x55, 0, 0, 0};
    return b;
}

// The expected code is the library's own answer for the same bytes held in memory, so the cases
// below test how a file is opened and not how a bitmap is recognised. The source only points at
// `b`, which therefore has to live until the call returns.
uint16_t BitmapCode() {
    const Bytes b = Bitmap();
    ORVMemorySource memory{b.data(), static_cast<uint32_t>(b.size())};
    return ORVGetFileType(nullptr, "", &memory, nullptr);
}

// A folder of the test's own under the temporary folder, removed with
// everything in it; `Write` puts a bitmap there under a UTF-8 name.
class Folder {
public:
    Folder() {
        wchar_t temp[MAX_PATH + 1];
        ::GetTempPathW(MAX_PATH + 1, temp);
        // GetTempPathW ends its result with a backslash, so the name is appended directly. The
        // process id keeps test programs running at the same time out of each other's folder.
        path_ = std::wstring(temp) + L"orvtype-win-" + std::to_wstring(::GetCurrentProcessId());
        ::CreateDirectoryW(path_.c_str(), nullptr);
    }
    // The prefix lifts the MAX_PATH limit. Without it the deep tree of the long path case could
    // not be listed or deleted.
    ~Folder() { Remove(L"\\\\?\\" + path_); }

    std::wstring path() const { return path_; }

    // Creates or replaces the file and returns true only if every byte was written. The handle
    // shares nothing while open, so it is closed before returning; otherwise the identification
    // could not open the file.
    static bool Write(const std::wstring &path, const Bytes &bytes) {
        HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                 nullptr);
        if (h == INVALID_HANDLE_VALUE) return false;
        DWORD n = 0;
        const bool ok = ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr) &&
                        n == bytes.size();
        ::CloseHandle(h);
        return ok;
    }

private:
    // Works depth first, because RemoveDirectoryW deletes only empty folders. The search handle is
    // closed before that call, since an open search can keep the folder in use.
    static void Remove(const std::wstring &folder) {
        WIN32_FIND_DATAW entry;
        HANDLE find = ::FindFirstFileW((folder + L"\\*").c_str(), &entry);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = entry.cFileName;
                // These entries stand for the folder itself and its parent, not for children.
                // `continue` in a do-while jumps to the condition, so FindNextFileW still moves
                // on.
                if (name == L"." || name == L"..") continue;
                const std::wstring child = folder + L"\\" + name;
                if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    Remove(child);
                else
                    ::DeleteFileW(child.c_str());
            } while (::FindNextFileW(find, &entry));
            ::FindClose(find);
        }
        ::RemoveDirectoryW(folder.c_str());
    }

    std::wstring path_;
};

// One row of the table. `make` runs inside the test with a fresh folder, so nothing is created on
// disk before the row's turn.
struct Case {
    const char *name;
    // Makes what the case needs in `folder` and returns the UTF-8 path to
    // identify; `keep` holds handles open until the identification is done.
    std::function<std::string(const Folder &folder, std::vector<HANDLE> &keep)> make;
    bool recognised;  // the bitmap's code, else 0xFFFF
};

// Both pipe cases build on this name: one creates a server under it, the other adds "-none" to get
// a name with no server.
std::string PipeName() { return "\\\\.\\pipe\\orvtype-test-" + std::to_string(::GetCurrentProcessId()); }

const Case kCases[] = {
    {"name beyond the ANSI code page",
     [](const Folder &f, std::vector<HANDLE> &) {
         // Latin, Japanese and Cyrillic letters together fit no single-byte code page, so the file
         // is found only if the UTF-8 path reaches the system as wide characters.
         const std::wstring path = f.path() + L"\\\u00e4\u00f6\u65e5\u672c\u0411.bmp";
         Folder::Write(path, Bitmap());
         return Utf8(path);
     },
     true},
    {"the same name in Latin-1 bytes is not UTF-8",
     [](const Folder &f, std::vector<HANDLE> &) {
         // The file does exist under the wide name. In UTF-8 the byte E4 opens a three-byte
         // sequence and the dot after it cannot continue one, so the path is malformed and must be
         // refused, not retried as ANSI text.
         Folder::Write(f.path() + L"\\\u00e4.bmp", Bitmap());
         return Utf8(f.path()) + "\\\xE4.bmp";
     },
     false},
    {"held open for writing by another handle",
     [](const Folder &f, std::vector<HANDLE> &keep) {
         const std::wstring path = f.path() + L"\\busy.bmp";
         Folder::Write(path, Bitmap());
         // This writer stays open during the identification. A second open succeeds only if it
         // asks for no more than reading and itself shares writing; otherwise Windows reports a
         // sharing violation.
         keep.push_back(::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
         return Utf8(path);
     },
     true},
    {"long path with the \\\\?\\ prefix",
     [](const Folder &f, std::vector<HANDLE> &) {
         std::wstring path = L"\\\\?\\" + f.path();
         for (int i = 0; i < 6; ++i) {
             // Six levels of a backslash and 60 letters add 366 characters, well past MAX_PATH,
             // while each name stays within the limit for one component. CreateDirectoryW makes
             // one level at a time, so parents come first.
             path += L"\\" + std::wstring(60, static_cast<wchar_t>(L'a' + i));
             ::CreateDirectoryW(path.c_str(), nullptr);
         }
         path += L"\\deep.bmp";
         Folder::Write(path, Bitmap());
         return Utf8(path);
     },
     true},
    {"folder", [](const Folder &f, std::vector<HANDLE> &) { return Utf8(f.path()); }, false},
    {"console input", [](const Folder &, std::vector<HANDLE> &) { return std::string("CONIN$"); }, false},
    {"null device", [](const Folder &, std::vector<HANDLE> &) { return std::string("NUL"); }, false},
    {"named pipe with a server waiting",
     [](const Folder &, std::vector<HANDLE> &keep) {
         // Nothing is ever written to this end, so a library that connected and tried to read
         // would wait without end. The refusal has to come before any read.
         keep.push_back(::CreateNamedPipeW(Wide(PipeName()).c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1, 4096,
                                           4096, 0, nullptr));
         return PipeName();
     },
     false},
    {"named pipe without a server", [](const Folder &, std::vector<HANDLE> &) { return PipeName() + "-none"; },
     false},
};

TEST(WindowsFiles, OpenedOrRefusedAsTheirKindSays) {
    const uint16_t bitmap = BitmapCode();
    // If the bitmap itself had no match, the recognised and the refused cases would expect the
    // same value and prove nothing.
    ASSERT_NE(bitmap, ORV_NO_MATCH);
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        Folder folder;
        std::vector<HANDLE> keep;
        const std::string path = c.make(folder, keep);
        for (HANDLE h : keep) ASSERT_NE(h, INVALID_HANDLE_VALUE);
        // Counted after `make`, so the handles in `keep` are part of the baseline and only one
        // left by the library changes the number.
        const int handles = orvtest::OpenDescriptors();
        EXPECT_EQ(ORVGetFileType(nullptr, path.c_str(), nullptr, nullptr), c.recognised ? bitmap : ORV_NO_MATCH);
        EXPECT_EQ(orvtest::OpenDescriptors(), handles) << "handle left open";
        // Must happen before `folder` goes out of scope at the end of the round: the busy file's
        // handle does not share deletion, so its file and folder could not be removed while it is
        // open.
        for (HANDLE h : keep) ::CloseHandle(h);
    }
}

}  // namespace
