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

/* Supplied by the wrapper: copies `count` bytes of the host's source at
 * `position` to `destination` (the glue never asks past the size); returns
 * the count delivered, or -1. */
__attribute__((import_module("orvtype"), import_name("readAt"))) extern int32_t orv_host_read(int32_t position,
                                                                                              void *destination,
                                                                                              int32_t count);

/* The wrapper reads descriptions at these offsets (wasm32). */
_Static_assert(sizeof(ORVDescription) == 56, "ORVDescription layout");
_Static_assert(offsetof(ORVDescription, code) == 4 && offsetof(ORVDescription, origin) == 6 &&
                   offsetof(ORVDescription, opened) == 8 && offsetof(ORVDescription, format) == 16 &&
                   offsetof(ORVDescription, name) == 20 && offsetof(ORVDescription, mime) == 24 &&
                   offsetof(ORVDescription, extension) == 28 && offsetof(ORVDescription, charset) == 32 &&
                   offsetof(ORVDescription, reason) == 36 && offsetof(ORVDescription, error) == 40 &&
                   offsetof(ORVDescription, strength) == 44 && offsetof(ORVDescription, familyCode) == 46 &&
                   offsetof(ORVDescription, familyName) == 48 && offsetof(ORVDescription, extensions) == 52,
               "ORVDescription layout");

typedef struct HostSource {
    int32_t size;
    int32_t position;
} HostSource;

/*
 * The host's bytes, behaving exactly as the library's memory source over
 * them: reads deliver what lies between the position and the size, a seek
 * from the start or the current position stays within [0, size], one from
 * the end within [0, INT32_MAX]. The size itself is the host's claim, which
 * the library does not measure, so its conditions on a measured size do not
 * apply: the wrapper sends only sources larger than any size those look at.
 * The C++ hosts share one adapter (orvtype::StreamCallback in
 * orvtype_static.h); this one is C, built alone for the page, and reads
 * through the page's import orv_host_read, so it stays its own.
 */
static uint64_t HostCallback(uint64_t handle, uint32_t operation, void *data, uint32_t count) {
    HostSource *source = (HostSource *)(uintptr_t)handle;
    switch (operation) {
        case ORV_OP_OPEN: return handle;
        case ORV_OP_READ: {
            if (count == 0 || source->position >= source->size) return 0;
            const int32_t available = source->size - source->position;
            const int32_t wanted = count < (uint32_t)available ? (int32_t)count : available;
            const int32_t n = orv_host_read(source->position, data, wanted);
            if (n < 0) return (uint64_t)-1;
            source->position += n;
            return (uint64_t)n;
        }
        case ORV_OP_SEEK: {
            const int32_t offset = *(const int32_t *)data;
            if (count == ORV_SEEK_CUR && offset == 0) return (uint64_t)source->position;
            int64_t target;
            switch (count) {
                case ORV_SEEK_SET: target = offset; break;
                case ORV_SEEK_CUR: target = (int64_t)source->position + offset; break;
                case ORV_SEEK_END: target = (int64_t)source->size + offset; break;
                default: return (uint64_t)-1;
            }
            const int64_t limit = count == ORV_SEEK_END ? INT32_MAX : source->size;
            if (target < 0 || target > limit) return (uint64_t)-1;
            source->position = (int32_t)target;
            return (uint64_t)target;
        }
        case ORV_OP_CLOSE: return 0;
        default: return (uint64_t)-1;
    }
}

/* One call over a source: ORVDescribe when `out` is given, else the list's
 * identification (`installed`: the caller's list, else the built-in one). */
static uint32_t Run(void *context, ORVStreamCallback callback, int32_t installed, const void *list,
                    int32_t listLength, ORVDescription *out) {
    if (out != NULL) {
        out->size = sizeof *out;
        return ORVDescribe(NULL, "", installed ? list : NULL, listLength, context, callback, out);
    }
    if (installed) return ORVGetFileTypeInstalled(NULL, "", list, listLength, context, callback);
    return ORVGetFileType(NULL, "", context, callback);
}

/* The `size` bytes at `data`, as the library's memory source. */
EXPORT("runMemory")
uint32_t RunMemory(const void *data, uint32_t size, int32_t installed, const void *list, int32_t listLength,
                   ORVDescription *out) {
    ORVMemorySource source = {data, size};
    return Run(&source, NULL, installed, list, listLength, out);
}

/* The host's source of `size` bytes (at most INT32_MAX: a memory source's
 * view of a larger block). */
EXPORT("runHost")
uint32_t RunHost(int32_t size, int32_t installed, const void *list, int32_t listLength, ORVDescription *out) {
    HostSource source = {size < 0 ? 0 : size, 0};
    return Run(&source, HostCallback, installed, list, listLength, out);
}

EXPORT("typeName")
const char *TypeName(uint32_t code) { return ORVGetTypeName((uint16_t)code); }

EXPORT("typeMime")
const char *TypeMime(uint32_t code) { return ORVGetTypeMime((uint16_t)code); }

EXPORT("version")
uint32_t Version(void) { return ORVGetVersion(); }
