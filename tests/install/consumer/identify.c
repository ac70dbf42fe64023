// SPDX-License-Identifier: MIT
/* A consumer of the installed library: identifies FILE by path and through
 * memory, and exits 0 when both answers equal EXPECTED (hex). */
#include <stdio.h>
#include <stdlib.h>

#include <orvtype/orvtype.h>

int main(int argc, char **argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: %s FILE EXPECTED\n", argv[0]);
        return 2;
    }
    unsigned long expected = strtoul(argv[2], NULL, 16);
    uint16_t byPath = ORVGetFileType(NULL, argv[1], NULL, NULL);

    static unsigned char bytes[4096];
    FILE *f = fopen(argv[1], "rb");
    if (f == NULL) {
        perror(argv[1]);
        return 2;
    }
    size_t n = fread(bytes, 1, sizeof bytes, f);
    fclose(f);
    ORVMemorySource source = {bytes, (uint32_t)n};
    uint16_t byMemory = ORVGetFileType(NULL, "", &source, NULL);

    printf("%s: 0x%04X (memory 0x%04X), library %d.%d\n", argv[1], byPath, byMemory, ORVTYPE_VERSION_MAJOR,
           ORVTYPE_VERSION_MINOR);
    return byPath == expected && byMemory == expected ? 0 : 1;
}
