// SPDX-License-Identifier: MIT
#include "support/sources.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace orvtest {

Bytes ToBytes(const std::string &text) { return Bytes(text.begin(), text.end()); }

uint64_t CallbackHost::Callback(uint64_t handleOrContext, uint32_t operation, void *data, uint32_t count) {
    auto *host = reinterpret_cast<CallbackHost *>(handleOrContext);
    switch (operation) {
        case ORV_OP_OPEN:
            ++host->opens;
            host->openedPath = data != nullptr ? static_cast<const char *>(data) : "";
            if (host->declineOpen) return 0;
            ++host->openHandles;
            host->pos = 0;
            return handleOrContext;
        case ORV_OP_READ: {
            ++host->reads;
            int64_t size = static_cast<int64_t>(host->data.size());
            int64_t want = count < host->maxChunk ? count : host->maxChunk;
            int64_t n = host->pos >= size ? 0 : std::min<int64_t>(want, size - host->pos);
            if (n > 0) std::memcpy(data, host->data.data() + host->pos, static_cast<size_t>(n));
            host->pos += n;
            return static_cast<uint64_t>(n);
        }
        case ORV_OP_SEEK: {
            ++host->seeks;
            int32_t offset = *static_cast<int32_t *>(data);
            int64_t base = count == ORV_SEEK_SET   ? 0
                           : count == ORV_SEEK_CUR ? host->pos
                           : count == ORV_SEEK_END ? static_cast<int64_t>(host->data.size())
                                                   : -1;
            if (base < 0 || base + offset < 0) return static_cast<uint64_t>(-1);
            host->pos = base + offset;
            return static_cast<uint64_t>(host->pos);
        }
        case ORV_OP_CLOSE:
            ++host->closes;
            --host->openHandles;
            return 0;
        default: ++host->writes; return static_cast<uint64_t>(-1);
    }
}

Answers IdentifyEveryWay(const Bytes &bytes) {
    Answers a{};
    {
        TempFile file(bytes);
        a.path = ORVGetFileType(nullptr, file.path(), nullptr, nullptr);
    }
    ORVMemorySource memory{bytes.data(), static_cast<uint32_t>(bytes.size())};
    a.memory = ORVGetFileType(nullptr, "", &memory, nullptr);
    CallbackHost host(bytes);
    host.maxChunk = 3;  // a host that returns 3 bytes at a time
    a.callback = ORVGetFileType(nullptr, "", &host, &CallbackHost::Callback);
    if (host.opens != host.closes) throw std::runtime_error("callback stream not closed exactly once");
    return a;
}

Bytes TypeList(const std::vector<uint16_t> &codes) {
    Bytes list;
    for (uint16_t code : codes) {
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
        if (!std::getline(fields, e.path, '\t') || !std::getline(fields, e.format, '\t') ||
            !std::getline(fields, expected, '\t'))
            continue;
        e.expected = static_cast<uint16_t>(std::stoul(expected, nullptr, 16));
        e.path = dir + "/" + e.path;
        entries.push_back(e);
    }
    return entries;
}

Bytes ReadFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace orvtest
