// SPDX-License-Identifier: MIT
// Why libarchive stopped, in the walk's own words: its messages name its
// functions and states, so none of them is shown as it is.
#pragma once

#include <string>

struct archive;

namespace orv_archive {

enum class ReasonKind {
    NotArchive,  // at open: the bytes are simply no archive
    Damage,      // the data shows it is damaged (cut, a checksum, a header)
    Other,       // a limit of the walk or of the system
};

struct Reason {
    ReasonKind kind;
    std::string words;
    bool named = false;  // libarchive's message said which
    // The row of an archive that could not be opened.
    std::string Line() const {
        return (kind == ReasonKind::Damage ? "damaged archive (" : "cannot look inside (") + words + ")";
    }
};

// What `status` (a libarchive result below ARCHIVE_WARN) on `a` means;
// `readErrno` is the errno of a read of the bytes that failed (0: none),
// `opening` whether it came from the open, `sourceEnded` whether every byte
// under the reader had been handed to it.
Reason Classify(struct archive *a, int status, int readErrno, bool opening, bool sourceEnded);

// What a check of the gzip members in `read`'s bytes finds: empty when
// each member's CRC and length match; `extra` is raised by the bytes
// decompressed (false from it stops the check, and nothing is said).
struct GzipBytes {
    virtual ~GzipBytes() = default;
    // The next bytes: their count, 0 at the end, -1 on failure.
    virtual long Read(const unsigned char **block) = 0;
    virtual bool Decompressed(size_t count) = 0;
};
std::string CheckGzip(GzipBytes &bytes);

}  // namespace orv_archive
