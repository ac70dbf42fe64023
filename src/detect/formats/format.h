// SPDX-License-Identifier: MIT
// Formats beyond the built-in list: what a source is called when the list
// leaves it to its catch-all (or a container family holds it). A format is
// one row of one table (format_table.cpp): its identifier, name, media type,
// extensions, the test that recognises it and a line saying how.
#pragma once

#include <cstddef>
#include <cstdint>

#include "detect/byte_set.h"
#include "detect/header_view.h"
#include "detect/probe.h"

namespace orv {

// Facts that the tests of one family work out once a call, by the first
// test that needs them.
enum class FormatMemoSlot : uint8_t {
    ZipStart,  // the ZIP kinds: where the first local header lies in the header
    ZipFacts,  // the ZIP kinds: what the archive's entry names show
    kCount,
};
struct FormatMemo {
    bool known = false;
    uint64_t value = 0;
};

// A four-character code ("ftyp", "WAVE") as a big-endian 32-bit value, the
// way box and chunk headers store it.
constexpr uint32_t Tag(const char (&s)[5]) {
    return static_cast<uint32_t>(static_cast<uint8_t>(s[0])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(s[1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(s[2])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(s[3]));
}

// A format's view of the source: the header bytes that arrived, the size,
// and reads elsewhere through the identification's own stream (a file's
// first window costs no further I/O).
class FormatProbe {
public:
    // `size`: the source's size as measured (file, memory) or as the host's
    // callback claims it.
    FormatProbe(Probe &probe, int32_t size) : probe_(probe), size_(size) {}

    HeaderView header() const { return probe_.known(); }
    int32_t size() const { return size_; }
    // The source goes on beyond the header.
    bool truncated() const { return size_ > header().size(); }

    // Copies up to n bytes at offset into out: the count that arrived (0 past
    // the end or on failure). The stream's position is left wherever.
    int32_t ReadAt(int64_t offset, void *out, int32_t n);

    Probe &probe() { return probe_; }

    FormatMemo &memo(FormatMemoSlot slot) { return memos_[static_cast<size_t>(slot)]; }

private:
    Probe &probe_;
    int32_t size_;
    FormatMemo memos_[static_cast<size_t>(FormatMemoSlot::kCount)];
};

// What a test may say beyond a yes: a more precise name (static), as for a
// PDF's version or an ELF file's class and kind.
struct FormatHit {
    const char *name = nullptr;
};

using FormatTest = bool (*)(FormatProbe &probe, FormatHit &hit);

// When a row is tried.
enum class FormatStage : uint8_t {
    Zip,     // a ZIP archive's kinds: for the ZIP family's answer, and before the plain ZIP row
    Binary,  // the catch-all's bytes, before the text check
    Text,    // after the text check has passed: a kind of text by its syntax
};

// An extension list as rows and families write it: each entry ended by a NUL,
// the list by an empty one, every entry short and without a dot. Checked at
// compile time, where a list whose last NUL is missing reads past its
// literal and stops the build.
constexpr bool ExtensionListHolds(const char *exts) {
    if (exts == nullptr) return true;
    if (exts[0] == '\0') return false;
    for (int at = 0, length = 0;; ++at) {
        if (exts[at] == '\0') {
            if (length == 0) return true;
            length = 0;
            continue;
        }
        if (exts[at] == '.' || ++length > 15) return false;
    }
}

struct FormatRow {
    const char *id;    // lowercase identifier, stable once published
    const char *name;  // short English name
    const char *mime;  // media type, or null
    // The usual extensions without the dot, the preferred first, each ended
    // by a NUL and the list by an empty one ("tif\0tiff\0"), or null.
    const char *exts;
    FormatStage stage;
    FormatTest test;
    const char *rule;  // how it is recognised, one short line
    // The bytes at offset 0 the test can accept (implied by the test itself:
    // any other makes it refuse); left out where any byte can start it.
    ByteSet first = {};
};

// Every row, in the order they are tried within a stage.
struct FormatTable {
    const FormatRow *rows;
    int count;
};
FormatTable Formats();

// The first row of `stage` whose test accepts the source, or null; `hit`
// as that test left it.
const FormatRow *FormatFind(FormatStage stage, FormatProbe &probe, FormatHit &hit);

// The row with this identifier, or null.
const FormatRow *FormatById(const char *id);

}  // namespace orv
