// SPDX-License-Identifier: MIT
// Identification of one input through the library's description, with the
// walk of the type list recorded when --explain asks for it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "front/driver.h"
#include "orvtype/orvtype.h"
#include "paths.h"

namespace cli {

// The type list an input is identified against: the built-in one, or the
// caller's codes as 4-byte records.
struct TypeList {
    bool builtIn = true;
    std::vector<uint16_t> codes;  // the caller's codes
    std::vector<uint8_t> bytes;   // the caller's records

    static TypeList FromCodes(const std::vector<uint16_t> &codes);
    const uint8_t *data() const;
    int32_t length() const;
};

struct Explanation {
    bool opened = false;  // the source was opened and the walk ran
    int32_t size = 0;
    int32_t headerLength = 0;
    std::vector<orv::WalkStep> steps;
    bool incomplete = false;  // steps were lost for want of memory
};

struct Outcome {
    std::string error;             // not empty: the input could not be read, and why
    std::string action;            // what failed, when not in `error`: "cannot open"
    uint16_t code = 0xFFFF;        // the type code, 0xFFFF when nothing matched
    uint16_t index = 0xFFFF;       // with a caller list: the record's index
    ORVDescription description{};  // what the library names the source
    Explanation explanation;       // filled with --explain
};

Outcome IdentifyInput(const Input &input, const TypeList &list, bool explain);

}  // namespace cli
