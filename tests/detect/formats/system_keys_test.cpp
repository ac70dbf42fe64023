// SPDX-License-Identifier: MIT
// The files of operating systems, and keys and certificates in binary
// form: each header's fields, the optional structures their writers emit
// (another version or byte order, an archived journal, a padded DER
// envelope, a new-format OpenPGP packet), and the near misses.
#include <gtest/gtest.h>

#include "detect/formats/described_cases.h"

namespace {

using orvtest::Bytes;
using orvtest::cases::Build;

// Checks the naming of operating system files in one test and of binary keys, certificates and key
// stores in another. Both tests fill a table of label, source bytes and expected format, and leave
// the detection and comparison to the shared case checker. Helpers build the sources whose lengths
// depend on each other: Certificate makes the inner structure and passes it to Der, which adds the
// envelope, so the outer length follows from the content. The near misses change a version, a
// length or a tag and expect "data".
constexpr uint8_t kFill = 0x80;

// The 12-byte header declares 2 flags, 3 numbers, 4 string offsets and a 10-byte string table.
// With 10 name bytes the sections end at 12 + 10 + 2 + 6 + 8 + 10 = 48, or at 54 with 32-bit
// numbers, so 64 bytes suffice and 30 do not. Padding with 1 matters: when names is 12, the last
// name byte is padding and not the zero that must end the names.
Bytes Terminfo(uint16_t magic, uint16_t names, size_t size) {
    return Build{}.le16(magic).le16(names).le16(2).le16(3).le16(4).le16(10).text("xterm|X11").byte(0).to(size, 1);
}

// The state is at byte 16 and the 64-bit header size at 88, written as a low word and a zero high
// word. A size of 8192 exceeds the 4096-byte source.
Bytes Journal(uint8_t state, uint32_t headerSize, size_t size) {
    return Build{}.text("LPKSHHRH").fill(8).byte(state).to(88, 0).le32(headerSize).le32(0).to(size, kFill);
}

// A DER SEQUENCE (long form length) around `inner`, and `pad` bytes after.
Bytes Der(const Bytes &inner, size_t pad = 0) {
    // 0x82 announces two length bytes, so the content must stay below 65536 bytes. The pad is left
    // out of the length.
    return Build{}.byte(0x30).byte(0x82).be16(static_cast<uint32_t>(inner.size())).bytes(inner).fill(pad);
}
Bytes Certificate(uint8_t firstField) {
    // The inner length 0xA0 is 160, which with its own 3 header bytes gives the 163 used below.
    Bytes tbs = Build{}.byte(0x30).byte(0x81).byte(0xA0).byte(firstField);
    // After 0xA0 come the bytes 03 02 01 02, an explicit version holding the integer 2, which
    // X.509 reads as version 3. Other first fields get filler alone.
    tbs = firstField == 0xA0 ? Build{tbs}.byte(3).byte(2).byte(1).byte(2).to(163, 0x05)
                             : Build{tbs}.to(163, 0x05);
    // The 300 filler bytes stand where the signature parts belong, so recognition must rest on the
    // opening fields. The content is 463 bytes and the envelope makes it 467.
    return Der(Build{tbs}.fill(300, 0x41));
}

TEST(SystemFormats, EachHeaderAndItsNearMisses) {
    // The event log row repeats its header size 0x30 at byte 44, the last word of a 48-byte
    // header. The PDB strings are split after \x1A because the D that follows would be read as
    // another hex digit.
    orvtest::cases::CheckCases({
        {"registry hive", Build{}.text("regf").le32(7).le32(7).fill(8).le32(1).le32(5).le32(0).to(512, 0),
         "registry-hive"},
        {"registry hive, minor 7",
         Build{}.text("regf").le32(7).le32(7).fill(8).le32(1).le32(7).le32(0).to(512, 1), "data"},
        {"registry text", Build{}.text("Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER]\r\n"),
         "registry-text"},
        {"registry text, version 4", Build{}.text("REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\a]\r\n"),
         "registry-text"},
        {"evtx", Build{}.lit("ElfFile\0").fill(24).le32(128).le16(1).le16(3).to(4096, 0), "evtx"},
        {"evtx, major version 2", Build{}.lit("ElfFile\0").fill(24).le32(128).le16(1).le16(2).to(4096, 1),
         "data"},
        {"evt", Build{}.le32(0x30).text("LfLe").le32(1).le32(1).fill(28).le32(0x30).to(512, 0), "evt"},
        {"evt, version 2", Build{}.le32(0x30).text("LfLe").le32(2).le32(1).fill(28).le32(0x30).to(512, 1),
         "data"},
        {"minidump", Build{}.text("MDMP").le32(0xA793).le32(13).le32(32).to(512, 0), "minidump"},
        {"minidump, no streams", Build{}.text("MDMP").le32(0xA793).le32(0).le32(32).to(512, 1), "data"},
        {"prefetch", Build{}.le32(30).text("SCCA").to(512, 0), "prefetch"},
        {"prefetch, version 18", Build{}.le32(18).text("SCCA").to(512, 1), "data"},
        {"ese database", Build{}.le32(0x1234).le32(0x89ABCDEF).le32(0x620).le32(0).to(512, 0), "ese-db"},
        {"ese, format 0x600", Build{}.le32(0x1234).le32(0x89ABCDEF).le32(0x600).le32(0).to(512, 1), "data"},
        {"pdb",
         Build{}
             .lit("Microsoft C/C++ MSF 7.00\r\n\x1A"
                  "DS\0\0\0")
             .le32(4096)
             .to(512, 0),
         "pdb"},
        {"pdb, a block of 8192",
         Build{}
             .lit("Microsoft C/C++ MSF 7.00\r\n\x1A"
                  "DS\0\0\0")
             .le32(8192)
             .to(512, 1),
         "data"},
        {"journal, online", Journal(1, 256, 4096), "systemd-journal"},
        {"journal, archived", Journal(2, 272, 4096), "systemd-journal", "systemd journal, archived"},
        {"journal, state 3", Journal(3, 256, 4096), "data"},
        {"journal, header past the file", Journal(0, 8192, 4096), "data"},
        {"terminfo", Terminfo(0x011A, 10, 64), "terminfo"},
        {"terminfo, 32-bit numbers", Terminfo(0x021E, 10, 64), "terminfo",
         "terminfo compiled description, 32-bit numbers"},
        {"terminfo, sections past the file", Terminfo(0x011A, 10, 30), "data"},
        {"terminfo, names not ended", Terminfo(0x011A, 12, 64), "data"},
        {"tzif", Build{}.text("TZif2").fill(15).be32(0).be32(0).to(64, 1), "tzif"},
        {"tzif version 1", Build{}.text("TZif").byte(0).fill(15).to(64, 1), "tzif"},
        {"tzif, reserved bytes set", Build{}.text("TZif2").fill(14).byte(1).to(64, 1), "data"},
    });
}

TEST(KeyFormats, DerStructuresPacketsAndStores) {
    // The inner sequence length of 300 is made up of the two bytes 06 09 and 298 of filler.
    const Bytes pkcs12 = Der(
        Build{}.byte(2).byte(1).byte(3).byte(0x30).byte(0x82).be16(300).byte(6).byte(9).fill(298, 0x2A));
    const Bytes pkcs8 = Der(Build{}.byte(2).byte(1).byte(0).byte(0x30).byte(13).byte(6).byte(9).fill(200, 0x2A));
    // The result begins 30 82 01 CF. Index 2 is the high byte of the length, so raising it turns
    // 463 into 719 and the claim runs past the source.
    Bytes outer = Certificate(0xA0);
    outer[2] += 1;  // the envelope claims a byte more than the source holds
    // Two bytes after a certificate pass as padding and three do not, which pins the limit.
    // OpenPGP sources are sized as header plus body: 3 + 269 = 272 with a two-byte length, 2 + 51
    // = 53 with a one-byte length. Keep both numbers in step when changing a row.
    orvtest::cases::CheckCases({
        {"certificate, version 3", Certificate(0xA0), "der-certificate"},
        {"certificate, version 1 (no version field)", Certificate(0x02), "der-certificate"},
        {"certificate, padded by two", Build{Certificate(0xA0)}.fill(2), "der-certificate"},
        {"certificate, three bytes more", Build{Certificate(0xA0)}.fill(3), "data"},
        {"certificate, a length past the source", outer, "data"},
        {"certificate, another first field", Certificate(0x31), "data"},
        {"pkcs12", pkcs12, "pkcs12"},
        {"pkcs12, version 2",
         Der(Build{}.byte(2).byte(1).byte(2).byte(0x30).byte(0x82).be16(300).byte(6).fill(299, 0x2A)), "data"},
        {"pkcs8", pkcs8, "der-pkcs8"},
        {"pgp public key, old format", Build{}.byte(0x99).be16(269).byte(4).be32(0x5F000000).byte(1).to(272, 7),
         "pgp-keyring"},
        {"pgp public key, new format", Build{}.byte(0xC6).byte(51).byte(4).be32(0x5F000000).byte(22).to(53, 7),
         "pgp-keyring"},
        {"pgp secret key", Build{}.byte(0x95).be16(900).byte(4).be32(0x5F000000).byte(1).to(903, 7),
         "pgp-keyring", "OpenPGP secret key"},
        {"pgp key version 3", Build{}.byte(0x99).be16(269).byte(3).be32(0x5F000000).byte(1).to(272, 7), "data"},
        {"pgp key, algorithm 99", Build{}.byte(0x99).be16(269).byte(4).be32(0x5F000000).byte(99).to(272, 7),
         "data"},
        {"pgp public key, old format, 1-byte length",
         Build{}.byte(0x98).byte(51).byte(4).be32(0x6B3C60E3).byte(22).to(53, 7), "pgp-keyring"},
        {"pgp secret key, 1-byte length", Build{}.byte(0x94).byte(88).byte(4).be32(0x6B3C60E3).byte(22).to(90, 7),
         "pgp-keyring", "OpenPGP secret key"},
        {"pgp, an old-format packet of another tag",
         Build{}.byte(0x9C).byte(51).byte(4).be32(1).byte(22).to(53, 7), "data"},
        {"gnupg keybox", Build{}.be32(32).byte(1).byte(1).be16(2).text("KBXf").to(64, 0), "gpg-keybox"},
        {"gnupg keybox, a first blob of type 2", Build{}.be32(32).byte(2).byte(1).be16(2).text("KBXf").to(64, 0),
         "data"},
        {"jks", Build{}.be32(0xFEEDFEED).be32(2).be32(1).to(64, 0), "jks"},
        {"jceks", Build{}.be32(0xCECECECE).be32(2).be32(3).to(64, 0), "jks"},
        {"jks version 3", Build{}.be32(0xFEEDFEED).be32(3).be32(1).to(64, kFill), "data"},
    });
}

}  // namespace
