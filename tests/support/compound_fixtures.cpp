// SPDX-License-Identifier: MIT
#include "support/compound_fixtures.h"

namespace orvtest {

// Empties `out` first. A read that fails still returns true with `out` empty, as ReadSome drops
// negative counts.
bool OpenDocument::Read(const char *name, Bytes &out) const {
    out.clear();
    if (file == nullptr) return false;
    orv::CompoundStream s;
    if (!orv::CompoundOpenStream(file, name, &s)) return false;
    out = ReadSome(&s);
    return true;
}

}  // namespace orvtest
