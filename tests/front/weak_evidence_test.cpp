// SPDX-License-Identifier: MIT
// Built-in answers of rules without a signature, against stronger readings
// of the same bytes: the code stays the list's, the description names the
// stronger reading and keeps the family's answer beside it. And a caller's
// list that holds nothing of a source: the built-in list still names it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "orvtype/orvtype.h"
#include "support/sources.h"

namespace {

using orvtest::Bytes;
using orvtest::Lit;
using orvtest::ToBytes;

// The description of the same bytes by path, from memory and through a
// callback that hands over 700 bytes a read; each checked to return the
// identifying call's code.
std::vector<ORVDescription> DescribeEveryWay(const Bytes &bytes, const Bytes &list = {}) {
    const void *l = list.empty() ? nullptr : list.data();
    const auto n = static_cast<int32_t>(list.size());
    std::vector<ORVDescription> out(3);
    for (ORVDescription &d : out) d.size = sizeof d;
    orvtest::TempFile file(bytes);
    const uint16_t byPath = ORVDescribe(nullptr, file.path(), l, n, nullptr, nullptr, &out[0]);
    ORVMemorySource memory{bytes.data(), static_cast<uint32_t>(bytes.size())};
    ORVDescribe(nullptr, "", l, n, &memory, nullptr, &out[1]);
    orvtest::CallbackHost host(bytes);
    host.maxChunk = 700;
    ORVDescribe(nullptr, "", l, n, &host, orvtest::CallbackHost::Callback, &out[2]);
    const uint16_t code = l == nullptr ? ORVGetFileType(nullptr, file.path(), nullptr, nullptr)
                                       : ORVGetFileTypeInstalled(nullptr, file.path(), l, n, nullptr, nullptr);
    EXPECT_EQ(byPath, code);
    return out;
}

// An ISO 9660 volume: a zero system area (which the MacPaint rule takes),
// then the primary volume descriptor at 32 KiB.
Bytes IsoImage() {
    Bytes b(36864, 0);
    const char descriptor[] =
        "\x01"
        "CD001"
        "\x01";
    std::copy(descriptor, descriptor + 7, b.begin() + 32768);
    return b;
}

// A plotter file of `n` instructions, padded past the few bytes that are
// taken as text whatever they read as.
std::string Plot(int n) {
    std::string s = "IN;";
    for (int i = 1; i < n; ++i) s += i % 2 != 0 ? "PU100,200;" : "PD300,400;";
    return s + "\n";
}

// A Scitex CT header: an 80-byte name, "CT" and its text fields up to 2048,
// then the binary raster.
Bytes ScitexCt(bool rasterBinary) {
    std::string s = "A scanned picture" + std::string(63, ' ') + "CT" + std::string(1966, ' ');
    Bytes b = ToBytes(s);
    for (int i = 0; i < 512; ++i) b.push_back(rasterBinary ? static_cast<uint8_t>(i * 7) : 'x');
    return b;
}

TEST(WeakEvidence, StrongerReadingsNameTheBytesAndKeepTheFamilyBeside) {
    const std::string linker =
        "/* Default linker script, for normal executables */\nOUTPUT_FORMAT(\"elf64-x86-64\")\n"
        "ENTRY(_start)\nSECTIONS\n{\n  . = 0x400000;\n}\n";
    struct {
        const char *what;
        Bytes bytes;
        uint16_t code;       // ORVGetFileType's, unchanged
        const char *format;  // the description's
        const char *charset;
        bool yields;  // the family's answer stands beside it
    } cases[] = {
        {"a lone newline", Lit("\n"), 0x0F00, "text", "us-ascii", true},
        {"a three-byte text", Lit("ok\n"), 0x0F00, "text", "us-ascii", true},
        {"a one-line command", Lit("perl -S x %*\n"), 0x0F00, "text", "us-ascii", true},
        {"a licence read as one PE instruction",
         ToBytes("Permission is hereby granted, free of charge, to any person obtaining a copy\n"), 0x0F00,
         "text", "us-ascii", true},
        {"a plot of 7 instructions", ToBytes(Plot(7)), 0x0F00, "text", "us-ascii", true},
        {"a plot of 8 instructions", ToBytes(Plot(8)), 0x0F00, "hpgl", nullptr, false},
        {"a plot of 200 instructions", ToBytes(Plot(200)), 0x0F00, "hpgl", nullptr, false},
        {"a plot as JSON", Lit("[]"), 0x0F00, "json", "us-ascii", true},
        {"a linker script", ToBytes(linker), 0x0800, "linker-script", "us-ascii", true},
        {"an ISO 9660 volume", IsoImage(), 0x7300, "iso9660", nullptr, true},
        {"a zero page", Bytes(20480, 0), 0x7300, "zeros", nullptr, true},
        {"a zero page with one byte set at its end",
         [] {
             Bytes b(20480, 0);
             b.back() = 1;
             return b;
         }(),
         0x7300, "macpaint", nullptr, false},
        {"zeros past the bound read", Bytes((size_t{4} << 20) + 1, 0), 0x7300, "macpaint", nullptr, false},
        {"Scitex CT text through the window", ScitexCt(false), 0x7400, "text", "us-ascii", true},
        {"Scitex CT with a binary raster", ScitexCt(true), 0x7400, "scitex-ct", nullptr, false},
    };
    for (const auto &c : cases) {
        for (const ORVDescription &d : DescribeEveryWay(c.bytes)) {
            SCOPED_TRACE(c.what);
            EXPECT_EQ(d.code, c.code);
            ASSERT_NE(d.format, nullptr);
            EXPECT_STREQ(d.format, c.format);
            if (c.charset != nullptr) {
                EXPECT_STREQ(d.charset, c.charset);
            }
            if (c.yields) {
                EXPECT_EQ(d.familyCode, c.code);
                EXPECT_STREQ(d.familyName, ORVGetTypeName(c.code));
                EXPECT_EQ(d.strength, ORV_STRENGTH_STRONG);
                EXPECT_NE(std::string(d.reason).find("without a signature"), std::string::npos) << d.reason;
            } else {
                EXPECT_EQ(d.familyCode, ORV_NO_MATCH);
                EXPECT_EQ(d.familyName, nullptr);
                EXPECT_EQ(d.origin, ORV_ORIGIN_FAMILY);
                EXPECT_EQ(d.strength, ORV_STRENGTH_WEAK);
            }
        }
    }
}

// The forms of a weak family that rest on a signature are strong, and a
// clear-text form stays the family's, weak, where nothing stronger holds.
TEST(WeakEvidence, SignatureFormsOfWeakFamilies) {
    const std::string cgmText = "BEGMF 'plot';\nmfversion 1;\nmfdesc 'made by hand';\nENDMF;\n";
    struct {
        const char *what;
        Bytes bytes;
        const char *format;
        uint16_t strength;
    } cases[] = {
        {"binary CGM",
         Lit("\x00\x22"
             "ab"
             "\x10\x22"
             "\x00\x01"),
         "cgm", ORV_STRENGTH_STRONG},
        {"clear-text CGM", ToBytes(cgmText), "cgm", ORV_STRENGTH_WEAK},
        {"binary DXF", Lit("AutoCAD Binary DXF\r\n\x1A\0"), "dxf", ORV_STRENGTH_STRONG},
        {"text DXF", ToBytes("  0\nSECTION\n  2\nHEADER\n  0\nENDSEC\n  0\nEOF\n"), "dxf", ORV_STRENGTH_WEAK},
        {"PNG", Lit("\x89PNG\r\n\x1A\n\0\0\0\rIHDR"), "png", ORV_STRENGTH_STRONG},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const ORVDescription d = DescribeEveryWay(c.bytes)[1];
        ASSERT_NE(d.format, nullptr);
        EXPECT_STREQ(d.format, c.format);
        EXPECT_EQ(d.strength, c.strength);
        EXPECT_EQ(d.familyCode, ORV_NO_MATCH);
    }
}

// Zero bytes the catch-all took are zeros too, not data.
TEST(WeakEvidence, ZerosOfTheCatchAll) {
    const Bytes zeros(64, 0);
    ASSERT_EQ(orvtest::IdentifyEveryWay(zeros).memory, 0x1200);
    for (const ORVDescription &d : DescribeEveryWay(zeros)) {
        EXPECT_STREQ(d.format, "zeros");
        EXPECT_EQ(d.origin, ORV_ORIGIN_DATA);
        EXPECT_EQ(d.familyCode, ORV_NO_MATCH);
    }
}

// Every real file of a weak family keeps its family's name; the corpus's
// ISO 9660 image, which the MacPaint rule takes, is named a volume.
TEST(WeakEvidence, RealFilesKeepTheirFamilysName) {
    const std::vector<orvtest::CorpusEntry> entries = orvtest::CorpusManifest();
    if (entries.empty()) GTEST_SKIP() << "corpus folder absent";
    struct {
        const char *prefix;  // of the manifest's format column
        const char *format;
    } families[] = {
        {"hpgl", "hpgl"}, {"macpaint", "macpaint"},   {"dxf", "dxf"},
        {"pict", "pict"}, {"iges", "iges"},           {"cgm", "cgm"},
        {"tga", "targa"}, {"scitex-ct", "scitex-ct"}, {"gem", "gem-img"},
    };
    int checked = 0;
    for (const auto &e : entries) {
        const std::string &path = e.path;
        for (const auto &f : families) {
            if (e.format.rfind(f.prefix, 0) != 0 || (e.expected & 0xFF00) == 0x1200) continue;
            for (const ORVDescription &d : DescribeEveryWay(orvtest::ReadFile(path))) {
                EXPECT_STREQ(d.format, f.format) << e.path << ": " << d.reason;
                EXPECT_EQ(d.familyCode, ORV_NO_MATCH) << e.path;
            }
            ++checked;
        }
        if (e.path.ends_with("/misc/genisoimage.iso")) {
            const ORVDescription d = DescribeEveryWay(orvtest::ReadFile(path))[0];
            EXPECT_EQ(d.code, 0x7300);
            EXPECT_STREQ(d.format, "iso9660");
            EXPECT_EQ(d.familyCode, 0x7300);
        }
    }
    EXPECT_GE(checked, 40);
}

// A caller's list that holds none of a source: the code is no match, the
// description the built-in list's, and familyCode its built-in code.
TEST(WeakEvidence, ACallersListThatHoldsNoneOfTheSource) {
    const Bytes pngOnly = orvtest::TypeList({0x6800});
    Bytes zip = Lit(
        "PK\x03\x04\x14\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x01\0\0\0"
        "a"
        "PK\x05\x06");
    zip.resize(zip.size() + 18, 0);
    struct {
        const char *what;
        Bytes bytes;
        const char *format;
        uint16_t familyCode;
    } cases[] = {
        {"a TIFF", Lit("II*\0\x08\0\0\0"), "tiff", 0x6B00},
        {"a BMP",
         [] {
             Bytes b = Lit("BM\x3A\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x01\0\0\0\x01\0\0\0\x01\0\x18\0");
             b.resize(58, 0);
             return b;
         }(),
         "bmp", 0x6100},
        {"text", Lit("plain words\n"), "text", 0x1200},
        {"gzip data", Lit("\x1F\x8B\x08\0\0\0\0\0\0\x03"), "gzip", 0x1200},
        {"a lone newline, a weak family's", Lit("\n"), "text", 0x0F00},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const uint16_t builtIn = orvtest::IdentifyEveryWay(c.bytes).memory;
        for (const ORVDescription &d : DescribeEveryWay(c.bytes, pngOnly)) {
            EXPECT_EQ(d.code, ORV_NO_MATCH);
            ASSERT_NE(d.format, nullptr);
            EXPECT_STREQ(d.format, c.format);
            EXPECT_EQ(d.familyCode, c.familyCode);
            EXPECT_EQ(d.familyCode, builtIn);
            EXPECT_STREQ(d.familyName, ORVGetTypeName(c.familyCode));
        }
    }
    // A list that holds the source: its index, and nothing beside.
    for (const ORVDescription &d : DescribeEveryWay(Lit("\x89PNG\r\n\x1A\n\0\0\0\rIHDR"), pngOnly)) {
        EXPECT_EQ(d.code, 0);
        EXPECT_STREQ(d.format, "png");
        EXPECT_EQ(d.familyCode, ORV_NO_MATCH);
    }
    // A ZIP family answer named by its kind without the ZIP record.
    const ORVDescription d = DescribeEveryWay(zip, pngOnly)[1];
    EXPECT_EQ(d.code, ORV_NO_MATCH);
    EXPECT_EQ(d.familyCode, orvtest::IdentifyEveryWay(zip).memory);
}

}  // namespace
