// SPDX-License-Identifier: MIT
// Scientific, statistical and machine-learning data: each header, the
// variants their writers emit (versions, byte orders, separate headers,
// padded JSON, compressed forms), the weak rules' structures and the near
// misses.
#include <gtest/gtest.h>

#include "detect/formats/described_cases.h"

namespace {

using orvtest::Bytes;
using orvtest::cases::Build;
using orvtest::formats::Put;

// Assembles small synthetic headers of scientific, statistical and machine-learning files in
// memory and passes them, in one table, to the shared case checker. Formats that need several
// variants have a helper function, while one-off formats are put together inside the table row
// with Build. In Build, to() pads up to an absolute length and fill() adds a count, so fields
// written later with Put rely on the padding done before them. Rows that expect "data" are near
// misses, often an accepted source with a single field changed. The helpers share no state, so a
// row can change on its own.
constexpr uint8_t kFill = 0x80;

// The declared length is independent of the 57-byte dictionary written here, so a row can claim
// any header size. The two accepted rows both end the header at byte 128: 10 + 118 for version 1,
// 12 + 116 for version 2. A claim of 900 in a 200-byte source must fail.
Bytes Npy(uint8_t major, uint32_t length, size_t size) {
    Build b;
    b.text("\x93NUMPY").byte(major).byte(0);
    if (major == 1) {
        b.le16(length);
    } else {
        // Later versions widen the length to four bytes. The version 4 row also comes through here
        // and its header would fit, so the version is what refuses it.
        b.le32(length);
    }
    return b.text("{'descr': '<f8', 'fortran_order': False, 'shape': (3,), }").to(size, 0);
}

// The header is padded to its full 128 bytes first, because the version at 124 and the byte order
// mark at 126 are then written over that padding.
Bytes Matlab5(const char *version, const char *order) {
    Bytes b = Build{}
                  .text("MATLAB ")
                  .text(version)
                  .text(" MAT-file, Platform: GLNXA64")
                  .to(116, ' ')
                  .fill(8, 0)
                  .to(128, 0);
    Put(b, 126, orvtest::ToBytes(order));
    // Both forms spell 0x0100 in the file's own byte order. A mark of "XX" falls to the big-endian
    // form, which leaves the mark as that row's deviation.
    Put(b, 124, order[0] == 'I' ? Bytes{0x00, 0x01} : Bytes{0x01, 0x00});
    return Build{b}.to(300, 0);
}

Bytes Nifti1(bool big, const char *magic) {
    Bytes b = big ? Build{}.be32(348).to(348, 0) : Build{}.le32(348).to(348, 0);
    // Four bytes are copied by count, since the magic ends in a zero byte that a conversion from a
    // C string would drop. The caller must pass at least four characters.
    Put(b, 344, Bytes(magic, magic + 4));
    return Build{b}.to(400, 0);
}

// The fields land at fixed offsets: 16384 at 32, 'r' at 38 and the dimension count at 40. Bytes
// 344 to 347 stay zero, so no NIfTI magic can claim the header.
Bytes Analyze(uint16_t dims) {
    Bytes b = Build{}.le32(348).fill(28).le32(16384).fill(2).byte('r').byte(0).le16(dims).to(348, 0);
    return Build{b}.to(400, 0);
}

Bytes Matlab4(uint32_t type, const char *name, size_t size) {
    // The stored name length counts the terminating zero, so "x" gives 2.
    const auto n = static_cast<uint32_t>(std::string(name).size() + 1);
    return Build{}.le32(type).le32(2).le32(3).le32(0).le32(n).text(name).byte(0).to(size, 0);
}

Bytes Dbase(uint8_t version, uint8_t month, uint16_t header, uint32_t records, uint16_t record) {
    Bytes b = Build{}.byte(version).byte(124).byte(month).byte(15).le32(records).le16(header).le16(record).to(32,
                                                                                                              0);
    b = Build{b}.text("NAME").to(43, 0).byte('C').to(64, 0);
    // The header length includes the 0x0D that ends the field list, so that byte belongs at header
    // - 1. With 97 it sits at 96, after 32 bytes of header and two 32-byte descriptors, the second
    // being plain spaces. A header below 65 would cut into the first descriptor.
    b.resize(header - 1, 0x20);
    // Total size is header plus records, for example 97 + 3 * 12 = 133.
    return Build{b}.byte(0x0D).to(header + size_t{records} * record, 0x20);
}

// The two words form one 64-bit little-endian length. It covers trailing spaces too, so a padded
// header still ends exactly where the tensor data begins.
Bytes Safetensors(const std::string &json, size_t extra) {
    return Build{}.le32(static_cast<uint32_t>(json.size())).le32(0).text(json).fill(extra, 0x3F);
}

Bytes Crc32cFramed(uint32_t length, bool good) {
    // A record's length and its masked CRC-32C (computed the way writers do).
    const uint8_t bytes[8] = {static_cast<uint8_t>(length),
                              static_cast<uint8_t>(length >> 8),
                              static_cast<uint8_t>(length >> 16),
                              static_cast<uint8_t>(length >> 24),
                              0,
                              0,
                              0,
                              0};
    uint32_t crc = 0xFFFFFFFFu;
    for (uint8_t byte : bytes) {
        crc ^= byte;
        // One reflected CRC-32C step per bit: the subtraction gives all ones when the low bit is
        // set, so the polynomial is applied just then.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0x82F63B78u & (0u - (crc & 1u)));
    }
    crc = ~crc;
    // Masking rotates the CRC right by 15 bits and adds a constant, wrapping at 32 bits. A bad
    // record is off by one.
    const uint32_t masked = ((crc >> 15) | (crc << 17)) + 0xA282EAD8u + (good ? 0 : 1);
    // The 16 covers 8 length bytes, 4 for this CRC and 4 for the one after the data. That last one
    // is plain filler, so naming a record cannot depend on it.
    return Build{}.le32(length).le32(0).le32(masked).to(16 + length, 0x0A);
}

// A SAS data set and a small TFRecord file are taken by the built-in Targa
// rule (which has no signature) before the table is asked; a TFRecord whose
// first bytes that rule refuses is named.
TEST(ScienceFormats, EachHeaderItsVariantsAndNearMisses) {
    const std::string tensors = "{\"w\":{\"dtype\":\"F32\",\"shape\":[2],\"data_offsets\":[0,8]}}";
    // Lengths inside the rows must agree with their strings. Avro stores them zigzag-coded, so 22
    // stands for the 11 characters of "avro.schema", and the final 7 in the ORC row counts the
    // seven postscript bytes before it.
    orvtest::cases::CheckCases({
        {"npy 1.0", Npy(1, 118, 200), "npy"},
        {"npy 2.0", Npy(2, 116, 200), "npy"},
        {"npy, a header past the source", Npy(1, 900, 200), "data"},
        {"npy version 4", Npy(4, 118, 200), "data"},
        {"mat 5, little-endian", Matlab5("5.0", "IM"), "matlab"},
        {"mat 5, big-endian", Matlab5("5.0", "MI"), "matlab"},
        {"mat 7.3", Matlab5("7.3", "IM"), "matlab", "MATLAB 7.3 MAT-file (HDF5)"},
        {"mat 5 without its byte order mark", Matlab5("5.0", "XX"), "data"},
        {"mat 4", Matlab4(0, "x", 100), "matlab4"},
        {"mat 4, text matrix big-endian",
         Build{}.be32(1051).be32(1).be32(4).be32(0).be32(2).text("s").byte(0).to(64, 0), "matlab4"},
        {"mat 4, a name not ended", Build{}.le32(0).le32(2).le32(3).le32(0).le32(2).text("xy").to(100, 0),
         "data"},
        {"mat 4, an imaginary flag of 2",
         Build{}.le32(0).le32(2).le32(3).le32(2).le32(2).text("x").byte(0).to(100, 0), "data"},
        {"nifti-1, one file", Nifti1(false, "n+1\0"), "nifti"},
        {"nifti-1, big-endian header apart", Nifti1(true, "ni1\0"), "nifti", "NIfTI-1 header"},
        {"nifti-1, a header size of 349", Build{}.le32(349).to(344, 0).lit("n+1\0").to(400, 0), "data"},
        {"nifti-2", Build{}.le32(540).lit("n+2\0\r\n\x1A\n").to(600, 0), "nifti2"},
        {"analyze", Analyze(4), "analyze"},
        {"analyze, 8 dimensions", Analyze(8), "data"},
        {"sas",
         Build{}
             .lit("\0\0\0\0\0\0\0\0\0\0\0\0\xC2\xEA\x81\x60\xB3\x14\x11\xCF\xBD\x92\x08\0\x09\xC7\x31\x8C"
                  "\x18\x1F\x10\x11")
             .byte(0x33)
             .fill(4)
             .byte(1)
             .to(300, 0),
         "sas7bdat"},
        {"spss", Build{}.text("$FL2@(#) SPSS DATA FILE MS Windows").to(176, ' ').to(300, 0), "spss-sav"},
        {"spss, zlib", Build{}.text("$FL3@(#) SPSS DATA FILE").to(300, 0), "spss-sav"},
        {"spss, another product", Build{}.text("$FL2@(#) PSPP").to(300, 0), "data"},
        {"stata 13", Build{}.text("<stata_dta><header><release>117</release>"), "stata"},
        {"stata 12", Build{}.byte(115).byte(2).byte(1).byte(0).to(200, 0), "stata-old"},
        {"stata, file type 2", Build{}.byte(115).byte(2).byte(2).byte(0).to(200, 0), "data"},
        {"dbase III", Dbase(0x03, 5, 97, 3, 12), "dbase"},
        {"dbase with memo", Dbase(0x83, 12, 65, 1, 20), "dbase"},
        {"dbase, month 13", Dbase(0x03, 13, 97, 3, 12), "data"},
        {"dbase, records past the source", Build{Dbase(0x03, 5, 97, 3, 12)}.fill(0), "dbase"},
        {"dbase, no field terminator",
         [] {
             Bytes b = Dbase(0x03, 5, 97, 3, 12);
             // Index 96 is the last byte of the 97-byte header, where Dbase put the terminator.
             b[96] = 0x20;
             return b;
         }(),
         "data"},
        {"safetensors", Safetensors(tensors, 8), "safetensors"},
        {"safetensors, padded header", Safetensors(tensors + "   ", 8), "safetensors"},
        {"safetensors, header past the source", Build{Safetensors(tensors, 8)}.b, "safetensors"},
        {"safetensors, a header length too long", Build{}.le32(4000).le32(0).text(tensors).fill(8, 0x3F), "data"},
        {"gguf v3", Build{}.text("GGUF").le32(3).le32(0).le32(1).to(100, 0), "gguf"},
        {"gguf v4", Build{}.text("GGUF").le32(4).to(100, 0), "data"},
        {"tflite", Build{}.le32(0x1C).text("TFL3").to(100, 0), "tflite"},
        {"pickle 2", Build{}.byte(0x80).byte(2).lit("]q\0.").b, "pickle"},
        {"pickle 4, framed", Build{}.byte(0x80).byte(4).byte(0x95).le32(10).le32(0).text("K\x01.").b, "pickle"},
        {"pickle 4 without a frame", Build{}.byte(0x80).byte(4).text("K\x01.").b, "data"},
        {"pickle, no stop", Build{}.byte(0x80).byte(2).lit("]q\0\0").b, "data"},
        {"onnx",
         Build{}.byte(0x08).byte(7).byte(0x12).byte(7).text("pytorch").byte(0x1A).byte(3).text("2.1").to(100, 0),
         "onnx"},
        {"onnx, a graph first", Build{}.byte(0x08).byte(8).byte(0x3A).byte(60).to(100, 0), "onnx"},
        {"onnx, an IR version 40", Build{}.byte(0x08).byte(40).byte(0x3A).byte(60).to(100, 0), "data"},
        {"avro", Build{}.lit("Obj\x01").byte(4).byte(22).text("avro.schema").to(100, 0), "avro"},
        {"avro, codec first", Build{}.lit("Obj\x01").byte(4).byte(20).text("avro.codec").to(100, 0), "avro"},
        {"avro, another key", Build{}.lit("Obj\x01").byte(4).byte(8).text("user").to(100, 0), "data"},
        {"orc", Build{}.text("ORC").to(100, 0).text("\x08\x03\x10\x01ORC").byte(7).b, "orc"},
        {"orc, no postscript", Build{}.text("ORC").to(100, 0).byte(7).b, "data"},
        {"feather", Build{}.text("FEA1").to(100, 0).text("FEA1").b, "feather"},
        {"feather, no tail", Build{}.text("FEA1").to(104, 0).b, "data"},
        {"tfrecord", Crc32cFramed(20, true), "targa"},
        {"tfrecord of another length", Crc32cFramed(0x0A0B, true), "tfrecord"},
        {"tfrecord, its CRC off", Crc32cFramed(0x0A0B, false), "data"},
        {"rds xdr", Build{}.text("X\n").be32(3).be32(0x040300).to(100, 0), "rds"},
        {"rds binary", Build{}.text("B\n").le32(2).le32(0x030600).to(100, 0), "rds"},
        {"rds version 4", Build{}.text("X\n").be32(4).to(100, 0), "data"},
        {"rdata", Build{}.text("RDX3\nX\n").be32(3).to(100, 0), "rdata"},
        {"grib 2", Build{}.text("GRIB").be16(0).byte(0).byte(2).to(100, 0), "grib"},
        {"grib 1", Build{}.text("GRIB").be24(100).byte(1).to(100, 0), "grib", "GRIB edition 1 data"},
        {"grib 3", Build{}.text("GRIB").be24(100).byte(3).to(100, 0), "data"},
        {"bufr 4", Build{}.text("BUFR").be24(100).byte(4).to(100, 0), "bufr"},
        {"fcs 3.1", Build{}.text("FCS3.1          58    1000").to(100, 0), "fcs"},
        {"fcs, no spaces", Build{}.text("FCS3.1xxxx").to(100, 0), "data"},
    });
}

}  // namespace
