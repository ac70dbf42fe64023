// SPDX-License-Identifier: MIT
// Checks shared by the header detectors' tests: every prefix of a header fed
// to a detector in a buffer of exactly that size (so that a read past the end
// shows under the sanitizers), and the corpus files of a group's families.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "detect/detector.h"
#include "support/sources.h"

namespace orvtest {

// A buffer whose end abuts an inaccessible page: bytes placed in it end right
// before that page, so that a read past them faults in every build, not only
// under the sanitizers.
class GuardedBuffer {
public:
    explicit GuardedBuffer(size_t capacity);
    ~GuardedBuffer();
    GuardedBuffer(const GuardedBuffer &) = delete;
    GuardedBuffer &operator=(const GuardedBuffer &) = delete;
    size_t capacity() const { return capacity_; }
    // Copies n bytes flush against the guard page; returns where they start.
    const uint8_t *Place(const uint8_t *bytes, size_t n);

private:
    uint8_t *base_ = nullptr;
    size_t capacity_ = 0, mapped_ = 0;
};

// The detector over header[0, n) for n = 1 .. min(size, 2000), each prefix
// against a guard page; each prefix must also give the same answer when the
// rest of the header lies readable behind it (the answer depends only on the
// bytes the length covers).
void SweepPrefixes(orv::HeaderDetector detect, const Bytes &header);

// The detector over exactly these bytes, against a guard page.
uint16_t RunExact(orv::HeaderDetector detect, const Bytes &header);

// A row of a detector group's table of cases.
struct DetectorCase {
    const char *name;
    orv::HeaderDetector detect;
    Bytes header;
    uint16_t expected;
};

// Each case gives its result on exactly its bytes, and every prefix of it
// goes through SweepPrefixes.
void CheckCases(const std::vector<DetectorCase> &cases);

struct FamilyDetector {
    uint16_t family;  // low byte 0
    orv::HeaderDetector detect;
};

// For every corpus file, on its first 2000 bytes: a detector of the file's
// expected family must yield a result the expected record accepts; a
// detector of another family must not be accepted by any of its records that
// come before the expected record in the built-in list. The files of these
// families also have every prefix of their header run through every detector
// given. Returns how many files had an expected code of one of these
// families (0 when the corpus is absent). The codes ORVGetFileType gives for
// them are checked by the corpus test of the front end.
int CheckCorpus(std::initializer_list<FamilyDetector> detectors);

}  // namespace orvtest
