// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "detect/detectors.h"
#include "detect/formats/text.h"
#include "orvtype/orvtype.h"
#include "support/naplps_pictures.h"
#include "support/sources.h"

namespace {

using orvtest::Bytes;
using orvtest::NaplpsPicture;

ORVDescription DescribeMemory(const Bytes &bytes) {
    ORVDescription d{};
    d.size = sizeof d;
    ORVMemorySource memory{bytes.data(), static_cast<uint32_t>(bytes.size())};
    d.code = ORVDescribe(nullptr, "", nullptr, 0, &memory, nullptr, &d);
    return d;
}

bool Picture(const Bytes &bytes, bool truncated) {
    return orv::IsNaplpsPicture(orv::HeaderView(bytes.data(), static_cast<int32_t>(bytes.size())), truncated);
}

std::string Origin(const ORVDescription &d) { return d.format == nullptr ? "(null)" : d.format; }

TEST(NaplpsPicture, EveryBuiltPictureIsNamedFromMemory) {
    for (const auto &[name, bytes] : orvtest::NaplpsPictures()) {
        SCOPED_TRACE(name);
        const ORVDescription d = DescribeMemory(bytes);
        EXPECT_EQ(d.code, 0x1200);
        EXPECT_EQ(d.origin, ORV_ORIGIN_NAPLPS);
        EXPECT_EQ(Origin(d), "naplps");
        EXPECT_STREQ(d.mime, "application/x-naplps");
        EXPECT_EQ(d.charset, nullptr);
        EXPECT_EQ(orv::DetectNaplps(orv::HeaderView(bytes.data(), static_cast<int32_t>(bytes.size()))), 1);
    }
    // The extension marker is not needed: the house (7-bit) and the chart
    // (8-bit) hold no byte 91.
    for (size_t i : {0, 1}) {
        const Bytes bytes = orvtest::NaplpsPictures()[i].bytes;
        EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0x91), 0);
    }
    EXPECT_STREQ(ORVGetTypeName(0x1200), "NAPLPS picture or unclassified data");
}

// A picture longer than the header: the read ends inside a command, which
// counts as far as it goes because the source goes on.
TEST(NaplpsPicture, LongPictureCutByTheEndOfTheRead) {
    for (const auto &[name, bytes] : orvtest::NaplpsPictures()) {
        SCOPED_TRACE(name);
        Bytes longer;
        while (longer.size() < 5000) longer.insert(longer.end(), bytes.begin(), bytes.end());
        const ORVDescription d = DescribeMemory(longer);
        EXPECT_EQ(d.code, 0x1200);
        EXPECT_EQ(d.origin, ORV_ORIGIN_NAPLPS);
    }
}

// The picture's last operand cut off: accepted where the read stopped and
// the source goes on, refused where the source itself ends there.
TEST(NaplpsPicture, OperandCutShort) {
    Bytes house = orvtest::NaplpsPictures()[0].bytes;
    house.pop_back();  // one byte of the last point of a line
    EXPECT_TRUE(Picture(house, true));
    EXPECT_FALSE(Picture(house, false));
    EXPECT_EQ(DescribeMemory(house).origin, ORV_ORIGIN_DATA);
    // Trailing NUL time fill after the whole picture is a proper end.
    Bytes padded = orvtest::NaplpsPictures()[0].bytes;
    padded.insert(padded.end(), 40, 0x00);
    EXPECT_TRUE(Picture(padded, false));
}

Bytes Cat(Bytes a, const Bytes &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct NearMiss {
    const char *name;
    Bytes bytes;
};

TEST(NaplpsPicture, NearMissesAreNotPictures) {
    const Bytes house = orvtest::NaplpsPictures()[0].bytes;
    const Bytes chart = orvtest::NaplpsPictures()[1].bytes;
    NaplpsPicture three(false);  // three instructions, two of them drawing
    three.Pdi(orvtest::kSetColour, {1, 2, 3})
        .Pdi(orvtest::kPointSetAbs, {}, {{1, 1}})
        .Pdi(orvtest::kLineRel, {}, {{2, 2}});
    // Set and line relative with three points: this grammar allows the list,
    // but behind the marker the family's walk takes two and then rejects.
    NaplpsPicture rejected(false);
    rejected.Raw({0x91, 0x03}).Pdi(orvtest::kPointSetAbs, {}, {{1, 1}}).Pdi(orvtest::kArcOutlined, {}, {{5, 5}});
    rejected.Pdi(orvtest::kPolygonOutlined, {}, {{1, 2}})
        .Raw({0x2B, 0x41, 0x41, 0x41, 0x42, 0x42, 0x42, 0x43, 0x43, 0x43});
    Bytes mixed = chart;  // an 8-bit opcode followed by a 7-bit operand
    mixed.insert(mixed.end(), {0xA4, 0x41, 0x41, 0x41});
    const NearMiss cases[] = {
        {"gzip member with 91 01 and 91 03",
         {0x1F, 0x8B, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x91, 0x01, 0x0E, 0x21, 0x91, 0x03, 0x24,
          0x50}},
        {"stray data byte as a command in SO", Cat(house, {0x0E, 0x45})},
        {"GR data byte as a command", Cat(house, {0xC5})},
        {"a C1 control the grammar has no use for", Cat(house, {0x9B, 0x20})},
        {"rectangle with one byte too many", Cat(house, {0x0E, 0x31, 0x41, 0x41, 0x41, 0x41})},
        {"point with one byte too few, then more", Cat(house, {0x0E, 0x24, 0x41, 0x41, 0x0F, 0x41})},
        {"three instructions", three.bytes()},
        {"the family's walk rejects it", rejected.bytes()},
        {"8-bit opcode with a 7-bit operand", mixed},
        {"text with an SO at the end", orvtest::ToBytes("Some text that is not a picture\x0E")},
        {"ESC without a final byte", Cat({0x1B, 0x25, 0x05}, house)},
        {"block longer than the source", Cat({0x91, 0x01, 0xFF, 0x0F}, house)},
    };
    for (const NearMiss &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Picture(c.bytes, false));
        EXPECT_NE(DescribeMemory(c.bytes).origin, ORV_ORIGIN_NAPLPS);
    }
    const ORVDescription rejectedDescription = DescribeMemory(rejected.bytes());
    EXPECT_EQ(rejectedDescription.code, ORV_NO_MATCH);
    EXPECT_EQ(rejectedDescription.origin, ORV_ORIGIN_DATA);
}

TEST(NaplpsPicture, RandomBytesAreNotPictures) {
    std::mt19937 random(1200);
    for (int i = 0; i < 20000; ++i) {
        Bytes bytes(1 + random() % 300);
        for (uint8_t &b : bytes) b = static_cast<uint8_t>(random());
        ASSERT_FALSE(Picture(bytes, i % 2 == 0)) << i;
    }
}

}  // namespace
