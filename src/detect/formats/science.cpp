// SPDX-License-Identifier: MIT
// Scientific, statistical and machine-learning data: arrays, volumes,
// statistics packages' data sets, model weights and serialised tensors,
// columnar and row formats, meteorological records.
#include <cstdint>

#include "detect/formats/tests.h"

namespace orv {

namespace {

// NumPy: major version 1 to 3, a header length inside the source, and the
// header's dictionary opening.
bool Npy(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    const int major = h.at(6);
    if (major < 1 || major > 3 || h.at(7) != 0) return false;
    const int64_t length = major == 1 ? h.le16(8) : h.le32(8), at = major == 1 ? 10 : 12;
    return at + length <= p.size() && h.at(at) == '{';
}

// MATLAB 5 and 7: the text header, its version 0100 and the byte order
// mark "IM" or "MI" at 126.
bool Matlab5(FormatProbe &p, FormatHit &hit) {
    const HeaderView h = p.known();
    if (!(h.equals(126, "IM") && h.le16(124) == 0x0100) && !(h.equals(126, "MI") && h.be16(124) == 0x0100))
        return false;
    if (h.equals(7, "7.3")) hit.name = "MATLAB 7.3 MAT-file (HDF5)";
    return true;
}

// MATLAB 4: no magic. A matrix header's type (M 0-4, O 0, P 0-5, T 0-2),
// rows and columns, an imaginary flag of 0 or 1 and a name of 1-63
// printable characters ended by its NUL, in the byte order the type gives.
bool Matlab4(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    if (!h.has(0, 20)) return false;
    const bool big = h.le32(0) > 4999;
    auto u32 = [&](int64_t at) { return big ? h.be32(at) : h.le32(at); };
    const uint32_t type = u32(0), rows = u32(4), cols = u32(8), imaginary = u32(12), name = u32(16);
    if (type > 4052 || (type / 100) % 10 != 0 || (type / 10) % 10 > 5 || type % 10 > 2) return false;
    if (rows == 0 || cols == 0 || rows > (1u << 24) || cols > (1u << 24) || imaginary > 1) return false;
    if (name < 2 || name > 64 || !h.has(20, name) || h.at(20 + name - 1) != 0) return false;
    for (int64_t i = 20; i < 20 + name - 1; ++i)
        if (!IsAlnum(h.at(i)) && h.at(i) != '_') return false;
    return 20 + static_cast<int64_t>(name) + int64_t{rows} * cols <= p.size();
}

// NIfTI-1: the header size 348 in the file's byte order, and the magic at
// 344: "n+1" (one file) or "ni1" (header and image apart).
bool Nifti1(FormatProbe &p, FormatHit &hit) {
    const HeaderView h = p.known();
    if (h.le32(0) != 348 && h.be32(0) != 348) return false;
    if (h.equals(344, "ni1")) hit.name = "NIfTI-1 header";
    return true;
}

// NIfTI-2: the header size 540 before the magic.
bool Nifti2(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    return h.le32(0) == 540 || h.be32(0) == 540;
}

// Analyze 7.5: no magic. The header size 348, the extents 16384 and
// "r" at 38, a dimension count of 1 to 7 and no NIfTI magic.
bool Analyze(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    const bool little = h.le32(0) == 348, big = h.be32(0) == 348;
    if (!little && !big) return false;
    const uint32_t dims = little ? h.le16(40) : h.be16(40);
    return dims >= 1 && dims <= 7 && h.at(38) == 'r' && !h.equals(344, "n+1") && !h.equals(344, "ni1");
}

// SAS data set: the 32-byte magic, then the alignment bytes and a byte
// order of 00 or 01 at 37.
bool Sas(FormatProbe &p, FormatHit &) { return p.known().at(37) <= 1; }

// SPSS: "$FL2" (or "$FL3", compressed with zlib), then the product name.
bool Spss(FormatProbe &p, FormatHit &) { return p.known().equals(4, "@(#) SPSS DATA FILE"); }

// Stata before release 13: a format 102-115, byte order 1 or 2, file type 1
// and a zero filler. No magic: weak.
bool StataOld(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    const int format = h.at(0);
    return format >= 102 && format <= 115 && (h.at(1) == 1 || h.at(1) == 2) && h.at(2) == 1 && h.at(3) == 0 &&
           h.has(0, 60);
}

// dBase: no magic. A version byte writers use, a last-update date (month
// 1-12, day 1-31), a header of 33 bytes and 32 a field ended by 0D, and a
// record length of one byte or more.
bool Dbase(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    if (!OneOf(h.at(0),
               {0x02, 0x03, 0x04, 0x05, 0x30, 0x31, 0x32, 0x43, 0x63, 0x83, 0x8B, 0x8E, 0xCB, 0xF5, 0xFB}))
        return false;
    const int month = h.at(2), day = h.at(3);
    const uint32_t records = h.le32(4), header = h.le16(8), record = h.le16(10);
    if (month < 1 || month > 12 || day < 1 || day > 31 || header < 65 || record < 2) return false;
    if (h.findNot(0, 12, 14) >= 0) return false;  // reserved
    const int64_t end = header - 1 - (h.at(0) == 0x30 || h.at(0) == 0x31 || h.at(0) == 0x32 ? 263 : 0);
    if ((end - 32) % 32 != 0 || !h.has(end) || h.at(end) != 0x0D) return false;
    return int64_t{header} + int64_t{records} * record <= p.size() + 1;
}

// safetensors: a little-endian 64-bit header length inside the source, and
// that header a JSON object (its last byte the closing brace, or the
// spaces that pad it).
bool Safetensors(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    const int64_t length = h.le32(0);
    if (h.le32(4) != 0 || length < 2 || 8 + length > p.size()) return false;
    uint8_t last = 0;
    return p.ReadSourceAt(8 + length - 1, &last, 1) == 1 && (last == '}' || last == ' ');
}

// GGUF: version 1 to 3.
bool Gguf(FormatProbe &p, FormatHit &) {
    const uint32_t version = p.known().le32(4);
    return version >= 1 && version <= 3;
}

// ONNX: no magic. A model's protocol buffer opens with its IR version
// (field 1, 1 to 12), then the producer's name (field 2) of printable
// characters or another of the model's fields.
bool Onnx(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    if (h.at(0) != 0x08 || h.at(1) < 1 || h.at(1) > 12) return false;
    if (h.at(2) == 0x12) {
        const int n = h.at(3);
        if (n < 1 || n > 100 || !h.has(4, n)) return false;
        for (int64_t i = 4; i < 4 + n; ++i)
            if (!IsPrintable(h.at(i))) return false;
        return h.at(4 + n) == 0x1A || h.at(4 + n) == 0x22 || h.at(4 + n) == 0x3A;
    }
    return h.at(2) == 0x3A && h.at(3) > 0;
}

// A pickle of protocol 2 to 5: the PROTO opcode, then (protocol 4 and 5) a
// FRAME, and the STOP opcode as the last byte.
bool Pickle(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    const int protocol = h.at(1);
    if (protocol < 2 || protocol > 5 || (protocol >= 4 && h.at(2) != 0x95) || p.size() < 4) return false;
    uint8_t last = 0;
    return p.ReadSourceAt(p.size() - 1, &last, 1) == 1 && last == '.';
}

// Avro object container: its metadata map's first key is "avro.schema" or
// "avro.codec" (zigzag lengths 22 and 20).
bool Avro(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    for (int64_t at = 5; at < 8; ++at)
        if ((h.at(at) == 22 && h.equals(at + 1, "avro.schema")) ||
            (h.at(at) == 20 && h.equals(at + 1, "avro.codec")))
            return true;
    return false;
}

// ORC: "ORC" at the start and in the postscript, whose length the last
// byte gives.
bool Orc(FormatProbe &p, FormatHit &) {
    uint8_t tail[256];
    const int64_t n = p.size() < 256 ? p.size() : 256;
    if (n < 8 || p.ReadSourceAt(p.size() - n, tail, static_cast<int32_t>(n)) != n) return false;
    const int64_t postscript = tail[n - 1];
    if (postscript < 4 || postscript + 1 > n) return false;
    const HeaderView t(tail, static_cast<int32_t>(n));
    for (int64_t at = n - 1 - postscript; at + 3 <= n - 1; ++at)
        if (t.equals(at, "ORC")) return true;
    return false;
}

// Feather version 1: "FEA1" at the start and the end.
bool Feather(FormatProbe &p, FormatHit &) {
    uint8_t tail[4];
    return p.size() >= 12 && p.ReadSourceAt(p.size() - 4, tail, 4) == 4 && HeaderView(tail, 4).startsWith("FEA1");
}

// TFRecord: no magic. The first record's 64-bit length inside the source
// and its masked CRC-32C, which holds over the length.
uint32_t Crc32c(const uint8_t *bytes, int n) {
    uint32_t crc = 0xFFFFFFFFu;
    for (int i = 0; i < n; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0x82F63B78u & (0u - (crc & 1u)));
    }
    return ~crc;
}
bool TfRecord(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    if (!h.has(0, 12) || h.le32(4) != 0 || 16 + int64_t{h.le32(0)} > p.size()) return false;
    const uint32_t crc = Crc32c(h.data(), 8);
    return ((crc >> 15 | crc << 17) + 0xA282EAD8u) == h.le32(8);
}

// R's serialisation: "X\n" (XDR), "A\n" or "B\n", then version 2 or 3; a
// saved workspace: "RDX2"/"RDX3" (or "RDA"/"RDB"), a line end and that.
bool Rds(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    const uint32_t version = h.at(0) == 'X' ? h.be32(2) : h.le32(2);
    return version == 2 || version == 3;
}

// GRIB: edition 1 or 2 at 7.
bool Grib(FormatProbe &p, FormatHit &hit) {
    const int edition = p.known().at(7);
    if (edition == 1) hit.name = "GRIB edition 1 data";
    return edition == 1 || edition == 2;
}

// BUFR: edition 2 to 4 at 7.
bool Bufr(FormatProbe &p, FormatHit &) {
    const int edition = p.known().at(7);
    return edition >= 2 && edition <= 4;
}

// Flow cytometry standard: "FCS", a version "2.0", "3.0", "3.1" or "3.2",
// four spaces, then the text segment's offsets as padded numbers.
bool Fcs(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    if (!IsDigit(h.at(3)) || h.at(4) != '.' || !IsDigit(h.at(5)) || !h.equals(6, "    ")) return false;
    for (int64_t i = 10; i < 26; ++i)
        if (h.at(i) != ' ' && !IsDigit(h.at(i))) return false;
    return true;
}

using S = FormatStage;

// clang-format off
constexpr FormatRow kRows[] = {
    {"npy",          "NumPy array",                    "application/x-npy",             "npy\0",     S::Binary, Npy,          "93 \"NUMPY\", version 1-3 and a header dictionary inside the source", Magic("\x93NUMPY")},
    {"matlab",       "MATLAB MAT-file",                "application/x-matlab-data",     "mat\0",     S::Binary, Matlab5,      "\"MATLAB 5.0 MAT-file\" (or 7.3), version 0100 and IM/MI at 126", Magic("MATLAB 5.0 MAT-file", "MATLAB 7.3 MAT-file")},
    {"idl-save",     "IDL save file",                  "application/x-idl-save",        "sav\0",     S::Binary, nullptr,      "\"SR\" 00 04", Magic("SR\0\x04")},
    {"nifti",        "NIfTI-1 volume",                 "application/x-nifti",           "nii\0hdr\0", S::Binary, Nifti1,      "a header size of 348 and \"n+1\" or \"ni1\" at 344", Magic(344, "n+1\0", "ni1\0")},
    {"nifti2",       "NIfTI-2 volume",                 "application/x-nifti",           "nii\0",     S::Binary, Nifti2,       "a header size of 540 and \"n+2\" or \"ni2\" and 0D 0A 1A 0A at 4", Magic(4, "n+2\0\r\n\x1A\n", "ni2\0\r\n\x1A\n")},
    {"sas7bdat",     "SAS data set",                   "application/x-sas-data",        "sas7bdat\0", S::Binary, Sas,         "the 32-byte SAS magic and a byte order at 37", Magic("\0\0\0\0\0\0\0\0\0\0\0\0\xC2\xEA\x81\x60\xB3\x14\x11\xCF\xBD\x92\x08\0\x09\xC7\x31\x8C\x18\x1F\x10\x11")},
    {"spss-sav",     "SPSS data file",                 "application/x-spss-sav",        "sav\0zsav\0", S::Binary, Spss,       "\"$FL2\" or \"$FL3\" and \"@(#) SPSS DATA FILE\"", Magic("$FL2", "$FL3")},
    {"stata",        "Stata data file",                "application/x-stata-dta",       "dta\0",     S::Binary, nullptr,      "\"<stata_dta>\" (release 13 and later)", Magic("<stata_dta>")},
    {"safetensors",  "safetensors tensors",            "application/x-safetensors",     "safetensors\0", S::Binary, Safetensors, "a 64-bit header length inside the source, then its JSON object {\" to that length", Magic(8, "{\"")},
    {"gguf",         "GGUF model",                     "application/x-gguf",            "gguf\0",    S::Binary, Gguf,         "\"GGUF\" and version 1-3", Magic("GGUF")},
    {"tflite",       "TensorFlow Lite model",          "application/x-tflite",          "tflite\0",  S::Binary, nullptr,      "\"TFL3\" at 4", Magic(4, "TFL3")},
    {"pickle",       "Python pickle",                  "application/x-python-pickle",   "pkl\0pickle\0", S::Binary, Pickle,   "the PROTO opcode 80 and protocol 2-5 (a FRAME for 4 and 5), the STOP opcode last", Magic("\x80")},
    {"avro",         "Avro data",                      "application/avro",              "avro\0",    S::Binary, Avro,         "\"Obj\" 01 and a metadata map opening with avro.schema or avro.codec", Magic("Obj\x01")},
    {"orc",          "ORC data",                       "application/x-orc",             "orc\0",     S::Binary, Orc,          "\"ORC\" at the start and in the postscript the last byte measures", Magic("ORC")},
    {"feather",      "Feather data (version 1)",       "application/x-feather",         "feather\0", S::Binary, Feather,      "\"FEA1\" at the start and the end", Magic("FEA1")},
    {"rds",          "R serialized data",              "application/x-rds",             "rds\0",     S::Binary, Rds,          "\"X\", \"A\" or \"B\", a line end and version 2 or 3", Magic("X\n", "B\n", "A\n")},
    {"rdata",        "R workspace",                    "application/x-rdata",           "RData\0rda\0", S::Binary, nullptr,   "\"RDX2\", \"RDX3\" (or \"RDA\"/\"RDB\") and a line end", Magic("RDX2\n", "RDX3\n", "RDA2\n", "RDA3\n", "RDB2\n", "RDB3\n")},
    {"grib",         "GRIB data",                      "application/x-grib",            "grib\0grb\0grb2\0", S::Binary, Grib, "\"GRIB\" and edition 1 or 2", Magic("GRIB")},
    {"bufr",         "BUFR data",                      "application/x-bufr",            "bufr\0",    S::Binary, Bufr,         "\"BUFR\" and edition 2 to 4", Magic("BUFR")},
    {"hdf4",         "HDF4 data",                      "application/x-hdf",             "hdf\0hdf4\0h4\0", S::Binary, nullptr, "0E 03 13 01", Magic("\x0E\x03\x13\x01")},
    {"fcs",          "Flow Cytometry Standard data",   "application/vnd.isac.fcs",      "fcs\0",     S::Binary, Fcs,          "\"FCS\", a version, four spaces and the segments' offsets", Magic("FCS")},
    {"nasa-cdf",     "NASA CDF data",                  "application/x-cdf",             "cdf\0",     S::Binary, nullptr,      "CD F3 00 01 (or the version 2.6 magic CD F2 60 02) and 0000FFFF or CCCC0001", Magic("\xCD\xF3\0\x01\0\0\xFF\xFF", "\xCD\xF3\0\x01\xCC\xCC\0\x01", "\xCD\xF2\x60\x02\0\0\xFF\xFF", "\xCD\xF2\x60\x02\xCC\xCC\0\x01")},
    {"matlab4",      "MATLAB 4 MAT-file",              "application/x-matlab-data",     "mat\0",     S::Binary, Matlab4,      "a matrix header: its type digits, sizes, an imaginary flag and a NUL-ended name", {}, ORV_STRENGTH_WEAK},
    {"analyze",      "Analyze 7.5 volume",             "application/x-analyze",         "hdr\0img\0", S::Binary, Analyze,     "a header size of 348, extents and \"r\" at 38, 1-7 dimensions, no NIfTI magic", {}, ORV_STRENGTH_WEAK},
    {"stata-old",    "Stata data file (release 12 or earlier)", "application/x-stata-dta", "dta\0",  S::Binary, StataOld,     "a format 102-115, byte order 1 or 2, file type 1 and a zero filler", {}, ORV_STRENGTH_WEAK},
    {"dbase",        "dBase table",                    "application/x-dbf",             "dbf\0",     S::Binary, Dbase,        "a version byte, a date, a header of 32-byte fields ended by 0D, and records inside the source", {}, ORV_STRENGTH_WEAK},
    {"onnx",         "ONNX model",                     "application/x-onnx",            "onnx\0",    S::Binary, Onnx,         "a protocol buffer opening with an IR version 1-12 and a producer name or graph", {}, ORV_STRENGTH_WEAK},
    {"tfrecord",     "TFRecord data",                  "application/x-tfrecord",        "tfrecord\0", S::Binary, TfRecord,    "a first record's length inside the source and its masked CRC-32C", {}, ORV_STRENGTH_WEAK},
};
// clang-format on

}  // namespace

extern const FormatGroup kScienceFormats = GroupOf<kRows>();

}  // namespace orv
