// SPDX-License-Identifier: MIT
// Differential harness: generates inputs from seed files and compound
// documents built in code, identifies each through a file path, a memory
// source and a host callback (and the memory source against a caller's list),
// and prints one line of answers per input. Built once per library under
// comparison (it uses the public header only) and run in separate processes;
// tests/diff/run.sh compares the outputs.
//
//   orv_diff [--shard K/N] [--tmp DIR] [--flips N] [--describe] [--dump INDEX OUT] SEED...
//
// Inputs, per seed: truncations (every length up to 2100, both sides of every
// 512-byte boundary, random lengths), every value of byte 0 and of byte 1
// (and every pair for seeds of at most 4 KiB), random byte flips; for a
// compound document also header, DIFAT, FAT, mini FAT and directory-entry
// mutations. Output lines: "index path memory callback installed", in hex; a
// callback handle not closed exactly once prints "!" after the callback code.
//
// A library with ORVDescribe (looked up at run time, so that a release
// without it builds the same harness) is also asked for descriptions through
// the same three sources and the caller's list: a description whose code
// differs from the identifying call's prints "<D>" after the codes. With
// --describe each line also shows the descriptions (format, origin, charset
// and name, by memory; and "=" or "~" for whether path and callback agree).
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "orvtype/orvtype.h"
#include "support/compound_builder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// splitmix64: the same sequence on every machine.
struct Rng {
    // The whole state of the generator. Every draw advances it, so adding, removing or reordering
    // a draw changes all later random inputs of the same seed.
    uint64_t s;
    explicit Rng(uint64_t seed) : s(seed) {}
    // Steps the state by a fixed odd constant and mixes a copy of it with shifts and
    // multiplications. Unsigned arithmetic wraps modulo 2^64 by definition, which is what keeps
    // the sequence equal across machines.
    uint64_t Next() {
        uint64_t z = (s += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Gives a value from 0 to n - 1. For n = 0 it returns 0 without a draw, which avoids a
    // division by zero.
    uint32_t Below(uint64_t n) { return n == 0 ? 0 : static_cast<uint32_t>(Next() % n); }
};

// Replacement bytes for one place in the seed. Bytes that would fall past its end are dropped when
// the patch is applied, so a patch does not change the input's length.
struct Patch {
    uint32_t offset;
    Bytes bytes;
};

// State of one callback source. It borrows the data and counts opens and closes, so that the
// caller can check the handle's life after the call. A new one is made for each call, which starts
// the position and both counters at zero.
struct Host {
    const uint8_t *data;
    int64_t size, pos = 0;
    uint32_t maxChunk;
    int opens = 0, closes = 0;
};

// Serves an in-memory file to the library. The first argument is the Host pointer in every
// operation, because opening returns it unchanged as the handle. The count argument is a byte
// count for a read and the origin for a seek.
uint64_t HostCallback(uint64_t handleOrContext, uint32_t operation, void *data, uint32_t count) {
    auto *host = reinterpret_cast<Host *>(handleOrContext);
    switch (operation) {
        case ORV_OP_OPEN: ++host->opens; return handleOrContext;
        case ORV_OP_READ: {
            // A read may deliver less than was asked: with maxChunk 7 a request for 512 bytes gets
            // 7. This shows whether the library carries on after a short read.
            const int64_t want = count < host->maxChunk ? count : host->maxChunk;
            // A position at or past the end reads 0 bytes. Near the end only the remainder is
            // given: position 1000 of 1003 with 7 wanted gives 3.
            const int64_t n = host->pos >= host->size ? 0 : std::min<int64_t>(want, host->size - host->pos);
            if (n > 0) std::memcpy(data, host->data + host->pos, static_cast<size_t>(n));
            host->pos += n;
            return static_cast<uint64_t>(n);
        }
        case ORV_OP_SEEK: {
            int32_t offset;
            // For a seek, data points to a 32-bit signed offset. Copying it out avoids any
            // assumption about its alignment.
            std::memcpy(&offset, data, sizeof offset);
            // An unknown origin becomes -1, which the next check turns into a failure.
            const int64_t base = count == ORV_SEEK_SET   ? 0
                                 : count == ORV_SEEK_CUR ? host->pos
                                 : count == ORV_SEEK_END ? host->size
                                                         : -1;
            // A failed seek leaves the position as it was. A target past the end is allowed, and
            // reads from there return 0.
            if (base < 0 || base + offset < 0) return static_cast<uint64_t>(-1);
            host->pos = base + offset;
            return static_cast<uint64_t>(host->pos);
        }
        case ORV_OP_CLOSE: ++host->closes; return 0;
        default: return static_cast<uint64_t>(-1);
    }
}

// A caller's list: the built-in codes in another order, some with subtype 0,
// records of other lengths, and codes of unknown families.
Bytes InstalledList() {
    const uint16_t codes[] = {0x1200, 0x7000, 0xE300, 0x0600, 0x1B00, 0xE600, 0x1D00, 0x1F00, 0x2200,
                              0x0700, 0x0800, 0x0F00, 0x4400, 0x0100, 0x0200, 0x0300, 0x1800, 0x1400,
                              0x6100, 0x6500, 0x6800, 0x6B00, 0x6A00, 0x7300, 0x2100, 0x1600, 0xE100};
    Bytes list;
    int k = 0;
    // The NAPLPS record first would take nearly everything: it goes last.
    for (size_t i = 1; i <= std::size(codes); ++i, ++k) {
        // The index starts at 1 and wraps at the end. With 27 codes the first record is 0x7000
        // from codes[1], and the last is 0x1200 from codes[0].
        const uint16_t code = codes[i % std::size(codes)];
        // Every fifth record, starting with the first, is 6 bytes long. A reader that assumed
        // 4-byte steps would lose its place right after the first record.
        const uint8_t length = (k % 5 == 0) ? 6 : 4;
        // A record is its length, a zero byte and the code with its low byte first. The first one
        // comes out as 06 00 00 70 AA 55.
        list.insert(list.end(), {length, 0, static_cast<uint8_t>(code), static_cast<uint8_t>(code >> 8)});
        if (length == 6) list.insert(list.end(), {0xAA, 0x55});
    }
    return list;
}

using DescribeCall = uint16_t (*)(void *, const char *, const void *, int32_t, void *, ORVStreamCallback,
                                  ORVDescription *);

// Prints a null string as "-", so a missing field shows up in the output and does not reach
// std::string, which must not be given a null pointer.
std::string Show(const ORVDescription &d) {
    auto text = [](const char *s) { return s != nullptr ? std::string(s) : std::string("-"); };
    return text(d.format) + "/" + std::to_string(d.origin) + "/" + text(d.charset) + "/" + text(d.name);
}

// Compares the texts and not the pointers, since two calls may return equal strings at different
// addresses. Two nulls are equal, and a null against a text is not.
bool Same(const ORVDescription &a, const ORVDescription &b) {
    auto eq = [](const char *x, const char *y) { return x == y || (x && y && std::strcmp(x, y) == 0); };
    return a.code == b.code && a.origin == b.origin && a.opened == b.opened && eq(a.format, b.format) &&
           eq(a.name, b.name) && eq(a.mime, b.mime) && eq(a.extension, b.extension) && eq(a.charset, b.charset);
}

// Turns each input into one output line. It holds the seed twice: base_ stays as loaded, and work_
// carries the patches of the current input. Between two calls of Run the two are equal, which is
// what lets patches be taken off by copying from base_. Begin must come before the first Run,
// since it loads the seed and opens the temporary file.
class Runner {
public:
    Runner(std::string tmp, uint64_t shard, uint64_t shards, bool show)
        : shard_(shard),
          shards_(shards),
          list_(InstalledList()),
          show_(show),
          describe_(reinterpret_cast<DescribeCall>(dlsym(RTLD_DEFAULT, "ORVDescribe"))) {
        // The process id and the shard number keep harness processes that run side by side from
        // writing to one another's file.
        path_ = tmp + "/orv_diff." + std::to_string(getpid()) + "." + std::to_string(shard);
    }
    ~Runner() {
        if (fd_ >= 0) {
            close(fd_);
            unlink(path_.c_str());
        }
    }

    // Starts a new seed. next_ is not reset here, so indexes keep counting across all seeds and
    // identify an input within the whole run.
    void Begin(const Bytes &base) {
        base_ = base;
        work_ = base;
        if (fd_ >= 0) close(fd_);
        // O_TRUNC empties what the previous seed left. The recorded length is set to 0 to agree
        // with that, and Sync then writes the new seed in full.
        fd_ = open(path_.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
        if (fd_ < 0) {
            perror("orv_diff: tmp file");
            exit(2);
        }
        fileLength_ = 0;
        Sync(base_.size());
    }

    // One input: the base cut to `length`, with the patches applied.
    void Run(uint32_t length, const std::vector<Patch> &patches) {
        const uint64_t index = next_++;
        if (index % shards_ != shard_ && dump_ != index) return;
        if (length > base_.size()) length = static_cast<uint32_t>(base_.size());
        for (const Patch &p : patches) Apply(p, true);
        if (dump_ == index) {
            std::ofstream(dumpPath_, std::ios::binary)
                .write(reinterpret_cast<const char *>(work_.data()), length);
            dumped_ = true;
        }
        // The file must equal the patched, cut input before Identify, because the library opens it
        // by path while it reads the other sources straight from work_.
        Sync(length);
        Identify(index, length);
        // Restores from the seed, so patches that overlap can be taken off in any order.
        for (const Patch &p : patches) Apply(p, false);
    }

    void DumpAt(uint64_t index, std::string path) {
        dump_ = index;
        dumpPath_ = std::move(path);
    }
    bool dumped() const { return dumped_; }
    uint64_t count() const { return next_; }

private:
    void Apply(const Patch &p, bool on) {
        for (size_t i = 0; i < p.bytes.size() && p.offset + i < work_.size(); ++i)
            work_[p.offset + i] = on ? p.bytes[i] : base_[p.offset + i];
        dirty_ = true;
    }

    // The file holds work_[0, length).
    void Sync(size_t length) {
        // A write is needed when bytes changed or the file must grow. A file cut to 511 bytes has
        // lost what followed, so going on to 512 rewrites it from work_. Going from 512 down to
        // 511 unchanged needs only the truncation below.
        if (dirty_ || length > fileLength_) {
            if (pwrite(fd_, work_.data(), length, 0) != static_cast<ssize_t>(length)) {
                perror("orv_diff: write");
                exit(2);
            }
            dirty_ = false;
            // The next input rewrites its patched bytes anyway: it is clean
            // only once the patches are taken off, which Apply marks dirty.
        }
        if (length != fileLength_) {
            if (ftruncate(fd_, static_cast<off_t>(length)) != 0) exit(2);
            fileLength_ = length;
        }
    }

    void Identify(uint64_t index, uint32_t length) {
        const uint16_t byPath = ORVGetFileType(nullptr, path_.c_str(), nullptr, nullptr);
        ORVMemorySource memory{work_.data(), length};
        const uint16_t byMemory = ORVGetFileType(nullptr, "", &memory, nullptr);
        // Half of the inputs are read without a limit, a quarter in pieces of at most 1000 bytes
        // and a quarter in pieces of at most 7. The index decides, so both libraries under
        // comparison see the same sizes for the same input.
        static const uint32_t kChunks[] = {0xFFFFFFFFu, 0xFFFFFFFFu, 1000, 7};
        Host host{work_.data(), length, 0, kChunks[index % 4]};
        const uint16_t byCallback = ORVGetFileType(nullptr, "", &host, HostCallback);
        // Zero opens with zero closes also counts as correct, because the answer may be reached
        // without opening the source.
        const bool closedOnce = host.opens == host.closes && host.opens <= 1;
        // Reuses the memory source against the caller's list, so the last column on the line holds
        // a position in that list and not a format code.
        const uint16_t installed = ORVGetFileTypeInstalled(nullptr, nullptr, list_.data(),
                                                           static_cast<int32_t>(list_.size()), &memory, nullptr);
        std::printf("%llu %x %x %x%s %x", static_cast<unsigned long long>(index), byPath, byMemory, byCallback,
                    closedOnce ? "" : "!", installed);
        if (describe_ != nullptr) Describe(index, byPath, byMemory, byCallback, installed, memory);
        std::printf("\n");
    }

    void Describe(uint64_t index, uint16_t byPath, uint16_t byMemory, uint16_t byCallback, uint16_t installed,
                  ORVMemorySource &memory) {
        ORVDescription path{}, mem{}, call{}, inst{};
        // The size has to be filled in before the call: it tells the library how large a structure
        // this caller was built with.
        path.size = mem.size = call.size = inst.size = sizeof(ORVDescription);
        bool agree = describe_(nullptr, path_.c_str(), nullptr, 0, nullptr, nullptr, &path) == byPath;
        // The call stands before "&& agree" so that it is made even after an earlier mismatch. The
        // other order would skip it and leave its description empty.
        agree = describe_(nullptr, "", nullptr, 0, &memory, nullptr, &mem) == byMemory && agree;
        // The order differs from the table in Identify, so three inputs out of four are described
        // with another piece size than they were identified with. For index 1 that is 1000 bytes
        // here and unlimited there, and the codes must still agree.
        static const uint32_t kChunks[] = {0xFFFFFFFFu, 1000, 7, 0xFFFFFFFFu};
        Host host{memory.data == nullptr ? nullptr : static_cast<const uint8_t *>(memory.data), memory.size, 0,
                  kChunks[index % 4]};
        agree = describe_(nullptr, "", nullptr, 0, &host, HostCallback, &call) == byCallback && agree;
        agree = describe_(nullptr, nullptr, list_.data(), static_cast<int32_t>(list_.size()), &memory, nullptr,
                          &inst) == installed &&
                agree;
        if (host.opens != host.closes || host.opens > 1) std::printf("!");
        if (!agree) std::printf(" <D>");
        if (show_) {
            // The memory description is printed in full and serves as the reference: the two marks
            // say whether path and callback gave the same one. The caller's list gets its own text
            // because its code is of another kind.
            std::printf(" %s %c%c %s", Show(mem).c_str(), Same(path, mem) ? '=' : '~',
                        Same(call, mem) ? '=' : '~', Show(inst).c_str());
        }
    }

    uint64_t shard_, shards_;
    Bytes list_;
    bool show_;
    DescribeCall describe_;
    std::string path_;
    // -1 means that no file has been opened, in which case the destructor has nothing to close or
    // remove.
    int fd_ = -1;
    size_t fileLength_ = 0;
    // Set while work_ may differ from the file in content. A difference in length is tracked by
    // fileLength_ instead.
    bool dirty_ = false;
    Bytes base_, work_;
    uint64_t next_ = 0;
    // The largest value stands for no dump. No run reaches that index, so the comparison in Run
    // needs no extra flag.
    uint64_t dump_ = UINT64_MAX;
    std::string dumpPath_;
    bool dumped_ = false;
};

// Reads low byte first and gives 0 for a field that does not fit in the buffer, so callers can
// follow offsets found in damaged documents without checking first.
uint32_t Get32(const Bytes &b, size_t at) {
    if (at + 4 > b.size()) return 0;
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
           static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// The counterpart of Get32: 0xFFFFFFFE becomes the bytes FE FF FF FF.
Patch Put32(size_t at, uint32_t v) {
    return {static_cast<uint32_t>(at),
            {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
             static_cast<uint8_t>(v >> 24)}};
}

void Truncations(Runner &r, const Bytes &b, Rng &rng) {
    std::vector<uint32_t> lengths;
    const auto n = static_cast<uint32_t>(b.size());
    for (uint32_t l = 0; l <= n && l <= 2100; ++l) lengths.push_back(l);
    // Starts at 5 because the multiples up to 2048 fall under the lengths already listed. The
    // bound is n + 1 so that a seed of 2559 bytes still gets 5 * 512 - 1, which is its own full
    // length.
    for (uint32_t k = 5; k * 512 <= n + 1; ++k)
        for (uint32_t l : {k * 512 - 1, k * 512, k * 512 + 1})
            if (l <= n) lengths.push_back(l);
    // Below(n + 1) can return n itself. Repeated lengths are kept, since each one simply takes the
    // next index.
    for (int i = 0; i < 64; ++i) lengths.push_back(rng.Below(n + 1));
    lengths.push_back(n);
    for (uint32_t l : lengths) r.Run(l, {});
}

void FirstBytes(Runner &r, const Bytes &b) {
    if (b.empty()) return;
    const auto n = static_cast<uint32_t>(b.size());
    for (int v = 0; v < 256; ++v) r.Run(n, {{0, {static_cast<uint8_t>(v)}}});
    if (b.size() < 2) return;
    for (int v = 0; v < 256; ++v) r.Run(n, {{1, {static_cast<uint8_t>(v)}}});
    // The pairs add 65536 inputs to the 512 already made, so they are reserved for small seeds.
    if (b.size() > 4096) return;
    // The low byte of v goes to byte 0 and the high byte to byte 1, so 0x0102 writes 02 01.
    for (int v = 0; v < 65536; ++v) r.Run(n, {{0, {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}}});
}

void Flips(Runner &r, const Bytes &b, Rng &rng, int count) {
    if (b.empty()) return;
    const auto n = static_cast<uint32_t>(b.size());
    for (int i = 0; i < count; ++i) {
        std::vector<Patch> patches;
        const int k = 1 + static_cast<int>(rng.Below(3));
        for (int j = 0; j < k; ++j) {
            // Three draws in four aim at the first 2048 bytes and the fourth at the whole seed.
            // This favours the front of a file while still touching the rest.
            const uint32_t at = rng.Below(4) != 0 ? rng.Below(std::min<uint32_t>(n, 2048)) : rng.Below(n);
            uint8_t v;
            // Picks a small step, a single flipped bit, an extreme value or any byte. The value is
            // worked out from the unpatched seed, so when two patches hit the same place the later
            // one wins and they do not add up.
            switch (rng.Below(4)) {
                case 0: v = static_cast<uint8_t>(b[at] + 1); break;
                case 1: v = static_cast<uint8_t>(b[at] ^ (1u << rng.Below(8))); break;
                case 2: v = rng.Below(2) != 0 ? 0x00 : 0xFF; break;
                default: v = static_cast<uint8_t>(rng.Below(256)); break;
            }
            patches.push_back({at, {v}});
        }
        r.Run(n, patches);
    }
}

// The 512 bytes are the header's size. CompoundMutations depends on this check: with less, its
// sector count would wrap below zero.
bool IsCompound(const Bytes &b) {
    static const uint8_t kSig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    return b.size() >= 512 && std::memcmp(b.data(), kSig, 8) == 0;
}

// Values worth trying in a 32-bit sector or entry field.
std::vector<uint32_t> FieldValues(uint32_t original, uint32_t sectors, Rng &rng) {
    // Covers the neighbours of the original, the format's special markers from 0xFFFFFFFC up, the
    // limits of a signed 32-bit value and sector numbers around the end of the file. Subtracting 1
    // from 0 wraps to 0xFFFFFFFF on purpose of range. A braced list is evaluated left to right, so
    // the two random draws keep their order with any compiler.
    return {0,
            1,
            2,
            original + 1,
            original - 1,
            0xFFFFFFFFu,
            0xFFFFFFFEu,
            0xFFFFFFFDu,
            0xFFFFFFFCu,
            0x7FFFFFFFu,
            0x80000000u,
            sectors,
            sectors - 1,
            rng.Below(sectors + 2),
            rng.Below(sectors + 2)};
}

// The FAT of a compound document as the bytes state it (bounded, no checks
// beyond the buffer): sector -> next.
std::vector<uint32_t> Fat(const Bytes &b) {
    std::vector<uint32_t> fat;
    const uint32_t n = Get32(b, 44);
    // The header has room for 109 FAT sector numbers, so a larger stated count is cut there and
    // further FAT sectors are not followed.
    for (uint32_t i = 0; i < n && i < 109; ++i) {
        const uint32_t s = Get32(b, 76 + 4 * i);
        // Sector 0 starts at byte 512, right behind the header. Widening before the addition keeps
        // a marker such as 0xFFFFFFFF from wrapping round to offset 0 where size_t has 64 bits.
        const size_t at = (static_cast<size_t>(s) + 1) * 512;
        // An entry's position in the result is its sector number, 128 to a FAT sector. Leaving out
        // a bad sector and going on would shift all later entries, so reading ends here.
        if (at + 512 > b.size()) break;
        for (uint32_t j = 0; j < 128; ++j) fat.push_back(Get32(b, at + 4 * j));
    }
    return fat;
}

std::vector<uint32_t> ChainOf(const std::vector<uint32_t> &fat, uint32_t s) {
    std::vector<uint32_t> chain;
    // The end and free markers are larger than any table index, so they end the walk. The length
    // limit ends a chain that loops back on itself.
    while (s < fat.size() && chain.size() <= fat.size()) {
        chain.push_back(s);
        s = fat[s];
    }
    return chain;
}

void CompoundMutations(Runner &r, const Bytes &b, Rng &rng) {
    const auto n = static_cast<uint32_t>(b.size());
    // One 512-byte unit is the header and does not count as a sector.
    const uint32_t sectors = n / 512 - 1;
    // Header fields, then the DIFAT in the header.
    for (size_t at : {24, 26, 28, 30, 32, 44, 48, 56, 60, 64, 68, 72})
        for (uint32_t v : FieldValues(Get32(b, at), sectors, rng)) r.Run(n, {Put32(at, v)});
    // Goes up to two entries past the stated count, so the first unused slots are changed as well,
    // and stays within the header's 109.
    for (uint32_t i = 0; i < 109 && i < Get32(b, 44) + 2; ++i)
        for (uint32_t v : FieldValues(Get32(b, 76 + 4 * i), sectors, rng)) r.Run(n, {Put32(76 + 4 * i, v)});

    const std::vector<uint32_t> fat = Fat(b);
    // FAT links of the sectors in use: ends, loops, jumps.
    std::vector<uint32_t> used;
    for (uint32_t s = 0; s < fat.size() && s < sectors; ++s)
        if (fat[s] != 0xFFFFFFFFu) used.push_back(s);
    const int fatTrials = 3000;
    for (int t = 0; t < fatTrials && !used.empty(); ++t) {
        const uint32_t s = used[rng.Below(used.size())];
        // Finds where the link of sector s is stored. For s = 130 that is the FAT sector named by
        // entry 1, slot 2, thus 8 bytes into it.
        const uint32_t fatSector = Get32(b, 76 + 4 * (s / 128));
        const size_t at = (static_cast<size_t>(fatSector) + 1) * 512 + 4 * (s % 128);
        if (at + 4 > b.size()) continue;
        // Tries an early end, a link to itself, the following sector, the free and FAT markers, a
        // random jump, the first number past the table, and sector 0.
        const uint32_t choices[] = {0xFFFFFFFEu,
                                    s,
                                    fat[s] + 1,
                                    0xFFFFFFFFu,
                                    0xFFFFFFFDu,
                                    rng.Below(sectors + 1),
                                    static_cast<uint32_t>(fat.size()),
                                    0};
        r.Run(n, {Put32(at, choices[rng.Below(std::size(choices))])});
    }

    // Mini FAT entries.
    const std::vector<uint32_t> miniChain = ChainOf(fat, Get32(b, 60));
    for (int t = 0; t < 800 && !miniChain.empty(); ++t) {
        const uint32_t s = miniChain[rng.Below(miniChain.size())];
        const size_t at = (static_cast<size_t>(s) + 1) * 512 + 4 * rng.Below(128);
        if (at + 4 > b.size()) continue;
        // Four values at the same entry, so the 800 rounds give up to 3200 inputs. The mini FAT's
        // sectors were found through the seed's own FAT, before any change.
        for (uint32_t v : {0xFFFFFFFEu, Get32(b, at) + 1, 0xFFFFFFFFu, rng.Below(1024)}) r.Run(n, {Put32(at, v)});
    }

    // Directory entries: every field of the first entries.
    const std::vector<uint32_t> dir = ChainOf(fat, Get32(b, 48));
    uint32_t entries = 0;
    for (size_t k = 0; k < dir.size() && entries < 48; ++k) {
        // A directory sector holds four entries of 128 bytes. The counter runs on across sectors,
        // so it is also the entry's number as the sibling and child links use it.
        for (uint32_t e = 0; e < 4 && entries < 48; ++e, ++entries) {
            const size_t base = (static_cast<size_t>(dir[k]) + 1) * 512 + 128 * e;
            if (base + 128 > b.size()) break;
            const uint32_t count = static_cast<uint32_t>(dir.size()) * 4;
            // The left sibling, right sibling and child links. Writing the entry's own number
            // makes a loop, and for entry 0 the value entries - 1 wraps to 0xFFFFFFFF.
            for (size_t field : {68, 72, 76})
                for (uint32_t v :
                     {0xFFFFFFFFu, 0u, entries, entries + 1, entries - 1, count, rng.Below(count + 1)})
                    r.Run(n, {Put32(base + field, v)});
            for (uint32_t v : FieldValues(Get32(b, base + 116), sectors, rng)) r.Run(n, {Put32(base + 116, v)});
            // Stream sizes around 64, the size of a mini sector, and around 4096, below which a
            // stream is kept in mini sectors. Crossing 4096 makes a reader follow the start sector
            // through the other table.
            for (uint32_t v : {0u, 1u, 63u, 64u, 4095u, 4096u, 4097u, Get32(b, base + 120) + 1,
                               Get32(b, base + 120) - 1, 0x7FFFFFFFu, 0xFFFFFFFFu})
                r.Run(n, {Put32(base + 120, v)});
            for (uint8_t v : {0, 1, 2, 3, 5, 6}) r.Run(n, {{static_cast<uint32_t>(base + 66), {v}}});
            // The name's length in bytes, with its terminator, as a 16-bit field. The list has odd
            // values and values above the 64 bytes the name field holds.
            for (uint8_t v : {0, 1, 2, 3, 62, 64, 65, 66, 128, 255})
                r.Run(n, {{static_cast<uint32_t>(base + 64), {v, 0}}});
            for (int t = 0; t < 12; ++t) {
                const auto at = static_cast<uint32_t>(base + rng.Below(64));
                // Flipping 0x20 changes the case of an ASCII letter, which tests how names are
                // compared. The other half of the draws puts in any byte.
                const uint8_t v = rng.Below(2) != 0 ? static_cast<uint8_t>(b[at] ^ 0x20)
                                                    : static_cast<uint8_t>(rng.Below(256));
                r.Run(n, {{at, {v}}});
            }
        }
    }
}

// Compound documents holding the streams the detectors look for.
std::vector<Bytes> Fixtures() {
    using namespace orvtest::cfb;
    auto bytes = [](std::initializer_list<int> v) {
        Bytes out;
        for (int x : v) out.push_back(static_cast<uint8_t>(x));
        return out;
    };
    // Lays the head over a filler of the wanted size and cuts a head that is longer. Calling it on
    // summary with 5000 gives the same 200 bytes followed by filler.
    auto with = [](Bytes head, size_t size) {
        Bytes out = Pattern(size, 3);
        for (size_t i = 0; i < head.size() && i < out.size(); ++i) out[i] = head[i];
        return out;
    };
    Bytes summary = with(bytes({0xFE, 0xFF, 0,    0,    5,    1,    2,    0,    0xE0, 0x85, 0x9F, 0xF2,
                                0xF9, 0x4F, 0x68, 0x10, 0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9}),
                         200);
    Bytes product1 = with(bytes({0xFF, 0x57, 0x50, 0x43, 16, 0, 0, 0, 1, 22, 1, 0}), 64);
    Bytes product15 = with(bytes({0xFF, 0x57, 0x50, 0x43, 16, 0, 0, 0, 15, 15, 2, 0}), 64);
    Bytes visio = with(bytes({'V', 'i', 's', 'i'}), 80);
    // Several streams come in a small and a large size, such as 80 and 4500 bytes for
    // VisioDocument. The format keeps streams under 4096 bytes in the mini stream and larger ones
    // in ordinary sectors, so both ways of reading are used. The last document holds several known
    // streams at once, so the order of the detectors matters.
    std::vector<std::vector<std::pair<std::string, Bytes>>> docs = {
        {{"\x05SummaryInformation", summary}, {"\x05Global Info", Pattern(100)}},
        {{"\x05SummaryInformation", with(summary, 5000)}, {"\x05Global Info", Pattern(5000)}},
        {{"DesignerDoc", Pattern(40, 1)}},
        {{"DesignerDoc", Pattern(6000, 2)}, {"Other", Pattern(10)}},
        {{"PP97_DUALSTORAGE", Pattern(10)}, {"PowerPoint Document", bytes({3, 0, 0, 0})}},
        {{"PowerPoint Document", with(bytes({3, 0, 0, 0}), 100)}},
        {{"PowerPoint Document", with(bytes({0, 0, 0xE8, 0x03}), 5000)}},
        {{"PP40", with(bytes({1, 2, 3, 4, 0, 0, 0, 4}), 30)}},
        {{"PP40", Pattern(4200)}},
        {{"VisioDocument", visio}},
        {{"VisioDocument", with(bytes({'V', 'i', 's', 'i'}), 4500)}},
        {{"PerfectOffice_MAIN", product1}},
        {{"PerfectOffice_MAIN", with(product15, 4100)}},
        {{"a", Pattern(1)},
         {"b", Pattern(70)},
         {"PerfectOffice_MAIN", product15},
         {"VisioDocument", visio},
         {"PowerPoint Document", bytes({3, 0, 0, 0})},
         {"\x05SummaryInformation", summary}},
    };
    std::vector<Bytes> out;
    for (const auto &d : docs) out.push_back(Build(Streams(d)).bytes);
    // A document of many FAT sectors (past the header's DIFAT).
    Document big = Streams({{"VisioDocument", with(bytes({'V', 'i', 's', 'i'}), 9000)}});
    // 112 FAT sectors are three more than the header's 109 slots, so finding the last ones needs a
    // DIFAT sector.
    big.minFatSectors = 112;
    out.push_back(Build(big).bytes);
    return out;
}

// A file that cannot be opened gives an empty seed. It still takes 66 indexes, all from
// Truncations and all of length 0, so the numbering of later seeds depends on it.
Bytes ReadFile(const char *path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char **argv) {
    uint64_t shard = 0, shards = 1;
    int flips = 2000;
    std::string tmp = "/tmp";
    uint64_t dump = UINT64_MAX;
    std::string dumpPath;
    bool show = false;
    std::vector<const char *> seeds;
    // An option that lacks its value fails its own condition and ends up as a seed path in the
    // last branch.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--shard" && i + 1 < argc) {
            std::sscanf(argv[++i], "%llu/%llu", reinterpret_cast<unsigned long long *>(&shard),
                        reinterpret_cast<unsigned long long *>(&shards));
        } else if (a == "--tmp" && i + 1 < argc) {
            tmp = argv[++i];
        } else if (a == "--flips" && i + 1 < argc) {
            flips = std::atoi(argv[++i]);
        } else if (a == "--describe") {
            show = true;
        } else if (a == "--dump" && i + 2 < argc) {
            dump = std::strtoull(argv[++i], nullptr, 10);
            dumpPath = argv[++i];
        } else {
            seeds.push_back(argv[i]);
        }
    }
    // Run divides by the shard count, so zero must be turned away first. A shard number at or
    // above the count would select no input.
    if (shards == 0 || shard >= shards) return 2;
    Runner runner(tmp, shard, shards, show);
    // Must be set before the first input, because Run compares each index as it passes and does
    // not go back.
    if (dump != UINT64_MAX) runner.DumpAt(dump, dumpPath);

    // The built-in documents come first, so their indexes do not depend on which seed files are
    // given.
    std::vector<Bytes> inputs = Fixtures();
    for (const char *s : seeds) inputs.push_back(ReadFile(s));
    uint64_t seedNumber = 0;
    for (const Bytes &b : inputs) {
        // Each input list starts its own random sequence from its place in the order. Changing how
        // many draws one seed takes leaves the random choices for the next seed as they were,
        // though its indexes move.
        Rng rng(0x6F72760000ull + seedNumber++);
        runner.Begin(b);
        Truncations(runner, b, rng);
        FirstBytes(runner, b);
        // Shares the generator with the steps around it, so another flip count also changes the
        // random choices in the compound mutations that follow.
        Flips(runner, b, rng, flips);
        if (IsCompound(b)) CompoundMutations(runner, b, rng);
    }
    // The summary goes to stderr so that stdout holds only the answer lines that are compared.
    std::fprintf(stderr, "orv_diff: %llu inputs, %zu seeds\n", static_cast<unsigned long long>(runner.count()),
                 inputs.size());
    // Returns 1 when a dump was asked for but its index was not reached, so that a caller does not
    // go on with a file that was not written.
    return dump != UINT64_MAX && !runner.dumped() ? 1 : 0;
}
