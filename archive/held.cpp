// SPDX-License-Identifier: MIT
#include "held.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

namespace orv_archive {

namespace {

// Bytes gathered in memory move to a temporary file once an addition would take them past
// kInMemory, and liborvtype describes them from whichever place holds them. Append and Zeros keep
// size_ as the logical length, which is also where the next spool write goes. A negative spool_
// means the bytes are still in memory_; after StartSpool they do not move back. Finish belongs
// after the last addition, because a trailing hole leaves the file shorter than size_.
std::string SystemError() { return std::strerror(errno); }

bool WriteAt(int fd, int64_t at, const uint8_t *data, size_t count) {
    while (count > 0) {
        // pwrite may take fewer bytes than asked, so the loop goes on from where it stopped; a
        // result of 0 counts as failure, or the loop could spin.
        const ssize_t n = ::pwrite(fd, data, count, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        at += n;
        count -= static_cast<size_t>(n);
    }
    return true;
}

// The spool read by liborvtype through its callback: one position a handle.
struct SpoolHost {
    int fd;
    int64_t size;
};
struct SpoolHandle {
    const SpoolHost *host;
    int64_t at;
};

// The first argument is the SpoolHost's address for an open and the SpoolHandle's address for the
// other operations.
uint64_t SpoolCall(uint64_t handleOrContext, uint32_t operation, void *data, uint32_t count) {
    constexpr uint64_t kFail = ~uint64_t{0};
    if (operation == ORV_OP_OPEN) {
        // NOLINTNEXTLINE(performance-no-int-to-ptr)
        const auto *host = reinterpret_cast<const SpoolHost *>(handleOrContext);
        auto *handle = new (std::nothrow) SpoolHandle{host, 0};
        return reinterpret_cast<uintptr_t>(handle);
    }
    auto *handle = reinterpret_cast<SpoolHandle *>(handleOrContext);  // NOLINT(performance-no-int-to-ptr)
    switch (operation) {
        case ORV_OP_READ: {
            size_t done = 0;
            while (done < count && handle->at + static_cast<int64_t>(done) < handle->host->size) {
                const ssize_t n = ::pread(handle->host->fd, static_cast<uint8_t *>(data) + done, count - done,
                                          handle->at + static_cast<int64_t>(done));
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) return kFail;
                // A file shorter than the host's size ends the read early with the bytes obtained
                // so far.
                if (n == 0) break;
                done += static_cast<size_t>(n);
            }
            handle->at += static_cast<int64_t>(done);
            return done;
        }
        case ORV_OP_SEEK: {
            const int64_t offset = *static_cast<const int32_t *>(data);
            const int64_t from = count == ORV_SEEK_SET   ? 0
                                 : count == ORV_SEEK_CUR ? handle->at
                                                         : handle->host->size;
            // An unknown origin takes the size branch above and is refused here, before the
            // position changes. A position past the end is accepted, and a read there returns 0.
            if (count > ORV_SEEK_END || from + offset < 0) return kFail;
            handle->at = from + offset;
            // Only the reported position is capped: after a seek to 3,000,000,000 the caller is
            // told 2,147,483,647, but the next read starts at 3,000,000,000.
            return static_cast<uint64_t>(handle->at < 0x7FFFFFFF ? handle->at : 0x7FFFFFFF);
        }
        case ORV_OP_CLOSE: delete handle; return 0;
        default: return kFail;
    }
}

}  // namespace

Held::~Held() {
    if (spool_ >= 0) ::close(spool_);
}

bool Held::StartSpool(std::string &error) {
    const std::string &folder = folder_;
    // An unnamed file, or, where the file system cannot make one, a named
    // one unlinked at once.
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // Kernels that do not know O_TMPFILE see a directory opened for writing and answer EISDIR.
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR)) {
        std::string name = folder + "/orvtype-XXXXXX";
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd >= 0) ::unlink(name.c_str());
    }
    if (fd < 0) return error = "cannot create a temporary file in " + folder + " (" + SystemError() + ")", false;
    // Set before the copy, so that the destructor closes the descriptor even if the write fails.
    spool_ = fd;
    if (!WriteAt(spool_, 0, memory_.data(), memory_.size()))
        return error = "cannot spool the member (" + SystemError() + ")", false;
    memory_.clear();
    memory_.shrink_to_fit();
    return true;
}

bool Held::Append(const uint8_t *data, size_t count, std::string &error) {
    // With 4,194,000 bytes held, 304 more still fit in memory; 305 move everything to the spool.
    if (spool_ < 0 && memory_.size() + count <= kInMemory) {
        memory_.insert(memory_.end(), data, data + count);
    } else {
        if (spool_ < 0 && !StartSpool(error)) return false;
        if (!WriteAt(spool_, size_, data, count))
            return error = "cannot spool the member (" + SystemError() + ")", false;
    }
    size_ += static_cast<int64_t>(count);
    return true;
}

bool Held::Zeros(int64_t count, std::string &error) {
    if (spool_ < 0 && static_cast<int64_t>(memory_.size()) + count <= static_cast<int64_t>(kInMemory)) {
        memory_.resize(memory_.size() + static_cast<size_t>(count));
    } else if (spool_ < 0 && !StartSpool(error)) {
        return false;
    }
    // With a spool only the length grows; the next Append writes past the gap, which reads as
    // zeros.
    size_ += count;
    return true;
}

bool Held::Finish(std::string &error) const {
    if (spool_ < 0) return true;
    const off_t end = ::lseek(spool_, 0, SEEK_END);
    if (end >= 0 && end < size_ && ::ftruncate(spool_, size_) != 0)
        return error = "cannot spool the member (" + SystemError() + ")", false;
    return true;
}

uint16_t Held::Describe(const void *list, int32_t listLength, ORVDescription &description) const {
    description = ORVDescription{};
    description.size = sizeof description;
    if (spool_ >= 0) {
        // Handles keep a pointer to this local, so they are valid only during the call below.
        SpoolHost host{spool_, size_};
        return ORVDescribe(nullptr, "", list, listLength, &host, SpoolCall, &description);
    }
    // An empty source: a non-null address that no byte follows.
    static const uint8_t nothing = 0;
    // The cast to 32 bits loses nothing, as memory_ never grows past kInMemory.
    ORVMemorySource memory{memory_.empty() ? &nothing : memory_.data(), static_cast<uint32_t>(memory_.size())};
    return ORVDescribe(nullptr, "", list, listLength, &memory, nullptr, &description);
}

}  // namespace orv_archive
