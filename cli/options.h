// SPDX-License-Identifier: MIT
// The command line: what the user asked for, parsed and checked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cli {

enum class Form { Name, Mime, Code, Json };

struct Options {
    std::vector<std::string> paths;  // as given; "-" is standard input
    Form form = Form::Name;
    bool brief = false;     // leave out "PATH: "
    bool rawNames = false;  // control bytes in names printed as they are
    bool explain = false;
    bool recursive = false;
    bool follow = false;         // -L
    bool noDereference = false;  // -P
    bool oneFileSystem = false;  // -x
    bool families = false;
    unsigned jobs = 0;                     // resolved to at least 1
    std::optional<std::string> filesFrom;  // "-" is standard input
    bool nulSeparated = false;
    std::optional<std::vector<uint16_t>> list;  // a caller list of type codes
    bool lookInside = false;                    // -z: a line per member of an archive
    unsigned depth = 4;                         // -z: archives nested at most this deep
    bool stats = false;                         // counts on stderr at the end
};

// Parses the command line. Returns -1 when the run goes on, otherwise the
// exit status (0 after --help or --version, 2 after a usage error, whose
// message is already on stderr).
int ParseOptions(int argc, char **argv, Options &options);

// Type codes written 0x and hexadecimal digits, up to 0xFFFF, separated by
// commas or white space; "#" starts a comment that runs to the end of the line. False,
// with a message, on a malformed code.
bool ParseCodes(const std::string &text, std::vector<uint16_t> &codes, std::string &error);

}  // namespace cli
