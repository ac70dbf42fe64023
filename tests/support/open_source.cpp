// SPDX-License-Identifier: MIT
#include "support/open_source.h"

#include <deque>
#include <stdexcept>

namespace orvtest {

const char *SourceKindName(SourceKind kind) {
    switch (kind) {
        case SourceKind::Path: return "path";
        case SourceKind::Memory: return "memory";
        default: return "callback";
    }
}

orv::ByteStream *OpenStream(const char *path, const orv::StreamDescriptor *descriptor) {
    static std::deque<orv::ByteStream> records;
    orv::ByteStream &s = records.emplace_back();
    return orv::StreamOpen(&s, path, descriptor) ? &s : nullptr;
}

OpenSource::OpenSource(const Bytes &bytes, SourceKind kind, uint32_t chunk) : bytes_(bytes) {
    switch (kind) {
        case SourceKind::Path:
            file_ = std::make_unique<TempFile>(bytes_);
            opened_ = orv::StreamOpen(&stream_, file_->path(), nullptr);
            break;
        case SourceKind::Memory: {
            address_ = bytes_.data();
            orv::StreamDescriptor d{&address_, static_cast<uint32_t>(bytes_.size()), nullptr};
            opened_ = orv::StreamOpen(&stream_, nullptr, &d);
            break;
        }
        case SourceKind::Callback: {
            host_ = std::make_unique<CallbackHost>(bytes_);
            host_->maxChunk = chunk;
            orv::StreamDescriptor d{host_.get(), 0, &CallbackHost::Callback};
            opened_ = orv::StreamOpen(&stream_, "", &d);
            break;
        }
    }
    if (!opened_) throw std::runtime_error("source did not open");
}

OpenSource::~OpenSource() { orv::StreamClose(&stream_); }

}  // namespace orvtest
