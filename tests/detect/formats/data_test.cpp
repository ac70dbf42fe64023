// SPDX-License-Identifier: MIT
// Data files, and the armour of keys and certificates (a kind of text).
#include <gtest/gtest.h>

#include "detect/formats/described_cases.h"

namespace {

using orvtest::Bytes;
using orvtest::cases::Build;

// The page size is a big-endian 16-bit field, too small for 65536, so the format writes that size
// as 1. Other sizes must be powers of two, which is why 1000 is refused. The bytes 64, 32 and 32
// are payload fractions that the format fixes.
Bytes Sqlite(uint32_t page) {
    return Build{}.lit("SQLite format 3\0").be16(page).byte(1).byte(1).byte(0).byte(64).byte(32).byte(32).to(512);
}

// "PAR1", rows, then the footer, its length and "PAR1" (or `tail`).
Bytes Parquet(size_t size, uint32_t footer, const char *tail = "PAR1") {
    // The filler stops 8 bytes before the end, leaving room for the footer length and the closing
    // magic, so the result is exactly `size` bytes. With 4 bytes of magic in front as well, a
    // 3000-byte file has room for a footer of at most 2988; 2990 is just too long.
    return Build{}.text("PAR1").to(size - 8, 0x15).le32(footer).text(tail);
}

// Puts the 8-byte signature at `at`, with other bytes before it as a user block. HDF5 allows it at
// 0, 512 and each doubling after that, so 4096 is a valid place and 1000 is not. The row at 16384
// is a valid place too, but past the range that is searched.
Bytes Hdf5At(size_t at, size_t size) {
    return Build{}.to(at, 0xEE).byte(0x89).text("HDF\r\n").byte(0x1A).byte('\n').byte(0).to(size, 0);
}

// The body is the same for each label, so the different identifiers expected below can only come
// from the label. An unlisted one still gives "pem", but an unlisted label that starts with "PGP"
// gives "text".
Bytes Armour(const std::string &label) {
    return orvtest::ToBytes("-----BEGIN " + label + "-----\nMIIBszCCAVmgAwIBAgIUa2V5\n-----END " + label +
                            "-----\n");
}

// Follows the 4-byte header size 0x4C in a shortcut. The near miss keeps that size and puts 16
// bytes of 0x33 here, so the size alone must not be enough.
const uint8_t kShellLink[16] = {0x01, 0x14, 0x02, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};

TEST(DataFormats, EachFormatAndItsNearMisses) {
    // The five trailing spaces bring the text from 27 to 32 bytes, the chunk length written in the
    // glb rows. The total there is 20 + 32: a 12-byte file header, an 8-byte chunk header and this
    // text.
    const Bytes json = orvtest::ToBytes("{\"asset\":{\"version\":\"2.0\"}}     ");
    // Length fields in these rows must match the bytes built. A gettext header is 28 bytes and
    // each table takes 8 bytes a string, so one string puts the tables at 28 and 36 and the text
    // at 44; with 1000 strings they would need 8000 bytes of a 68-byte file. The pcapng block is
    // 28 bytes long and repeats its length at the end; 27 is written in both places, so the near
    // miss fails for not being a multiple of 4, not for a mismatch.
    std::vector<orvtest::cases::FormatCase> cases = {
        {"sqlite", Sqlite(4096), "sqlite"},
        {"gettext catalogue",
         Build{}.le32(0x950412DE).le32(0).le32(1).le32(28).le32(36).le32(0).le32(44).fill(40, 0x61),
         "gettext-mo"},
        {"gettext catalogue, big-endian",
         Build{}.be32(0x950412DE).be32(1).be32(1).be32(28).be32(36).be32(0).be32(44).fill(40, 0x61),
         "gettext-mo"},
        {"gettext catalogue whose tables lie outside",
         Build{}.le32(0x950412DE).le32(0).le32(1000).le32(28).le32(36).le32(0).le32(44).fill(40, 0x61), "data"},
        {"sqlite, 64 KiB pages", Sqlite(1), "sqlite"},
        {"sqlite, a page size of 1000", Sqlite(1000), "data"},
        {"parquet", Parquet(3000, 100), "parquet"},
        {"parquet, no magic at the end", Parquet(3000, 100, "PAR0"), "data"},
        {"parquet, a footer longer than the file", Parquet(3000, 2990), "data"},
        {"arrow", Build{}.lit("ARROW1\0\0").fill(64, 0xFF), "arrow"},
        {"hdf5", Hdf5At(0, 600), "hdf5"},
        {"hdf5 after a user block, beyond the header", Hdf5At(4096, 5000), "hdf5"},
        {"hdf5 signature at 1000", Hdf5At(1000, 1600), "data"},
        {"hdf5 signature at 16384, beyond where it is looked for", Hdf5At(16384, 17000), "text"},
        {"netcdf classic", Build{}.lit("CDF\x01").be32(0).be32(10).be32(1).be32(1).text("x\0\0\0").be32(4),
         "netcdf"},
        {"netcdf 64-bit offsets", Build{}.lit("CDF\x02").be32(0).be32(0).be32(0).be32(0).be32(0), "netcdf",
         "NetCDF data, 64-bit offsets"},
        {"netcdf cdf-5", Build{}.lit("CDF\x05").be32(0).be32(0).be32(10).be32(0).be32(1).fill(16, 0), "netcdf",
         "NetCDF data, 64-bit data (CDF-5)"},
        {"netcdf, another tag", Build{}.lit("CDF\x01").be32(0).be32(11).be32(1).fill(16, 0), "data"},
        {"pcap little-endian",
         Build{}.le32(0xA1B2C3D4).le16(2).le16(4).le32(0).le32(0).le32(65535).le32(1).fill(16, 0), "pcap"},
        {"pcap big-endian, nanoseconds",
         Build{}.be32(0xA1B23C4D).be16(2).be16(4).be32(0).be32(0).be32(65535).be32(1).fill(16, 0), "pcap",
         "pcap capture, nanosecond times"},
        {"pcap version 2.3", Build{}.le32(0xA1B2C3D4).le16(2).le16(3).le32(0).le32(0).le32(65535).le32(1),
         "data"},
        {"pcapng", Build{}.be32(0x0A0D0D0A).le32(28).le32(0x1A2B3C4D).le16(1).le16(0).fill(8, 0xFF).le32(28),
         "pcapng"},
        {"pcapng big-endian",
         Build{}.be32(0x0A0D0D0A).be32(28).be32(0x1A2B3C4D).be16(1).be16(0).fill(8, 0xFF).be32(28), "pcapng"},
        {"pcapng, a length of 27",
         Build{}.be32(0x0A0D0D0A).le32(27).le32(0x1A2B3C4D).le16(1).le16(0).fill(8, 0xFF).le32(27), "data"},
        {"dicom", Build{}.fill(128, 0).text("DICM").le16(2).le16(0).text("UL").le16(4).le32(200).fill(16, 0),
         "dicom"},
        {"DICM then another group", Build{}.fill(128, 0).text("DICM").le16(8).le16(0).fill(16, 0), "data"},
        {"glb", Build{}.text("glTF").le32(2).le32(20 + 32).le32(32).text("JSON").bytes(json), "glb"},
        {"glb version 1", Build{}.text("glTF").le32(1).le32(20 + 32).le32(32).text("JSON").bytes(json), "data"},
        {"windows shortcut", Build{}.le32(0x4C).bytes(Bytes(kShellLink, kShellLink + 16)).to(0x4C, 0).fill(8, 1),
         "lnk"},
        {"header size 0x4C, another class", Build{}.le32(0x4C).fill(16, 0x33).to(0x4C, 0).fill(8, 1), "data"},
        {"pem certificate", Armour("CERTIFICATE"), "pem-certificate"},
        {"pem certificate after white space", Build{}.text("\n  ").bytes(Armour("CERTIFICATE")),
         "pem-certificate"},
        {"pem certificate request", Armour("CERTIFICATE REQUEST"), "pem-csr"},
        {"pem private key", Armour("PRIVATE KEY"), "pem-key", "PEM private key"},
        {"pem rsa private key", Armour("RSA PRIVATE KEY"), "pem-key", "PEM RSA private key"},
        {"openssh private key", Armour("OPENSSH PRIVATE KEY"), "pem-key", "OpenSSH private key"},
        {"pem public key", Armour("PUBLIC KEY"), "pem-public-key"},
        {"pem, another label", Armour("X509 CRL"), "pem"},
        {"pgp message", Armour("PGP MESSAGE"), "pgp-message"},
        {"pgp signed message", Armour("PGP SIGNED MESSAGE"), "pgp-signed-message"},
        {"pgp public key", Armour("PGP PUBLIC KEY BLOCK"), "pgp-public-key"},
        {"pgp private key", Armour("PGP PRIVATE KEY BLOCK"), "pgp-private-key"},
        {"pgp signature", Armour("PGP SIGNATURE"), "pgp-signature"},
        {"pgp, another label", Armour("PGP SOMETHING"), "text"},
        {"four dashes", orvtest::ToBytes("-----BEGIN CERTIFICATE----\nMIIB\n"), "text"},
        {"armour after other text", orvtest::ToBytes("Certificate:\n-----BEGIN CERTIFICATE-----\nMIIB\n"),
         "text"},
    };
    orvtest::cases::CheckCases(cases);
}

// Databases and their journals: each header in either byte order, the
// kinds of Berkeley DB, and near misses.
TEST(DataFormats, DatabasesAndJournals) {
    // Writes magic and version in the chosen byte order. The version limit depends on the kind of
    // database: 9 passes for a B-tree and 11 does not, while a queue passes with 4 and already
    // fails with 5.
    auto bdb = [](uint32_t magic, uint32_t version, bool big) {
        Build b;
        // These 12 bytes put the magic at offset 12 and the version at 16. The 1.85 row is built
        // without this helper because its magic stands at offset 0, which is what separates the
        // two identifiers.
        b.fill(12);
        return big ? b.be32(magic).be32(version).to(512, 0) : b.le32(magic).le32(version).to(512, 0);
    };
    // A little-endian meta page opens with zeros (its log sequence number and
    // page number), which the built-in Targa rule takes first.
    orvtest::cases::CheckCases({
        {"bdb btree", bdb(0x053162, 9, false), "berkeley-db"},  // over Targa's rule, its magic
        {"bdb btree, big-endian", bdb(0x053162, 9, true), "berkeley-db", "Berkeley DB (B-tree)"},
        {"bdb hash, big-endian", bdb(0x061561, 9, true), "berkeley-db", "Berkeley DB (hash)"},
        {"bdb queue, big-endian", bdb(0x042253, 4, true), "berkeley-db", "Berkeley DB (queue)"},
        {"bdb btree version 11", bdb(0x053162, 11, true), "data"},
        {"bdb queue version 5", bdb(0x042253, 5, true), "data"},
        {"bdb 1.85 hash", Build{}.le32(0x061561).le32(2).le32(4096).to(512, 0), "berkeley-db-185"},
        {"gdbm", Build{}.le32(0x13579ACE).le32(4096).to(512, 0), "gdbm"},
        {"gdbm, big-endian 64-bit", Build{}.be32(0x13579ACF).be32(512).to(512, 0), "gdbm"},
        {"gdbm, a block of 1000", Build{}.le32(0x13579ACE).le32(1000).to(512, 0), "data"},
        {"lmdb", Build{}.fill(16).le32(0xBEEFC0DE).le32(1).to(512, 0), "lmdb"},
        {"lmdb version 2", Build{}.fill(16).le32(0xBEEFC0DE).le32(2).to(512, 0), "data"},
        {"sqlite wal", Build{}.be32(0x377F0682).be32(3007000).be32(4096).to(512, 0), "sqlite-wal"},
        {"sqlite wal, another format", Build{}.be32(0x377F0682).be32(3007001).be32(4096).to(512, 0), "data"},
        {"access", Build{}.lit("\0\x01\0\0Standard Jet DB\0").le32(1).to(512, 0), "access"},
        {"access 2007", Build{}.lit("\0\x01\0\0Standard ACE DB\0").le32(2).to(512, 0), "access",
         "Microsoft Access 2007+ database"},
        {"access version 9", Build{}.lit("\0\x01\0\0Standard Jet DB\0").le32(9).to(512, 0), "data"},
    });
}

}  // namespace
