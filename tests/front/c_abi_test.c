// SPDX-License-Identifier: MIT
/* The public header compiles as C and the shared library answers through it. */
#include <stdio.h>
#include <string.h>

#include "orvtype/orvtype.h"

// Identifies an eight-byte PNG signature from plain C and returns 1 with a message on stderr at
// the first failed check, else 0.
int main(void) {
    static const unsigned char png[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    ORVMemorySource source = {png, sizeof png};
    uint16_t code = ORVGetFileType(NULL, "", &source, NULL);
    // Two records, each a little-endian length of 4 and a code: 0x6B00, then 0x6800, so the PNG
    // matches at index 1.
    static const unsigned char list[8] = {4, 0, 0x00, 0x6B, 4, 0, 0x00, 0x68};
    uint16_t index = ORVGetFileTypeInstalled(NULL, NULL, list, sizeof list, &source, NULL);
    uint16_t none = ORVGetFileType(NULL, NULL, NULL, NULL);
    const char *name = ORVGetTypeName(code);
    const char *mime = ORVGetTypeMime(code);
    // The NULL tests come first because strcmp must not receive a null pointer.
    if (name == NULL || mime == NULL || strcmp(mime, "image/png") != 0 || ORVGetTypeName(ORV_NO_MATCH) != NULL) {
        fprintf(stderr, "name or media type of %04X missing\n", code);
        return 1;
    }
    if (code != 0x6800 || index != 1 || none != ORV_NO_MATCH) {
        fprintf(stderr, "code %04X index %u none %04X\n", code, index, none);
        return 1;
    }
    // Fails when the header compiled against and the library loaded differ in version.
    if (ORVGetVersion() != ORVTYPE_VERSION_NUMBER) {
        fprintf(stderr, "library version %u, header %u\n", ORVGetVersion(), ORVTYPE_VERSION_NUMBER);
        return 1;
    }
    return 0;
}
