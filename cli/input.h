// SPDX-License-Identifier: MIT
// One input of the run, as the walk of paths finds it: the record every
// layer of the tool passes on.
#pragma once

#include <string>

namespace cli {

enum class InputKind {
    File,   // a path to identify
    Stdin,  // standard input
    Error,  // found but cannot be identified: `message` says why (exit 2)
    Note,   // skipped on purpose: `message` says why (no effect on the exit status)
    Link,   // a symbolic link not followed: `message` is its target (no effect on the exit status)
};

struct Input {
    std::string path;
    InputKind kind = InputKind::File;
    std::string message;
    bool regular = false;  // the folder's entry said regular file: no need to measure it again
    bool named = true;     // the user named it (not found by a walk): a FIFO is waited for
};

}  // namespace cli
