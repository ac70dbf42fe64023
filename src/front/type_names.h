// SPDX-License-Identifier: MIT
// Names and media types of the type codes, from the family records
// (front/families.h), behind ORVGetTypeName and ORVGetTypeMime.
#pragma once

#include <cstdint>

namespace orv {

struct TypeName {
    uint16_t code;     // a family (low byte 0) or one subtype of it
    const char *name;  // short English description
    const char *mime;  // registered or customary media type, or null
    // Family entries only (null on a subtype's): a short lowercase
    // identifier and the usual extensions without the dot, as a list (see
    // Family::ext), or null.
    const char *id;
    const char *ext;
};

// The entry of `code`, else the entry of its family, else null. 0xFFFF has
// none.
const TypeName *TypeNameFind(uint16_t code);

// The entry of the family of `code` (its low byte cleared), or null.
const TypeName *TypeFamilyFind(uint16_t code);

}  // namespace orv
