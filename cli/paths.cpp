// SPDX-License-Identifier: MIT
#include "paths.h"

#include <cstring>
#include <utility>

#include "reader.h"
#include "walk.h"

namespace cli {

bool OpenNames(const Options &options, BlockReader &names, std::string &error) {
    return !options.filesFrom || names.Open(*options.filesFrom, error);
}

bool WalkInputs(const Options &options, BlockReader &names, const std::function<void(Input &&)> &sink,
                const std::function<void()> &idle, std::string &error, const Offload &offload) {
    Walker walker(WalkRules{options.recursive, options.follow, options.noDereference, options.oneFileSystem},
                  sink, offload);
    for (const std::string &path : options.paths) {
        if (path == "-")
            sink(Input{path, InputKind::Stdin, {}});
        else
            walker.Add(path);
    }
    if (!names.open()) return true;
    // Names from the list are taken as they are: "-" there is a file of that
    // name, not standard input.
    const char separator = options.nulSeparated ? '\0' : '\n';
    auto add = [&](std::string &name) {
        // A list written on Windows ends its lines with CR LF: the CR is no
        // part of the name. NUL-separated names are taken exactly.
        if (!options.nulSeparated && !name.empty() && name.back() == '\r') name.pop_back();
        if (!name.empty()) walker.Add(name);
        name.clear();
    };
    std::string name;  // the name being read, cut by the end of a block
    static thread_local char block[1 << 16];
    for (;;) {
        if (names.WouldWait()) idle();
        const int64_t n = names.Read(block, sizeof block, error);
        if (n < 0) return false;
        if (n == 0) break;
        for (const char *p = block, *end = block + n; p < end;) {
            const auto *stop = static_cast<const char *>(std::memchr(p, separator, static_cast<size_t>(end - p)));
            name.append(p, stop != nullptr ? stop : end);
            if (stop == nullptr) break;
            add(name);
            p = stop + 1;
        }
    }
    add(name);
    return true;
}

}  // namespace cli
