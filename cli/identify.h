// SPDX-License-Identifier: MIT
// Identification of one input through the library's description, with the
// walk of the type list recorded when --explain asks for it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "input.h"
#include "orvtype/orvtype.h"
#include "orvtype/orvtype_static.h"

namespace cli {

// The type list an input is identified against: the built-in one, or the
// caller's codes as 4-byte records.
struct TypeList {
    bool builtIn = true;
    std::vector<uint16_t> codes;  // the caller's codes
    std::vector<uint8_t> bytes;   // the caller's records

    static TypeList FromCodes(const std::vector<uint16_t> &codes);
};

struct Explanation {
    bool opened = false;  // the source was opened and the walk ran
    int32_t size = 0;
    int32_t headerLength = 0;
    std::vector<ORVWalkStep> steps;
    bool incomplete = false;              // steps were lost for want of memory
    uint32_t end = ORV_WALK_END_OF_LIST;  // why the walk ended (ORV_WALK_...)
    int32_t lastIndex = -1;               // the last record tested, or -1
};

struct Outcome {
    std::string error;             // not empty: the input could not be read, and why
    std::string action;            // what failed, when not in `error`: "cannot open"
    std::string note;              // not empty: skipped on purpose, and why (no line, no effect on the status)
    uint16_t code = 0xFFFF;        // the type code, 0xFFFF when nothing matched
    uint16_t index = 0xFFFF;       // with a caller list: the record's index
    ORVDescription description{};  // what the library names the source
    Explanation explanation;       // filled with --explain
};

Outcome IdentifyInput(const Input &input, const TypeList &list, bool explain);

}  // namespace cli
