// SPDX-License-Identifier: MIT
// The formats beyond the built-in list, one line each: a format's whole
// identity. Within a stage the first row whose test accepts wins, so a
// format that another's test would also take comes before it.
#include <cstring>
#include <iterator>

#include "detect/formats/format.h"
#include "detect/formats/tests.h"

namespace orv {

namespace {

using S = FormatStage;

// clang-format off
constexpr FormatRow kFormats[] = {
    // id        name                         media type            ext     stage     test       how
    // ZIP kinds: the ZIP family's answer, or a ZIP the catch-all meets.

    // Compressed data and archives.
    {"gzip",     "gzip compressed data",      "application/gzip",   "gz",   S::Binary, Gzip,     "1F 8B, method 8 (deflate), reserved flags clear"},

    // Executables and code.

    // Documents, and the kinds of compound documents.

    // Images beyond the built-in list.

    // Fonts.

    // Audio and video.

    // Data files.

    // Kinds of text, after the text check.

};
// clang-format on

}  // namespace

int32_t FormatProbe::ReadAt(int64_t offset, void *out, int32_t n) {
    if (offset < 0 || n <= 0 || offset > INT32_MAX) return 0;
    ByteStream *stream = probe_.stream();
    if (StreamSeek(stream, static_cast<int32_t>(offset), 0) != offset) return 0;
    const int32_t got = StreamRead(stream, out, n);
    return got > 0 ? got : 0;
}

FormatTable Formats() { return {kFormats, static_cast<int>(std::size(kFormats))}; }

const FormatRow *FormatFind(FormatStage stage, FormatProbe &probe, FormatHit &hit) {
    for (const FormatRow &row : kFormats) {
        if (row.stage != stage) continue;
        hit = FormatHit{};
        if (row.test(probe, hit)) return &row;
    }
    return nullptr;
}

const FormatRow *FormatById(const char *id) {
    for (const FormatRow &row : kFormats)
        if (std::strcmp(row.id, id) == 0) return &row;
    return nullptr;
}

}  // namespace orv
