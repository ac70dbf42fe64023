// SPDX-License-Identifier: MIT
// What the walk of paths needs from each platform (paths_posix.cpp,
// paths_windows.cpp).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "paths.h"

namespace cli {

// Hands each path to `sink`: a file as it is, a folder (with recursion)
// walked in name order, every folder once however it is reached.
class Walker {
public:
    Walker(bool recursive, const std::function<void(Input &&)> &sink);
    ~Walker();
    Walker(const Walker &) = delete;
    Walker &operator=(const Walker &) = delete;
    void Add(const std::string &path);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Reads all of the file at `from` ("-": standard input); false with the
// reason in `error`.
bool ReadWhole(const std::string &from, std::string &names, std::string &error);

}  // namespace cli
