// SPDX-License-Identifier: MIT
// Cases of the formats beyond the built-in list: bytes described from memory
// (and through a host's callback), the format identifier (and name) they
// must get, and the code that must stay ORVGetFileType's.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "orvtype/orvtype.h"
#include "support/sources.h"

namespace orvtest::formats {

struct Described {
    uint16_t code, plain;  // ORVDescribe's, ORVGetFileType's
    ORVDescription d;
};

inline Described DescribeMemory(const Bytes &bytes) {
    Described r{};
    r.d.size = sizeof r.d;
    ORVMemorySource memory{bytes.data(), static_cast<uint32_t>(bytes.size())};
    r.code = ORVDescribe(nullptr, "", nullptr, 0, &memory, nullptr, &r.d);
    r.plain = ORVGetFileType(nullptr, "", &memory, nullptr);
    return r;
}

struct FormatCase {
    const char *label;
    Bytes bytes;
    const char *id;              // the identifier it must get
    const char *name = nullptr;  // and its name, where given
};

// Each case from memory, through a host that delivers 3 bytes a read (the
// same description), and each of its prefixes (every length up to 300, then
// every 97th), so that a test reading past what arrived shows under the
// sanitizers; every code must be ORVGetFileType's.
inline void ExpectCases(const std::vector<FormatCase> &cases) {
    for (const FormatCase &c : cases) {
        for (size_t n = 0; n < c.bytes.size(); n += n < 300 ? 1 : 97) {
            const Described cut = DescribeMemory(
                Bytes(c.bytes.begin(), c.bytes.begin() + static_cast<std::ptrdiff_t>(n)));
            EXPECT_EQ(cut.code, cut.plain) << c.label << " cut to " << n;
        }
        const Described r = DescribeMemory(c.bytes);
        EXPECT_EQ(r.code, r.plain) << c.label;
        EXPECT_EQ(r.code, r.d.code) << c.label;
        ASSERT_NE(r.d.format, nullptr) << c.label;
        EXPECT_STREQ(r.d.format, c.id) << c.label << " (named " << (r.d.name ? r.d.name : "null") << ")";
        if (c.name != nullptr) {
            EXPECT_STREQ(r.d.name, c.name) << c.label;
        }
        // A host that delivers 3 bytes a read gets the same description.
        CallbackHost host(c.bytes);
        host.maxChunk = 3;
        ORVDescription viaHost{};
        viaHost.size = sizeof viaHost;
        EXPECT_EQ(ORVDescribe(nullptr, "", nullptr, 0, &host, &CallbackHost::Callback, &viaHost), r.code)
            << c.label;
        EXPECT_STREQ(viaHost.format, r.d.format) << c.label << " through a callback";
        EXPECT_STREQ(viaHost.name, r.d.name) << c.label << " through a callback";
    }
}

// Bytes helpers for fixtures.
inline Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes &p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
inline Bytes Le16(uint16_t v) { return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}; }
inline Bytes Le32(uint32_t v) {
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
}
inline Bytes Be16(uint16_t v) { return {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)}; }
inline Bytes Be32(uint32_t v) {
    return {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
            static_cast<uint8_t>(v)};
}
// Binary filler (NUL and high bytes: never text), n bytes.
inline Bytes Filler(size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i % 3 == 0 ? 0 : 0x80 + (i * 37) % 0x7F);
    return b;
}
// Writes `what` into `b` at `offset`, growing it as needed.
inline void Put(Bytes &b, size_t offset, const Bytes &what) {
    if (b.size() < offset + what.size()) b.resize(offset + what.size());
    std::memcpy(b.data() + offset, what.data(), what.size());
}
inline uint32_t Crc32(const uint8_t *data, size_t n) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

}  // namespace orvtest::formats
