// SPDX-License-Identifier: MIT
// The process on Windows: the wide command line, binary standard streams,
// UTF-8 on the console.
#include "windows_text.h"  // windows.h, before the headers that need it

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cerrno>
#include <cstdio>
#include <cwchar>

#include "system.h"

namespace cli {

std::wstring Wide(const std::string &utf8, bool *ok) {
    if (ok != nullptr) *ok = true;
    if (utf8.empty()) return {};
    const int n = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                                        nullptr, 0);
    if (n <= 0) {
        if (ok != nullptr) *ok = false;
        return {};
    }
    std::wstring wide(static_cast<size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                          n);
    return wide;
}

std::string Utf8(const wchar_t *wide, int length) {
    if (length < 0) length = static_cast<int>(wcslen(wide));
    if (length == 0) return {};
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide, length, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0) ::WideCharToMultiByte(CP_UTF8, 0, wide, length, text.data(), n, nullptr, nullptr);
    return text;
}

std::string SystemMessage(DWORD error) {
    wchar_t *text = nullptr;
    const DWORD n = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        error, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    std::string message = n > 0 ? Utf8(text, static_cast<int>(n)) : "error " + std::to_string(error);
    ::LocalFree(text);
    while (!message.empty() &&
           (message.back() == '\n' || message.back() == '\r' || message.back() == ' ' || message.back() == '.'))
        message.pop_back();
    return message;
}

const char *const kPlatformNote =
    "\n\n"
    "On Windows: there are no FIFOs; a named pipe (\\\\.\\pipe\\NAME) given as a PATH\n"
    "is read as standard input is. The copy of a large pipe goes to the TMP or TEMP\n"
    "folder (TMPDIR is not used) and is deleted when closed. Walked entries are\n"
    "joined with \\; links and junctions are followed, each folder walked once.\n"
    "Options are -X and --NAME only: /X is a path. Output is UTF-8 with LF line ends.";

bool WriteLines(const char *data, size_t size) {
    return std::fwrite(data, 1, size, stdout) == size && std::fflush(stdout) == 0;
}

void PrepareProcess() {
    // Text mode would add a CR before every LF written and, reading, drop
    // CRs and stop at the first Ctrl-Z: the data of a pipe must be read as
    // it is, and the output matches the other platforms' byte for byte.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    ::SetConsoleOutputCP(CP_UTF8);
    // The progress line redraws itself with escape sequences, which a
    // console acts on only when asked to.
    HANDLE err = ::GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode;
    if (err != INVALID_HANDLE_VALUE && ::GetConsoleMode(err, &mode))
        ::SetConsoleMode(err, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

// A thread's stack is reserved where the system finds room: nothing to hold.
void HoldReserve() {}
void FreeReserve() {}

void OwnDescriptorTable() {}

std::vector<std::string> Arguments(int, char **) {
    // The narrow argv holds the ANSI code page's rendering, which loses any
    // character outside it: the wide command line holds the names as typed.
    int count = 0;
    wchar_t **wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 0; wide != nullptr && i < count; ++i) arguments.push_back(Utf8(wide[i]));
    ::LocalFree(wide);
    return arguments;
}

bool IsTerminal(std::FILE *stream) {
    // _isatty is true for any character device, NUL included: only a console
    // has a console mode.
    HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode;
    return h != INVALID_HANDLE_VALUE && ::GetConsoleMode(h, &mode) != 0;
}

}  // namespace cli
