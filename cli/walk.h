// SPDX-License-Identifier: MIT
// The walk of folders, one implementation a platform (paths_posix.cpp,
// paths_windows.cpp).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "input.h"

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

}  // namespace cli
