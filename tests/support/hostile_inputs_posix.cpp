// SPDX-License-Identifier: MIT
#include "support/hostile_inputs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "support/compound_builder.h"

namespace orvtest::hostile {

namespace {

// The smallest PowerPoint 97 document: its stream's second 16-bit value 1000.
const Bytes kPresentationStream = {0x0F, 0x00, 0xE8, 0x03, 0, 0, 0, 0};

// Little-endian, low byte first: 0x04034B50 is stored as 50 4B 03 04. at() throws if the field
// would run past the buffer.
void Put32(Bytes &b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.at(at + static_cast<size_t>(i)) = static_cast<uint8_t>(v >> (8 * i));
}

void Put16(Bytes &b, size_t at, uint16_t v) {
    b.at(at) = static_cast<uint8_t>(v);
    b.at(at + 1) = static_cast<uint8_t>(v >> 8);
}

}  // namespace

bool WriteSparsePresentation(const std::string &path, int64_t size) {
    cfb::Image img = cfb::Build(cfb::Streams({{"PowerPoint Document", kPresentationStream}}));
    const auto fatSectors = static_cast<uint32_t>(size / 512);
    // The DIFAT chain's one sector: the first past the document, zeros but
    // for its link to itself.
    const auto difat = static_cast<uint32_t>(img.bytes.size() / 512 - 1);
    // Sector numbers leave out the 512-byte header: an image of 4,096 bytes ends with sector 6, so
    // the sector appended here would be 7.
    img.bytes.resize(cfb::Image::SectorOffset(difat) + 512, 0);
    // The last four bytes of a DIFAT sector link to the next one, which leaves room for 127 FAT
    // sector numbers before them.
    img.Put32(cfb::Image::SectorOffset(difat) + 508, difat);
    // The mini FAT's chain goes on from its one sector to a sector of zeros
    // that links to itself, as long as the header claims: a reader of the
    // whole mini FAT holds as much again.
    const uint32_t zeros = difat + 1;
    img.bytes.resize(cfb::Image::SectorOffset(zeros) + 512, 0);
    img.SetFat(img.miniFatSectors.at(0), zeros);
    img.SetFat(zeros, zeros);
    img.Put32(cfb::kHdrMiniFatCount, fatSectors);
    img.Put32(cfb::kHdrFatCount, fatSectors);
    img.Put32(cfb::kHdrFirstDifat, difat);
    // The header lists 109 FAT sectors and each DIFAT sector 127 more, rounded up: 4,194,303
    // sectors give 4,194,194 / 127, so 33,026.
    img.Put32(cfb::kHdrDifatCount, (fatSectors - 109 + 126) / 127);
    // Starts at 1 because slot 0 holds the real FAT sector, without which the document's own
    // chains could not be followed.
    for (uint32_t k = 1; k < 109; ++k) img.Put32(cfb::kHdrDifat + 4 * k, 0);
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    bool ok = std::fwrite(img.bytes.data(), 1, img.bytes.size(), f) == img.bytes.size();
    ok = ok && std::fflush(f) == 0;
    // Extends the file without writing the zeros. A `size` below the image's length would cut the
    // document short instead.
    ok = ok && ::ftruncate(::fileno(f), static_cast<off_t>(size)) == 0;
    // fclose stands first so that the file is closed even after an earlier step failed.
    return std::fclose(f) == 0 && ok;
}

Bytes WideDirectory(uint32_t entries) {
    cfb::Document d = cfb::Streams({});
    // Entry 0 is the root and the loop appends from index 1, so `entries` must be at least 1. With
    // 3, the chain is s1, s2, then the document, with right links 2, 3 and none.
    d.entries[0].child = 1;
    for (uint32_t i = 1; i <= entries; ++i) {
        cfb::Entry e;
        // Appended, not "s" + std::to_string(i): GCC 12 at -O2 warns of an
        // overlap in that concatenation that cannot happen (-Wrestrict).
        e.name = i < entries ? std::string("s").append(std::to_string(i)) : "PowerPoint Document";
        if (i == entries) e.data = kPresentationStream;
        e.right = i < entries ? i + 1 : cfb::kNone;
        d.entries.push_back(e);
    }
    return cfb::Build(d).bytes;
}

Bytes LargeCentralDirectory(uint32_t members, uint32_t padding) {
    Bytes zip, directory;
    auto name = [](uint32_t i) {
        char text[16];
        // Zero padding keeps names at 12 characters up to seven digits; even a ten-digit number
        // fits the 16 bytes with its terminator.
        std::snprintf(text, sizeof text, "m%07u.bin", static_cast<unsigned>(i));
        return std::string(text);
    };
    for (uint32_t i = 0; i < members; ++i) {
        const std::string n = name(i);
        const uint32_t data = i == 0 ? padding : 0;
        // Taken before the local header is appended, as the central record must point at that
        // header's start. Without padding, member 1 is at 42 (30 + 12).
        const auto offset = static_cast<uint32_t>(zip.size());
        Bytes local(30 + n.size(), 0);
        Put32(local, 0, 0x04034B50);
        Put16(local, 4, 10);
        Put32(local, 18, data);
        Put32(local, 22, data);
        Put16(local, 26, static_cast<uint16_t>(n.size()));
        std::copy(n.begin(), n.end(), local.begin() + 30);
        zip.insert(zip.end(), local.begin(), local.end());
        zip.resize(zip.size() + data, 0);
        Bytes central(46 + n.size(), 0);
        Put32(central, 0, 0x02014B50);
        Put16(central, 4, 20);
        Put16(central, 6, 10);
        Put32(central, 20, data);
        Put32(central, 24, data);
        Put16(central, 28, static_cast<uint16_t>(n.size()));
        Put32(central, 42, offset);
        std::copy(n.begin(), n.end(), central.begin() + 46);
        directory.insert(directory.end(), central.begin(), central.end());
    }
    // The directory starts where the local records end: 65,535 members without padding put it at
    // 2,752,470, and it takes 58 bytes a member, 3,801,030 in all.
    const auto at = static_cast<uint32_t>(zip.size());
    zip.insert(zip.end(), directory.begin(), directory.end());
    Bytes end(22, 0);
    Put32(end, 0, 0x06054B50);
    Put16(end, 8, static_cast<uint16_t>(members));
    Put16(end, 10, static_cast<uint16_t>(members));
    Put32(end, 12, static_cast<uint32_t>(directory.size()));
    Put32(end, 16, at);
    zip.insert(zip.end(), end.begin(), end.end());
    return zip;
}

// The argument is ignored in favour of the path given at construction. A file that opens but
// cannot be measured still counts as open, with size -1.
bool FileHost::Open(const char *) {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    size = ::fstat(fd, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
    return true;
}

// pread takes its own offset and leaves the descriptor's alone. Only bytes delivered are counted,
// so a short read adds what it got and a failure adds nothing.
int64_t FileHost::ReadAt(int64_t at, void *to, uint32_t count) {
    const auto n = static_cast<int64_t>(::pread(fd, to, count, at));
    if (n > 0) bytes += static_cast<uint64_t>(n);
    return n;
}

void FileHost::Close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Counts before forwarding, so an operation that then fails is counted too. The first argument
// must be a FileHost's address for each operation, as it is cast unchecked.
uint64_t FileHost::Callback(uint64_t handleOrContext, uint32_t operation, void *data, uint32_t count) {
    auto *host = reinterpret_cast<FileHost *>(handleOrContext);  // NOLINT(performance-no-int-to-ptr)
    if (operation == ORV_OP_READ) ++host->reads;
    if (operation == ORV_OP_SEEK) ++host->seeks;
    return orvtype::StreamCallback<FileHost>(handleOrContext, operation, data, count);
}

}  // namespace orvtest::hostile
