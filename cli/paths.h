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
#include "reader.h"
#include "walk.h"

namespace cli {

// The list of --files-from, opened before anything is identified so that a
// list that cannot be opened stops the run before any output. True when
// there is no such list; false, with a message, when it cannot be opened.
bool OpenNames(const Options &options, BlockReader &names, std::string &error);

// Walks the inputs in a stable order, handing each to `sink` as it is found:
// command-line paths first, then the names of the list as they are read
// (a block at a time, so that the first answers come while the list is
// still being written), each folder's entries sorted by name. `idle` runs
// before a read of the list that would wait. False, with a message, when
// the list could not be read to its end. `offload` runs tasks of the walk on
// other threads (see Offload).
bool WalkInputs(const Options &options, BlockReader &names, const std::function<void(Input &&)> &sink,
                const std::function<void()> &idle, std::string &error, const Offload &offload = {});

}  // namespace cli
