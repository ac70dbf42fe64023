// SPDX-License-Identifier: MIT
// The walk of paths: command-line paths, names read with --files-from, and
// the folders that -r walks, turned into one ordered list of inputs.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "input.h"
#include "options.h"

namespace cli {

// The names of --files-from, read whole before anything is identified so
// that a list that cannot be read stops the run before any output. True with
// nothing read when there is no such list; false, with a message, when it
// cannot be read.
bool ReadNames(const Options &options, std::string &names, std::string &error);

// Walks the inputs in a stable order, handing each to `sink` as it is found:
// command-line paths first, then the `names` read by ReadNames, each folder's
// entries sorted by name.
void WalkInputs(const Options &options, const std::string &names, const std::function<void(Input &&)> &sink);

}  // namespace cli
