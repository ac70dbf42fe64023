#include "support/compound_fixtures.h"

namespace orvtest {

Bytes ReadSome(orv::ByteStream *stream, int32_t max) {
    Bytes b(static_cast<size_t>(max));
    const int32_t n = orv::StreamRead(stream, b.data(), max);
    b.resize(n < 0 ? 0 : static_cast<size_t>(n));
    return b;
}

bool OpenDocument::Read(const char *name, Bytes &out) const {
    out.clear();
    if (file == nullptr) return false;
    orv::ByteStream *s = orv::CompoundOpenStream(file, name);
    if (s == nullptr) return false;
    out = ReadSome(s);
    orv::StreamClose(s);
    return true;
}

}  // namespace orvtest
