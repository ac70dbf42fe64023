// SPDX-License-Identifier: MIT
// Formats beyond the built-in list: what a source is called when the list
// leaves it to its catch-all (or a container family holds it). A format is
// one row in the file of its family (detect/formats/<family>.cpp, which
// exports its group of rows): its identifier, name, media type, extensions,
// magic number, the test that recognises it, a line saying how and the
// strength of that evidence. format_table.cpp keeps the order of the groups.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "detect/byte_set.h"
#include "detect/header_view.h"
#include "detect/probe.h"
#include "orvtype/orvtype.h"

namespace orv {

// Facts that the tests of one family work out once a call, by the first
// test that needs them.
enum class FormatMemoSlot : uint8_t {
    ZipStart,    // the ZIP kinds: where the first local header lies in the header
    ZipFacts,    // the ZIP kinds: what the archive's entry names show
    TextKind,    // the kinds of text: the one the syntax of text() shows
    TextConfig,  // INI and TOML: the shape of text()'s lines
    kCount,
};
struct FormatMemo {
    bool known = false;
    uint64_t value = 0;
};

struct FormatRow;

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

    // The header bytes known to be the source's own (the probe's `known()`).
    HeaderView known() const { return probe_.known(); }
    int32_t size() const { return size_; }
    // The source goes on beyond the header.
    bool truncated() const { return size_ > known().size(); }

    // Copies up to n bytes at offset into out: the count that arrived (0 past
    // the end or on failure). The stream's position is left wherever.
    int32_t ReadSourceAt(int64_t offset, void *out, int32_t n);

    // Up to n bytes at offset: in place where the stream holds them (a
    // file's first window, memory), else copied into `spare` (room for n).
    HeaderView View(int64_t offset, int32_t n, uint8_t *spare);

    // What the kinds of text read: the bytes the describing call set once
    // the text check passed (at most kTextRead, text.h), else the header.
    HeaderView text() const { return text_.empty() ? known() : text_; }
    void SetText(HeaderView text) { text_ = text; }
    // The source goes on beyond text().
    bool textTruncated() const { return size_ > text().size(); }

    Probe &probe() { return probe_; }

    FormatMemo &memo(FormatMemoSlot slot) { return memos_[static_cast<size_t>(slot)]; }

    // The row whose test is running (FormatFind sets it), for a test that
    // several rows share and that reads its row's fields.
    const FormatRow &row() const { return *row_; }
    void trying(const FormatRow &row) { row_ = &row; }

private:
    Probe &probe_;
    int32_t size_;
    const FormatRow *row_ = nullptr;
    HeaderView text_;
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
// the list by an empty one, every entry short, of letters, digits, '-', '_'
// and '+' (no dot). Checked at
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
        const char c = exts[at];
        const bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '_' || c == '+';
        // Anything else is a slip, such as "3gp\03gpp", where C reads \03 as one byte.
        if (!word || ++length > 15) return false;
    }
}

// A magic number at its place: the bytes one of whose alternatives (either
// byte order, the variants of a version) a source holds at offset `at` of
// its header. A row's magic is checked before its test, which sees only
// sources that hold it; from it the table works out which first bytes can
// start the format.
struct Magic {
    static constexpr int kMost = 8;
    const char *alternatives[kMost] = {};
    uint8_t sizes[kMost] = {};
    uint8_t count = 0;  // none: any source
    uint16_t at = 0;

    constexpr Magic() = default;
    // Each alternative a literal (embedded zeros kept), of 1 to 255 bytes.
    template <size_t... N>
    constexpr explicit Magic(const char (&...bytes)[N]) : Magic(0, bytes...) {}
    template <size_t... N>
    constexpr explicit Magic(uint16_t offset, const char (&...bytes)[N])
        : alternatives{bytes...}, sizes{static_cast<uint8_t>(N - 1)...}, count(sizeof...(N)), at(offset) {
        static_assert(sizeof...(N) >= 1 && sizeof...(N) <= kMost, "a magic number has 1 to 8 alternatives");
        static_assert(((N >= 2 && N <= 256) && ...), "each alternative holds 1 to 255 bytes");
    }

    // The header holds one of the alternatives at `at` (or the magic is none).
    bool HeldBy(const HeaderView &h) const {
        for (int i = 0; i < count; ++i)
            if (h.equals(at, alternatives[i], sizes[i])) return true;
        return count == 0;
    }
    // The bytes a header it holds can start with: every byte unless the
    // magic lies at offset 0.
    constexpr ByteSet First() const {
        if (count == 0 || at != 0) return {};
        ByteSet set{{0, 0, 0, 0}};
        for (int i = 0; i < count; ++i) {
            const auto b = static_cast<uint8_t>(alternatives[i][0]);
            set.bits[b >> 6] |= 1ull << (b & 63);
        }
        return set;
    }
};

struct FormatRow {
    const char *id;    // lowercase identifier, stable once published
    const char *name;  // short English name
    const char *mime;  // media type, or null
    // The usual extensions without the dot, the preferred first, each ended
    // by a NUL and the list by an empty one ("tif\0tiff\0"), or null.
    const char *exts;
    FormatStage stage;
    // What the source must hold beyond the magic number; null where the
    // magic number is the whole test.
    FormatTest test;
    const char *rule;  // how it is recognised, one short line
    Magic magic = {};
    // ORV_STRENGTH_STRONG: a magic number, or a structure that holds;
    // ORV_STRENGTH_WEAK: a rule without a guaranteed magic number.
    uint16_t strength = ORV_STRENGTH_STRONG;
};

// The rows of one family of formats (one file), in the order they are tried
// within a stage, and for each stage, pass and first byte the rows that can
// accept a header starting with it (index 256: an empty header). Pass 0
// holds the strong rows, pass 1 the weak ones: a rule without a magic
// number is tried only once every strong row of its stage has refused.
// Only the stages and passes a group has rows in keep masks (a slice each).
struct FormatGroup {
    const FormatRow *rows;
    int count;
    int words;             // 64-bit words of a row mask
    const uint64_t *live;  // [slice][first byte or 256][word]
    uint8_t slice[6];      // stage * 2 + pass: its slice of `live`, or kNoSlice
};

namespace format_group {

constexpr int kStages = 3;
constexpr int kPasses = 2;
constexpr uint8_t kNoSlice = 0xFF;  // a stage and pass the group has no rows in

constexpr size_t SliceOf(const FormatRow &row) {
    return static_cast<size_t>(row.stage) * kPasses + (row.strength == ORV_STRENGTH_WEAK ? 1 : 0);
}

// The stages and passes the rows are in.
template <size_t N>
constexpr int SlicesHeld(const FormatRow (&rows)[N]) {
    bool held[kStages * kPasses] = {};
    int count = 0;
    for (const FormatRow &row : rows) {
        if (!held[SliceOf(row)]) ++count;
        held[SliceOf(row)] = true;
    }
    return count;
}

template <size_t N, int Slices>
struct Masks {
    static constexpr int kWords = static_cast<int>((N + 63) / 64);
    uint64_t bits[Slices * 257 * kWords] = {};
    uint8_t slice[kStages * kPasses] = {kNoSlice, kNoSlice, kNoSlice, kNoSlice, kNoSlice, kNoSlice};
};

template <int Slices, size_t N>
constexpr Masks<N, Slices> MasksOf(const FormatRow (&rows)[N]) {
    Masks<N, Slices> masks;
    uint8_t next = 0;
    for (const FormatRow &row : rows)
        if (masks.slice[SliceOf(row)] == kNoSlice) masks.slice[SliceOf(row)] = next++;
    for (size_t i = 0; i < N; ++i) {
        const ByteSet first = rows[i].magic.First();
        const bool any = first.bits[0] == ~0ull && first.bits[1] == ~0ull && first.bits[2] == ~0ull &&
                         first.bits[3] == ~0ull;
        const auto slice = static_cast<size_t>(masks.slice[SliceOf(rows[i])]);
        for (size_t b = 0; b < 257; ++b)
            if (b == 256 ? any : first.Has(static_cast<uint8_t>(b)))
                masks.bits[(slice * 257 + b) * Masks<N, Slices>::kWords + i / 64] |= 1ull << (i % 64);
    }
    return masks;
}

template <size_t N>
constexpr bool ExtensionListsHold(const FormatRow (&rows)[N]) {
    for (const FormatRow &row : rows)
        if (!ExtensionListHolds(row.exts)) return false;
    return true;
}

template <const auto &Rows>
inline constexpr auto kMasks = MasksOf<SlicesHeld(Rows)>(Rows);

}  // namespace format_group

// A family's group, its masks worked out at compile time from its rows:
//   extern const FormatGroup kFontFormats = GroupOf<kRows>();
template <const auto &Rows>
constexpr FormatGroup GroupOf() {
    static_assert(format_group::ExtensionListsHold(Rows),
                  "a row's extensions are each ended by \"\\0\" and hold letters, digits, - _ + only (see "
                  "FormatRow::exts)");
    constexpr auto &masks = format_group::kMasks<Rows>;
    FormatGroup group{Rows, static_cast<int>(std::size(Rows)), masks.kWords, masks.bits, {}};
    for (int i = 0; i < format_group::kStages * format_group::kPasses; ++i) group.slice[i] = masks.slice[i];
    return group;
}

// Every group, in the order they are tried.
struct FormatTable {
    const FormatGroup *const *groups;
    int count;
};
FormatTable Formats();

// The first row of `stage` whose test accepts the source, or null; `hit`
// as that test left it.
const FormatRow *FormatFind(FormatStage stage, FormatProbe &probe, FormatHit &hit);

// The row with this identifier, or null.
const FormatRow *FormatById(const char *id);

}  // namespace orv
