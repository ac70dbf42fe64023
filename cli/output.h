// SPDX-License-Identifier: MIT
// What the tool prints: a line (or a JSON object) per input, the walk that
// --explain shows, and the table of --families.
#pragma once

#include <string>

#include "identify.h"
#include "input.h"
#include "options.h"

namespace cli {

// The text for standard output (the input's line, a failure's included) and
// for standard error (a note on an input skipped) of one input.
void Render(const Input &input, const Outcome &outcome, const Options &options, const TypeList &list,
            std::string &out, std::string &err);

// The families and the built-in list, as text or JSON Lines.
std::string RenderFamilies(const Options &options);

// Whether `text` is well-formed UTF-8 (no overlong forms, surrogates or
// values above U+10FFFF), which is what a JSON string may hold.
bool IsUtf8(const std::string &text);

}  // namespace cli
