// SPDX-License-Identifier: MIT
// Data files: databases, scientific data, captures, models, and the armour
// of keys and certificates.
#include <cstring>

#include "detect/formats/tests.h"

namespace orv {

namespace {

// HDF5's signature, at 0 or at 512 times a power of two.
constexpr uint8_t kHdf5[8] = {0x89, 'H', 'D', 'F', 0x0D, 0x0A, 0x1A, 0x0A};

// The 9 bytes at `at` are the HDF5 signature and a superblock version (0 to 3).
bool Hdf5At(FormatProbe &p, int64_t at) {
    const HeaderView h = p.known();
    uint8_t b[9];
    HeaderView v = h.from(at);
    if (!v.has(0, 9)) v = HeaderView(b, p.ReadSourceAt(at, b, sizeof b));
    return v.startsWith(kHdf5, sizeof kHdf5) && v.at(8) >= 0 && v.at(8) <= 3;
}

// The label of a "-----BEGIN LABEL-----" line at the start of the text
// (after a byte order mark and white space): its offset and length, or false.
bool ArmourLabel(HeaderView h, int64_t &label, int64_t &length) {
    int64_t i = h.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (IsSpace(h.at(i))) ++i;
    if (!h.equals(i, "-----BEGIN ")) return false;
    label = i + 11;
    const int64_t end = h.find('-', label, label + 64);
    if (end <= label || !h.equals(end, "-----") || (h.at(end + 5) != '\n' && h.at(end + 5) != '\r')) return false;
    for (int64_t j = label; j < end; ++j)
        if (!IsUpper(h.at(j)) && !IsDigit(h.at(j)) && h.at(j) != ' ') return false;
    length = end - label;
    return true;
}

bool LabelIs(HeaderView h, const char *text) {
    int64_t at = 0, n = 0;
    return ArmourLabel(h, at, n) && static_cast<size_t>(n) == std::strlen(text) &&
           h.equals(at, text, static_cast<size_t>(n));
}

// The label ends with `suffix`; `prefix` the part before it.
bool LabelEndsWith(HeaderView h, const char *suffix, int64_t &prefixAt, int64_t &prefixLength) {
    int64_t at = 0, n = 0;
    const auto s = static_cast<int64_t>(std::strlen(suffix));
    if (!ArmourLabel(h, at, n) || n < s || !h.equals(at + n - s, suffix, static_cast<size_t>(s))) return false;
    prefixAt = at;
    prefixLength = n - s;
    return true;
}

// The 16-byte header string, a page size that is a power of two from 512
// to 65536 (1 stands for 65536) and the payload fractions 64, 32, 32.
bool Sqlite(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    if (!h.has(16, 8)) return false;
    const uint32_t page = h.be16(16);
    const bool power = page == 1 || (page >= 512 && (page & (page - 1)) == 0);
    return power && h.at(21) == 64 && h.at(22) == 32 && h.at(23) == 32;
}

// A GNU message catalogue: the magic 0x950412DE in the file's byte order,
// major revision 0 or 1, and its string tables (count, two offsets, hash
// size and offset) inside the file.
bool GettextCatalog(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    if (!h.has(0, 28)) return false;
    const bool le = h.le32(0) == 0x950412DEu;
    if (!le && h.be32(0) != 0x950412DEu) return false;
    auto field = [&](int64_t at) { return le ? h.le32(at) : h.be32(at); };
    if ((field(4) >> 16) > 1) return false;
    const uint64_t size = static_cast<uint64_t>(p.size() > 0 ? p.size() : 0);
    const uint64_t count = field(8), originals = field(12), translations = field(16);
    return originals >= 28 && translations >= 28 && originals + 8 * count <= size &&
           translations + 8 * count <= size;
}

// "PAR1" at the start and at the end, after the footer's length, which the
// file holds.
bool Parquet(FormatProbe &p, FormatHit &) {
    if (p.size() < 12) return false;
    uint8_t tail[8];
    if (p.ReadSourceAt(p.size() - 8, tail, 8) != 8 || std::memcmp(tail + 4, "PAR1", 4) != 0) return false;
    return LoadLe32(tail) <= static_cast<uint32_t>(p.size() - 12);
}

// The superblock is at 0, 512, 1024, 2048 ... (after a user block). Looked
// for up to 8192, within the first bytes a file read brings anyway, so that
// no other source pays a read for it.
bool Hdf5(FormatProbe &p, FormatHit &) {
    if (Hdf5At(p, 0)) return true;
    for (int64_t at = 512; at <= 8192 && at + 9 <= p.size(); at *= 2)
        if (Hdf5At(p, at)) return true;
    return false;
}

// "CDF", version 1, 2 or 5, the record count, then the dimension list: absent
// (a zero tag and count) or tagged NC_DIMENSION (10) with a count.
bool NetCdf(FormatProbe &p, FormatHit &hit) {
    const HeaderView h = p.known();
    if (!h.startsWith("CDF")) return false;
    const int version = h.at(3);
    if (version != 1 && version != 2 && version != 5) return false;
    const int64_t tag = version == 5 ? 12 : 8;
    const int64_t count = tag + 4;
    const uint64_t elements = version == 5 ? static_cast<uint64_t>(h.be32(count)) << 32 | h.be32(count + 4)
                                           : h.be32(count);
    if (!h.has(count, version == 5 ? 8 : 4)) return false;
    if (version == 2) hit.name = "NetCDF data, 64-bit offsets";
    if (version == 5) hit.name = "NetCDF data, 64-bit data (CDF-5)";
    return (h.be32(tag) == 0 && elements == 0) || (h.be32(tag) == 10 && elements > 0);
}

// The magic in either byte order (microseconds, or nanoseconds) and
// version 2.4 in that order.
bool Pcap(FormatProbe &p, FormatHit &hit) {
    const HeaderView h = p.known();
    if (!h.has(0, 8)) return false;
    const bool little = h.le32(0) == 0xA1B2C3D4 || h.le32(0) == 0xA1B23C4D;
    const bool big = h.be32(0) == 0xA1B2C3D4 || h.be32(0) == 0xA1B23C4D;
    if (!little && !big) return false;
    if ((little ? h.le32(0) : h.be32(0)) == 0xA1B23C4D) hit.name = "pcap capture, nanosecond times";
    return little ? h.le16(4) == 2 && h.le16(6) == 4 : h.be16(4) == 2 && h.be16(6) == 4;
}

// The section header block: its type, a length in the byte order that the
// byte-order magic gives (28 or more, a multiple of 4), and major version 1.
bool Pcapng(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    if (h.be32(0) != 0x0A0D0D0A || !h.has(0, 16)) return false;
    const bool little = h.le32(8) == 0x1A2B3C4D;
    if (!little && h.be32(8) != 0x1A2B3C4D) return false;
    const uint32_t length = little ? h.le32(4) : h.be32(4);
    return length >= 28 && length % 4 == 0 && (little ? h.le16(12) : h.be16(12)) == 1;
}

// The 128-byte preamble, "DICM", then the file meta group (0002).
bool Dicom(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    return h.equals(128, "DICM") && h.has(132, 2) && h.le16(132) == 2;
}

// "glTF", version 2, the total length (inside the source) and a JSON chunk first.
bool GltfBinary(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    const uint32_t length = h.le32(8);
    return h.le32(4) == 2 && length >= 20 && length <= static_cast<uint32_t>(p.size()) && h.equals(16, "JSON");
}

bool PemCertificate(FormatProbe &p, FormatHit &hit) {
    const HeaderView h = p.known();
    if (LabelIs(h, "TRUSTED CERTIFICATE")) hit.name = "PEM trusted certificate";
    return LabelIs(h, "CERTIFICATE") || LabelIs(h, "X509 CERTIFICATE") || LabelIs(h, "TRUSTED CERTIFICATE");
}

bool PemRequest(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    return LabelIs(h, "CERTIFICATE REQUEST") || LabelIs(h, "NEW CERTIFICATE REQUEST");
}

// "PRIVATE KEY", and its kinds by what comes before.
bool PemKey(FormatProbe &p, FormatHit &hit) {
    static constexpr struct {
        const char *prefix, *name;
    } kKinds[] = {
        {"RSA ", "PEM RSA private key"},     {"EC ", "PEM EC private key"},
        {"DSA ", "PEM DSA private key"},     {"ENCRYPTED ", "PEM encrypted private key"},
        {"OPENSSH ", "OpenSSH private key"},
    };
    const HeaderView h = p.known();
    int64_t at = 0, n = 0;
    if (!LabelEndsWith(h, "PRIVATE KEY", at, n)) return false;
    for (const auto &kind : kKinds)
        if (static_cast<size_t>(n) == std::strlen(kind.prefix) &&
            h.equals(at, kind.prefix, static_cast<size_t>(n)))
            hit.name = kind.name;
    return true;
}

bool PemPublicKey(FormatProbe &p, FormatHit &hit) {
    const HeaderView h = p.known();
    if (LabelIs(h, "RSA PUBLIC KEY")) hit.name = "PEM RSA public key";
    return LabelIs(h, "PUBLIC KEY") || LabelIs(h, "RSA PUBLIC KEY");
}

bool PgpMessage(FormatProbe &p, FormatHit &) { return LabelIs(p.known(), "PGP MESSAGE"); }
bool PgpSignedMessage(FormatProbe &p, FormatHit &) { return LabelIs(p.known(), "PGP SIGNED MESSAGE"); }
bool PgpPublicKey(FormatProbe &p, FormatHit &) { return LabelIs(p.known(), "PGP PUBLIC KEY BLOCK"); }
bool PgpPrivateKey(FormatProbe &p, FormatHit &) { return LabelIs(p.known(), "PGP PRIVATE KEY BLOCK"); }
bool PgpSignature(FormatProbe &p, FormatHit &) { return LabelIs(p.known(), "PGP SIGNATURE"); }

// Any other armoured label but OpenPGP's (the rows above come first).
bool Pem(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    int64_t at = 0, n = 0;
    return ArmourLabel(h, at, n) && n > 0 && !h.equals(at, "PGP ");
}

// Berkeley DB: a meta page's magic at 12 in the file's byte order, for a
// B-tree, hash, queue or heap database, and a version it uses.
bool BerkeleyDb(FormatProbe &p, FormatHit &hit) {
    const HeaderView h = p.known();
    struct Kind {
        uint32_t magic;
        const char *name;
        uint32_t lowest, highest;
    };
    static constexpr Kind kKinds[] = {
        {0x053162, "Berkeley DB (B-tree)", 2, 10},
        {0x061561, "Berkeley DB (hash)", 2, 10},
        {0x042253, "Berkeley DB (queue)", 1, 4},
        {0x074582, "Berkeley DB (heap)", 1, 1},
    };
    for (const Kind &k : kKinds) {
        const bool little = h.le32(12) == k.magic, big = h.be32(12) == k.magic;
        const uint32_t version = little ? h.le32(16) : h.be32(16);
        if ((little || big) && version >= k.lowest && version <= k.highest) {
            hit.name = k.name;
            return true;
        }
    }
    return false;
}

// Berkeley DB 1.85 (the old hash): its magic and version 2 at 0 and 4.
bool BerkeleyDb185(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    return (h.le32(0) == 0x061561 && h.le32(4) == 2) || (h.be32(0) == 0x061561 && h.be32(4) == 2);
}

// GDBM: a block size of 512 bytes to 1 MiB, a power of two.
bool Gdbm(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    const bool little = h.at(0) == 0xCD || h.at(0) == 0xCE || h.at(0) == 0xCF;
    const uint32_t block = little ? h.le32(4) : h.be32(4);
    return block >= 512 && block <= (1u << 20) && (block & (block - 1)) == 0;
}

// LMDB: the meta page's magic at 16 and version 1.
bool Lmdb(FormatProbe &p, FormatHit &) { return p.known().le32(20) == 1; }

// SQLite's write-ahead log: format 3007000 and a page size of a power of
// two, 512 to 65536.
bool SqliteWal(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    const uint32_t page = h.be32(8);
    return h.be32(4) == 3007000 && page >= 512 && page <= 65536 && (page & (page - 1)) == 0;
}

// Access: "Standard Jet DB" or "Standard ACE DB" at 4, version 0-5.
bool AccessDb(FormatProbe &p, FormatHit &hit) {
    const HeaderView h = p.known();
    if (h.equals(4, "Standard ACE DB")) hit.name = "Microsoft Access 2007+ database";
    return h.le32(20) <= 5;
}

using S = FormatStage;

// clang-format off
constexpr FormatRow kRows[] = {
    {"gettext-mo",         "GNU message catalogue",           "application/x-gettext-translation",  "mo\0gmo\0",    S::Binary, GettextCatalog,   "magic 950412DE in either byte order, revision 0 or 1, string tables inside the file", Magic("\xDE\x12\x04\x95", "\x95\x04\x12\xDE")},
    {"sqlite",             "SQLite 3 database",               "application/vnd.sqlite3",            "sqlite\0sqlite3\0db\0", S::Binary, Sqlite,           "SQLite format 3, a power-of-two page size and payload fractions 64, 32, 32", Magic("SQLite format 3\0")},
    {"parquet",            "Parquet data",                    "application/vnd.apache.parquet",     "parquet\0", S::Binary, Parquet,          "PAR1 at the start and at the end, after a footer the file holds", Magic("PAR1")},
    {"arrow",              "Arrow IPC file",                  "application/vnd.apache.arrow.file",  "arrow\0", S::Binary, nullptr,        "ARROW1 and two zero bytes", Magic("ARROW1\0\0")},
    {"hdf5",               "HDF5 data",                       "application/x-hdf5",                 "h5\0hdf5\0he5\0",    S::Binary, Hdf5,             "the HDF5 signature at 0, 512, 1024 ... 8192 and a superblock version"},
    {"netcdf",             "NetCDF data",                     "application/x-netcdf",               "nc\0cdf\0",    S::Binary, NetCdf,           "CDF 1, 2 or 5, then an absent or a tagged dimension list", Magic("CDF\x01", "CDF\x02", "CDF\x05")},
    {"pcap",               "pcap capture",                    "application/vnd.tcpdump.pcap",       "pcap\0",  S::Binary, Pcap,             "the pcap magic in either byte order (micro- or nanoseconds), version 2.4", Magic("\xD4\xC3\xB2\xA1", "\xA1\xB2\xC3\xD4", "\x4D\x3C\xB2\xA1", "\xA1\xB2\x3C\x4D")},
    {"pcapng",             "pcapng capture",                  "application/x-pcapng",               "pcapng\0", S::Binary, Pcapng,           "a section header block, its byte-order magic, a sane length and version 1", Magic("\x0A\x0D\x0D\x0A")},
    {"dicom",              "DICOM image",                     "application/dicom",                  "dcm\0dicom\0",   S::Binary, Dicom,            "DICM at 128, then the file meta group 0002", Magic(128, "DICM")},
    {"glb",                "glTF binary model",               "model/gltf-binary",                  "glb\0",   S::Binary, GltfBinary,       "glTF, version 2, a length the source holds and a JSON chunk first", Magic("glTF")},
    {"lnk",                "Windows shortcut",                "application/x-ms-shortcut",          "lnk\0",   S::Binary, nullptr,  "a header size of 0x4C and the shell link class identifier", Magic("L\0\0\0\x01\x14\x02\0\0\0\0\0\xC0\0\0\0\0\0\0\x46")},
    {"pem-certificate",    "PEM certificate",                 "application/pem-certificate-chain",  "pem\0",   S::Text,   PemCertificate,   "-----BEGIN CERTIFICATE----- (or X509, TRUSTED CERTIFICATE) first"},
    {"pem-csr",            "PEM certificate request",         "application/x-pem-file",             "csr\0",   S::Text,   PemRequest,       "-----BEGIN CERTIFICATE REQUEST----- first"},
    {"pem-key",            "PEM private key",                 "application/x-pem-file",             "key\0",   S::Text,   PemKey,           "-----BEGIN ... PRIVATE KEY----- first"},
    {"pem-public-key",     "PEM public key",                  "application/x-pem-file",             "pem\0",   S::Text,   PemPublicKey,     "-----BEGIN PUBLIC KEY----- (or RSA PUBLIC KEY) first"},
    {"pgp-message",        "PGP message",                     "application/pgp-encrypted",          "asc\0",   S::Text,   PgpMessage,       "-----BEGIN PGP MESSAGE----- first"},
    {"pgp-signed-message", "PGP signed message",              "text/plain",                         "asc\0",   S::Text,   PgpSignedMessage, "-----BEGIN PGP SIGNED MESSAGE----- first"},
    {"pgp-public-key",     "PGP public key block",            "application/pgp-keys",               "asc\0",   S::Text,   PgpPublicKey,     "-----BEGIN PGP PUBLIC KEY BLOCK----- first"},
    {"pgp-private-key",    "PGP private key block",           "application/pgp-keys",               "asc\0",   S::Text,   PgpPrivateKey,    "-----BEGIN PGP PRIVATE KEY BLOCK----- first"},
    {"pgp-signature",      "PGP signature",                   "application/pgp-signature",          "sig\0",   S::Text,   PgpSignature,     "-----BEGIN PGP SIGNATURE----- first"},
    {"pem",                "PEM data",                        "application/x-pem-file",             "pem\0",   S::Text,   Pem,              "-----BEGIN LABEL----- first, for another label"},
    {"berkeley-db",        "Berkeley DB",                     "application/x-berkeley-db",          "db\0",    S::Binary, BerkeleyDb,       "a meta page's B-tree, hash, queue or heap magic at 12 (either byte order) and a version", Magic(12, "\x62\x31\x05\0", "\0\x05\x31\x62", "\x61\x15\x06\0", "\0\x06\x15\x61", "\x53\x22\x04\0", "\0\x04\x22\x53", "\x82\x45\x07\0", "\0\x07\x45\x82")},
    {"berkeley-db-185",    "Berkeley DB 1.85 (hash)",         "application/x-berkeley-db",          "db\0",    S::Binary, BerkeleyDb185,    "the hash magic 061561 and version 2 at 0 (either byte order)", Magic("\x61\x15\x06\0", "\0\x06\x15\x61")},
    {"gdbm",               "GNU dbm database",                "application/x-gdbm",                 "gdbm\0db\0", S::Binary, Gdbm,          "13 57 9A CD, CE or CF (either byte order) and a block size of a power of two", Magic("\xCD\x9A\x57\x13", "\xCE\x9A\x57\x13", "\xCF\x9A\x57\x13", "\x13\x57\x9A\xCD", "\x13\x57\x9A\xCE", "\x13\x57\x9A\xCF")},
    {"lmdb",               "LMDB database",                   "application/x-lmdb",                 "mdb\0",   S::Binary, Lmdb,             "the meta page's magic BEEFC0DE at 16 and version 1", Magic(16, "\xDE\xC0\xEF\xBE")},
    {"tdb",                "Samba trivial database",          "application/x-tdb",                  "tdb\0",   S::Binary, nullptr,          "\"TDB file\" and a line end", Magic("TDB file\n")},
    {"kyoto-cabinet",      "Kyoto Cabinet database",          "application/x-kyoto-cabinet",        "kch\0kct\0", S::Binary, nullptr,       "\"KC\" 0A 00", Magic("KC\n\0")},
    {"sqlite-wal",         "SQLite write-ahead log",          "application/x-sqlite3-wal",          "db-wal\0", S::Binary, SqliteWal,       "377F0682 or 377F0683, format 3007000 and a page size", Magic("\x37\x7F\x06\x82", "\x37\x7F\x06\x83")},
    {"sqlite-journal",     "SQLite rollback journal",         "application/x-sqlite3-journal",      "db-journal\0", S::Binary, nullptr,     "D9 D5 05 F9 20 A1 63 D7", Magic("\xD9\xD5\x05\xF9\x20\xA1\x63\xD7")},
    {"access",             "Microsoft Access database",       "application/x-msaccess",             "mdb\0accdb\0", S::Binary, AccessDb,    "00 01 00 00, \"Standard Jet DB\" or \"Standard ACE DB\" at 4 and a version", Magic("\0\x01\0\0Standard Jet DB\0", "\0\x01\0\0Standard ACE DB\0")},
    {"qm",                 "Qt translation",                  "application/x-qt-qm",                "qm\0",    S::Binary, nullptr,          "the 16-byte magic 3C B8 64 18 CA EF 9C 95 CD 21 1C BF 60 A1 BD DD", Magic("\x3C\xB8\x64\x18\xCA\xEF\x9C\x95\xCD\x21\x1C\xBF\x60\xA1\xBD\xDD")},
    {"mozilla-lz4",        "Mozilla LZ4 data",                "application/x-mozlz4",               "jsonlz4\0mozlz4\0", S::Binary, nullptr, "\"mozLz40\" 00", Magic("mozLz40\0")},
};
// clang-format on

}  // namespace

extern const FormatGroup kDataFormats = GroupOf<kRows>();

}  // namespace orv
