// SPDX-License-Identifier: MIT
// What the tests of the formats beyond the built-in list share: fixtures
// built in code, and a description of bytes in memory whose code must be
// the identifying call's.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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
inline ORVDescription DescribeBytes(const Bytes &bytes) {
    ORVMemorySource source{bytes.data(), static_cast<uint32_t>(bytes.size())};
    ORVDescription d{};
    d.size = sizeof d;
    const uint16_t code = ORVDescribe(nullptr, nullptr, nullptr, 0, &source, nullptr, &d);
    EXPECT_EQ(code, ORVGetFileType(nullptr, nullptr, &source, nullptr));
    EXPECT_EQ(code, d.code);
    return d;
}

// A fixture and the format it must be described as ("data", "text" or
// another format's for a near miss).
struct FormatCase {
    const char *label;
    Bytes bytes;
    const char *format;
    const char *name = nullptr;  // a variant's name, where the row gives one
};

// Every case, then its prefixes (each length up to 300, then every 97th):
// a test that reads past what arrived shows under the sanitizers.
inline void CheckCases(const std::vector<FormatCase> &cases) {
    for (const FormatCase &c : cases) {
        SCOPED_TRACE(c.label);
        for (size_t n = 0; n < c.bytes.size(); n += n < 300 ? 1 : 97)
            DescribeBytes(Bytes(c.bytes.begin(), c.bytes.begin() + static_cast<std::ptrdiff_t>(n)));
        const ORVDescription d = DescribeBytes(c.bytes);
        ASSERT_NE(d.format, nullptr) << c.label;
        EXPECT_STREQ(d.format, c.format) << c.label << " (named " << (d.name ? d.name : "null") << ")";
        if (c.name != nullptr) {
            EXPECT_STREQ(d.name, c.name) << c.label;
        }
    }
}

}  // namespace orvtest::cases
