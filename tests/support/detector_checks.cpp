// SPDX-License-Identifier: MIT
#include "support/detector_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "front/family_table.h"
#include "support/pages.h"

#if defined(__SANITIZE_ADDRESS__)
#  include <sanitizer/asan_interface.h>
// Under AddressSanitizer the bytes before a placed header are poisoned too,
// so that a read before its start shows as well.
#  define ORV_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#  define ORV_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#  define ORV_POISON(address, size) ((void)(address), (void)(size))
#  define ORV_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

namespace orvtest {

namespace {
constexpr size_t kHeaderMax = 2000;

// Result 0 means no match. A record with low byte 0 takes any other result, else its low byte must
// equal the whole result: 0x0203 accepts 3 but not 4, 0x0200 accepts both.
bool RecordAccepts(uint16_t record, uint16_t result) {
    return result != 0 && ((record & 0xFF) == 0 || (record & 0xFF) == result);
}
}  // namespace

GuardedBuffer::GuardedBuffer(size_t capacity) {
    const size_t page = PageSize();
    // Rounds up to whole pages, at least one, so that the guard can start on a page boundary. With
    // 4096-byte pages, a capacity of 5000 becomes 8192.
    capacity_ = (std::max<size_t>(capacity, 1) + page - 1) / page * page;
    mapped_ = capacity_ + page;
    base_ = static_cast<uint8_t *>(PagesMap(mapped_));
    if (base_ == nullptr) throw std::runtime_error("no pages for a guarded buffer");
    if (!PagesGuard(base_ + capacity_, page)) throw std::runtime_error("no guard page");
}

GuardedBuffer::~GuardedBuffer() {
    // Poison left behind could outlive the mapping and hit whatever is mapped at these addresses
    // next.
    ORV_UNPOISON(base_, capacity_);
    PagesUnmap(base_, mapped_);
}

// The returned pointer holds these bytes only until the next call, which reuses the same pages.
const uint8_t *GuardedBuffer::Place(const uint8_t *bytes, size_t n) {
    if (n > capacity_) throw std::length_error("header larger than the guarded buffer");
    uint8_t *start = base_ + capacity_ - n;
    // A shorter header placed earlier may have poisoned bytes that this copy has to write.
    ORV_UNPOISON(base_, capacity_);
    // An empty vector's data() may be null, which memcpy must not be given even for zero bytes.
    if (n > 0) std::memcpy(start, bytes, n);
    ORV_POISON(base_, capacity_ - n);
    return start;
}

uint16_t RunExact(orv::HeaderDetector detect, const Bytes &header) {
    // Kept for the life of the thread, so that a sweep of up to 2000 prefixes maps its pages once.
    static thread_local GuardedBuffer guarded(1 << 16);
    if (header.size() > guarded.capacity()) {
        // A header too big for the guarded pages gets a heap block of exactly its size, where only
        // a sanitizer notices a read past the end.
        auto copy = std::make_unique<uint8_t[]>(header.size());
        std::copy(header.begin(), header.end(), copy.get());
        return detect(orv::HeaderView(copy.get(), static_cast<int32_t>(header.size())));
    }
    const uint8_t *start = guarded.Place(header.data(), header.size());
    // An empty header reaches the detector as a null pointer with length 0.
    return detect(orv::HeaderView(header.empty() ? nullptr : start, static_cast<int32_t>(header.size())));
}

void SweepPrefixes(orv::HeaderDetector detect, const Bytes &header) {
    const size_t top = std::min(header.size(), kHeaderMax);
    for (size_t n = 1; n <= top; ++n) {
        // The same length is run twice, once with nothing readable behind it and once with the
        // rest of the header there. Differing answers mean the detector looked past its length.
        const uint16_t alone = RunExact(detect, Bytes(header.begin(), header.begin() + static_cast<long>(n)));
        // A failed assertion leaves only this function, so the caller goes on with its next case
        // or file.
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
        // An expected code missing from the built-in list leaves the index at the count, so every
        // record of the given families must refuse the file.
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
                // A detector's result is judged only against records of its own family, as the
                // high byte is not part of what RecordAccepts compares.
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
