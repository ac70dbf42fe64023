// SPDX-License-Identifier: MIT
// Identification of a memory source, through the built-in list and through a
// host list taken from the input's tail (records of any length and code).
// Built with the allocation hook, it also makes one allocation, chosen by
// the tail, fail, and checks that no block outlives a call.
#include <cstring>
#include <vector>

#include "front/family_table.h"
#include "fuzz_common.h"
#include "orvtype/orvtype.h"
#include "platform/memory_fault.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const int64_t live0 = orvfuzz::LiveBlocks();
#ifdef ORV_FAULT_INJECTION
    orv::MemFaultArm(0);
#endif
    // The whole input as the source, through the built-in list.
    ORVMemorySource whole{size != 0 ? data : nullptr, static_cast<uint32_t>(size)};
    const uint16_t code = ORVGetFileType(nullptr, "", &whole, nullptr);
    orvfuzz::Check(code == ORV_NO_MATCH || orvfuzz::IsDefaultCode(code), "answer not in the list");
    orvfuzz::CheckNothingLive(live0);
    orvfuzz::Split in = orvfuzz::SplitInput(data, size);

#ifdef ORV_FAULT_INJECTION
    // One of the allocations of that call fails, chosen by the tail.
    const uint64_t calls = orv::MemFaultCountsGet().calls;
    if (calls != 0 && in.controlSize >= 2) {
        const uint64_t k = 1 + (in.control[0] | in.control[1] << 8) % calls;
        orv::MemFaultArm(k);
        const uint16_t faulted = ORVGetFileType(nullptr, "", &whole, nullptr);
        orvfuzz::Check(orv::MemFaultCountsGet().failed == 1, "the chosen allocation was not made");
        orv::MemFaultArm(0);
        orvfuzz::Check(faulted == ORV_NO_MATCH || orvfuzz::IsDefaultCode(faulted), "answer not in the list");
        orvfuzz::CheckNothingLive(live0);
    }
#endif

    // The same bytes through the built-in list passed as a host list give the
    // record whose code that was.
    const uint16_t index = ORVGetFileTypeInstalled(nullptr, nullptr, orv::kDefaultTypeList.data(),
                                                   orv::kDefaultTypeListLength, &whole, nullptr);
    orvfuzz::Check(index == ORV_NO_MATCH ? code == ORV_NO_MATCH
                                         : index < orv::kDefaultTypeCount && orv::DefaultTypeCode(index) == code,
                   "host list and built-in list disagree");
    orvfuzz::CheckNothingLive(live0);

    // A host list from the tail over the bytes before it. The list is copied
    // to a block of its own size, so that any read past it is caught.
    std::vector<uint8_t> list(in.control, in.control + in.controlSize);
    ORVMemorySource source{in.sourceSize != 0 ? in.source : nullptr, static_cast<uint32_t>(in.sourceSize)};
    const uint16_t got = ORVGetFileTypeInstalled(nullptr, "", list.empty() ? nullptr : list.data(),
                                                 static_cast<int32_t>(list.size()), &source, nullptr);
    // An index names a record whose head lies inside the list, reached by
    // records of nonzero length that each lie inside it.
    if (got != ORV_NO_MATCH) {
        size_t offset = 0;
        for (uint16_t i = 0; i < got; ++i) {
            orvfuzz::Check(offset + 4 <= list.size(), "index past the list");
            const size_t length = list[offset] | list[offset + 1] << 8;
            orvfuzz::Check(length != 0 && offset + length <= list.size(), "index past the end of the walk");
            offset += length;
        }
        orvfuzz::Check(offset + 4 <= list.size(), "index past the list");
    }
    orvfuzz::CheckNothingLive(live0);
    return 0;
}
