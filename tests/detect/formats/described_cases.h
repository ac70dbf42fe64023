// SPDX-License-Identifier: MIT
// Fixtures built in code for the tests of the formats beyond the built-in
// list, field by field; the cases run through format_cases.h.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "detect/formats/format_cases.h"
#include "orvtype/orvtype.h"
#include "support/sources.h"

namespace orvtest::cases {

// Little- and big-endian fields, text, zero or repeated filler, appended.
struct Build {
    Bytes b;
    Build &le16(uint32_t v) { return put(v, 2, false); }
    Build &le32(uint32_t v) { return put(v, 4, false); }
    Build &be16(uint32_t v) { return put(v, 2, true); }
    Build &be32(uint32_t v) { return put(v, 4, true); }
    Build &be24(uint32_t v) { return put(v, 3, true); }
    Build &byte(uint32_t v) { return put(v, 1, true); }
    Build &text(const std::string &s) {
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    template <size_t N>
    Build &lit(const char (&s)[N]) {  // embedded zeros kept
        b.insert(b.end(), s, s + N - 1);
        return *this;
    }
    Build &fill(size_t n, uint8_t v = 0) {
        b.insert(b.end(), n, v);
        return *this;
    }
    Build &to(size_t size, uint8_t v = 0) {  // filler up to `size` bytes in all
        if (b.size() < size) b.resize(size, v);
        return *this;
    }
    Build &bytes(const Bytes &more) {
        b.insert(b.end(), more.begin(), more.end());
        return *this;
    }
    operator Bytes() const { return b; }

private:
    Build &put(uint32_t v, int n, bool big) {
        for (int i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> 8 * (big ? n - 1 - i : i)));
        return *this;
    }
};

// The description of bytes held in memory; its code is checked against
// the identifying call's.
// The cases' runner and record are the formats' own (format_cases.h).
using orvtest::formats::FormatCase;

inline ORVDescription DescribeBytes(const Bytes &bytes) {
    const orvtest::formats::Described r = orvtest::formats::DescribeMemory(bytes);
    EXPECT_EQ(r.code, r.plain);
    EXPECT_EQ(r.code, r.d.code);
    return r.d;
}

inline void CheckCases(const std::vector<FormatCase> &cases) { orvtest::formats::ExpectCases(cases); }

}  // namespace orvtest::cases
