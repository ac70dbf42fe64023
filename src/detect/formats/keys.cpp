// SPDX-License-Identifier: MIT
// Keys, certificates and their stores in binary form: DER structures whose
// lengths nest, OpenPGP packets, key stores and password databases; and the
// OpenSSH and other key files a signature line opens.
#include <cstdint>

#include "detect/formats/tests.h"

namespace orv {

namespace {

// A DER length at `at`: its value and where the contents start; -1 for an
// indefinite, overlong or cut length.
struct DerLength {
    int64_t value = -1;
    int64_t contents = -1;
};
DerLength LengthAt(const HeaderView &h, int64_t at) {
    const int first = h.at(at);
    if (first < 0 || first == 0x80 || first > 0x84) return {};
    if (first < 0x80) return {first, at + 1};
    int64_t value = 0;
    for (int64_t i = 1; i <= (first & 0x7F); ++i) {
        if (!h.has(at + i)) return {};
        value = value << 8 | h.at(at + i);
    }
    if (value < 0x80) return {};  // DER takes the short form there
    return {value, at + 1 + (first & 0x7F)};
}

// The outer SEQUENCE: its contents end at the source's end (or within 2
// bytes of it, for writers that pad), and an inner SEQUENCE or INTEGER
// starts it; `inner` is where that one's tag lies.
bool DerEnvelope(FormatProbe &p, int64_t &inner) {
    const HeaderView h = p.known();
    const DerLength outer = LengthAt(h, 1);
    if (h.at(0) != 0x30 || outer.value < 0) return false;
    const int64_t end = outer.contents + outer.value;
    if (end > p.size() || end + 2 < p.size()) return false;
    inner = outer.contents;
    return true;
}

// An X.509 certificate: a SEQUENCE holding the to-be-signed SEQUENCE, whose
// first field is the explicit version [0] or the serial number.
bool DerCertificate(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    int64_t at = 0;
    if (!DerEnvelope(p, at) || h.at(at) != 0x30) return false;
    const DerLength tbs = LengthAt(h, at + 1);
    if (tbs.value < 16) return false;
    const int field = h.at(tbs.contents);
    return (field == 0xA0 && h.at(tbs.contents + 1) == 3 && h.at(tbs.contents + 2) == 2 &&
            h.at(tbs.contents + 3) == 1 && h.at(tbs.contents + 4) <= 2) ||
           (field == 0x02 && tbs.contents + 1 < tbs.contents + tbs.value);
}

// PKCS #12: a SEQUENCE holding version 3, then the authenticated safe's
// content information (a SEQUENCE whose first field is an object identifier).
bool Pkcs12(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    int64_t at = 0;
    if (!DerEnvelope(p, at) || !h.equals(at, "\x02\x01\x03\x30")) return false;
    const DerLength info = LengthAt(h, at + 4);
    return info.value > 0 && h.at(info.contents) == 0x06;
}

// A PKCS #8 private key: a SEQUENCE holding version 0 or 1, then the
// algorithm SEQUENCE and its object identifier.
bool Pkcs8(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    int64_t at = 0;
    if (!DerEnvelope(p, at) || !(h.equals(at, "\x02\x01\x00\x30") || h.equals(at, "\x02\x01\x01\x30")))
        return false;
    const DerLength algorithm = LengthAt(h, at + 4);
    return algorithm.value > 2 && h.at(algorithm.contents) == 0x06;
}

// A binary OpenPGP keyring's first packet: a public or secret key (old
// format with a 1-, 2- or 4-byte length, or new format), version 4, 5 or
// 6, and a public key algorithm in use.
bool PgpKeyring(FormatProbe &p, FormatHit &hit) {
    const HeaderView h = p.known();
    const int tag = h.at(0);
    int64_t body = 0;
    bool secret = false;
    if ((tag & 0xF8) == 0x98 || (tag & 0xF8) == 0x90) {  // old format: tag 6 or 5, the length's size
        static constexpr int64_t kBody[] = {2, 3, 5, 0};
        body = kBody[tag & 3];
        secret = (tag & 0xFC) == 0x94;
        if ((tag & 0xFC) != 0x98 && !secret) return false;
    } else if (tag == 0xC6 || tag == 0xC5) {  // new format
        const int first = h.at(1);
        body = first < 192 ? 2 : first < 224 ? 3 : first == 255 ? 6 : 0;
        secret = tag == 0xC5;
    }
    if (body == 0 || !OneOf(h.at(body), {4, 5, 6})) return false;
    const int algorithm = h.at(body + (h.at(body) == 4 ? 5 : 9));
    if (!OneOf(algorithm, {1, 2, 3, 16, 17, 18, 19, 22, 25, 27})) return false;
    if (secret) hit.name = "OpenPGP secret key";
    return true;
}

// GnuPG's keybox: its first blob of type 1 (the header blob), version 1.
bool Keybox(FormatProbe &p, FormatHit &) { return p.known().at(4) == 1 && p.known().at(5) == 1; }

// A Java key store: version 1 or 2 and a count of entries.
bool JavaKeyStore(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    return (h.be32(4) == 1 || h.be32(4) == 2) && h.be32(8) < 65536;
}

using S = FormatStage;

// clang-format off
constexpr FormatRow kRows[] = {
    {"pkcs12",          "PKCS #12 key store",             "application/x-pkcs12",             "p12\0pfx\0", S::Binary, Pkcs12,         "a DER SEQUENCE to the end holding version 3 and a content information", Magic("\x30")},
    {"der-certificate", "DER certificate",                "application/pkix-cert",            "der\0cer\0crt\0", S::Binary, DerCertificate, "a DER SEQUENCE to the end holding a to-be-signed SEQUENCE that opens with a version or serial", Magic("\x30")},
    {"der-pkcs8",       "DER private key (PKCS #8)",      "application/pkcs8",                "der\0key\0", S::Binary, Pkcs8,          "a DER SEQUENCE to the end holding version 0 or 1 and an algorithm identifier", Magic("\x30")},
    {"pgp-keyring",     "OpenPGP public key",             "application/pgp-keys",             "gpg\0pgp\0", S::Binary, PgpKeyring,     "a public or secret key packet first: version 4-6 and a key algorithm in use", Magic("\x98", "\x99", "\x9A", "\x94", "\x95", "\x96", "\xC6", "\xC5")},
    {"gpg-keybox",      "GnuPG keybox",                   "application/x-gnupg-keybox",       "kbx\0",      S::Binary, Keybox,         "a first blob of type 1, version 1, and \"KBXf\" at 8", Magic(8, "KBXf")},
    {"openssh-public-key", "OpenSSH public key",          "text/x-ssh-public-key",            "pub\0",      S::Binary, nullptr,        "a key type (ssh-rsa, ssh-ed25519, ecdsa-sha2-..., sk-...) and its base64 first", Magic("ssh-rsa AAAA", "ssh-ed25519 AAAA", "ssh-dss AAAA", "ecdsa-sha2-nistp", "sk-ssh-ed25519@openssh.com AAAA", "sk-ecdsa-sha2-nistp")},
    {"ssh2-public-key", "SSH2 public key",                "text/x-ssh-public-key",            "pub\0",      S::Binary, nullptr,        "---- BEGIN SSH2 PUBLIC KEY ---- first", Magic("---- BEGIN SSH2 PUBLIC KEY ----")},
    {"putty-key",       "PuTTY private key",              "application/x-putty-private-key",  "ppk\0",      S::Binary, nullptr,        "\"PuTTY-User-Key-File-\" and version 2 or 3", Magic("PuTTY-User-Key-File-2: ", "PuTTY-User-Key-File-3: ")},
    {"age",             "age encrypted file",             "application/x-age-encryption",     "age\0",      S::Binary, nullptr,        "\"age-encryption.org/v1\" and a line end, or its armour", Magic("age-encryption.org/v1\n", "-----BEGIN AGE ENCRYPTED FILE-----")},
    {"kdbx",            "KeePass 2 database",             "application/x-keepass2",           "kdbx\0",     S::Binary, nullptr,        "03 D9 A2 9A 67 FB 4B B5", Magic("\x03\xD9\xA2\x9A\x67\xFB\x4B\xB5")},
    {"kdb",             "KeePass 1 database",             "application/x-keepass",            "kdb\0",      S::Binary, nullptr,        "03 D9 A2 9A 65 FB 4B B5", Magic("\x03\xD9\xA2\x9A\x65\xFB\x4B\xB5")},
    {"jks",             "Java key store",                 "application/x-java-keystore",      "jks\0keystore\0", S::Binary, JavaKeyStore, "FE ED FE ED (JKS) or CE CE CE CE (JCEKS), version 1 or 2", Magic("\xFE\xED\xFE\xED", "\xCE\xCE\xCE\xCE")},
};
// clang-format on

}  // namespace

extern const FormatGroup kKeyFormats = GroupOf<kRows>();

}  // namespace orv
