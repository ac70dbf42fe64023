// SPDX-License-Identifier: MIT
// -z: the members of an archive or of compressed data, read front to back
// through libarchive, each held as piped data is (memory, then a spool) and
// identified as a loose file with its bytes would be. Archives inside are
// walked too, within bounds of depth, bytes, ratio and count.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "identify.h"

#ifdef ORV_HAVE_LIBARCHIVE
#  include <archive.h>
#  include <archive_entry.h>
#endif

namespace cli {

#ifndef ORV_HAVE_LIBARCHIVE

void LookInside(const std::string &, const std::string &, const TypeList &, const Options &,
                std::vector<Member> &) {}
void LookInsideBytes(const ByteSource &, const std::string &, const TypeList &, const Options &,
                     std::vector<Member> &) {}

#else

namespace {

constexpr size_t kInMemory = 4 << 20;              // a member's bytes held in memory
constexpr uint64_t kMaxBytes = uint64_t{1} << 30;  // bytes decompressed per input
constexpr uint64_t kRatio = 1000;                  // decompressed to stored, ...
constexpr uint64_t kRatioFloor = 4 << 20;          // ... once this much is decompressed
constexpr unsigned kMaxMembers = 100000;           // members per archive

// A member's bytes: the first in memory, the rest in an unlinked spool.
struct Held {
    std::vector<uint8_t> memory;
    FileRef spool = kNoFile;
    int64_t size = 0;
    std::string folder;

    ~Held() {
        if (spool != kNoFile) Close(spool);
    }
    bool Append(const uint8_t *data, size_t count, std::string &error) {
        if (spool == kNoFile && memory.size() + count <= kInMemory) {
            memory.insert(memory.end(), data, data + count);
        } else {
            if (spool == kNoFile) {
                spool = OpenSpool(folder, error);
                if (spool == kNoFile)
                    return error = "cannot create a temporary file in " + folder + " (" + error + ")", false;
                if (!WriteAll(spool, memory.data(), memory.size(), error))
                    return error = "cannot spool the member (" + error + ")", false;
                memory.clear();
                memory.shrink_to_fit();
            }
            if (!WriteAll(spool, data, count, error))
                return error = "cannot spool the member (" + error + ")", false;
        }
        size += static_cast<int64_t>(count);
        return true;
    }
};

// The spool read back by a nested archive, seekable as a file is: a format
// that reads its directory at the end (7-Zip) needs it.
struct SpoolReader {
    FileRef file;
    int64_t at = 0;
    uint8_t buffer[1 << 16];
    int64_t base = 0;
    int64_t size = 0;  // bytes of the file from `base`

    static la_ssize_t Read(struct archive *, void *client, const void **block) {
        auto &r = *static_cast<SpoolReader *>(client);
        const int64_t want = std::min<int64_t>(static_cast<int64_t>(sizeof r.buffer), r.size - r.at);
        if (want <= 0) return 0;
        const int64_t n = ReadAt(r.file, r.base + r.at, r.buffer, static_cast<size_t>(want));
        if (n < 0) return -1;
        r.at += n;
        *block = r.buffer;
        return static_cast<la_ssize_t>(n);
    }

    static la_int64_t Seek(struct archive *, void *client, la_int64_t offset, int whence) {
        auto &r = *static_cast<SpoolReader *>(client);
        const int64_t from = whence == SEEK_SET   ? 0
                             : whence == SEEK_CUR ? r.at
                             : whence == SEEK_END ? r.size
                                                  : -1;
        if (from < 0 || (offset > 0 && offset > INT64_MAX - from) || from + offset < 0) return ARCHIVE_FATAL;
        return r.at = from + offset;
    }

    bool Open(struct archive *a) {
        archive_read_set_read_callback(a, Read);
        archive_read_set_seek_callback(a, Seek);
        archive_read_set_callback_data(a, this);
        return archive_read_open1(a) == ARCHIVE_OK;
    }
};

struct Walk {
    const TypeList &list;
    const Options &options;
    std::vector<Member> &members;
    struct archive *top = nullptr;  // the input's own reader: its bytes read are the stored bytes
    uint64_t decompressed = 0;
    bool stopped = false;  // a bound of the whole input was reached
};

Member Line(const std::vector<std::string> &chain, const std::string &name, const std::string &error) {
    Member m;
    m.container = chain;
    m.name = name;
    m.error = error;
    return m;
}

// `rawOnly`: compressed data read as one stream, for data that another
// format takes for an empty archive (tar takes zeros for its end).
struct archive *NewReader(bool rawOnly = false) {
    struct archive *a = archive_read_new();
    if (a == nullptr) return nullptr;
    archive_read_support_filter_all(a);
    if (rawOnly) return archive_read_support_format_raw(a), a;
    // All of libarchive's formats but mtree, which takes many a text file
    // for a list of files, and "empty"; raw takes compressed data.
    for (int (*support)(struct archive *) :
         {archive_read_support_format_7zip, archive_read_support_format_ar, archive_read_support_format_cab,
          archive_read_support_format_cpio, archive_read_support_format_iso9660, archive_read_support_format_lha,
          archive_read_support_format_rar, archive_read_support_format_rar5, archive_read_support_format_tar,
          archive_read_support_format_warc, archive_read_support_format_xar, archive_read_support_format_zip,
          archive_read_support_format_raw})
        support(a);
    return a;
}

struct ReaderRef {
    struct archive *a;
    ~ReaderRef() {
        if (a != nullptr) archive_read_free(a);
    }
};

std::string Reason(struct archive *a) {
    const char *text = archive_error_string(a);
    return text != nullptr ? text : "unknown error";
}

// The file's name without its last suffix ("x.cgm.gz" names "x.cgm").
std::string WithoutSuffix(const std::string &path) {
    const size_t slash = path.find_last_of("/\\");
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = base.rfind('.');
    return dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
}

bool OpenHeld(struct archive *a, const Held &held, SpoolReader &reader) {
    if (held.spool == kNoFile) {
        static const uint8_t nothing = 0;
        return archive_read_open_memory(a, held.memory.empty() ? &nothing : held.memory.data(),
                                        held.memory.size()) == ARCHIVE_OK;
    }
    reader.file = held.spool;
    reader.size = held.size;
    return reader.Open(a);
}

unsigned Members(struct archive *a, std::vector<std::string> &chain, const std::string &stem, unsigned level,
                 Walk &walk);

// An archive of no member in compressed data, such as zeros, is read again
// as the data itself.
bool EmptyButCompressed(struct archive *a, unsigned count) {
    return count == 0 && archive_format(a) != ARCHIVE_FORMAT_RAW && archive_format(a) != 0 &&
           archive_filter_count(a) > 1;
}

// Reads one member into `held`; false with `error` set (the walk of this
// archive ends when `fatal`).
bool ReadMember(struct archive *a, Held &held, Walk &walk, std::string &error, bool &fatal) {
    const void *block;
    size_t count;
    la_int64_t offset;
    for (;;) {
        const int r = archive_read_data_block(a, &block, &count, &offset);
        if (r == ARCHIVE_EOF) return true;
        if (r < ARCHIVE_WARN) {
            fatal = r == ARCHIVE_FATAL;
            error = "cannot read (" + Reason(a) + ")";
            return false;
        }
        // A sparse member's holes are zeros.
        static const uint8_t zeros[4096] = {};
        while (offset > held.size) {
            const auto gap = static_cast<size_t>(std::min<int64_t>(offset - held.size, sizeof zeros));
            walk.decompressed += gap;
            if (walk.decompressed > kMaxBytes) break;
            if (!held.Append(zeros, gap, error)) return false;
        }
        walk.decompressed += count;
        if (walk.decompressed > kMaxBytes) {
            walk.stopped = true;
            error = "not read: more than 1 GiB decompressed from the input";
            return false;
        }
        const auto stored = static_cast<uint64_t>(archive_filter_bytes(walk.top, -1));
        if (walk.decompressed > kRatioFloor && walk.decompressed > kRatio * (stored + 1)) {
            walk.stopped = true;
            error = "not read: more than 1000 bytes decompressed per byte stored";
            return false;
        }
        if (!held.Append(static_cast<const uint8_t *>(block), count, error)) return false;
    }
}

// Identifies a member and, when it is an archive, walks it; false when the
// archive `a` cannot be read further.
bool OneMember(struct archive *a, struct archive_entry *entry, std::vector<std::string> &chain,
               const std::string &name, unsigned level, Walk &walk) {
    const size_t at = walk.members.size();
    walk.members.push_back(Line(chain, name, {}));
    if (archive_entry_is_encrypted(entry) != 0) {
        walk.members[at].error = "encrypted";
        return true;
    }
    Held held;
    std::string error;
    bool fatal = false;
    if (!ReadMember(a, held, walk, error, fatal)) {
        walk.members[at].error = archive_entry_is_data_encrypted(entry) != 0 ? "encrypted" : error;
        // The archive's own line, after the members read so far.
        if (fatal) walk.members.push_back(Line(chain, {}, "damaged archive (" + Reason(a) + ")"));
        return !fatal;
    }
    Member &m = walk.members[at];
    m.spooled = held.spool != kNoFile;
    IdentifyBytes(held.memory.data(), held.spool, held.size, walk.list, m);

    struct archive *inner = NewReader();
    ReaderRef ref{inner};
    SpoolReader reader{held.spool, 0, {}};
    if (inner == nullptr || !OpenHeld(inner, held, reader)) return true;
    chain.push_back(name);
    if (level + 1 > walk.options.depth) {
        // Only whether it is an archive is asked.
        struct archive_entry *first;
        const bool archive = archive_read_next_header(inner, &first) >= ARCHIVE_WARN &&
                             (archive_format(inner) != ARCHIVE_FORMAT_RAW || archive_filter_count(inner) > 1);
        if (archive)
            walk.members[at].limit = "not looked inside: nested deeper than " +
                                     std::to_string(walk.options.depth);
    } else if (EmptyButCompressed(inner, Members(inner, chain, name, level + 1, walk))) {
        struct archive *raw = NewReader(true);
        ReaderRef rawRef{raw};
        SpoolReader again{held.spool, 0, {}};
        if (raw != nullptr && OpenHeld(raw, held, again)) Members(raw, chain, name, level + 1, walk);
    }
    chain.pop_back();
    return true;
}

// The members of the archive `a`, the last of `chain`; `stem` names
// the content of compressed data that keeps no name.
unsigned Members(struct archive *a, std::vector<std::string> &chain, const std::string &stem, unsigned level,
                 Walk &walk) {
    unsigned count = 0;
    for (bool first = true; !walk.stopped; first = false) {
        struct archive_entry *entry;
        const int r = archive_read_next_header(a, &entry);
        if (r == ARCHIVE_EOF) return count;
        if (r < ARCHIVE_WARN) {
            // Not an archive at all, or damaged: the latter gets a line.
            if (first && archive_format(a) == 0) return count;
            walk.members.push_back(Line(chain, {}, "damaged archive (" + Reason(a) + ")"));
            return count + 1;
        }
        const bool raw = archive_format(a) == ARCHIVE_FORMAT_RAW;
        if (first && raw && archive_filter_count(a) <= 1)
            return count;  // plain data, neither archive nor compressed
        // Files only; ar writes no type bits (0), and its tables of names
        // and symbols are no members.
        const unsigned type = archive_entry_filetype(entry);
        if (!raw && type != AE_IFREG && type != 0) continue;
        const char *stored = archive_entry_pathname(entry);
        std::string name = stored != nullptr ? stored : "";
        if ((archive_format(a) & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_AR &&
            (name == "/" || name == "//" || name == "/SYM64/"))
            continue;
        if (++count > kMaxMembers) {
            walk.members.push_back(Line(chain, {}, "members past " + std::to_string(kMaxMembers) + " not read"));
            return count;
        }
        if (raw && (name.empty() || name == "data")) name = WithoutSuffix(stem);
        if (!OneMember(a, entry, chain, name, level, walk)) return count;
    }
    return count;
}

}  // namespace

void LookInsideBytes(const ByteSource &source, const std::string &display, const TypeList &list,
                     const Options &options, std::vector<Member> &members) {
    auto open = [&source](struct archive *a, SpoolReader &reader) {
        if (source.file == kNoFile) {
            static const uint8_t nothing = 0;
            return archive_read_open_memory(a, source.size == 0 ? &nothing : source.data,
                                            static_cast<size_t>(source.size)) == ARCHIVE_OK;
        }
        reader.file = source.file;
        reader.base = source.base;
        reader.size = source.size;
        return reader.Open(a);
    };
    struct archive *a = NewReader();
    if (a == nullptr) return;
    ReaderRef ref{a};
    SpoolReader reader{kNoFile, 0, {}};
    if (!open(a, reader)) return;
    Walk walk{list, options, members, a};
    std::vector<std::string> chain{display};
    if (!EmptyButCompressed(a, Members(a, chain, display, 1, walk))) return;
    struct archive *raw = NewReader(true);
    ReaderRef rawRef{raw};
    SpoolReader again{kNoFile, 0, {}};
    if (raw == nullptr || !open(raw, again)) return;
    walk.top = raw;
    Members(raw, chain, display, 1, walk);
}

void LookInside(const std::string &path, const std::string &display, const TypeList &list, const Options &options,
                std::vector<Member> &members) {
    struct archive *a = NewReader();
    if (a == nullptr) return;
    ReaderRef ref{a};
    if (archive_read_open_filename(a, path.c_str(), 1 << 16) != ARCHIVE_OK) return;
    Walk walk{list, options, members, a};
    std::vector<std::string> chain{display};
    if (!EmptyButCompressed(a, Members(a, chain, display, 1, walk))) return;
    struct archive *raw = NewReader(true);
    ReaderRef rawRef{raw};
    if (raw == nullptr || archive_read_open_filename(raw, path.c_str(), 1 << 16) != ARCHIVE_OK) return;
    walk.top = raw;
    Members(raw, chain, display, 1, walk);
}

#endif

}  // namespace cli
