// SPDX-License-Identifier: MIT
// The walk's family lookup is made at compile time, and must give exactly
// what a search of the table in order gives; the walk answers alike with and
// without an observer.
#include <gtest/gtest.h>

#include "detect/detectors.h"
#include "front/driver.h"
#include "front/family_table.h"
#include "support/sources.h"

namespace {

TEST(FamilyFind, AgreesWithASearchInTableOrderForEveryCode) {
    for (uint32_t code = 0; code <= 0xFFFF; ++code) {
        const orv::FamilySlot *first = nullptr;
        for (const orv::FamilySlot &slot : orv::kFamilyTable) {
            if (slot.family == code) {
                first = &slot;
                break;
            }
        }
        ASSERT_EQ(orv::FamilyFind(static_cast<uint16_t>(code)), first) << std::hex << code;
    }
    const orv::FamilySlot *tagged = orv::FamilyFind(0x0D00);
    ASSERT_NE(tagged, nullptr);
    EXPECT_EQ(tagged[1].family, 0x0D00);  // its second slot follows, never found
    EXPECT_EQ(orv::FamilyFind(0x0400)->family, 0x0400);
}

// A first-byte set must be implied by its detector's test: over the headers
// of the corpus and headers that pass each detector, every byte value
// outside the set, put at offset 0, gives 0.
TEST(FirstByteSets, EveryExcludedFirstByteIsRefusedByTheDetector) {
    std::vector<orvtest::Bytes> headers;
    for (const auto &f : orvtest::CorpusManifest()) {
        orvtest::Bytes b = orvtest::ReadFile(f.path);
        if (b.size() > 2000) b.resize(2000);
        if (!b.empty()) headers.push_back(b);
    }
    // Headers each detector accepts once its first byte is right, from
    // signatures of the families whose sets are narrow.
    using orvtest::Lit;
    for (const orvtest::Bytes &b :
         {Lit("BM\x46\0\0\0\0\0\0\0"), Lit("GIF89a\x01\0\x01\0\0"), Lit("8BPS\0\x01\0\0"),
          Lit("II\x2A\0\x08\0\0\0"), Lit("MM\0\x2A\0\0\0\x08"), Lit("RIFF\0\0\0\0VKP5"), Lit("%PDF-1.1\n"),
          Lit("123 4 "), Lit("AC1009.."), Lit("(DWF V00.30)"), Lit("srcdocid:x"), Lit("SHOW"), Lit("HGB1"),
          Lit("HGB3"), Lit("Falc"), Lit("tplt"), Lit("smbl"), Lit("\x01\xFF\0\x04\x03\0\0\x02"),
          Lit("\x01\x12\0\x04")}) {
        headers.push_back(b);
    }
    headers.push_back(orvtest::Bytes(40, 0xFF));
    int excluded = 0;
    for (int slot = 0; slot < orv::kFamilySlotCount; ++slot) {
        const orv::FamilySlot &s = orv::kFamilyTable[slot];
        if (s.kind != orv::DetectorKind::Header) continue;
        for (int b = 0; b < 256; ++b) {
            if (s.first.Has(static_cast<uint8_t>(b))) continue;
            ++excluded;
            for (orvtest::Bytes h : headers) {
                h[0] = static_cast<uint8_t>(b);
                ASSERT_EQ(s.header(orv::HeaderView(h.data(), static_cast<int32_t>(h.size()))), 0)
                    << "slot " << slot << ", first byte " << b;
            }
        }
    }
    EXPECT_GT(excluded, 0);
}

// The built-in list walked with and without an observer: both must answer
// alike on every file.
class Silent : public orv::WalkObserver {
public:
    void OnSource(int32_t, int32_t) override {}
    void OnStep(const orv::WalkStep &) override {}
};

TEST(DefaultWalk, AnswersAsTheGeneralWalkOnEveryCorpusFile) {
    const auto files = orvtest::CorpusManifest();
    if (files.empty()) GTEST_SKIP() << "no corpus";
    // The built-in list's bytes given as a caller's own: walked as any list.
    const std::vector<uint8_t> copy(orv::kDefaultTypeList.begin(), orv::kDefaultTypeList.end());
    for (const auto &f : files) {
        Silent silent;
        const uint16_t unwatched = orv::IdentifyDefault(f.path.c_str(), nullptr, nullptr);
        EXPECT_EQ(unwatched, orv::IdentifyDefault(f.path.c_str(), nullptr, nullptr, &silent)) << f.path;
        const uint16_t index = orv::Identify(f.path.c_str(), copy.data(), orv::kDefaultTypeListLength, nullptr,
                                             nullptr);
        EXPECT_EQ(unwatched, orv::DefaultTypeCode(index == orv::kNoMatch ? -1 : index)) << f.path;
    }
    // And without a header: only the Stream-kind records run.
    orvtest::TempFile empty(orvtest::Bytes{});
    Silent silent;
    EXPECT_EQ(orv::IdentifyDefault(empty.path(), nullptr, nullptr),
              orv::IdentifyDefault(empty.path(), nullptr, nullptr, &silent));
}

}  // namespace
