// The record codec: decodes packed little-endian records from a stream into
// naturally aligned structures, driven by a layout string.
#pragma once

#include <cstdint>

#include "stream/byte_stream.h"

namespace orv {

// A layout: items of an optional decimal repeat count (missing means 1) and a
// letter, case-insensitive: C raw byte, S 16-bit, L 32-bit, D 8-byte value
// stored as read. "8c16c5s10c8l" is the first 76 bytes of a compound
// document header.
using RecordLayout = const char *;

// Decodes one record from the stream's position into destination, which must
// hold the aligned structure the layout describes. Returns 1 when every item
// was read; otherwise the result of the first item that delivered nothing: 0,
// or -1 for an I/O failure of a raw-byte read. A layout with another letter,
// a count without a letter, or a count too large to read fails with 0 before
// anything is read. An item with count 0 reads and stores nothing.
int32_t RecordRead(ByteStream *stream, RecordLayout layout, void *destination);

}  // namespace orv
