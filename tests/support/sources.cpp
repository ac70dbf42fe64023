// SPDX-License-Identifier: MIT
#include "support/sources.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace orvtest {

// Feeds the same bytes to the library by path, memory and callback, and reads the corpus of real
// files with their expected answers. The callback host counts each operation before passing it to
// the library's adapter, so tests can check how a source was used. Corpus lookups give an empty
// result when the folder is absent, which lets callers tell that case apart without an exception.
Bytes ToBytes(const std::string &text) { return Bytes(text.begin(), text.end()); }

bool CallbackHost::Open(const char *path) {
    openedPath = path != nullptr ? path : "";
    // The path is recorded even when the open is declined, but no handle is counted.
    if (declineOpen) return false;
    ++openHandles;
    return true;
}

int64_t CallbackHost::ReadAt(int64_t at, void *to, uint32_t count) const {
    const int64_t want = count < maxChunk ? count : maxChunk;
    // Reads stop at the end of the data: with 10 bytes and maxChunk 3, asking for 4 at offset 8
    // gives 2, and at offset 10 or beyond gives 0.
    const int64_t n = at >= Size() ? 0 : std::min<int64_t>(want, Size() - at);
    if (n > 0) std::memcpy(to, data.data() + at, static_cast<size_t>(n));
    return n;
}

uint64_t CallbackHost::Callback(uint64_t handleOrContext, uint32_t operation, void *data, uint32_t count) {
    auto *host = reinterpret_cast<CallbackHost *>(handleOrContext);
    switch (operation) {
        case ORV_OP_OPEN: ++host->opens; break;
        case ORV_OP_READ: ++host->reads; break;
        case ORV_OP_SEEK: ++host->seeks; break;
        case ORV_OP_CLOSE: ++host->closes; break;
        // Any operation other than the four above counts as a write, so a test that expects no
        // writes also catches unknown codes.
        default: ++host->writes; break;
    }
    return orvtype::StreamCallback<CallbackHost>(handleOrContext, operation, data, count);
}

Answers IdentifyEveryWay(const Bytes &bytes) {
    Answers a{};
    {
        // The block removes the temporary file before the other two ways are tried.
        TempFile file(bytes);
        a.path = ORVGetFileType(nullptr, file.path(), nullptr, nullptr);
    }
    ORVMemorySource memory{bytes.data(), static_cast<uint32_t>(bytes.size())};
    a.memory = ORVGetFileType(nullptr, "", &memory, nullptr);
    CallbackHost host(bytes);
    host.maxChunk = 3;  // a host that returns 3 bytes at a time
    a.callback = ORVGetFileType(nullptr, "", &host, &CallbackHost::Callback);
    // The host is local and starts at zero, so unequal counts can only come from the call above.
    if (host.opens != host.closes) throw std::runtime_error("callback stream not closed exactly once");
    return a;
}

Bytes TypeList(const std::vector<uint16_t> &codes) {
    Bytes list;
    for (uint16_t code : codes) {
        // Each record starts with its own size, 4, as two bytes, then the code, low byte first:
        // 0x0102 becomes 04 00 02 01.
        list.insert(list.end(), {4, 0, static_cast<uint8_t>(code & 0xFF), static_cast<uint8_t>(code >> 8)});
    }
    return list;
}

uint16_t IdentifyMemoryInstalled(const Bytes &bytes, const std::vector<uint16_t> &codes) {
    Bytes list = TypeList(codes);
    ORVMemorySource memory{bytes.data(), static_cast<uint32_t>(bytes.size())};
    return ORVGetFileTypeInstalled(nullptr, nullptr, list.data(), static_cast<int32_t>(list.size()), &memory,
                                   nullptr);
}

std::string CorpusDir() {
    const char *dir = std::getenv("ORV_CORPUS_DIR");
    std::string path = dir != nullptr && dir[0] != '\0' ? dir : "../shared/corpus";
    // A folder counts as present only if its manifest can be opened.
    if (!std::ifstream(path + "/manifest.tsv")) return {};
    return path;
}

std::vector<CorpusEntry> CorpusManifest() {
    std::vector<CorpusEntry> entries;
    std::string dir = CorpusDir();
    if (dir.empty()) return entries;
    std::ifstream in(dir + "/manifest.tsv");
    std::string line;
    std::getline(in, line);  // column names
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        CorpusEntry e;
        std::string expected;
        // Lines with fewer than three tab-separated fields are skipped, blank ones included;
        // further columns are ignored.
        if (!std::getline(fields, e.path, '\t') || !std::getline(fields, e.format, '\t') ||
            !std::getline(fields, expected, '\t'))
            continue;
        // The code is read as hexadecimal, with or without 0x. Text that is not a number makes
        // stoul throw, which ends the whole read.
        e.expected = static_cast<uint16_t>(std::stoul(expected, nullptr, 16));
        e.path = dir + "/" + e.path;
        entries.push_back(e);
    }
    return entries;
}

Bytes ReadFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    // Stream buffer iterators keep whitespace bytes, which formatted reading would skip. A file
    // that cannot be opened gives an empty result, the same as an empty file.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace orvtest
