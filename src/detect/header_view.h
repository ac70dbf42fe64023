// SPDX-License-Identifier: MIT
// The one way detectors look at header bytes: a bounds-checked view over the
// at most 2000 bytes read first from the source, and ASCII byte predicates.
// Nothing here reads outside [data, data + length).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "stream/bytes.h"

namespace orv {

// ASCII predicates: the C locale's sets, on bytes, with no locale lookup.
constexpr bool IsDigit(int c) { return c >= '0' && c <= '9'; }
constexpr bool IsUpper(int c) { return c >= 'A' && c <= 'Z'; }
constexpr bool IsLower(int c) { return c >= 'a' && c <= 'z'; }
constexpr bool IsAlpha(int c) { return IsUpper(c) || IsLower(c); }
constexpr bool IsAlnum(int c) { return IsAlpha(c) || IsDigit(c); }
constexpr bool IsXDigit(int c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// isspace: space, TAB, LF, VT, FF, CR.
constexpr bool IsSpace(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
constexpr bool IsPrintable(int c) { return c >= 0x20 && c <= 0x7E; }
constexpr int ToUpper(int c) { return FoldUpper(c); }
constexpr int ToLower(int c) { return IsUpper(c) ? c - 'A' + 'a' : c; }

// c is one of the listed byte values.
constexpr bool OneOf(int c, std::initializer_list<int> values) {
    for (int v : values)
        if (c == v) return true;
    return false;
}

// The index of the lowest-addressed nonzero byte of a word loaded from
// memory (not 0).
inline int LowestByteSet(uint64_t word) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    return __builtin_clzll(word) / 8;
#else
    return __builtin_ctzll(word) / 8;
#endif
}

class HeaderView {
public:
    constexpr HeaderView() = default;
    constexpr HeaderView(const uint8_t *data, int32_t length)
        : data_(data), length_(data != nullptr && length > 0 ? length : 0) {}

    constexpr int32_t size() const { return length_; }
    constexpr bool empty() const { return length_ == 0; }
    const uint8_t *data() const { return data_; }

    // True when the n bytes at offset lie inside the header.
    constexpr bool has(int64_t offset, int64_t n = 1) const {
        return offset >= 0 && n >= 0 && offset + n <= length_;
    }

    // The byte at offset, or -1 outside the header.
    constexpr int at(int64_t offset) const { return has(offset) ? data_[offset] : -1; }

    // The byte at offset, or `fallback` outside the header.
    constexpr int at(int64_t offset, int fallback) const { return has(offset) ? data_[offset] : fallback; }

    // The n bytes at offset equal `bytes` (false when they are not all inside).
    bool equals(int64_t offset, const void *bytes, size_t n) const {
        return has(offset, static_cast<int64_t>(n)) && std::memcmp(data_ + offset, bytes, n) == 0;
    }

    // Text literal at offset, its terminating zero excluded.
    template <size_t N>
    bool equals(int64_t offset, const char (&text)[N]) const {
        return equals(offset, text, N - 1);
    }
    template <size_t N>
    bool startsWith(const char (&text)[N]) const {
        return equals(0, text, N - 1);
    }
    bool startsWith(const void *bytes, size_t n) const { return equals(0, bytes, n); }

    // Same, ASCII letters folded.
    bool equalsNoCase(int64_t offset, const char *text, size_t n) const {
        if (!has(offset, static_cast<int64_t>(n))) return false;
        for (size_t i = 0; i < n; ++i) {
            if (ToUpper(data_[offset + static_cast<int64_t>(i)]) != ToUpper(static_cast<uint8_t>(text[i])))
                return false;
        }
        return true;
    }

    // Little- and big-endian values; 0 when the bytes are not all inside.
    // Check has() first where 0 is a meaningful value.
    uint16_t le16(int64_t offset) const { return has(offset, 2) ? LoadLe16(data_ + offset) : 0; }
    uint32_t le32(int64_t offset) const { return has(offset, 4) ? LoadLe32(data_ + offset) : 0; }
    uint16_t be16(int64_t offset) const { return has(offset, 2) ? LoadBe16(data_ + offset) : 0; }
    uint32_t be32(int64_t offset) const { return has(offset, 4) ? LoadBe32(data_ + offset) : 0; }

    // The first offset in [from, to) holding the byte c, or -1; the range is
    // cut to the header. For scans over many bytes: one bound check, not one
    // per byte.
    int64_t find(int c, int64_t from, int64_t to) const {
        if (from < 0) from = 0;
        if (to > length_) to = length_;
        if (from >= to) return -1;
        const void *hit = std::memchr(data_ + from, c, static_cast<size_t>(to - from));
        return hit == nullptr ? -1 : static_cast<const uint8_t *>(hit) - data_;
    }

    // The first offset in [from, to) whose byte is not c, or -1; eight bytes
    // a step over a run of c.
    int64_t findNot(int c, int64_t from, int64_t to) const {
        if (from < 0) from = 0;
        if (to > length_) to = length_;
        const uint64_t pattern = 0x0101010101010101ull * static_cast<uint8_t>(c);
        int64_t p = from;
        for (; p + 8 <= to; p += 8) {
            uint64_t word;
            std::memcpy(&word, data_ + p, 8);
            const uint64_t differ = word ^ pattern;
            if (differ != 0) return p + LowestByteSet(differ);
        }
        for (; p < to; ++p)
            if (data_[p] != static_cast<uint8_t>(c)) return p;
        return -1;
    }

    // The same for the first byte that is c1 or c2.
    int64_t findEither(int c1, int c2, int64_t from, int64_t to) const {
        const int64_t first = find(c1, from, to);
        const int64_t second = find(c2, from, first >= 0 ? first : to);
        return second >= 0 ? second : first;
    }

    // The view from offset on (empty past the end).
    HeaderView from(int64_t offset) const {
        if (offset <= 0) return *this;
        if (offset >= length_) return {};
        return {data_ + offset, static_cast<int32_t>(length_ - offset)};
    }

private:
    const uint8_t *data_ = nullptr;
    int32_t length_ = 0;
};

}  // namespace orv
