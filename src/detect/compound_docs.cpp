// Formats inside compound documents: a named stream of the document decides;
// some families also accept the same data as a plain file.
#include <cstring>

#include "compound/compound_file.h"
#include "compound/record.h"
#include "detect/detectors.h"
#include "detect/stream_reads.h"
#include "stream/typed_reads.h"

namespace orv {

namespace {

// The stored byte order of {F29F85E0-4FF9-1068-AB91-08002B27B3D9}.
constexpr uint8_t kSummaryClassId[16] = {0xE0, 0x85, 0x9F, 0xF2, 0xF9, 0x4F, 0x68, 0x10,
                                         0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9};
constexpr uint32_t kVisi = 0x69736956;  // "Visi" read as a little-endian 32-bit value

// The 16-bit value at offset 26; bytes that cannot be read count as zero.
// On the source a target past its end is refused, so the read then starts
// where the stream stood.
uint16_t VisioSubtype(ByteStream *stream) {
    StreamSeek(stream, 26, 0);
    uint8_t value[2];
    ReadZeroFilled(stream, value, 2);
    return static_cast<uint16_t>(value[0] | value[1] << 8);
}

// A product-file header of the given product and file type (its major
// version, byte 10, is not looked at here).
bool IsProductHeader(const uint8_t *h, uint8_t productType, uint8_t fileType) {
    return h[0] == 0xFF && h[1] == 0x57 && h[2] == 0x50 && h[3] == 0x43 && h[8] == productType &&
           h[9] == fileType;
}

uint16_t DetectPerfectOffice(ByteStream *stream, uint8_t productType, uint8_t fileType) {
    StreamSeek(stream, 0, 0);
    uint8_t head[16];
    if (StreamRead(stream, head, sizeof head) != static_cast<int32_t>(sizeof head)) return 0;
    if (IsProductHeader(head, productType, fileType)) return head[10] == 1 ? 1 : head[10] == 2 ? 2 : 0;
    if (!IsCompoundSignature(head, sizeof head)) return 0;

    ScopedCompound doc(stream);
    ScopedStream main(doc.get(), "PerfectOffice_MAIN");
    if (!main) return 0;
    uint8_t inner[16];
    if (StreamRead(main.get(), inner, sizeof inner) != static_cast<int32_t>(sizeof inner)) return 0;
    return IsProductHeader(inner, productType, fileType) ? 7 : 0;
}

}  // namespace

uint16_t DetectDesigner(const uint8_t *, int32_t, ByteStream *stream) {
    ScopedCompound doc(stream);
    ScopedStream designer(doc.get(), "DesignerDoc");
    if (!designer) return 0;
    // Byte 13 is the subtype; a stream of 13 bytes or fewer leaves it zero.
    uint8_t block[16] = {};
    RecordRead(designer.get(), "16C", block);
    return block[13];
}

uint16_t DetectSummaryMarked(const uint8_t *, int32_t, ByteStream *stream) {
    StreamSeek(stream, 0, 0);
    ScopedCompound doc(stream);
    ScopedStream summary(doc.get(), "\x05SummaryInformation");
    if (!summary) return 0;
    // The class identifier follows the byte order mark, version and system
    // identifier of the property set header.
    StreamSeek(summary.get(), 8, 1);
    uint8_t classId[16];
    if (StreamRead(summary.get(), classId, sizeof classId) != static_cast<int32_t>(sizeof classId) ||
        std::memcmp(classId, kSummaryClassId, sizeof classId) != 0)
        return 0;
    summary.Close();
    ScopedStream global(doc.get(), "\x05Global Info");
    return global ? 1 : 0;
}

uint16_t DetectVisio(const uint8_t *, int32_t, ByteStream *stream) {
    StreamSeek(stream, 0, 0);
    uint8_t head[4];
    const int32_t got = StreamRead(stream, head, sizeof head);
    if (got == 4 && head[0] == 'V' && head[1] == 'i' && head[2] == 's' && head[3] == 'i')
        return VisioSubtype(stream);
    if (got != 4 || !IsCompoundSignature(head, sizeof head)) return 0;

    ScopedCompound doc(stream);
    ScopedStream visio(doc.get(), "VisioDocument");
    if (!visio) return 0;
    uint32_t magic;
    if (StreamReadLongs(visio.get(), &magic, 1) != 1 || magic != kVisi) return 0;
    return VisioSubtype(visio.get());
}

uint16_t DetectPerfectOfficeType1(const uint8_t *, int32_t, ByteStream *stream) {
    return DetectPerfectOffice(stream, 1, 22);
}

uint16_t DetectPerfectOfficeType15(const uint8_t *, int32_t, ByteStream *stream) {
    return DetectPerfectOffice(stream, 15, 15);
}

}  // namespace orv
