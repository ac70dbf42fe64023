// SPDX-License-Identifier: MIT
// The one reader of the files the user hands the tool (--files-from,
// --list-file): a file or standard input, a block at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "files.h"

namespace cli {

class BlockReader {
public:
    BlockReader() = default;
    ~BlockReader();
    BlockReader(const BlockReader &) = delete;
    BlockReader &operator=(const BlockReader &) = delete;

    // Opens `from` ("-": standard input); a FIFO is waited for. False with
    // `error` set ("NAME: reason").
    bool Open(const std::string &from, std::string &error);
    // The next bytes into `to`: their count, 0 at the end, -1 with `error` set.
    int64_t Read(char *to, size_t count, std::string &error);
    // Whether a read would wait for the writer now.
    bool WouldWait() const { return cli::WouldWait(file_); }
    bool open() const { return file_ != kNoFile; }

private:
    std::string name_;
    FileRef file_ = kNoFile;
    bool owned_ = false;
};

// All of `from`; false with `error` set.
bool ReadWhole(const std::string &from, std::string &text, std::string &error);

}  // namespace cli
