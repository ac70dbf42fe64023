// SPDX-License-Identifier: MIT
// The walk of folders, one implementation a platform (paths_posix.cpp,
// paths_windows.cpp).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "input.h"

namespace cli {

// What -r, -L, -P and -x ask of the walk.
struct WalkRules {
    bool recursive = false;
    bool follow = false;         // enter links to folders met in a walk
    bool noDereference = false;  // every link gets its line, never read
    bool oneFileSystem = false;  // stay on the file system of each folder named
};

// Runs a task of the walk on another thread, soon or never: the walk reads
// folders ahead through it. Empty: the walk reads every folder itself.
using Offload = std::function<void(std::function<void()> &&task)>;

// Hands each path to `sink`: a file as it is, a folder (with recursion)
// walked in name order, every folder once however it is reached.
class Walker {
public:
    Walker(const WalkRules &rules, const std::function<void(Input &&)> &sink, const Offload &offload = {});
    ~Walker();
    Walker(const Walker &) = delete;
    Walker &operator=(const Walker &) = delete;
    void Add(const std::string &path);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace cli
