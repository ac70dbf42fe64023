// SPDX-License-Identifier: MIT
// Formats inside compound documents: a named stream of the document decides;
// some families also accept the same data as a plain file.
#include <cstring>

#include "compound/compound_file.h"
#include "detect/detectors.h"
#include "stream/bytes.h"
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
template <class Stream>
uint16_t VisioSubtype(Stream *stream) {
    StreamSeek(stream, 26, ORV_SEEK_SET);
    uint8_t value[2];
    StreamReadZeroFilled(stream, value, 2);
    return LoadLe16(value);
}

// A product-file header of the given product and file type (its major
// version, byte 10, is not looked at here).
bool IsProductHeader(const uint8_t *h, uint8_t productType, uint8_t fileType) {
    return h[0] == 0xFF && h[1] == 0x57 && h[2] == 0x50 && h[3] == 0x43 && h[8] == productType &&
           h[9] == fileType;
}

uint16_t DetectPerfectOffice(Probe &probe, uint8_t productType, uint8_t fileType) {
    // Needed: the product signature FF "WPC" or a compound document, in the
    // first 4 of the 16 bytes read below.
    const HeaderView known = probe.known();
    if (known.has(0, 4) && !known.startsWith("\xFFWPC") && !HasCompoundPrefix(known.data(), known.size()))
        return 0;
    ByteStream *stream = probe.stream();
    StreamSeek(stream, 0, ORV_SEEK_SET);
    uint8_t head[16];
    if (StreamRead(stream, head, sizeof head) != static_cast<int32_t>(sizeof head)) return 0;
    if (IsProductHeader(head, productType, fileType)) return head[10] == 1 ? 1 : head[10] == 2 ? 2 : 0;
    if (!HasCompoundPrefix(head, sizeof head)) return 0;

    CompoundStream main;
    if (!probe.Open(DocStream::PerfectOfficeMain, &main)) return 0;
    uint8_t inner[16];
    if (StreamRead(&main, inner, sizeof inner) != static_cast<int32_t>(sizeof inner)) return 0;
    return IsProductHeader(inner, productType, fileType) ? 7 : 0;
}

// Needed by the detectors that open the source as a compound document: the
// open reads the same 8-byte signature and a 76-byte header, so a known
// header without them cannot be one.
bool MayBeCompound(const Probe &probe) {
    const HeaderView known = probe.known();
    if (known.size() >= 8 && !HasCompoundSignature(known.data(), known.size())) return false;
    const int32_t size = probe.knownSize();
    return size < 0 || size >= 76;
}

}  // namespace

uint16_t DetectDesigner(Probe &probe) {
    if (!MayBeCompound(probe)) return 0;
    CompoundStream designer;
    if (!probe.Open(DocStream::DesignerDoc, &designer)) return 0;
    // Byte 13 is the subtype; a stream of 13 bytes or fewer leaves it zero.
    uint8_t block[16] = {};
    StreamRead(&designer, block, sizeof block);
    return block[13];
}

uint16_t DetectSummaryMarked(Probe &probe) {
    if (!MayBeCompound(probe)) return 0;
    CompoundStream summary;
    if (!probe.Open(DocStream::SummaryInformation, &summary)) return 0;
    // The class identifier follows the byte order mark, version and system
    // identifier of the property set header.
    StreamSeek(&summary, 8, ORV_SEEK_CUR);
    uint8_t classId[16];
    if (StreamRead(&summary, classId, sizeof classId) != static_cast<int32_t>(sizeof classId) ||
        std::memcmp(classId, kSummaryClassId, sizeof classId) != 0)
        return 0;
    CompoundStream global;
    return probe.Open(DocStream::GlobalInfo, &global) ? 1 : 0;
}

uint16_t DetectVisio(Probe &probe) {
    // Needed: "Visi" or a compound document in the first 4 bytes read below.
    const HeaderView known = probe.known();
    if (known.has(0, 4) && !known.startsWith("Visi") && !HasCompoundPrefix(known.data(), known.size())) return 0;
    ByteStream *stream = probe.stream();
    StreamSeek(stream, 0, ORV_SEEK_SET);
    uint8_t head[4];
    const int32_t got = StreamRead(stream, head, sizeof head);
    if (got == 4 && head[0] == 'V' && head[1] == 'i' && head[2] == 's' && head[3] == 'i')
        return VisioSubtype(stream);
    if (got != 4 || !HasCompoundPrefix(head, sizeof head)) return 0;

    CompoundStream visio;
    if (!probe.Open(DocStream::VisioDocument, &visio)) return 0;
    uint32_t magic;
    if (StreamReadLongs(&visio, &magic, 1) != 1 || magic != kVisi) return 0;
    return VisioSubtype(&visio);
}

uint16_t DetectPerfectOfficeType1(Probe &probe) { return DetectPerfectOffice(probe, 1, 22); }

uint16_t DetectPerfectOfficeType15(Probe &probe) { return DetectPerfectOffice(probe, 15, 15); }

}  // namespace orv
