// The walk of paths: command-line paths, names read with --files-from, and
// the folders that -r walks, turned into one ordered list of inputs.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "options.h"

namespace cli {

enum class InputKind {
    File,   // a path to identify
    Stdin,  // standard input
    Error,  // found but cannot be identified: `message` says why (exit 2)
    Note,   // skipped on purpose: `message` says why (no effect on the exit status)
};

struct Input {
    std::string path;
    InputKind kind = InputKind::File;
    std::string message;
    bool regular = false;  // the folder's entry said regular file: no need to measure it again
};

// Collects the inputs in a stable order: command-line paths first, then the
// names of --files-from, each folder's entries sorted by name. False, with a
// message, when the --files-from list cannot be read. `progress` is called
// now and then with the count collected so far.
bool CollectInputs(const Options &options, std::vector<Input> &inputs, std::string &error,
                   const std::function<void(size_t)> &progress);

// Reads all of a file descriptor; false with errno set on a read error.
bool ReadAll(int fd, std::string &bytes);

}  // namespace cli
