// SPDX-License-Identifier: MIT
#include "support/open_source.h"

#include <deque>
#include <stdexcept>

namespace orvtest {

// Opens library streams over test bytes in three ways, and ties what each stream depends on to the
// object that owns it. OpenSource keeps its own copy of the bytes, plus the temporary file or
// callback host its kind needs. The two free functions instead keep their records in static
// storage.
const char *SourceKindName(SourceKind kind) {
    switch (kind) {
        case SourceKind::Path: return "path";
        case SourceKind::Memory: return "memory";
        default: return "callback";
    }
}

orv::ByteStream *OpenFileStream(const char *path) {
    // A deque, because adding at its end leaves references to earlier records valid; pointers
    // already handed out must not move.
    static std::deque<orv::ByteStream> records;
    orv::ByteStream &s = records.emplace_back();
    return orv::StreamOpenFile(&s, path) ? &s : nullptr;
}

orv::ByteStream *OpenCallbackStream(orv::StreamCallback callback, void *context, const char *path) {
    static std::deque<orv::ByteStream> records;
    orv::ByteStream &s = records.emplace_back();
    return orv::StreamOpenCallback(&s, callback, context, path) ? &s : nullptr;
}

OpenSource::OpenSource(const Bytes &bytes, SourceKind kind, uint32_t chunk) : bytes_(bytes) {
    switch (kind) {
        case SourceKind::Path:
            file_ = std::make_unique<TempFile>(bytes_);
            opened_ = orv::StreamOpenFile(&stream_, file_->path());
            break;
        case SourceKind::Memory:
            opened_ = orv::StreamOpenMemory(&stream_, bytes_.data(), static_cast<uint32_t>(bytes_.size()));
            break;
        case SourceKind::Callback: {
            host_ = std::make_unique<CallbackHost>(bytes_);
            host_->maxChunk = chunk;
            opened_ = orv::StreamOpenCallback(&stream_, &CallbackHost::Callback, host_.get(), "");
            break;
        }
    }
    // A throw here skips the destructor, so StreamClose is not called, but the members already
    // built, such as the temporary file, are still destroyed.
    if (!opened_) throw std::runtime_error("source did not open");
}

// Runs before the members are destroyed, so the bytes, file and host still exist while the stream
// closes.
OpenSource::~OpenSource() { orv::StreamClose(&stream_); }

}  // namespace orvtest
