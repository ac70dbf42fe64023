// SPDX-License-Identifier: MIT
// The formats beyond the built-in list: the order of the families' groups
// (each family's rows are in its own file), and the walk over them.
#include <cstring>
#include <iterator>

#include "detect/formats/format.h"
#include "detect/formats/tests.h"

namespace orv {

namespace {

// Within a stage the first row that accepts wins: a group whose rows would
// take another's sources comes before it (see tests.h).
const FormatGroup *const kGroups[] = {
    &kZipKindFormats, &kArchiveFormats, &kExecutableFormats, &kDocumentFormats,   &kImageFormats,  &kFontFormats,
    &kMediaFormats,   &kDataFormats,    &kScienceFormats,    &kDiskFormats,       &kSystemFormats, &kKeyFormats,
    &kModelFormats,   &kMessageFormats, &kTextKindFormats,   &kSourceCodeFormats,
};

}  // namespace

int32_t FormatProbe::ReadSourceAt(int64_t offset, void *out, int32_t n) {
    if (offset < 0 || n <= 0 || offset > INT32_MAX) return 0;
    ByteStream *stream = probe_.stream();
    if (StreamSeek(stream, static_cast<int32_t>(offset), 0) != offset) return 0;
    const int32_t got = StreamRead(stream, out, n);
    return got > 0 ? got : 0;
}

HeaderView FormatProbe::View(int64_t offset, int32_t n, uint8_t *spare) {
    if (offset < 0 || n <= 0 || offset > INT32_MAX) return {};
    ByteStream *stream = probe_.stream();
    if (StreamSeek(stream, static_cast<int32_t>(offset), 0) != offset) return {};
    const HeldBytes held = StreamHeld(stream);
    const int64_t rest = size_ - offset;
    if (held.bytes != nullptr && (held.count >= n || held.count >= rest))
        return HeaderView(held.bytes, static_cast<int32_t>(held.count < n ? held.count : n));
    return HeaderView(spare, ReadSourceAt(offset, spare, n));
}

FormatTable Formats() { return {kGroups, static_cast<int>(std::size(kGroups))}; }

// Only the rows that can accept the header's first byte are tried: the
// strong rows group by group, in each group's order, then the weak ones; a
// row's magic number before its test. A group without rows of the stage
// and pass has no masks there and is passed over.
const FormatRow *FormatFind(FormatStage stage, FormatProbe &probe, FormatHit &hit) {
    const HeaderView h = probe.known();
    const size_t first = h.empty() ? 256 : h.data()[0];
    for (size_t pass = 0; pass < format_group::kPasses; ++pass) {
        const size_t at = static_cast<size_t>(stage) * format_group::kPasses + pass;
        for (const FormatGroup *group : kGroups) {
            const uint8_t slice = group->slice[at];
            if (slice == format_group::kNoSlice) continue;
            const uint64_t *live = group->live + (static_cast<size_t>(slice) * 257 + first) * group->words;
            for (int word = 0; word < group->words; ++word) {
                for (uint64_t bits = live[word]; bits != 0; bits &= bits - 1) {
                    const FormatRow &row = group->rows[word * 64 + __builtin_ctzll(bits)];
                    if (!row.magic.HeldBy(h)) continue;
                    hit = FormatHit{};
                    probe.trying(row);
                    if (row.test == nullptr || row.test(probe, hit)) return &row;
                }
            }
        }
    }
    return nullptr;
}

const FormatRow *FormatById(const char *id) {
    for (const FormatGroup *group : kGroups)
        for (int i = 0; i < group->count; ++i)
            if (std::strcmp(group->rows[i].id, id) == 0) return &group->rows[i];
    return nullptr;
}

}  // namespace orv
