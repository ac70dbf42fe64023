// Presentations: plain files marked by a magic number, and compound
// documents told apart by which stream they hold and its first bytes.
#include "compound/compound_file.h"
#include "detect/detectors.h"
#include "detect/stream_reads.h"
#include "stream/typed_reads.h"

namespace orv {

namespace {

uint32_t Le32(const uint8_t *b) {
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
           static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
}

// The compound-document variants: the first of the three streams that exists
// decides.
uint16_t CompoundSubtype(CompoundFile *doc) {
    if (ScopedStream dual(doc, "PP97_DUALSTORAGE"); dual) return 8;

    if (ScopedStream document(doc, "PowerPoint Document"); document) {
        uint16_t values[2];
        if (StreamReadShorts(document.get(), values, 2) != 2) return 0;
        if (values[0] == 3 && values[1] == 0) return 7;
        return values[1] == 1000 ? 8 : 0;
    }

    if (ScopedStream pp40(doc, "PP40"); pp40) {
        StreamSeek(pp40.get(), 4, 1);
        uint32_t version;
        return StreamReadLongs(pp40.get(), &version, 1) == 1 && version == 0x04000000 ? 5 : 4;
    }
    return 0;
}

}  // namespace

uint16_t DetectPresentation(const uint8_t *, int32_t, ByteStream *stream) {
    StreamSeek(stream, 0, 2);
    StreamSeek(stream, 0, 0);
    uint8_t head[4];
    ReadZeroFilled(stream, head, 4);
    const uint32_t magic = Le32(head);
    // The magic in either byte order: 0B AD DE ED or ED DE AD 0B.
    if (magic == 0xEDDEAD0B || magic == 0x0BADDEED) {
        uint8_t next[4];
        ReadZeroFilled(stream, next, 4);
        const uint32_t second = Le32(next);
        return second == 3 || second == 0x03000000 ? 3 : 2;
    }
    if (!IsCompoundSignature(head, 4)) return 0;
    ScopedCompound doc(stream);
    return doc ? CompoundSubtype(doc.get()) : 0;
}

}  // namespace orv
