// SPDX-License-Identifier: MIT
// What the tool shows for the catch-all answer 0x1200: the last built-in
// record accepts nearly any header, so the first bytes are looked at again to
// tell text from a NAPLPS picture from other data. The code stays 0x1200.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace cli {

constexpr uint16_t kCatchAllCode = 0x1200;
// The most header bytes the library prefetches, and so the most looked at.
constexpr size_t kHeadBytes = 2000;

enum class Refined { None, Text, Naplps, Data };

struct Refinement {
    Refined kind = Refined::None;
    const char *charset = nullptr;  // with Text: "us-ascii", "utf-8", "utf-16le", "utf-16be"
    std::string reason;             // why, filled only when asked for
};

// `head` is the first `length` bytes of the source; `truncated` says that the
// source goes on after them, so that a character cut at the end still counts.
Refinement RefineCatchAll(const uint8_t *head, size_t length, bool truncated, bool explain);

// "text, utf-8", "NAPLPS picture" or "data"; the media type to go with it.
std::string RefinedName(const Refinement &r);
std::string RefinedMime(const Refinement &r);
// "text", "naplps" or "data", for JSON.
const char *RefinedClass(const Refinement &r);

// The length in bytes of the UTF-8 sequence at `i`, 0 when it is not well
// formed (no overlong forms, surrogates or values above U+10FFFF), and -1
// when it is cut by the end of `s` but well formed so far.
int Utf8Length(const unsigned char *s, size_t size, size_t i);

}  // namespace cli
