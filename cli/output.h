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

// The line (or JSON object) of a member found with -z, named under its
// chain of archives, the input's own name first.
void RenderMember(const Member &member, const Options &options, const TypeList &list, std::string &out);

// The families and the built-in list, as text or JSON Lines.
std::string RenderFamilies(const Options &options);

// Whether `text` is well-formed UTF-8 (no overlong forms, surrogates or
// values above U+10FFFF), which is what a JSON string may hold.
bool IsUtf8(const std::string &text);

}  // namespace cli
