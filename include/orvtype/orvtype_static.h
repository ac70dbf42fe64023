// SPDX-License-Identifier: MIT
/*
 * orvtype, for static linking only: what a tool built with the library
 * itself may use beyond the C ABI of orvtype.h. Nothing here is exported
 * from the shared library, nor bound to its versions: these calls may change
 * in any release. Define ORVTYPE_STATIC_LINKING_ONLY before including this
 * header, and link the static library.
 *
 * The C++ part at the end (StreamCallback) is header-only and needs only
 * orvtype.h: one adapter of the callback protocol for the C++ hosts.
 */
#ifndef ORVTYPE_ORVTYPE_STATIC_H
#define ORVTYPE_ORVTYPE_STATIC_H

#include "orvtype/orvtype.h"

#if defined(ORVTYPE_STATIC_LINKING_ONLY)

#  ifdef __cplusplus
extern "C" {
#  endif

/* What the walk of a type list did with one record. */
typedef struct ORVWalkStep {
    uint16_t index;   /* the record's index in the list */
    uint16_t code;    /* the record's type code */
    int32_t offset;   /* the record's byte offset in the list */
    int32_t slot;     /* the family slot used (see ORVFamilySlotAt), or -1 */
    uint16_t result;  /* the detector's result (low 16 bits) */
    uint8_t called;   /* 0: no slot, or a header detector with no header */
    uint8_t accepted; /* 1: this record ends the walk with a match */
} ORVWalkStep;

/* Why the walk ended (ORVWalkWatch.end). */
/* clang-format off */
#define ORV_WALK_ACCEPTED    1u /* a record matched */
#define ORV_WALK_END_OF_LIST 2u /* no record's head left in the list */
#define ORV_WALK_LENGTH_ZERO 3u /* the last record tested had length 0 */
#define ORV_WALK_PAST_END    4u /* the last record tested reached past the list */
/* clang-format on */

/* Watches one identification; any function may be NULL. `source` comes once
 * the source is open, `step` once a record, `end` once after the walk (with
 * the last record tested, or -1 when none was). None comes when the source
 * could not be opened. The functions must not throw. */
typedef struct ORVWalkWatch {
    void *context;
    void (*source)(void *context, int32_t size, int32_t headerLength);
    void (*step)(void *context, const ORVWalkStep *step);
    void (*end)(void *context, uint32_t reason, int32_t lastIndex);
} ORVWalkWatch;

/* ORVDescribe, with the walk watched (watch NULL: ORVDescribe itself). */
uint16_t ORVDescribeWatched(void *reserved, const char *path, const void *list, int32_t listLength,
                            void *blockOrContext, ORVStreamCallback callback, ORVDescription *description,
                            const ORVWalkWatch *watch);

/* The family table, in the order the walk looks a family up. */
#  define ORV_INPUT_HEADER 0u /* the detector looks at the first bytes only */
#  define ORV_INPUT_STREAM 1u /* the detector reads the source */
typedef struct ORVFamilySlot {
    uint16_t family; /* a type code with the low byte 0 */
    uint8_t input;   /* ORV_INPUT_... */
    uint8_t used;    /* 0: a family's second slot, which the walk never uses */
} ORVFamilySlot;

int32_t ORVFamilySlotCount(void);
/* Fills `slot` and returns 1; 0 for an index out of range. */
int ORVFamilySlotAt(int32_t index, ORVFamilySlot *slot);

/* The built-in type list: its number of records, and record `index`'s code
 * (ORV_NO_MATCH out of range). */
int32_t ORVBuiltInTypeCount(void);
uint16_t ORVBuiltInTypeCode(int32_t index);

/* The length of the well-formed UTF-8 sequence at `at` in the `size` bytes
 * at `text` (no overlong form, surrogate or value above U+10FFFF), or 0. */
int32_t ORVUtf8Length(const void *text, int64_t size, int64_t at);

#  ifdef __cplusplus
}
#  endif

#endif /* ORVTYPE_STATIC_LINKING_ONLY */

#ifdef __cplusplus
#  include <stddef.h>

namespace orvtype {

/*
 * The callback protocol over a host's random-access source, for C++ hosts
 * (the tool, the tests, the bench). Pass the host's address as
 * blockOrContext and StreamCallback<Host> as the callback. Host provides
 *   bool Open(const char *path);          false declines the open
 *   int64_t ReadAt(int64_t at, void *to, uint32_t count);
 *                                         bytes read (fewer is allowed),
 *                                         0 at the end, -1 on failure
 *   int64_t Size();                       -1 when unknown
 *   void Close();
 *   int64_t position;                     kept here, 0 after an open
 * The host is its own handle: one open at a time. Positions and sizes reach
 * the library as signed 32-bit values, so both are held at 0x7FFFFFFF, as
 * the library's own file layer holds them.
 */
template <class Host>
uint64_t StreamCallback(uint64_t handleOrContext, uint32_t operation, void *data, uint32_t count) {
    const int64_t kMax = 0x7FFFFFFF;
    Host *host = reinterpret_cast<Host *>(handleOrContext);  // NOLINT(performance-no-int-to-ptr)
    switch (operation) {
        case ORV_OP_OPEN:
            if (!host->Open(static_cast<const char *>(data))) return 0;
            host->position = 0;
            return handleOrContext;
        case ORV_OP_READ: {
            const int64_t n = host->ReadAt(host->position, data, count);
            if (n < 0) return static_cast<uint64_t>(-1);
            host->position += n;
            return static_cast<uint64_t>(n);
        }
        case ORV_OP_SEEK: {
            const int64_t offset = *static_cast<const int32_t *>(data);
            int64_t base;
            switch (count) {
                case ORV_SEEK_SET: base = 0; break;
                case ORV_SEEK_CUR: base = host->position; break;
                case ORV_SEEK_END: base = host->Size(); break;
                default: return static_cast<uint64_t>(-1);
            }
            if (base < 0 || base + offset < 0) return static_cast<uint64_t>(-1);
            host->position = base + offset;
            return static_cast<uint64_t>(host->position > kMax ? kMax : host->position);
        }
        case ORV_OP_CLOSE: host->Close(); return 0;
        default: return static_cast<uint64_t>(-1);
    }
}

}  // namespace orvtype
#endif /* __cplusplus */

#endif /* ORVTYPE_ORVTYPE_STATIC_H */
