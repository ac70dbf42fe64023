// SPDX-License-Identifier: MIT
/*
 * The WebAssembly face of the library: a memory source and a host-read source
 * for the JavaScript wrapper, which cannot build C structures or pass 64-bit
 * callback arguments itself. Everything else is the library's own C ABI.
 */
#include <stddef.h>
#include <stdint.h>

#include "orvtype/orvtype.h"

#define EXPORT(name) __attribute__((export_name(name)))

/* Supplied by the wrapper: copies up to `count` bytes of the host's source at
 * `position` to `destination`; returns the count delivered, or -1. */
__attribute__((import_module("orvtype"), import_name("readAt"))) extern int32_t orv_host_read(int32_t position,
                                                                                              void *destination,
                                                                                              int32_t count);

typedef struct HostSource {
    int64_t size;
    int64_t position;
} HostSource;

/* A file-like source over orv_host_read: seeks are bounded below only, reads
 * past the end deliver nothing. */
static uint64_t HostCallback(uint64_t handle, uint32_t operation, void *data, uint32_t count) {
    HostSource *source = (HostSource *)(uintptr_t)handle;
    switch (operation) {
        case ORV_OP_OPEN: return handle;
        case ORV_OP_READ: {
            int32_t wanted = count > INT32_MAX ? INT32_MAX : (int32_t)count;
            if (source->position > INT32_MAX) return 0;
            int32_t n = orv_host_read((int32_t)source->position, data, wanted);
            if (n < 0) return (uint64_t)-1;
            source->position += n;
            return (uint64_t)n;
        }
        case ORV_OP_SEEK: {
            int64_t base;
            switch (count) {
                case ORV_SEEK_SET: base = 0; break;
                case ORV_SEEK_CUR: base = source->position; break;
                case ORV_SEEK_END: base = source->size; break;
                default: return (uint64_t)-1;
            }
            int64_t target = base + *(const int32_t *)data;
            if (target < 0 || target > INT32_MAX) return (uint64_t)-1;
            source->position = target;
            return (uint64_t)target;
        }
        case ORV_OP_CLOSE: return 0;
        default: return (uint64_t)-1;
    }
}

EXPORT("identifyMemory")
uint32_t IdentifyMemory(const void *data, uint32_t size) {
    ORVMemorySource source = {data, size};
    return ORVGetFileType(NULL, "", &source, NULL);
}

EXPORT("identifyMemoryInstalled")
uint32_t IdentifyMemoryInstalled(const void *data, uint32_t size, const void *list, int32_t listLength) {
    ORVMemorySource source = {data, size};
    return ORVGetFileTypeInstalled(NULL, "", list, listLength, &source, NULL);
}

/* The host's source of `size` bytes (a file's length, capped at INT32_MAX). */
EXPORT("identifyHost")
uint32_t IdentifyHost(int32_t size) {
    HostSource source = {size, 0};
    return ORVGetFileType(NULL, "", &source, HostCallback);
}

EXPORT("typeName")
const char *TypeName(uint32_t code) { return ORVGetTypeName((uint16_t)code); }

EXPORT("typeMime")
const char *TypeMime(uint32_t code) { return ORVGetTypeMime((uint16_t)code); }
