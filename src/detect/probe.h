// SPDX-License-Identifier: MIT
// One identification's view of its source, shared by every detector of the
// call: the header, the open stream, and the compound document, opened by
// the first detector that asks for it and closed with the probe.
#pragma once

#include <cstdint>

#include "compound/compound_file.h"
#include "detect/header_view.h"
#include "stream/byte_stream.h"

namespace orv {

// The streams of compound documents that detectors look up by name.
enum class DocStream : int {
    PerfectOfficeMain,
    DesignerDoc,
    SummaryInformation,
    GlobalInfo,
    VisioDocument,
    DualStorage,
    PowerPointDocument,
    Pp40,
    kCount,
};
constexpr int kDocStreamCount = static_cast<int>(DocStream::kCount);

class Probe {
public:
    // `header` as read first (bytes that did not arrive read as zero), of
    // which the first `delivered` arrived. `knownSize`: the source's size
    // where the library measured it (a file or memory), -1 where only a
    // host's claim gives it.
    Probe(ByteStream *stream, HeaderView header, int32_t delivered, int32_t knownSize)
        : stream_(stream), header_(header), delivered_(delivered), knownSize_(knownSize) {}
    ~Probe() { CompoundClose(doc_); }
    Probe(const Probe &) = delete;
    Probe &operator=(const Probe &) = delete;

    ByteStream *stream() const { return stream_; }
    HeaderView header() const { return header_; }
    // The header bytes that are known to be the source's own: a condition
    // may skip a detector only on what lies in here.
    HeaderView known() const { return HeaderView(header_.data(), delivered_); }
    int32_t knownSize() const { return knownSize_; }

    // The source as a compound document; null when it is not one. Opened
    // once: a failed open is kept for the rest of the call.
    CompoundFile *Compound();

    // The named stream of the compound document, at its first byte; false
    // when the source is no compound document or has no such stream.
    bool Open(DocStream name, CompoundStream *stream);

private:
    ByteStream *stream_;
    HeaderView header_;
    int32_t delivered_;
    int32_t knownSize_;
    CompoundFile *doc_ = nullptr;
    bool tried_ = false;
    // The document's index of the DocStream names.
    bool present_[kDocStreamCount] = {};
    CompoundStream found_[kDocStreamCount] = {};
};

}  // namespace orv
