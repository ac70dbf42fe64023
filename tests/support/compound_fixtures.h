// SPDX-License-Identifier: MIT
// Helpers for tests over compound documents: a document opened over one
// kind of source, and reading a stream whole.
#pragma once

#include <chrono>

#include "compound/compound_file.h"
#include "support/compound_builder.h"
#include "support/open_source.h"

namespace orvtest {

// Up to `max` bytes from the stream's position.
template <class Stream>
Bytes ReadSome(Stream *stream, int32_t max = 1 << 22) {
    Bytes b(static_cast<size_t>(max));
    const int32_t n = orv::StreamRead(stream, b.data(), max);
    b.resize(n < 0 ? 0 : static_cast<size_t>(n));
    return b;
}

// A compound document opened over a source of one kind; closed when it goes.
struct OpenDocument {
    OpenSource source;
    orv::CompoundFile *file;

    OpenDocument(const Bytes &bytes, SourceKind kind)
        : source(bytes, kind), file(orv::CompoundOpen(source.get())) {}
    ~OpenDocument() { orv::CompoundClose(file); }
    OpenDocument(const OpenDocument &) = delete;
    OpenDocument &operator=(const OpenDocument &) = delete;

    // Reads the whole stream `name`; false when it cannot be opened.
    bool Read(const char *name, Bytes &out) const;
};

// Milliseconds since `start`.
inline double MillisSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace orvtest
