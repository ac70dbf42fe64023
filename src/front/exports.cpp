// SPDX-License-Identifier: MIT
// The C ABI. Nothing below throws: the library is built without exceptions
// crossing this boundary, and every failure is the no-match value.
#include "orvtype/orvtype.h"

#include "front/describe.h"
#include "front/driver.h"
#include "front/type_names.h"

extern "C" {

// Gives the accepted record's type code, not its index; ORVGetFileTypeInstalled returns an index.
// The unnamed first argument is ignored here and in the other entry points that take it.
ORV_API uint16_t ORVGetFileType(void *, const char *path, void *blockOrContext, ORVStreamCallback callback) {
    return orv::IdentifyDefault(path, blockOrContext, callback);
}

// The result is an index into the caller's own list, so the caller reads the code back from that
// record; 0xFFFF means no record accepted.
ORV_API uint16_t ORVGetFileTypeInstalled(void *, const char *path, const void *list, int32_t listLength,
                                         void *blockOrContext, ORVStreamCallback callback) {
    return orv::Identify(path, list, listLength, blockOrContext, callback);
}

ORV_API const char *ORVGetTypeName(uint16_t code) {
    const orv::TypeName *entry = orv::TypeNameFind(code);
    return entry != nullptr ? entry->name : nullptr;
}

// Null has two meanings: no entry for the code, or an entry without a media type. ORVGetTypeName
// tells them apart.
ORV_API const char *ORVGetTypeMime(uint16_t code) {
    const orv::TypeName *entry = orv::TypeNameFind(code);
    return entry != nullptr ? entry->mime : nullptr;
}

ORV_API uint16_t ORVDescribe(void *, const char *path, const void *list, int32_t listLength, void *blockOrContext,
                             ORVStreamCallback callback, ORVDescription *description) {
    // A local description gives Describe somewhere to write even when the caller passes null and
    // wants only the code.
    ORVDescription full;
    const uint16_t code = orv::Describe(path, list, listLength, blockOrContext, callback, full);
    if (description != nullptr) orv::DescriptionCopy(full, description);
    return code;
}

ORV_API uint32_t ORVGetVersion(void) { return ORVTYPE_VERSION_NUMBER; }

}  // extern "C"
