// SPDX-License-Identifier: MIT
#include "paths.h"

#include <utility>

#include "reader.h"
#include "walk.h"

namespace cli {

bool ReadNames(const Options &options, std::string &names, std::string &error) {
    if (!options.filesFrom) return true;
    return ReadWhole(*options.filesFrom, names, error);
}

void WalkInputs(const Options &options, const std::string &names, const std::function<void(Input &&)> &sink) {
    Walker walker(options.recursive, sink);
    for (const std::string &path : options.paths) {
        if (path == "-")
            sink(Input{path, InputKind::Stdin, {}});
        else
            walker.Add(path);
    }
    // Names from the list are taken as they are: "-" there is a file of that
    // name, not standard input.
    const char separator = options.nulSeparated ? '\0' : '\n';
    size_t start = 0;
    while (start < names.size()) {
        size_t end = names.find(separator, start);
        if (end == std::string::npos) end = names.size();
        size_t stop = end;
        // A list written on Windows ends its lines with CR LF: the CR is no
        // part of the name. NUL-separated names are taken exactly.
        if (!options.nulSeparated && stop > start && names[stop - 1] == '\r') --stop;
        if (stop > start) walker.Add(names.substr(start, stop - start));
        start = end + 1;
    }
}

}  // namespace cli
