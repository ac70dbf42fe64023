// SPDX-License-Identifier: MIT
#include "support/compound_builder.h"

#include <stdexcept>

namespace orvtest::cfb {

namespace {

constexpr size_t kSector = 512;
constexpr uint32_t kCutoff = 4096;

// Rounds up, so 513 bytes in units of 512 take 2 and nothing takes 0. Build also uses it to count
// directory sectors, with four entries as the unit.
uint32_t SectorsFor(size_t bytes, size_t unit) { return static_cast<uint32_t>((bytes + unit - 1) / unit); }

// Low byte first. The at() throws on an offset outside the image instead of writing past it.
void Put32At(Bytes &b, size_t offset, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.at(offset + i) = static_cast<uint8_t>(v >> (8 * i));
}

// A stream of 4095 bytes goes to mini sectors, one of 4096 to regular sectors. An empty stream is
// neither small nor large, so it gets no sector at all.
bool IsSmall(const Entry &e) { return e.type != 5 && !e.data.empty() && e.data.size() < kCutoff; }
bool IsLarge(const Entry &e) { return e.type != 5 && e.data.size() >= kCutoff; }

}  // namespace

// Four 128-byte entries fill a sector: entry 5 lies 128 bytes into the second directory sector.
size_t Image::EntryOffset(uint32_t index) const {
    return SectorOffset(dirSectors.at(index / 4)) + (index % 4) * 128;
}

uint32_t Image::Get32(size_t offset) const {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(bytes.at(offset + i)) << (8 * i);
    return v;
}

void Image::Put32(size_t offset, uint32_t value) { Put32At(bytes, offset, value); }

void Image::Put16(size_t offset, uint16_t value) {
    bytes.at(offset) = static_cast<uint8_t>(value);
    bytes.at(offset + 1) = static_cast<uint8_t>(value >> 8);
}

// Each FAT sector holds 128 links, so the link of sector 130 is at byte 8 of the second one. Only
// the link changes; `start` stays as built.
void Image::SetFat(uint32_t sector, uint32_t next) {
    Put32(SectorOffset(fatSectors.at(sector / 128)) + (sector % 128) * 4, next);
}

uint32_t Image::Fat(uint32_t sector) const {
    return Get32(SectorOffset(fatSectors.at(sector / 128)) + (sector % 128) * 4);
}

// Follows the regular FAT, so it suits large streams and the root; a small stream's start is a
// mini sector number, which belongs to the mini FAT. Values from 0xFFFFFFF0 up end the walk, and
// the length cap ends it when a patched FAT loops.
std::vector<uint32_t> Image::Chain(uint32_t index) const {
    std::vector<uint32_t> chain;
    for (uint32_t s = start.at(index); s < 0xFFFFFFF0u && chain.size() < 1u << 20; s = Fat(s)) chain.push_back(s);
    return chain;
}

Document Streams(const std::vector<std::pair<std::string, Bytes>> &streams) {
    Document d;
    Entry root;
    root.name = "Root Entry";
    root.type = 5;
    root.child = streams.empty() ? kNone : 1;
    d.entries.push_back(root);
    for (size_t i = 0; i < streams.size(); ++i) {
        Entry e;
        e.name = streams[i].first;
        e.data = streams[i].second;
        // Stream i is entry i + 1, because the root comes first, so its right sibling is entry i +
        // 2. Three streams link as 1, 2, 3, and the last has none.
        e.right = i + 1 < streams.size() ? static_cast<uint32_t>(i + 2) : kNone;
        d.entries.push_back(e);
    }
    return d;
}

// Works in passes: pack the small streams, count the sectors of each kind, hand out sector
// numbers, and only then allocate the image and write into it. The offsets used for writing come
// from the sector lists, so those must be filled first.
Image Build(const Document &document) {
    const std::vector<Entry> &entries = document.entries;
    if (entries.empty() || entries[0].type != 5) throw std::invalid_argument("entry 0 must be the root");

    // The mini stream: every small stream, padded to 64-byte mini sectors.
    Image img;
    // Storages and empty streams keep this value, as no later step gives them a sector.
    img.start.assign(entries.size(), kEndOfChain);
    Bytes mini;
    std::vector<uint32_t> miniFat;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!IsSmall(entries[i])) continue;
        // The division is exact because the resize below pads each stream to 64 bytes. A 100-byte
        // stream placed first takes mini sectors 0 and 1, with links 1 and end of chain, and the
        // next stream starts at 2.
        const uint32_t first = static_cast<uint32_t>(mini.size() / 64);
        const uint32_t count = SectorsFor(entries[i].data.size(), 64);
        img.start[i] = first;
        for (uint32_t k = 0; k < count; ++k) miniFat.push_back(k + 1 < count ? first + k + 1 : kEndOfChain);
        mini.insert(mini.end(), entries[i].data.begin(), entries[i].data.end());
        mini.resize(static_cast<size_t>(first + count) * 64, 0);
    }

    const uint32_t miniFatCount = SectorsFor(miniFat.size() * 4, kSector);
    const uint32_t dirCount = SectorsFor(entries.size(), 4);
    const uint32_t miniStreamCount = SectorsFor(mini.size(), kSector);
    uint32_t dataCount = 0;
    for (const Entry &e : entries)
        if (IsLarge(e)) dataCount += SectorsFor(e.data.size(), kSector);

    // FAT and DIFAT sectors cover themselves too: grow until they suffice.
    uint32_t fatCount = std::max<uint32_t>(document.minFatSectors, 1), difatCount = 0;
    // Each added FAT sector needs an entry of its own. With 128 other sectors, one FAT sector
    // would have to cover 129 and fails; two cover 256, enough for 130.
    while (true) {
        // The header lists the first 109 FAT sectors and each DIFAT sector 127 more: 236 FAT
        // sectors need one DIFAT sector, 237 need two.
        difatCount = fatCount > 109 ? SectorsFor(fatCount - 109, 127) : 0;
        const uint32_t total = fatCount + difatCount + miniFatCount + dirCount + miniStreamCount + dataCount;
        if (static_cast<uint64_t>(fatCount) * 128 >= total) break;
        ++fatCount;
    }

    uint32_t next = 0;
    auto take = [&next](uint32_t count, std::vector<uint32_t> &out) {
        for (uint32_t k = 0; k < count; ++k) out.push_back(next++);
    };
    take(fatCount, img.fatSectors);
    take(difatCount, img.difatSectors);
    take(miniFatCount, img.miniFatSectors);
    take(dirCount, img.dirSectors);
    std::vector<uint32_t> miniStreamSectors;
    take(miniStreamCount, miniStreamSectors);
    std::vector<std::vector<uint32_t>> dataSectors(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        if (IsLarge(entries[i])) take(SectorsFor(entries[i].data.size(), kSector), dataSectors[i]);

    // The header fills the first 512 bytes, so sector 0 starts at byte 512 and the image is one
    // unit longer than its sectors.
    img.bytes.assign(kSector * (1 + static_cast<size_t>(next)), 0);
    Bytes &b = img.bytes;

    // Entries past the last sector in use keep kNone and so read as free.
    std::vector<uint32_t> fat(static_cast<size_t>(fatCount) * 128, kNone);
    // Links each listed sector to the one after it and ends the last; an empty list writes
    // nothing.
    auto chain = [&fat](const std::vector<uint32_t> &sectors) {
        for (size_t k = 0; k < sectors.size(); ++k)
            fat[sectors[k]] = k + 1 < sectors.size() ? sectors[k + 1] : kEndOfChain;
    };
    // FAT and DIFAT sectors are marked rather than chained, since they are found through the
    // DIFAT.
    for (uint32_t s : img.fatSectors) fat[s] = kFatSector;
    for (uint32_t s : img.difatSectors) fat[s] = kDifatSector;
    chain(img.miniFatSectors);
    chain(img.dirSectors);
    chain(miniStreamSectors);
    for (const auto &sectors : dataSectors) chain(sectors);
    for (size_t k = 0; k < fat.size(); ++k)
        Put32At(b, Image::SectorOffset(img.fatSectors[k / 128]) + (k % 128) * 4, fat[k]);

    // Header.
    const uint8_t signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::copy(signature, signature + 8, b.begin());
    img.Put16(24, 0x3E);
    img.Put16(kHdrMajorVersion, 3);
    img.Put16(kHdrByteOrder, 0xFFFE);
    // Sizes are stored as powers of two: 2^9 is kSector, and 2^6 is the 64-byte mini sector used
    // above. They must change together.
    img.Put16(kHdrSectorShift, 9);
    img.Put16(kHdrMiniSectorShift, 6);
    img.Put32(kHdrFatCount, fatCount);
    img.Put32(kHdrFirstDir, img.dirSectors[0]);
    img.Put32(kHdrCutoff, kCutoff);
    img.Put32(kHdrFirstMiniFat, miniFatCount > 0 ? img.miniFatSectors[0] : kEndOfChain);
    img.Put32(kHdrMiniFatCount, miniFatCount);
    img.Put32(kHdrFirstDifat, difatCount > 0 ? img.difatSectors[0] : kEndOfChain);
    img.Put32(kHdrDifatCount, difatCount);
    for (uint32_t k = 0; k < 109; ++k) img.Put32(kHdrDifat + 4 * k, k < fatCount ? img.fatSectors[k] : kNone);

    // DIFAT sectors: 127 FAT sector numbers, then the next DIFAT sector.
    for (uint32_t d = 0; d < difatCount; ++d) {
        const size_t base = Image::SectorOffset(img.difatSectors[d]);
        for (uint32_t k = 0; k < 127; ++k) {
            // Continues the numbering after the header's 109 slots: the second DIFAT sector starts
            // at FAT sector 236.
            const uint32_t f = 109 + d * 127 + k;
            img.Put32(base + 4 * k, f < fatCount ? img.fatSectors[f] : kNone);
        }
        img.Put32(base + 508, d + 1 < difatCount ? img.difatSectors[d + 1] : kEndOfChain);
    }

    for (size_t k = 0; k < miniFat.size(); ++k)
        img.Put32(Image::SectorOffset(img.miniFatSectors[k / 128]) + (k % 128) * 4, miniFat[k]);
    // The image starts zeroed, and a zero here would read as a link to mini sector 0.
    for (size_t k = miniFat.size(); k < static_cast<size_t>(miniFatCount) * 128; ++k)
        img.Put32(Image::SectorOffset(img.miniFatSectors[k / 128]) + (k % 128) * 4, kNone);

    for (size_t k = 0; k < mini.size(); ++k)
        b[Image::SectorOffset(miniStreamSectors[k / kSector]) + k % kSector] = mini[k];
    for (size_t i = 0; i < entries.size(); ++i) {
        // Only large streams have data sectors; small ones keep the mini sector number set while
        // packing.
        if (dataSectors[i].empty()) continue;
        img.start[i] = dataSectors[i][0];
        for (size_t k = 0; k < entries[i].data.size(); ++k)
            b[Image::SectorOffset(dataSectors[i][k / kSector]) + k % kSector] = entries[i].data[k];
    }
    // The root's chain is the mini stream itself; any data given in the root entry is not written.
    img.start[0] = miniStreamCount > 0 ? miniStreamSectors[0] : kEndOfChain;

    // Directory: the entries, then empty ones to fill the last sector.
    for (uint32_t i = 0; i < dirCount * 4; ++i) {
        const size_t e = img.EntryOffset(i);
        if (i >= entries.size()) {
            // Type 0 is already there from the zeroed image, but a zero link would name the root.
            img.Put32(e + kEntLeft, kNone);
            img.Put32(e + kEntRight, kNone);
            img.Put32(e + kEntChild, kNone);
            continue;
        }
        const Entry &en = entries[i];
        // Each byte becomes the low half of a 16-bit unit. A name of 32 characters fills the field
        // and leaves no terminator.
        for (size_t k = 0; k < en.name.size() && k < 32; ++k) b[e + 2 * k] = static_cast<uint8_t>(en.name[k]);
        // Counts bytes including the terminator: "Root Entry" gives 22, and 31 or more characters
        // give 64. A nameLength of 0 or more is stored unchecked, so a case can state a wrong
        // length.
        img.Put16(e + kEntNameLength,
                  static_cast<uint16_t>(en.nameLength >= 0 ? en.nameLength
                                                           : (std::min<size_t>(en.name.size(), 31) + 1) * 2));
        b[e + kEntType] = en.type;
        b[e + 67] = 1;  // black
        img.Put32(e + kEntLeft, en.left);
        img.Put32(e + kEntRight, en.right);
        img.Put32(e + kEntChild, en.child);
        img.Put32(e + kEntStart, img.start[i]);
        // The root's size covers the padded mini stream, while a stream's is its exact length.
        img.Put32(e + kEntSize,
                  i == 0 ? static_cast<uint32_t>(mini.size()) : static_cast<uint32_t>(en.data.size()));
    }
    return img;
}

Bytes Pattern(size_t size, uint8_t seed) {
    Bytes b(size);
    // i * 7 alone repeats every 256 bytes; the second term adds 3 per 256, so bytes 0, 256 and 512
    // are 0, 3 and 6 with seed 0.
    for (size_t i = 0; i < size; ++i) b[i] = static_cast<uint8_t>((i * 7 + i / 256 * 3 + seed) & 0xFF);
    return b;
}

}  // namespace orvtest::cfb
