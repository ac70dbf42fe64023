// SPDX-License-Identifier: MIT
// Record chains and ZIP archives: both position the source stream and read a
// few values instead of looking at the header bytes.
#include <cstdint>

#include "detect/detectors.h"
#include "stream/bytes.h"
#include "stream/typed_reads.h"

namespace orv {

namespace {

// Anything but the whole count (a short read, or -1 for a failure) fails.
bool ReadExactly(ByteStream *stream, uint8_t *destination, int32_t count) {
    return StreamRead(stream, destination, count) == count;
}

// One 32-bit value stored least significant byte first; false when fewer
// than four bytes arrive.
bool ReadLong(ByteStream *stream, uint32_t *value) { return StreamReadLongs(stream, value, 1) == 1; }

// A position from the start of the source, if it fits the stream's signed
// 32-bit positions.
bool FitsPosition(int64_t position) { return position >= 0 && position <= INT32_MAX; }

bool ReadLongAt(ByteStream *stream, int64_t position, uint32_t *value) {
    if (!FitsPosition(position)) return false;
    if (StreamSeek(stream, static_cast<int32_t>(position), 0) < 0) return false;
    return ReadLong(stream, value);
}

// Record types that make up the chain.
constexpr int kFirstChainType = 8;  // 8, 9 and 10, in any order
constexpr int kChainTypes = 3;

// "PK" 03 04, the signature that starts every member of an archive.
constexpr uint32_t kLocalHeaderSignature = 0x04034B50;
// Fixed offsets where a first member behind a stub is looked for.
constexpr int32_t kStubMemberOffset = 12784;
constexpr int32_t kShortStubMemberOffset = 100;
// The central directory's offset is the last field but the comment length of
// the end record, 6 bytes before the end when there is no comment.
constexpr int32_t kDirectoryOffsetFromEnd = -6;
// Offset of the local header's position in a central directory header.
constexpr int64_t kLocalHeaderOffsetField = 42;

}  // namespace

// Records: a word whose high byte is the type, a 16-bit count of words, the
// words. Accepted when the first three records carry the types 8, 9 and 10;
// a first word FF FF ends the chain.
uint16_t DetectRecordsOfTypes8To10(Probe &probe) {
    // Needed: the first record's type, byte 1, is one of the three, as each
    // of the first three records must carry a different one of them.
    const int firstType = probe.known().at(1);
    if (firstType >= 0 && (firstType < kFirstChainType || firstType >= kFirstChainType + kChainTypes)) return 0;
    ByteStream *stream = probe.stream();
    if (StreamSeek(stream, 0, ORV_SEEK_SET) < 0) return 0;
    bool seen[kChainTypes] = {};
    int64_t start = 0;
    for (int record = 0; record < kChainTypes; ++record) {
        uint8_t head[2];
        if (!ReadExactly(stream, head, 2)) return 0;
        if (head[0] == 0xFF && head[1] == 0xFF) return 0;  // the chain ends too soon
        const int type = head[1];
        if (type >= kFirstChainType && type < kFirstChainType + kChainTypes) seen[type - kFirstChainType] = true;
        if (record == kChainTypes - 1) break;  // the third record's length is not needed

        uint8_t length[2];
        if (!ReadExactly(stream, length, 2)) return 0;
        const int64_t words = LoadLe16(length);
        start += 4 + 2 * words;
        if (!FitsPosition(start) || StreamSeek(stream, static_cast<int32_t>(start), 0) < 0) return 0;
    }
    for (bool s : seen)
        if (!s) return 0;
    return 1;
}

// A ZIP archive: the local header signature at offset 0, at the offsets
// self-extracting stubs leave it at, or where the central directory's first
// entry says the first member starts.
uint16_t DetectZip(Probe &probe) {
    // Needed: the signature at 0, or a source long enough to hold the long
    // stub's member, without which nothing further is looked at. A size the
    // library measured only: a host's claim may be wrong.
    const HeaderView known = probe.known();
    if (known.has(0, 4) && known.le32(0) != kLocalHeaderSignature && probe.knownSize() >= 0 &&
        probe.knownSize() < kStubMemberOffset + 4)
        return 0;
    ByteStream *stream = probe.stream();
    if (StreamSeek(stream, 0, ORV_SEEK_SET) < 0) return 0;
    uint8_t start[4];
    if (!ReadExactly(stream, start, 4)) return 0;
    if (start[0] == 0x50 && start[1] == 0x4B && start[2] == 0x03 && start[3] == 0x04) return 1;

    // A source that cannot be read at the long stub's offset is not looked
    // at any further.
    uint32_t value = 0;
    if (!ReadLongAt(stream, kStubMemberOffset, &value)) return 0;
    if (value == kLocalHeaderSignature) return 1;
    if (!ReadLongAt(stream, kShortStubMemberOffset, &value)) return 0;
    if (value == kLocalHeaderSignature) return 1;

    // Through the directory. Its offset is taken where it lies in an end
    // record without a comment; a comment puts other bytes there.
    uint32_t directory = 0;
    if (StreamSeek(stream, kDirectoryOffsetFromEnd, ORV_SEEK_END) < 0 || !ReadLong(stream, &directory)) return 0;
    // Offsets are unsigned in the archive; one that would lead past the
    // stream's 32-bit positions is refused, never wrapped round.
    uint32_t member = 0;
    if (!ReadLongAt(stream, directory + kLocalHeaderOffsetField, &member)) return 0;
    if (!ReadLongAt(stream, member, &value)) return 0;
    return value == kLocalHeaderSignature ? 1 : 0;
}

}  // namespace orv
