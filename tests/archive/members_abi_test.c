// SPDX-License-Identifier: MIT
// liborvtype-archive through its public header only, as a C host links it:
// rows of memory and of a descriptor, a row smaller than the walk's, the
// options' range, and the descriptor's offset left where it was.
#include <orvtype/orvtype_archive.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int failures = 0;
#define CHECK(c)                                                      \
  do {                                                                \
    if (!(c)) {                                                       \
      fprintf(stderr, "%s:%d: failed: %s\n", __FILE__, __LINE__, #c); \
      ++failures;                                                     \
    }                                                                 \
  } while (0)

// A ustar of one member, "a.txt" holding a line of text, with its end blocks.
static size_t Tar(unsigned char *out) {
    static const char text[] = "plain words\n";
    memset(out, 0, 2048);
    strcpy((char *)out, "a.txt");
    strcpy((char *)out + 100, "0000644");
    strcpy((char *)out + 108, "0000000");
    strcpy((char *)out + 116, "0000000");
    snprintf((char *)out + 124, 12, "%011o", (unsigned)strlen(text));
    strcpy((char *)out + 136, "00000000000");
    out[156] = '0';
    memcpy(out + 257,
           "ustar\0"
           "00",
           8);
    memset(out + 148, ' ', 8);
    unsigned sum = 0;
    for (int i = 0; i < 512; ++i) sum += out[i];
    snprintf((char *)out + 148, 8, "%06o", sum);
    memcpy(out + 512, text, strlen(text));
    return 2048;
}

static void OneText(ORVMemberWalk *w) {
    ORVMember m = {.size = sizeof m};
    CHECK(ORVMembersNext(w, &m) == 1);
    CHECK(m.chainLength == 0 && m.name != NULL && strcmp(m.name, "a.txt") == 0);
    CHECK(m.error == NULL && m.limit == NULL && m.answer == 0x1200);
    CHECK(m.description != NULL && strcmp(m.description->format, "text") == 0);
    CHECK(ORVMembersNext(w, &m) == 0);
    ORVMembersClose(w);
}

int main(void) {
    unsigned char tar[2048];
    const size_t size = Tar(tar);
    CHECK(ORVGetTypeName(0x6800) != NULL);  // the library the walk calls is the host's too
    OneText(ORVMembersOpenMemory(tar, size, NULL));

    // A descriptor: read with positioned reads only.
    char path[] = "/tmp/orvtype-abi-XXXXXX";
    const int fd = mkstemp(path);
    CHECK(fd >= 0 && write(fd, tar, size) == (ssize_t)size);
    unlink(path);
    lseek(fd, 7, SEEK_SET);
    OneText(ORVMembersOpenDescriptor(fd, 0, -1, NULL));
    CHECK(lseek(fd, 0, SEEK_CUR) == 7);
    close(fd);

    // A host that knows fewer fields gets those and nothing past them.
    ORVMember small;
    memset(&small, 0xAB, sizeof small);
    small.size = offsetof(ORVMember, error);
    ORVMemberWalk *w = ORVMembersOpenMemory(tar, size, NULL);
    CHECK(ORVMembersNext(w, &small) == 1 && strcmp(small.name, "a.txt") == 0);
    CHECK(small.answer == 0xABAB);
    ORVMembersClose(w);

    // Cut in the member's data: its row, then the archive's own.
    ORVMember m = {.size = sizeof m};
    w = ORVMembersOpenMemory(tar, 520, NULL);
    CHECK(ORVMembersNext(w, &m) == 1 && m.error != NULL && strcmp(m.error, "cannot read (cut short)") == 0);
    CHECK(ORVMembersNext(w, &m) == 1 && m.name == NULL && strcmp(m.error, "damaged archive (cut short)") == 0);
    CHECK(ORVMembersNext(w, &m) == 0);
    ORVMembersClose(w);

    // Options out of range; plain data has no row.
    ORVMembersOptions deep = {.size = sizeof deep, .depth = ORV_MEMBERS_MAX_DEPTH + 1};
    CHECK(ORVMembersOpenMemory(tar, size, &deep) == NULL);
    w = ORVMembersOpenMemory("plain words\n", 12, NULL);
    CHECK(ORVMembersNext(w, &m) == 0);
    ORVMembersClose(w);
    ORVMembersClose(NULL);
    if (failures == 0) puts("members ABI: ok");
    return failures == 0 ? 0 : 1;
}
