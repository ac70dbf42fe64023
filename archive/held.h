// SPDX-License-Identifier: MIT
// A member's bytes as the walk holds them: the first 4 MiB in memory, the
// rest in an unlinked temporary file, sparse holes never written; and the
// description of those bytes through liborvtype.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "orvtype/orvtype.h"

namespace orv_archive {

constexpr size_t kInMemory = 4 << 20;

class Held {
public:
    explicit Held(const std::string &folder) : folder_(folder) {}
    ~Held();
    Held(const Held &) = delete;
    Held &operator=(const Held &) = delete;

    // Adds bytes at the end; false with `error` set when they cannot be held.
    bool Append(const uint8_t *data, size_t count, std::string &error);
    // Adds `count` zeros at the end: in memory below 4 MiB, else a hole of
    // the spool that is never written.
    bool Zeros(int64_t count, std::string &error);
    // Once every byte is in: the spool is as long as the bytes held.
    bool Finish(std::string &error) const;

    // What liborvtype says of the bytes (`description` filled, its size set).
    uint16_t Describe(const void *list, int32_t listLength, ORVDescription &description) const;

    bool spooled() const { return spool_ >= 0; }
    int spool() const { return spool_; }
    const std::vector<uint8_t> &memory() const { return memory_; }
    int64_t size() const { return size_; }

private:
    bool StartSpool(std::string &error);

    std::vector<uint8_t> memory_;
    int spool_ = -1;
    int64_t size_ = 0;
    std::string folder_;
};

}  // namespace orv_archive
