// SPDX-License-Identifier: MIT
// UTF-8 and UTF-16 for the tool's Windows files, and the system's own words
// for an error.
#pragma once

#include <windows.h>

#include <string>

namespace cli {

// Empty, with `ok` false, when `utf8` is not valid UTF-8.
std::wstring Wide(const std::string &utf8, bool *ok = nullptr);
std::string Utf8(const wchar_t *wide, int length = -1);
// The message for a GetLastError code, without its closing period.
std::string SystemMessage(DWORD error);

}  // namespace cli
