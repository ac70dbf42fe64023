// SPDX-License-Identifier: MIT
// The walk of members: one libarchive reader a level of nesting, kept on
// an explicit stack (no level costs the C stack), each member read front to
// back into a Held and described through liborvtype, within the bounds of
// the whole source.
#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "held.h"
#include "orvtype/orvtype_archive.h"
#include "reasons.h"

namespace orv_archive {
namespace {

constexpr uint64_t kMaxBytes = uint64_t{1} << 30;  // decompressed per source
constexpr uint64_t kRatio = 1000;                  // decompressed to stored, ...
constexpr uint64_t kRatioFloor = 4 << 20;          // ... once this much is decompressed
constexpr uint64_t kMaxMembers = 100000;           // members per source
constexpr uint64_t kMaxNames = 64 << 20;           // bytes of the rows' chains and names per source
constexpr int64_t kEntryFloor = 512;               // an entry costs at least a tar header
constexpr size_t kBlock = 1 << 16;                 // what a reader is handed at a time

// What one reader reads: bytes in memory, or a range of a descriptor.
struct Feed {
    const uint8_t *data = nullptr;
    int fd = -1;
    int64_t base = 0;
    int64_t size = 0;
    int64_t at = 0;
    std::unique_ptr<uint8_t[]> buffer;  // descriptor reads land here
    uint64_t *stored = nullptr;         // the source's own bytes read, for the ratio
    int failure = 0;                    // errno of a read that failed

    static la_ssize_t Read(struct archive *, void *client, const void **block) {
        auto &f = *static_cast<Feed *>(client);
        const int64_t want = std::min<int64_t>(static_cast<int64_t>(kBlock), f.size - f.at);
        if (want <= 0) return 0;
        la_ssize_t n;
        if (f.data != nullptr) {
            *block = f.data + f.at;
            n = want;
        } else {
            do n = ::pread(f.fd, f.buffer.get(), static_cast<size_t>(want), f.base + f.at);
            while (n < 0 && errno == EINTR);
            if (n < 0) return f.failure = errno, -1;
            *block = f.buffer.get();
        }
        f.at += n;
        if (f.stored != nullptr) *f.stored += static_cast<uint64_t>(n);
        return n;
    }

    static la_int64_t Seek(struct archive *, void *client, la_int64_t offset, int whence) {
        auto &f = *static_cast<Feed *>(client);
        const int64_t from = whence == SEEK_SET   ? 0
                             : whence == SEEK_CUR ? f.at
                             : whence == SEEK_END ? f.size
                                                  : -1;
        if (from < 0 || (offset > 0 && offset > INT64_MAX - from) || from + offset < 0) return ARCHIVE_FATAL;
        return f.at = from + offset;
    }
};

struct ArchiveFree {
    void operator()(struct archive *a) const { archive_read_free(a); }
};
using Reader = std::unique_ptr<struct archive, ArchiveFree>;

// `rawOnly`: compressed data read as one stream, for data that another
// format takes for an empty archive (tar takes zeros for its end).
Reader NewReader(bool rawOnly) {
    Reader a(archive_read_new());
    if (a == nullptr) throw std::bad_alloc();
    archive_read_support_filter_all(a.get());
    if (rawOnly) {
        archive_read_support_format_raw(a.get());
        return a;
    }
    // All of libarchive's formats but mtree, which takes many a text file
    // for a list of files, and "empty"; raw takes compressed data.
    for (int (*support)(struct archive *) :
         {archive_read_support_format_7zip, archive_read_support_format_ar, archive_read_support_format_cab,
          archive_read_support_format_cpio, archive_read_support_format_iso9660, archive_read_support_format_lha,
          archive_read_support_format_rar, archive_read_support_format_rar5, archive_read_support_format_tar,
          archive_read_support_format_warc, archive_read_support_format_xar, archive_read_support_format_zip,
          archive_read_support_format_raw})
        support(a.get());
    return a;
}

// The file's name without its last suffix ("x.cgm.gz" names "x.cgm").
std::string WithoutSuffix(const std::string &path) {
    const size_t slash = path.find_last_of("/\\");
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = base.rfind('.');
    return dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
}

struct Row {
    std::vector<std::string> chain;
    bool named = false;
    std::string name;
    std::string error, limit;
    bool spooled = false;
    uint16_t answer = ORV_NO_MATCH;
    ORVDescription description{};
};

// One archive being read: the source itself at the stack's bottom, a member
// above it.
struct Level {
    Reader a;
    Feed feed;
    std::unique_ptr<Held> held;  // the member's bytes this archive is; null for the source
    std::string name;            // its name in the chain (not the source's)
    std::string stem;            // names the content of compressed data that keeps no name
    bool first = true;           // no header read yet
    bool raw = false;            // read again as one stream
    unsigned count = 0;          // members given
    int64_t consumed = 0;        // its stream's bytes counted so far
    std::string damage;          // the first damage seen, said when it ends
    int64_t skip = 0;            // bytes left out at its start: a tar header that does not hold
};

// Reads `count` bytes at `at` of the level's bytes; false past their end.
bool ReadFeed(const Feed &f, int64_t at, uint8_t *to, size_t count) {
    if (at < 0 || at + static_cast<int64_t>(count) > f.size) return false;
    if (f.data != nullptr) return std::memcpy(to, f.data + at, count), true;
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(f.fd, to + done, count - done, f.base + at + static_cast<int64_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// A ZIP ends with its end of central directory record, in its last
// 65,557 bytes (the record and the longest comment): a ZIP read in order
// without one was cut.
bool HasZipEnd(const Feed &f) {
    const int64_t tail = std::min<int64_t>(f.size, 65557);
    std::vector<uint8_t> bytes(static_cast<size_t>(tail));
    if (!ReadFeed(f, f.size - tail, bytes.data(), bytes.size())) return false;
    for (size_t i = bytes.size(); i >= 22; --i)
        if (std::memcmp(&bytes[i - 22], "PK\x05\x06", 4) == 0) return true;
    return false;
}

// The signatures of the compressed data and archives whose header libarchive
// must read whole before it takes them for what they are.
bool BeginsAsCompressed(const Feed &f) {
    // clang-format off
    static const struct { const char *bytes; size_t length; } kSignatures[] = {
        {"\x1F\x8B\x08", 3}, {"\xFD" "7zXZ\x00", 6}, {"\x28\xB5\x2F\xFD", 4},
        {"7z\xBC\xAF\x27\x1C", 6}, {"PK\x03\x04", 4}, {"\x04\x22\x4D\x18", 4},
    };
    // clang-format on
    uint8_t head[8];
    for (const auto &s : kSignatures)
        if (ReadFeed(f, 0, head, s.length) && std::memcmp(head, s.bytes, s.length) == 0) return true;
    // bzip2: "BZh" and the block size, a digit.
    return ReadFeed(f, 0, head, 4) && std::memcmp(head, "BZh", 3) == 0 && head[3] >= '1' && head[3] <= '9';
}

// A tar ends with two blocks of zeros: the last bytes read before the end
// (`at`) are those, unless the archive was cut.
bool HasTarEnd(const Feed &f, int64_t at) {
    uint8_t end[1024];
    if (!ReadFeed(f, at - 1024, end, sizeof end)) return false;
    for (const uint8_t b : end)
        if (b != 0) return false;
    return true;
}

// Whether a plain ZIP or tar ends as its format ends (the others say so
// themselves).
bool EndsWhole(const Level &l) {
    const int base = archive_format(l.a.get()) & ARCHIVE_FORMAT_BASE_MASK;
    if (base == ARCHIVE_FORMAT_ZIP) return HasZipEnd(l.feed);
    if (base == ARCHIVE_FORMAT_TAR) return HasTarEnd(l.feed, archive_filter_bytes(l.a.get(), 0));
    return true;
}

// A tar header block: the checksum at 148 (eight octal digits) is the sum
// of the block's bytes with that field taken as spaces.
bool TarHeaderHolds(const uint8_t *h) {
    unsigned long sum = 0;
    for (int i = 0; i < 512; ++i) sum += i >= 148 && i < 156 ? ' ' : h[i];
    unsigned long stated = 0;
    int i = 148;
    while (i < 156 && h[i] == ' ') ++i;
    if (i == 156 || h[i] < '0' || h[i] > '7') return false;
    for (; i < 156 && h[i] >= '0' && h[i] <= '7'; ++i) stated = stated * 8 + (h[i] - '0');
    return sum == stated;
}

// The bytes under a level, read once more for the check of gzip trailers;
// what that decompresses past what the level's format read counts too.
struct GzipFeed : GzipBytes {
    const Feed &feed;
    int64_t at = 0;
    uint64_t counted;  // the decompressed bytes already counted
    uint64_t total = 0;
    uint64_t &decompressed;
    bool (*over)(const void *);
    const void *walk;
    std::unique_ptr<uint8_t[]> buffer;

    GzipFeed(const Feed &f, uint64_t counted, uint64_t &decompressed, bool (*over)(const void *),
             const void *walk)
        : feed(f), counted(counted), decompressed(decompressed), over(over), walk(walk) {}

    long Read(const unsigned char **block) override {
        const int64_t want = std::min<int64_t>(static_cast<int64_t>(kBlock), feed.size - at);
        if (want <= 0) return 0;
        ssize_t n = want;
        if (feed.data != nullptr) {
            *block = feed.data + at;
        } else {
            if (buffer == nullptr) buffer.reset(new uint8_t[kBlock]);
            do n = ::pread(feed.fd, buffer.get(), static_cast<size_t>(want), feed.base + at);
            while (n < 0 && errno == EINTR);
            if (n <= 0) return -1;
            *block = buffer.get();
        }
        at += n;
        return n;
    }
    bool Decompressed(size_t count) override {
        const uint64_t before = total;
        total += count;
        if (total > counted) decompressed += total - std::max(before, counted);
        return !over(walk);
    }
};

}  // namespace
}  // namespace orv_archive

struct ORVMemberWalk {
    // The source.
    const uint8_t *data = nullptr;
    int fd = -1;
    int64_t base = 0, size = 0;
    // The options.
    unsigned depth = ORV_MEMBERS_DEFAULT_DEPTH;
    std::vector<uint8_t> list;
    bool builtIn = true;
    std::string folder;
    std::string sourceName;

    std::vector<std::unique_ptr<orv_archive::Level>> stack;
    uint64_t decompressed = 0, stored = 0, members = 0, names = 0;
    bool started = false;
    std::deque<orv_archive::Row> pending;
    orv_archive::Row current;
    std::vector<const char *> chainPointers;

    void Start();
    void Step();
    void EndLevel();
    void Member(orv_archive::Level &l, struct archive_entry *entry, std::string name);
    bool ReadMember(orv_archive::Level &l, orv_archive::Held &held, std::string &error, bool &fatal);
    bool Open(orv_archive::Level &l, bool rawOnly, std::string &why);
    bool ResumeTar(orv_archive::Level &l);
    const char *Over() const;
    void Stop(const char *why);
    std::vector<std::string> Chain() const;
    void Say(const std::string &error) {
        orv_archive::Row row;
        row.chain = Chain();
        row.error = error;
        pending.push_back(std::move(row));
    }
    const void *List() const { return builtIn ? nullptr : list.data(); }
    int32_t ListLength() const { return builtIn ? 0 : static_cast<int32_t>(list.size()); }
};

using namespace orv_archive;

// The names of the archives inside the source that the top level's members
// lie in.
std::vector<std::string> ORVMemberWalk::Chain() const {
    std::vector<std::string> chain;
    for (size_t i = 1; i < stack.size(); ++i) chain.push_back(stack[i]->name);
    return chain;
}

const char *ORVMemberWalk::Over() const {
    if (decompressed > kMaxBytes) return "not read: more than 1 GiB decompressed from the input";
    if (decompressed > kRatioFloor && decompressed > kRatio * (stored + 1))
        return "not read: more than 1000 bytes decompressed per byte stored";
    return nullptr;
}

// A bound of the whole source: its row, and nothing more is read.
void ORVMemberWalk::Stop(const char *why) {
    Say(why);
    stack.clear();
}

// Opens the level's reader on its bytes; false with `why` set when that
// fails for a reason worth a row, false with it empty when the bytes are
// simply no archive.
bool ORVMemberWalk::Open(Level &l, bool rawOnly, std::string &why) {
    l.a = NewReader(rawOnly);
    l.feed.at = 0;
    l.first = true;
    l.count = 0;
    l.consumed = 0;
    if (l.held != nullptr && !l.held->spooled()) {
        l.feed.data = l.held->memory().data();
        l.feed.size = static_cast<int64_t>(l.held->memory().size());
    } else {
        l.feed.fd = l.held != nullptr ? l.held->spool() : fd;
        l.feed.data = l.held != nullptr ? nullptr : data;
        l.feed.base = l.held != nullptr ? 0 : base;
        l.feed.size = l.held != nullptr ? l.held->size() : size;
        if (l.feed.data == nullptr && l.feed.buffer == nullptr) l.feed.buffer.reset(new uint8_t[kBlock]);
    }
    // The source's bytes stored are those the reader being walked reads.
    if (l.held == nullptr) l.feed.stored = &stored, stored = 0;
    if (l.feed.data != nullptr) l.feed.data += l.skip;
    l.feed.base += l.skip;
    if (l.feed.data != nullptr) l.feed.base = 0;
    l.feed.size -= l.skip;
    archive_read_set_read_callback(l.a.get(), Feed::Read);
    archive_read_set_seek_callback(l.a.get(), Feed::Seek);
    archive_read_set_callback_data(l.a.get(), &l.feed);
    why.clear();
    if (archive_read_open1(l.a.get()) == ARCHIVE_OK) return true;
    const Reason r = Classify(l.a.get(), ARCHIVE_FATAL, l.feed.failure, true, l.feed.at >= l.feed.size);
    if (r.kind != ReasonKind::NotArchive) why = r.Line();
    return false;
}

// A tar whose first header does not hold (its magic stands, its checksum
// does not match) is no archive to libarchive: it is read again from the
// next header that holds, as tar itself does, the damage said.
bool ORVMemberWalk::ResumeTar(Level &l) {
    uint8_t block[512];
    if (!ReadFeed(l.feed, 0, block, sizeof block) || std::memcmp(block + 257, "ustar", 5) != 0 ||
        TarHeaderHolds(block))
        return false;
    l.damage = "a header that does not hold, skipped";
    int64_t at = 512;
    for (; ReadFeed(l.feed, at, block, sizeof block); at += 512) {
        decompressed += 512;
        if (Over() != nullptr) break;
        if (TarHeaderHolds(block)) {
            l.skip = at;
            std::string why;
            if (Open(l, false, why)) return true;
            break;
        }
    }
    EndLevel();
    return true;
}

void ORVMemberWalk::Start() {
    auto l = std::make_unique<Level>();
    l->stem = sourceName;
    std::string why;
    stack.push_back(std::move(l));
    if (!Open(*stack.back(), false, why)) {
        stack.clear();
        if (!why.empty()) Say(why);
    }
}

// Reads the member's bytes into `held`; false with `error` set, the level's
// damage noted where the data shows it.
bool ORVMemberWalk::ReadMember(Level &l, Held &held, std::string &error, bool &fatal) {
    const void *block;
    size_t count;
    la_int64_t offset;
    for (unsigned warnings = 0;;) {
        const int r = archive_read_data_block(l.a.get(), &block, &count, &offset);
        if (r == ARCHIVE_EOF) return held.Finish(error);
        if (r == ARCHIVE_WARN) {
            // A member read whole whose CRC does not match (ZIP) is a warning.
            const Reason why = Classify(l.a.get(), r, 0, false, false);
            if (why.named && why.kind == ReasonKind::Damage && l.damage.empty()) l.damage = why.words;
            if (count == 0 && ++warnings < 8) continue;
            if (count == 0) return held.Finish(error);
        }
        if (r < ARCHIVE_WARN) {
            const Reason why = Classify(l.a.get(), r, l.feed.failure, false, l.feed.at >= l.feed.size);
            if (why.kind == ReasonKind::Damage && l.damage.empty()) l.damage = why.words;
            error = "cannot read (" + why.words + ")";
            fatal = r == ARCHIVE_FATAL;
            return false;
        }
        // A sparse member's holes are zeros: counted as bytes decompressed,
        // never written.
        if (offset > held.size()) {
            decompressed += static_cast<uint64_t>(offset - held.size());
            if (const char *over = Over()) return error = over, false;
            if (!held.Zeros(offset - held.size(), error)) return false;
        }
        decompressed += count;
        if (const char *over = Over()) return error = over, false;
        if (!held.Append(static_cast<const uint8_t *>(block), count, error)) return false;
    }
}

void ORVMemberWalk::Member(Level &l, struct archive_entry *entry, std::string name) {
    Row row;
    row.chain = Chain();
    row.named = true;
    row.name = std::move(name);
    if (archive_entry_is_encrypted(entry) != 0) {
        row.error = "encrypted";
        pending.push_back(std::move(row));
        return;
    }
    auto held = std::make_unique<Held>(folder);
    std::string error;
    bool fatal = false;
    const bool read = ReadMember(l, *held, error, fatal);
    l.consumed = archive_filter_bytes(l.a.get(), 0);
    if (!read) {
        row.error = archive_entry_is_data_encrypted(entry) != 0 ? "encrypted" : error;
        pending.push_back(std::move(row));
        if (Over() != nullptr)
            stack.clear();
        else if (fatal)
            EndLevel();
        return;
    }
    row.spooled = held->spooled();
    row.answer = held->Describe(List(), ListLength(), row.description);
    const std::string memberName = row.name;
    const size_t at = pending.size();
    pending.push_back(std::move(row));

    auto inner = std::make_unique<Level>();
    inner->held = std::move(held);
    inner->name = memberName;
    inner->stem = memberName;
    std::string why;
    // The inner reader's rows are named under the member.
    stack.push_back(std::move(inner));
    if (!Open(*stack.back(), false, why)) {
        if (!why.empty()) Say(why);
        stack.pop_back();
        return;
    }
    if (stack.size() > depth) {
        // Only whether it is an archive is asked.
        Level &in = *stack.back();
        struct archive_entry *first;
        const bool archive = archive_read_next_header(in.a.get(), &first) >= ARCHIVE_WARN &&
                             (archive_format(in.a.get()) != ARCHIVE_FORMAT_RAW ||
                              archive_filter_count(in.a.get()) > 1);
        if (archive) pending[at].limit = "not looked inside: nested deeper than " + std::to_string(depth);
        stack.pop_back();
    }
}

// The top level has ended: its damage said, read again as one stream
// where its format took compressed data for an empty archive, else left.
void ORVMemberWalk::EndLevel() {
    Level &l = *stack.back();
    const int filters = archive_filter_count(l.a.get());
    if (l.damage.empty() && !l.raw && l.count == 0 && archive_format(l.a.get()) != ARCHIVE_FORMAT_RAW &&
        archive_format(l.a.get()) != 0 && filters > 1) {
        l.raw = true;
        std::string why;
        if (Open(l, true, why)) return;
        if (!why.empty()) Say(why);
    } else if (l.damage.empty() && filters == 1 && !l.first && !EndsWhole(l)) {
        l.damage = "cut short";
    } else if (l.damage.empty() && filters >= 2 &&
               archive_filter_code(l.a.get(), filters - 2) == ARCHIVE_FILTER_GZIP) {
        GzipFeed bytes(
            l.feed, static_cast<uint64_t>(archive_filter_bytes(l.a.get(), filters - 2)), decompressed,
            [](const void *w) { return static_cast<const ORVMemberWalk *>(w)->Over() != nullptr; }, this);
        l.damage = CheckGzip(bytes);
        if (const char *over = Over()) return Stop(over);
    }
    if (!l.damage.empty()) Say("damaged archive (" + l.damage + ")");
    stack.pop_back();
}

void ORVMemberWalk::Step() {
    Level &l = *stack.back();
    struct archive_entry *entry = nullptr;
    const int r = archive_read_next_header(l.a.get(), &entry);
    // Headers and skipped entries are bytes decompressed too.
    const int64_t now = archive_filter_bytes(l.a.get(), 0);
    const bool advanced = now > l.consumed;
    int64_t spent = advanced ? now - l.consumed : 0;
    l.consumed = now;
    if (r != ARCHIVE_EOF && spent < kEntryFloor) spent = kEntryFloor;
    decompressed += static_cast<uint64_t>(spent);
    if (const char *over = Over()) return Stop(over);
    if (r == ARCHIVE_EOF) return EndLevel();
    if (r < ARCHIVE_WARN || r == ARCHIVE_RETRY) {
        const Reason why = Classify(l.a.get(), r, l.feed.failure, false, l.feed.at >= l.feed.size);
        if (l.damage.empty()) l.damage = why.words;
        // A header that does not hold is skipped where the format can
        // find the next (tar); else the archive ends here.
        if (r == ARCHIVE_FATAL || !advanced) EndLevel();
        return;
    }
    const bool raw = archive_format(l.a.get()) == ARCHIVE_FORMAT_RAW;
    if (l.first && raw && archive_filter_count(l.a.get()) <= 1) {
        if (l.skip == 0 && ResumeTar(l)) return;
        // Plain data, neither archive nor compressed; but one that begins
        // as compressed data or an archive does has lost its header.
        if (l.skip == 0 && BeginsAsCompressed(l.feed)) {
            l.damage = l.feed.size < 64 ? "cut short" : "a header that does not hold";
            return EndLevel();
        }
        stack.pop_back();
        return;
    }
    l.first = false;
    // Files only; ar writes no type bits (0), and its tables of names and
    // symbols are no members.
    const unsigned type = archive_entry_filetype(entry);
    if (!raw && type != AE_IFREG && type != 0) return;
    const char *stored = archive_entry_pathname(entry);
    std::string name = stored != nullptr ? stored : "";
    if ((archive_format(l.a.get()) & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_AR &&
        (name == "/" || name == "//" || name == "/SYM64/"))
        return;
    if (raw && (name.empty() || name == "data")) name = WithoutSuffix(l.stem);
    if (name.empty()) name = "data";
    if (++members > kMaxMembers) return Stop("members past 100000 not read");
    for (size_t i = 1; i < stack.size(); ++i) names += stack[i]->name.size();
    names += name.size();
    if (names > kMaxNames) return Stop("members past 64 MiB of names not read");
    ++l.count;
    Member(l, entry, std::move(name));
}

namespace {

ORVMemberWalk *NewWalk(const ORVMembersOptions *options) {
    ORVMembersOptions o{};
    if (options != nullptr) std::memcpy(&o, options, std::min<size_t>(options->size, sizeof o));
    if (o.depth == 0) o.depth = ORV_MEMBERS_DEFAULT_DEPTH;
    if (o.depth > ORV_MEMBERS_MAX_DEPTH || (o.list != nullptr && o.listLength < 0)) return nullptr;
    auto *walk = new (std::nothrow) ORVMemberWalk;
    if (walk == nullptr) return nullptr;
    try {
        walk->depth = o.depth;
        if (o.list != nullptr) {
            walk->builtIn = false;
            const auto *bytes = static_cast<const uint8_t *>(o.list);
            walk->list.assign(bytes, bytes + o.listLength);
        }
        walk->sourceName = o.sourceName != nullptr ? o.sourceName : "data";
        const char *env = std::getenv("TMPDIR");
        walk->folder = o.spoolFolder != nullptr ? o.spoolFolder : env != nullptr && *env != '\0' ? env : "/tmp";
    } catch (...) {
        delete walk;
        return nullptr;
    }
    return walk;
}

// The fields of `out` that lie wholly within its size.
template <typename T>
void Put(ORVMember *out, T ORVMember::*field, size_t offset, T value) {
    // T is the field's own type, pointers among them.
    if (offset + sizeof(T) <= out->size) out->*field = value;  // NOLINT(bugprone-sizeof-expression)
}

}  // namespace

extern "C" {

ORVMemberWalk *ORVMembersOpenDescriptor(int fd, int64_t offset, int64_t length,
                                        const ORVMembersOptions *options) {
    if (fd < 0 || offset < 0) return nullptr;
    if (length < 0) {
        struct stat st {};
        if (::fstat(fd, &st) != 0) return nullptr;
        length = st.st_size > offset ? st.st_size - offset : 0;
    }
    ORVMemberWalk *walk = NewWalk(options);
    if (walk == nullptr) return nullptr;
    walk->fd = fd;
    walk->base = offset;
    walk->size = length;
    return walk;
}

ORVMemberWalk *ORVMembersOpenMemory(const void *data, size_t size, const ORVMembersOptions *options) {
    static const uint8_t nothing = 0;
    if (data == nullptr && size != 0) return nullptr;
    ORVMemberWalk *walk = NewWalk(options);
    if (walk == nullptr) return nullptr;
    walk->data = data != nullptr ? static_cast<const uint8_t *>(data) : &nothing;
    walk->size = static_cast<int64_t>(size);
    return walk;
}

int ORVMembersNext(ORVMemberWalk *walk, ORVMember *member) {
    if (walk == nullptr || member == nullptr) return -1;
    try {
        if (!walk->started) {
            walk->started = true;
            walk->Start();
        }
        while (walk->pending.empty() && !walk->stack.empty()) walk->Step();
    } catch (...) {
        walk->stack.clear();
        walk->pending.clear();
        return -1;
    }
    if (walk->pending.empty()) return 0;
    walk->current = std::move(walk->pending.front());
    walk->pending.pop_front();
    const Row &row = walk->current;
    walk->chainPointers.clear();
    for (const std::string &c : row.chain) walk->chainPointers.push_back(c.c_str());
#define ORV_PUT(field, value) Put(member, &ORVMember::field, offsetof(ORVMember, field), value)
    ORV_PUT(chainLength, static_cast<uint32_t>(row.chain.size()));
    ORV_PUT(chain, static_cast<const char *const *>(walk->chainPointers.data()));
    ORV_PUT(name, row.named ? row.name.c_str() : static_cast<const char *>(nullptr));
    ORV_PUT(error, row.error.empty() ? static_cast<const char *>(nullptr) : row.error.c_str());
    ORV_PUT(limit, row.limit.empty() ? static_cast<const char *>(nullptr) : row.limit.c_str());
    ORV_PUT(spooled, static_cast<uint32_t>(row.spooled));
    ORV_PUT(answer, row.answer);
    ORV_PUT(reserved, uint16_t{0});
    ORV_PUT(description, row.error.empty() ? &row.description : static_cast<const ORVDescription *>(nullptr));
#undef ORV_PUT
    return 1;
}

void ORVMembersClose(ORVMemberWalk *walk) { delete walk; }

}  // extern "C"
