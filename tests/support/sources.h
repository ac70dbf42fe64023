// SPDX-License-Identifier: MIT
// Sources for tests: temporary files, memory sources, and a host callback
// over bytes that counts its calls and can deliver a few bytes at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "orvtype/orvtype.h"
#include "orvtype/orvtype_static.h"

namespace orvtest {

using Bytes = std::vector<uint8_t>;

Bytes ToBytes(const std::string &text);

// The bytes of a literal, embedded zeros included, its terminator excluded.
template <size_t N>
Bytes Lit(const char (&text)[N]) {
    return Bytes(text, text + N - 1);
}

// A file holding `bytes`, removed when the object goes.
class TempFile {
public:
    explicit TempFile(const Bytes &bytes);
    ~TempFile();
    TempFile(const TempFile &) = delete;
    TempFile &operator=(const TempFile &) = delete;
    const char *path() const { return path_.c_str(); }

private:
    std::string path_;
};

// A host's callback source over bytes held in memory, through the adapter
// the tool and the bench use (orvtype::StreamCallback), counting the calls.
struct CallbackHost {
    Bytes data;
    int64_t position = 0;
    uint32_t maxChunk = 0xFFFFFFFFu;  // deliver at most this many bytes a read
    bool declineOpen = false;
    int opens = 0, reads = 0, seeks = 0, closes = 0, writes = 0;
    int openHandles = 0;
    std::string openedPath;

    explicit CallbackHost(Bytes bytes) : data(std::move(bytes)) {}
    bool Open(const char *path);
    int64_t ReadAt(int64_t at, void *to, uint32_t count) const;
    int64_t Size() const { return static_cast<int64_t>(data.size()); }
    void Close() { --openHandles; }
    static uint64_t Callback(uint64_t handleOrContext, uint32_t operation, void *data, uint32_t count);
};

// The answers for the same bytes by path, by memory and by callback.
struct Answers {
    uint16_t path, memory, callback;
};
Answers IdentifyEveryWay(const Bytes &bytes);

// The index answer for a caller list of type codes (4-byte records).
Bytes TypeList(const std::vector<uint16_t> &codes);
uint16_t IdentifyMemoryInstalled(const Bytes &bytes, const std::vector<uint16_t> &codes);

// Folder of real files, or empty when it is absent.
std::string CorpusDir();

struct CorpusEntry {
    std::string path, format;
    uint16_t expected;
};
std::vector<CorpusEntry> CorpusManifest();

Bytes ReadFile(const std::string &path);

// The descriptors open in this process now (those of /proc/self/fd, less
// the one that lists them); on Windows, the process's open handles.
int OpenDescriptors();

// An address's offset into the binary that holds it (what addr2line takes).
uintptr_t ModuleOffset(const void *address);

}  // namespace orvtest
