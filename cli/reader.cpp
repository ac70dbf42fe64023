// SPDX-License-Identifier: MIT
#include "reader.h"

namespace cli {

// Reads a file or standard input block by block, putting the source's name before each error. Read
// relies on a successful Open. The destructor closes just what OpenInput opened, so standard input
// stays open.
BlockReader::~BlockReader() {
    if (owned_) Close(file_);
}

bool BlockReader::Open(const std::string &from, std::string &error) {
    if (from == "-") {
        name_ = "standard input";
        file_ = StandardInput();
        if (file_ != kNoFile) return true;
        error = name_ + ": no standard input";
        return false;
    }
    name_ = from;
    std::string reason;
    file_ = OpenInput(from, reason);
    // Set before the checks below, so that a file failing Measure or WaitForWriter is still closed
    // by the destructor.
    owned_ = file_ != kNoFile;
    FileKind kind;
    int64_t size, offset;
    if (owned_ && Measure(file_, kind, size, offset, reason) &&
        (kind != FileKind::Pipe || WaitForWriter(from, file_, reason)))
        return true;
    error = name_ + ": " + reason;
    return false;
}

int64_t BlockReader::Read(char *to, size_t count, std::string &error) {
    std::string reason;
    const int64_t n = ReadSome(file_, to, count, reason);
    if (n < 0) error = name_ + ": " + reason;
    return n;
}

bool ReadWhole(const std::string &from, std::string &text, std::string &error) {
    BlockReader reader;
    if (!reader.Open(from, error)) return false;
    char block[65536];
    for (;;) {
        const int64_t n = reader.Read(block, sizeof block, error);
        if (n < 0) return false;
        if (n == 0) return true;
        // Appends to what the caller already had in text; after a failed read, the earlier blocks
        // stay there.
        text.append(block, static_cast<size_t>(n));
    }
}

}  // namespace cli
