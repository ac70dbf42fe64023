// SPDX-License-Identifier: MIT
#include "reasons.h"

#include <archive.h>
#include <zlib.h>

#include <cctype>
#include <cstring>

namespace orv_archive {

namespace {

struct Words {
    const char *seen;  // in libarchive's message, lower case
    const char *words;
    ReasonKind kind;
};

// The first row whose text the message holds decides.
// clang-format off
constexpr Words kWords[] = {
    {"unrecognized archive format", "", ReasonKind::NotArchive},
    {"no formats registered",       "", ReasonKind::NotArchive},
    {"too many filters",  "compressed more than 25 times", ReasonKind::Other},
    {"passphrase",        "encrypted", ReasonKind::Other},
    {"encrypt",           "encrypted", ReasonKind::Other},
    {"unsupported",       "stored in a way this build cannot read", ReasonKind::Other},
    {"not supported",     "stored in a way this build cannot read", ReasonKind::Other},
    {"allocat",           "out of memory", ReasonKind::Other},
    {"out of memory",     "out of memory", ReasonKind::Other},
    {"truncat",           "cut short", ReasonKind::Damage},
    {"premature end",     "cut short", ReasonKind::Damage},
    {"unexpected end",    "cut short", ReasonKind::Damage},
    {"end of file",       "cut short", ReasonKind::Damage},
    {"crc",               "a CRC does not match", ReasonKind::Damage},
    {"checksum",          "a checksum does not match", ReasonKind::Damage},
    {"wrong size",        "a member's data is not the size its header says", ReasonKind::Damage},
    {"size mismatch",     "a member's data is not the size its header says", ReasonKind::Damage},
};
// clang-format on

}  // namespace

Reason Classify(struct archive *a, int status, int readErrno, bool opening, bool sourceEnded) {
    if (readErrno != 0) return {ReasonKind::Other, std::string("read error: ") + std::strerror(readErrno)};
    const char *text = archive_error_string(a);
    std::string seen = text != nullptr ? text : "";
    for (char &c : seen) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const Words &w : kWords) {
        if (seen.find(w.seen) == std::string::npos) continue;
        if (w.kind == ReasonKind::NotArchive && !opening) break;
        return {w.kind, w.words, true};
    }
    if (status == ARCHIVE_RETRY) return {ReasonKind::Damage, "a header that does not hold, skipped"};
    // Compressed data that fails as it is read, its end reached, was cut.
    return {ReasonKind::Damage, sourceEnded ? "cut short" : "data that does not hold together"};
}

// libarchive reads gzip without checking its trailers: each member's CRC-32
// and length are checked here, zlib decompressing the bytes once more.
std::string CheckGzip(GzipBytes &bytes) {
    z_stream z{};
    if (inflateInit2(&z, 15 + 16) != Z_OK) return {};
    static thread_local unsigned char out[1 << 16];
    std::string found;
    const unsigned char *block = nullptr;
    long have = 0;
    for (;;) {
        if (z.avail_in == 0) {
            have = bytes.Read(&block);
            if (have <= 0) {
                // Ended inside a member: libarchive has said so already.
                break;
            }
            z.next_in = const_cast<unsigned char *>(block);
            z.avail_in = static_cast<uInt>(have);
        }
        z.next_out = out;
        z.avail_out = sizeof out;
        const int r = inflate(&z, Z_NO_FLUSH);
        if (!bytes.Decompressed(sizeof out - z.avail_out)) break;
        if (r == Z_STREAM_END) {
            // Another member may follow; anything else after the last is
            // left, as libarchive leaves it.
            if (z.avail_in == 0) {
                have = bytes.Read(&block);
                if (have <= 0) break;
                z.next_in = const_cast<unsigned char *>(block);
                z.avail_in = static_cast<uInt>(have);
            }
            if (z.avail_in < 2 || z.next_in[0] != 0x1F || z.next_in[1] != 0x8B) break;
            inflateReset(&z);
        } else if (r == Z_DATA_ERROR) {
            const std::string message = z.msg != nullptr ? z.msg : "";
            found = message.find("data check") != std::string::npos     ? "a CRC does not match"
                    : message.find("length check") != std::string::npos ? "a length does not match"
                                                                        : "data that does not hold together";
            break;
        } else if (r != Z_OK && r != Z_BUF_ERROR) {
            break;
        }
    }
    inflateEnd(&z);
    return found;
}

}  // namespace orv_archive
