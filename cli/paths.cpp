// SPDX-License-Identifier: MIT
#include "paths.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "reader.h"
#include "walk.h"

namespace cli {

namespace {

// The longest name a list line may hold: past the longest path any system
// takes (Windows' 32,767 UTF-16 units are at most 98,301 bytes of UTF-8) and
// deeper than any tree the walk is handed in practice. A longer line (a line
// that never ends, a file that is no list of names) is told on its own line,
// named by its first bytes, and the rest of it skipped, so that memory stays
// small whatever the list holds.
constexpr size_t kNameMax = 1 << 17;
constexpr size_t kNameShown = 64;

}  // namespace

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
    bool overlong = false;  // the line at hand passed kNameMax, and was told
    auto add = [&](std::string &name) {
        // A list written on Windows ends its lines with CR LF: the CR is no
        // part of the name. NUL-separated names are taken exactly.
        if (!options.nulSeparated && !name.empty() && name.back() == '\r') name.pop_back();
        if (!name.empty() && !overlong) walker.Add(name);
        name.clear();
        overlong = false;
    };
    // Adds the bytes [from, to) of a line to the name, or tells the line
    // once when they make it too long.
    auto append = [&](std::string &name, const char *from, const char *to) {
        if (overlong) return;
        const auto length = static_cast<size_t>(to - from);
        if (length <= kNameMax - name.size()) return static_cast<void>(name.append(from, length));
        name.append(from, std::min(length, kNameShown));
        name.resize(std::min(name.size(), kNameShown));
        sink(Input{name + "...", InputKind::Error,
                   "line longer than " + std::to_string(kNameMax) + " bytes: no name, not read"});
        overlong = true;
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
            append(name, p, stop != nullptr ? stop : end);
            if (stop == nullptr) break;
            add(name);
            p = stop + 1;
        }
    }
    add(name);
    return true;
}

}  // namespace cli
