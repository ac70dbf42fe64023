// SPDX-License-Identifier: MIT
// A library ByteStream over test bytes, opened by path, from memory or
// through a host callback, and closed when the object goes: for tests that
// call the stream layer, the compound reader or a detector directly.
#pragma once

#include <memory>
#include <string>

#include "stream/byte_stream.h"
#include "support/sources.h"

namespace orvtest {

enum class SourceKind { Path, Memory, Callback };
const char *SourceKindName(SourceKind kind);
constexpr SourceKind kAllSourceKinds[] = {SourceKind::Path, SourceKind::Memory, SourceKind::Callback};

// A stream opened by StreamOpenFile or StreamOpenCallback, or null when it
// does not open. The
// record stays allocated until the test program ends (StreamClose releases
// what the stream holds, not the record), so that tests can use it as a
// pointer.
orv::ByteStream *OpenFileStream(const char *path);
orv::ByteStream *OpenCallbackStream(orv::StreamCallback callback, void *context, const char *path = "");

class OpenSource {
public:
    // A callback source delivers at most `chunk` bytes a read.
    OpenSource(const Bytes &bytes, SourceKind kind, uint32_t chunk = 3);
    ~OpenSource();
    OpenSource(const OpenSource &) = delete;
    OpenSource &operator=(const OpenSource &) = delete;

    orv::ByteStream *get() { return &stream_; }
    // The callback host (Callback kind only), which counts its operations.
    CallbackHost *host() const { return host_.get(); }

private:
    Bytes bytes_;
    std::unique_ptr<TempFile> file_;
    std::unique_ptr<CallbackHost> host_;
    orv::ByteStream stream_;
    bool opened_ = false;
};

}  // namespace orvtest
