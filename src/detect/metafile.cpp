// SPDX-License-Identifier: MIT
// Vector metafiles: CGM in its three encodings, and the suite's binary
// metafile.
#include <cstdint>

#include "detect/detectors.h"
#include "detect/header_view.h"

namespace orv {

namespace {

// A binary CGM element header: a big-endian word of class (4 bits), id
// (7 bits) and parameter length (5 bits). Length 31 is the long form, whose
// next word is the length with all 16 bits, so a set partition flag makes it
// huge. A long-form length of 2000 or more marks the element invalid.
struct CgmElement {
    bool inside;  // the whole element header lies in the header bytes
    uint32_t elementClass;
    uint32_t id;
    int64_t next;  // offset of the following element
};

constexpr uint32_t kCgmInvalid = 65535;

CgmElement CgmReadElement(const HeaderView &h, int64_t offset) {
    CgmElement e{false, kCgmInvalid, kCgmInvalid, offset};
    if (!h.has(offset, 2)) return e;
    const uint16_t word = h.be16(offset);
    int64_t length = word & 0x1F;
    int64_t headerSize = 2;
    e.elementClass = word >> 12;
    e.id = (word >> 5) & 0x7F;
    if (length == 31) {
        if (!h.has(offset, 4)) return e;
        length = h.be16(offset + 2);
        headerSize = 4;
        if (length >= 2000) e.elementClass = e.id = kCgmInvalid;
    }
    e.inside = true;
    // Parameters are padded to an even length.
    e.next = offset + headerSize + length + (length & 1);
    return e;
}

// Highest element id allowed after BEGIN METAFILE, by class; the classes not
// listed (and invalid elements) are refused.
bool CgmAcceptedAfterBegin(const CgmElement &e) {
    struct Limit {
        uint32_t elementClass, highestId;
    };
    static constexpr Limit kLimits[] = {{0, 6}, {1, 23}, {2, 19}, {6, 1}, {7, 2}};
    for (const Limit &limit : kLimits)
        if (e.elementClass == limit.elementClass) return e.id <= limit.highestId;
    return false;
}

bool CgmIs(const CgmElement &e, uint32_t elementClass, uint32_t id) {
    return e.inside && e.elementClass == elementClass && e.id == id;
}

// The suite's binary metafile: its signature text, zero-padded to 32 bytes.
constexpr char kBinaryMetafileSignature[] = "{Nivra Binary Meta File}\0\0\0\0\0\0\0\0";

}  // namespace

// Binary CGM: BEGIN METAFILE (class 0, id 1), no-ops stepped over, then an
// element a metafile may start with. Clear text: BEGMF after spaces. Character
// encoding: "0 " then ESC, 7E or 9C.
uint16_t DetectCgm(HeaderView h) {

    const CgmElement first = CgmReadElement(h, 0);
    if (CgmIs(first, 0, 1)) {
        CgmElement e = first;
        do {
            e = CgmReadElement(h, e.next);
            if (!e.inside) return 0;
        } while (CgmIs(e, 0, 0));
        return CgmAcceptedAfterBegin(e) ? 1 : 0;
    }

    int64_t p = 0;
    while (h.at(p) == ' ') ++p;  // spaces only; a TAB is not skipped
    if (h.equalsNoCase(p, "BEGMF", 5)) return 1;

    if (h.size() >= 3 && h.at(0) == '0' && h.at(1) == ' ' && OneOf(h.at(2), {0x1B, 0x7E, 0x9C})) return 1;
    return 0;
}

// "cont" at 12, the signature at 20; the version byte at 72 gives the subtype.
uint16_t DetectBinaryMetafile(HeaderView h) {
    if (h.size() < 80) return 0;
    if (!h.equals(12, "cont")) return 0;
    if (!h.equals(20, kBinaryMetafileSignature)) return 0;
    switch (h.at(72)) {
        case '2': return 5;
        case '4': return 7;
        default: return 0;
    }
}

}  // namespace orv
