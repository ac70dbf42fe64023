// SPDX-License-Identifier: MIT
#include <unistd.h>

#include <csignal>

#include "system.h"

namespace cli {

const char *const kPlatformNote = "";

void PrepareProcess() { std::signal(SIGXFSZ, SIG_IGN); }

std::vector<std::string> Arguments(int argc, char **argv) { return std::vector<std::string>(argv, argv + argc); }

bool IsTerminal(std::FILE *stream) { return ::isatty(::fileno(stream)) != 0; }

}  // namespace cli
