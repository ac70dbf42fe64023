// SPDX-License-Identifier: MIT
/*
 * orvtype-archive: the members of an archive or of compressed data, each
 * described as liborvtype describes a loose file with its bytes, archives
 * inside walked in turn. The walk reads through libarchive; it identifies
 * through liborvtype's ORVDescribe only.
 *
 * A walk is opened on a source, asked for one member at a time and closed:
 *
 *     ORVMemberWalk *w = ORVMembersOpenDescriptor(fd, 0, -1, NULL);
 *     ORVMember m = { .size = sizeof m };
 *     while (ORVMembersNext(w, &m) == 1) ...;
 *     ORVMembersClose(w);
 *
 * Members come in the order read, an archive's members after its own row.
 * The walk keeps its bounds per source: archives nested at most `depth`
 * deep; 1 GiB decompressed (member bytes, sparse holes, headers and skipped
 * entries alike); past 4 MiB decompressed, at most 1000 bytes decompressed
 * per byte of the source; 100,000 members; 64 MiB of the names the members'
 * rows carry (each row's chain and name). A member's bytes are held in memory
 * up to 4 MiB and the rest in an unlinked temporary file; sparse holes are
 * never written. Damage the format can show (a cut, a checksum or CRC that
 * does not match, a header that does not hold) gives, after the members read
 * so far, one row of the archive itself that says so.
 *
 * Every message is the walk's own words; none comes from libarchive. No
 * exception crosses this interface. Walks are independent: any number may
 * run at once on different threads, each used by one thread at a time.
 */
#ifndef ORVTYPE_ORVTYPE_ARCHIVE_H
#define ORVTYPE_ORVTYPE_ARCHIVE_H

#include <stddef.h>
#include <stdint.h>

#include "orvtype/orvtype.h"

#if defined(__GNUC__) && __GNUC__ >= 4
#  define ORV_ARCHIVE_API __attribute__((visibility("default")))
#else
#  define ORV_ARCHIVE_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The deepest nesting a walk takes, and the depth without options. */
#define ORV_MEMBERS_MAX_DEPTH 64u
#define ORV_MEMBERS_DEFAULT_DEPTH 4u

typedef struct ORVMembersOptions {
    uint32_t size;           /* sizeof(ORVMembersOptions) as the caller knows it */
    uint32_t depth;          /* 1 to ORV_MEMBERS_MAX_DEPTH; 0: the default */
    const void *list;        /* the type list, as ORVDescribe takes it; NULL: */
    int32_t listLength;      /*   the built-in list */
    const char *spoolFolder; /* where members past 4 MiB are held; NULL:
                                $TMPDIR, else /tmp */
    const char *sourceName;  /* the source's file name: compressed data that
                                keeps no name of its own is named after it,
                                without its last suffix ("x.cgm.gz" holds
                                "x.cgm"); NULL: "data" */
} ORVMembersOptions;

/*
 * One row of the walk. The caller sets `size` to sizeof(ORVMember) as it was
 * compiled; the walk fills the fields that lie wholly within it. Every
 * pointer stays valid until the next ORVMembersNext or ORVMembersClose on the
 * walk. Names are the archive's own bytes, zero-terminated (not always
 * UTF-8).
 */
typedef struct ORVMember {
    uint32_t size;
    uint32_t chainLength;     /* how many archives inside the source hold it */
    const char *const *chain; /* their names, outermost first */
    const char *name;         /* the member's name in the last archive of the
                                 chain; NULL: a row of that archive itself
                                 (the source's own when the chain is empty),
                                 which always has `error` */
    const char *error;        /* not NULL: not described, and why */
    const char *limit;        /* not NULL: described, not looked inside, and why */
    uint32_t spooled;         /* 1: held in a temporary file past 4 MiB */
    uint16_t answer;          /* ORVDescribe's result for its bytes: the code,
                                 or with a list the record's index */
    uint16_t reserved;
    const ORVDescription *description; /* with `error` NULL: what ORVDescribe
                                          filled (its own `size` says how much) */
} ORVMember;

/* Opaque: one walk over one source. */
typedef struct ORVMemberWalk ORVMemberWalk;

/*
 * Opens a walk over `length` bytes of the open descriptor `fd` from
 * `offset` (negative `length`: to its end), read with positioned reads only:
 * the descriptor's offset never moves, and it is never closed or reopened.
 * It must stay open until ORVMembersClose. `options` may be NULL. NULL when
 * the options are out of range or memory is short. The source is not read
 * before the first ORVMembersNext. POSIX only.
 */
ORV_ARCHIVE_API ORVMemberWalk *ORVMembersOpenDescriptor(int fd, int64_t offset, int64_t length,
                                                        const ORVMembersOptions *options);

/* As ORVMembersOpenDescriptor, over `size` bytes at `data`, read in place
 * until ORVMembersClose. */
ORV_ARCHIVE_API ORVMemberWalk *ORVMembersOpenMemory(const void *data, size_t size,
                                                    const ORVMembersOptions *options);

/*
 * The next row: 1 with `member` filled; 0 when the walk is over (a source
 * that is no archive and no compressed data has no row at all); -1 when the
 * walk cannot go on for want of memory (the rows given stand).
 */
ORV_ARCHIVE_API int ORVMembersNext(ORVMemberWalk *walk, ORVMember *member);

/* Ends the walk and frees all it holds (NULL is ignored). */
ORV_ARCHIVE_API void ORVMembersClose(ORVMemberWalk *walk);

#ifdef __cplusplus
}
#endif

#endif /* ORVTYPE_ORVTYPE_ARCHIVE_H */
