// Identification of a memory source, through the built-in list and through a
// host list taken from the input's tail (records of any length and code).
#include <cstring>
#include <vector>

#include "front/family_table.h"
#include "fuzz_common.h"
#include "orvtype/orvtype.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // The whole input as the source, through the built-in list.
    ORVMemorySource whole{size != 0 ? data : nullptr, static_cast<uint32_t>(size)};
    const uint16_t code = ORVGetFileType(nullptr, "", &whole, nullptr);
    orvfuzz::Check(code == ORV_NO_MATCH || orvfuzz::IsDefaultCode(code), "answer not in the list");

    // The same bytes through the built-in list passed as a host list give the
    // record whose code that was.
    const uint16_t index = ORVGetFileTypeInstalled(nullptr, nullptr, orv::kDefaultTypeList.data(),
                                                   orv::kDefaultTypeListLength, &whole, nullptr);
    orvfuzz::Check(index == ORV_NO_MATCH ? code == ORV_NO_MATCH
                                         : index < orv::kDefaultTypeCount &&
                                               orv::DefaultTypeCode(index) == code,
                   "host list and built-in list disagree");

    // A host list from the tail over the bytes before it. The list is copied
    // to a block of its own size, so that any read past it is caught.
    orvfuzz::Split in = orvfuzz::SplitInput(data, size);
    std::vector<uint8_t> list(in.control, in.control + in.controlSize);
    ORVMemorySource source{in.sourceSize != 0 ? in.source : nullptr, static_cast<uint32_t>(in.sourceSize)};
    const uint16_t got = ORVGetFileTypeInstalled(nullptr, "", list.empty() ? nullptr : list.data(),
                                                 static_cast<int32_t>(list.size()), &source, nullptr);
    // An index names a record whose head lies inside the list.
    orvfuzz::Check(got == ORV_NO_MATCH || static_cast<size_t>(got) * 4 + 4 <= list.size(),
                   "index past the list");
    return 0;
}
