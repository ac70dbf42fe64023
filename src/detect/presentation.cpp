// SPDX-License-Identifier: MIT
// Presentations: plain files marked by a magic number, and compound
// documents told apart by which stream they hold and its first bytes.

#include "compound/compound_file.h"
#include "detect/detectors.h"
#include "stream/bytes.h"
#include "stream/typed_reads.h"

namespace orv {

namespace {

// The magic in either byte order: 0B AD DE ED or ED DE AD 0B.
bool IsMagic(uint32_t value) { return value == 0xEDDEAD0B || value == 0x0BADDEED; }

// Four bytes from the source; those that do not arrive count as zero.
uint32_t ReadLe32ZeroFilled(ByteStream *stream) {
    uint8_t b[4];
    StreamReadZeroFilled(stream, b, 4);
    return LoadLe32(b);
}

// The compound-document variants: the first of the three streams that exists
// decides.
uint16_t CompoundSubtype(Probe &probe) {
    CompoundStream s;
    if (probe.Open(DocStream::DualStorage, &s)) return 8;

    if (probe.Open(DocStream::PowerPointDocument, &s)) {
        uint16_t values[2];
        if (StreamReadShorts(&s, values, 2) != 2) return 0;
        if (values[0] == 3 && values[1] == 0) return 7;
        return values[1] == 1000 ? 8 : 0;
    }

    if (probe.Open(DocStream::Pp40, &s)) {
        StreamSeek(&s, 4, ORV_SEEK_CUR);
        uint32_t version;
        return StreamReadLongs(&s, &version, 1) == 1 && version == 0x04000000 ? 5 : 4;
    }
    return 0;
}

}  // namespace

uint16_t DetectPresentation(Probe &probe) {
    // Needed: the magic or a compound document in the first 4 bytes read
    // below.
    const HeaderView known = probe.known();
    if (known.has(0, 4) && !IsMagic(known.le32(0)) && !HasCompoundPrefix(known.data(), known.size())) return 0;
    ByteStream *stream = probe.stream();
    StreamSeek(stream, 0, ORV_SEEK_END);
    StreamSeek(stream, 0, ORV_SEEK_SET);
    const uint32_t magic = ReadLe32ZeroFilled(stream);
    if (IsMagic(magic)) {
        const uint32_t second = ReadLe32ZeroFilled(stream);
        return second == 3 || second == 0x03000000 ? 3 : 2;
    }
    if (magic != LoadLe32(kCompoundSignature)) return 0;
    return probe.Compound() != nullptr ? CompoundSubtype(probe) : 0;
}

}  // namespace orv
