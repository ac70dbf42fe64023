// SPDX-License-Identifier: MIT
// Identification of one input through the library's description, with the
// walk of the type list recorded when --explain asks for it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "files.h"
#include "input.h"
#include "options.h"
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

// A member of an archive (-z), in the order read, nested ones after the
// archive that holds them.
struct Member {
    std::vector<std::string> container;  // the chain of archives, the input first
    std::string name;                    // the member's name in the last archive; empty: the archive itself
    std::string error;                   // not empty: not identified, and why
    std::string limit;                   // not empty: identified, but not looked inside, and why
    bool spooled = false;                // held in a temporary file, past the bytes kept in memory
    uint16_t code = 0xFFFF;
    uint16_t index = 0xFFFF;  // with a caller list: the record's index
    ORVDescription description{};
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

// Where -z's rows go, one at a time as the walk reads them.
class MemberSink {
public:
    virtual ~MemberSink() = default;
    // False: the walk stops here (the row could not be kept).
    virtual bool Put(const Member &member) = 0;
};

// Identifies the input; with -z its members go to `sink`.
Outcome IdentifyInput(const Input &input, const TypeList &list, const Options &options, MemberSink &sink);

// Bytes to look inside: `data` in memory, or with `file` open, `size` bytes
// of it from `base`.
struct ByteSource {
    const uint8_t *data;
    FileRef file;
    int64_t base;
    int64_t size;
};

// -z: the members of the archive in `source` (cli/archive.cpp), named under
// `display`, to `sink`; nothing when it is not one.
void LookInsideBytes(const ByteSource &source, const std::string &display, const TypeList &list,
                     const Options &options, MemberSink &sink);

}  // namespace cli
