// SPDX-License-Identifier: MIT
// UTF-8 and UTF-16 for the Windows-only tests.
#pragma once

#include <string>

namespace orvtest {

std::wstring Wide(const std::string &utf8);
std::string Utf8(const std::wstring &wide);

}  // namespace orvtest
