// SPDX-License-Identifier: MIT
// The name table against the family table and the built-in list, and the
// lookups behind ORVGetTypeName and ORVGetTypeMime.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "front/family_table.h"
#include "front/type_names.h"
#include "orvtype/orvtype.h"

namespace {

bool FamilyKnown(uint16_t family) { return orv::FamilyFind(family) != nullptr; }

// The entries of every family and named subtype, by their codes.
std::vector<const orv::TypeName *> Entries() {
    std::vector<const orv::TypeName *> entries;
    for (const orv::Family &f : orv::kFamilies) {
        entries.push_back(orv::TypeNameFind(f.code));
        for (const orv::Subtype &sub : f.subtypes)
            if (sub.value != 0) entries.push_back(orv::TypeNameFind(static_cast<uint16_t>(f.code | sub.value)));
    }
    return entries;
}

TEST(TypeNames, EveryFamilyAndBuiltInCodeHasItsOwnEntry) {
    std::set<uint16_t> own;
    for (const orv::TypeName *entry : Entries()) {
        ASSERT_NE(entry, nullptr);
        own.insert(entry->code);
    }
    for (const orv::FamilySlot &slot : orv::kFamilyTable)
        EXPECT_TRUE(own.count(slot.family)) << std::hex << slot.family;
    for (int i = 0; i < orv::kDefaultTypeCount; ++i) {
        const uint16_t code = orv::DefaultTypeCode(i);
        EXPECT_TRUE(own.count(code)) << std::hex << code;
        ASSERT_NE(ORVGetTypeName(code), nullptr) << std::hex << code;
        EXPECT_GT(std::strlen(ORVGetTypeName(code)), 3u);
    }
}

TEST(TypeNames, EntriesBelongToKnownFamiliesAndShareTheirMediaType) {
    std::set<std::string> names;
    for (const orv::TypeName *e : Entries()) {
        ASSERT_NE(e, nullptr);
        const orv::TypeName &entry = *e;
        EXPECT_TRUE(FamilyKnown(entry.code & 0xFF00)) << std::hex << entry.code;
        EXPECT_TRUE(names.insert(entry.name).second) << "two codes named " << entry.name;
        // A subtype is a variant of its family's format, never another type.
        const orv::TypeName *family = orv::TypeNameFind(entry.code & 0xFF00);
        ASSERT_NE(family, nullptr);
        if (entry.mime == nullptr || family->mime == nullptr)
            EXPECT_EQ(entry.mime, family->mime) << std::hex << entry.code;
        else
            EXPECT_STREQ(entry.mime, family->mime) << std::hex << entry.code;
        if (entry.mime != nullptr) {
            const std::string mime = entry.mime;
            const std::string top = mime.substr(0, mime.find('/'));
            EXPECT_TRUE(top == "image" || top == "application" || top == "model") << mime;
            EXPECT_EQ(mime.find_first_of(" ;,"), std::string::npos) << mime;
        }
    }
}

// Formats with a registered or customary media type carry it; families known
// only by a fixed signature, and those whose one code covers formats of
// different types, carry none.
TEST(TypeNames, MediaTypesOnlyWhereTheyExist) {
    struct Case {
        uint16_t code;
        const char *mime;
    };
    const Case cases[] = {
        {0x6800, "image/png"},
        {0x6500, "image/jpeg"},
        {0x6B00, "image/tiff"},
        {0x6100, "image/bmp"},
        {0x1400, "application/pdf"},
        {0x1411, "application/pdf"},
        {0x1800, "application/postscript"},
        {0x1F00, "application/zip"},
        {0x0200, "image/cgm"},
        {0xE308, "application/vnd.ms-powerpoint"},
        {0x070E, "image/vnd.dwg"},
        {0x0F00, "application/vnd.hp-hpgl"},
        {0x6A00, "image/x-tga"},
        {0x6200, "image/gif"},
        {0x6700, "image/vnd.zbrush.pcx"},
        {0x6900, "image/x-sun-raster"},
        {0x6C00, "image/x-xbitmap"},
        {0x6D00, "image/x-xpixmap"},
        {0x6E00, "image/x-xwindowdump"},
        {0x6F00, "image/vnd.adobe.photoshop"},
        {0x7200, "image/vnd.microsoft.icon"},
        {0x7300, "image/x-macpaint"},
        {0x7500, "image/x-sgi"},
        {0x1300, "image/x-pict"},
        {0x0800, "image/vnd.dxf"},
        {0x1000, "model/iges"},
        {0x1C00, "model/vnd.dwf"},
        {0x1D00, "application/vnd.visio"},
        {0x0400, nullptr},
        {0x0500, nullptr},
        {0x0B00, nullptr},
        {0x2100, nullptr},
        {0x6600, nullptr},
        {0x1200, nullptr},
        {0x1A00, nullptr},
        {0x0300, nullptr},
    };
    for (const Case &c : cases) {
        if (c.mime == nullptr)
            EXPECT_EQ(ORVGetTypeMime(c.code), nullptr) << std::hex << c.code;
        else
            EXPECT_STREQ(ORVGetTypeMime(c.code), c.mime) << std::hex << c.code;
    }
}

TEST(TypeNames, LookupFallsBackToTheFamilyAndRefusesUnknownCodes) {
    EXPECT_STREQ(ORVGetTypeName(0x6800), "PNG image");
    EXPECT_STREQ(ORVGetTypeName(0x1411), "PDF 1.1 document");
    // A subtype the table does not list has its family's name and type.
    EXPECT_EQ(ORVGetTypeName(0x6801), ORVGetTypeName(0x6800));
    EXPECT_EQ(ORVGetTypeMime(0x6801), ORVGetTypeMime(0x6800));
    EXPECT_EQ(ORVGetTypeName(0x0109), ORVGetTypeName(0x0100));
    EXPECT_EQ(ORVGetTypeName(0x14FF), ORVGetTypeName(0x1400));
    // Not a family of the table.
    for (uint16_t code : {0x0000, 0x1E00, 0x4242, 0xFF00, 0xFFFE, 0xFFFF}) {
        EXPECT_EQ(ORVGetTypeName(static_cast<uint16_t>(code)), nullptr) << std::hex << code;
        EXPECT_EQ(ORVGetTypeMime(static_cast<uint16_t>(code)), nullptr) << std::hex << code;
    }
    // The catch-all last record says what it is.
    EXPECT_NE(std::string(ORVGetTypeName(0x1200)).find("unclassified"), std::string::npos);
    EXPECT_STREQ(ORVGetTypeName(0x6200), "GIF image");
    EXPECT_STREQ(ORVGetTypeName(0x6A00), "Targa image");
}

}  // namespace
