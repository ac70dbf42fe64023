#include "support/detector_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "front/family_table.h"

namespace orvtest {

namespace {
constexpr size_t kHeaderMax = 2000;

bool RecordAccepts(uint16_t record, uint16_t result) {
    return result != 0 && ((record & 0xFF) == 0 || (record & 0xFF) == result);
}
}  // namespace

const uint8_t *GuardedBuffer::Place(const uint8_t *bytes, size_t n) {
    if (n > capacity_) throw std::length_error("header larger than the guarded buffer");
    uint8_t *start = base_ + capacity_ - n;
    if (n > 0) std::memcpy(start, bytes, n);
    return start;
}

uint16_t RunExact(orv::HeaderDetector detect, const Bytes &header) {
    static thread_local GuardedBuffer guarded(1 << 16);
    if (header.size() > guarded.capacity()) {
        auto copy = std::make_unique<uint8_t[]>(header.size());
        std::copy(header.begin(), header.end(), copy.get());
        return detect(orv::HeaderView(copy.get(), static_cast<int32_t>(header.size())));
    }
    const uint8_t *start = guarded.Place(header.data(), header.size());
    return detect(orv::HeaderView(header.empty() ? nullptr : start, static_cast<int32_t>(header.size())));
}

void SweepPrefixes(orv::HeaderDetector detect, const Bytes &header) {
    const size_t top = std::min(header.size(), kHeaderMax);
    for (size_t n = 1; n <= top; ++n) {
        const uint16_t alone = RunExact(detect, Bytes(header.begin(), header.begin() + static_cast<long>(n)));
        ASSERT_EQ(detect(orv::HeaderView(header.data(), static_cast<int32_t>(n))), alone)
            << "prefix of " << n << " bytes: the answer changes with the bytes after it";
    }
}

int CheckCorpus(std::initializer_list<FamilyDetector> detectors) {
    int ownFiles = 0;
    for (const CorpusEntry &entry : CorpusManifest()) {
        SCOPED_TRACE(entry.path);
        Bytes file = ReadFile(entry.path);
        Bytes header(file.begin(), file.begin() + std::min(file.size(), kHeaderMax));
        if (header.empty()) continue;
        int expectedIndex = orv::kDefaultTypeCount;
        for (int i = 0; i < orv::kDefaultTypeCount; ++i)
            if (orv::DefaultTypeCode(i) == entry.expected) {
                expectedIndex = i;
                break;
            }
        bool own = false;
        for (const FamilyDetector &d : detectors) {
            const uint16_t result = RunExact(d.detect, header);
            for (int i = 0; i < orv::kDefaultTypeCount; ++i) {
                const uint16_t record = orv::DefaultTypeCode(i);
                if ((record & 0xFF00) != d.family) continue;
                if (i < expectedIndex) {
                    EXPECT_FALSE(RecordAccepts(record, result))
                        << "family " << std::hex << d.family << " result " << result << " taken by record "
                        << record << " before expected " << entry.expected;
                } else if (i == expectedIndex) {
                    EXPECT_TRUE(RecordAccepts(record, result))
                        << "family " << std::hex << d.family << " result " << result;
                }
            }
            if ((entry.expected & 0xFF00) == d.family) own = true;
        }
        if (own) {
            ++ownFiles;
            for (const FamilyDetector &d : detectors) SweepPrefixes(d.detect, header);
        }
    }
    return ownFiles;
}

void CheckCases(const std::vector<DetectorCase> &cases) {
    for (const DetectorCase &c : cases) {
        EXPECT_EQ(RunExact(c.detect, c.header), c.expected) << c.name;
        SweepPrefixes(c.detect, c.header);
    }
}

}  // namespace orvtest
