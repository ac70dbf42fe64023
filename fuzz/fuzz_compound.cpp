// SPDX-License-Identifier: MIT
// The compound document reader on its own: open the input as a compound
// document, over memory and through a host callback that delivers a few bytes
// at a time; look up every stream name the detectors use and names from the
// input's tail, each by a walk of its own and through the document's index,
// which must agree; read each opened stream to its end in chunks, with seeks
// in between, and a second handle on the same stream alongside; close. Both
// sources must give the same transcript, and nothing may stay open.
#include <cstring>
#include <string>
#include <vector>

#include "compound/compound_file.h"
#include "fuzz_common.h"
#include "orvtype/orvtype.h"
#include "stream/byte_stream.h"

namespace {

const char *const kDetectorNames[] = {
    "\x05SummaryInformation", "\x05Global Info", "PowerPoint Document", "PP40",       "PP97_DUALSTORAGE",
    "PerfectOffice_MAIN",     "VisioDocument",   "DesignerDoc",         "Root Entry", "",
};

// A host callback over the source bytes, some bytes a read.
struct Host {
    const uint8_t *data;
    int64_t size;
    uint32_t chunk;
    int64_t pos = 0;
    int opens = 0, closes = 0;

    static uint64_t Callback(uint64_t h, uint32_t op, void *buf, uint32_t count) {
        Host *host = reinterpret_cast<Host *>(h);
        switch (op) {
            case ORV_OP_OPEN:
                ++host->opens;
                host->pos = 0;
                return h;
            case ORV_OP_READ: {
                int64_t want = count < host->chunk ? count : host->chunk;
                int64_t n = host->pos >= host->size ? 0 : std::min<int64_t>(want, host->size - host->pos);
                if (n > 0) std::memcpy(buf, host->data + host->pos, static_cast<size_t>(n));
                host->pos += n;
                return static_cast<uint64_t>(n);
            }
            case ORV_OP_SEEK: {
                int32_t offset;
                std::memcpy(&offset, buf, sizeof offset);
                int64_t base = count == 0 ? 0 : count == 1 ? host->pos : count == 2 ? host->size : -1;
                if (base < 0 || base + offset < 0) return ~uint64_t{0};
                host->pos = base + offset;
                return static_cast<uint64_t>(host->pos);
            }
            case ORV_OP_CLOSE: ++host->closes; return 0;
            default: orvfuzz::Broken("write requested");
        }
    }
};

// Steering bytes, read in turn; zeros once they run out.
struct Control {
    const uint8_t *p;
    size_t n, at = 0;
    uint8_t Next() { return at < n ? p[at++] : 0; }
};

// Reads `stream` to its end: chunks of 1 to 4096 bytes, and now and then a
// seek chosen by the control bytes. Every result goes into the transcript.
void ReadThrough(orv::CompoundStream *stream, Control control, std::vector<int64_t> &t) {
    const int32_t size = orv::StreamSeek(stream, 0, ORV_SEEK_END);
    t.push_back(size);
    t.push_back(orv::StreamSeek(stream, 0, ORV_SEEK_SET));
    std::vector<uint8_t> buf(4096);
    uint64_t sum = 0;
    int64_t total = 0;
    // Bounded, so that a stream whose chain goes round a loop of sectors
    // costs the fuzzer little; the document itself is at most 64 KiB.
    for (int step = 0; step < 2048 && total < (1 << 20); ++step) {
        const uint8_t c = control.Next();
        if ((c & 0xC0) == 0xC0) {
            // A seek: from the start, the current position or the end.
            const int32_t offset = static_cast<int8_t>(control.Next()) * (1 << (c & 0x0F));
            const int origin = (c >> 4) & 3;
            t.push_back(orv::StreamSeek(stream, offset, origin == 3 ? 1 : origin));
            continue;
        }
        const int32_t want = 1 + ((c & 0x3F) << 6 | control.Next() % 64);
        const int32_t got = orv::StreamRead(stream, buf.data(), want);
        orvfuzz::Check(got <= want, "read delivered more than asked");
        t.push_back(got);
        total += got > 0 ? got : 0;
        for (int32_t i = 0; i < got; ++i) sum = sum * 131 + buf[static_cast<size_t>(i)];
        t.push_back(static_cast<int64_t>(sum));
        if (got <= 0) break;
    }
    t.push_back(orv::StreamSeek(stream, 0, ORV_SEEK_CUR));
}

// One pass over the document; the transcript of every result.
std::vector<int64_t> Pass(orv::ByteStream *source, const std::vector<std::string> &names, Control control) {
    std::vector<int64_t> t;
    // The index answers the first names.
    constexpr int kIndexed = 8;
    const char *indexed[kIndexed];
    bool present[kIndexed];
    orv::CompoundStream streams[kIndexed];
    int count = 0;
    for (; count < kIndexed && static_cast<size_t>(count) < names.size(); ++count)
        indexed[count] = names[static_cast<size_t>(count)].c_str();
    // Walks take a copy of the name: the index answers only its own constants.
    std::vector<std::string> copies(names.begin(), names.end());
    const orv::CompoundIndex table{indexed, count, present, streams};
    orv::CompoundFile *doc = orv::CompoundOpen(source, &table);
    t.push_back(doc != nullptr);
    if (doc == nullptr) return t;
    for (size_t k = 0; k < names.size(); ++k) {
        orv::CompoundStream s;
        const bool found = orv::CompoundOpenStream(doc, copies[k].c_str(), &s);
        t.push_back(found);
        if (static_cast<int>(k) < count) {
            orv::CompoundStream viaIndex;
            const bool indexedFound = orv::CompoundOpenStream(doc, indexed[k], &viaIndex);
            orvfuzz::Check(indexedFound == found, "the index and a walk disagree on a name");
            orvfuzz::Check(!found || (viaIndex.startSector == s.startSector && viaIndex.size == s.size),
                           "the index and a walk find different entries");
        }
        if (!found) continue;
        // A second stream on the same entry reads the same first bytes,
        // whatever the first one did.
        orv::CompoundStream again;
        orvfuzz::Check(orv::CompoundOpenStream(doc, copies[k].c_str(), &again),
                       "a stream found once is not found again");
        uint8_t a[64] = {}, b[64] = {};
        const int32_t na = orv::StreamRead(&s, a, sizeof a);
        ReadThrough(&again, control, t);
        orv::StreamSeek(&s, 0, ORV_SEEK_SET);
        const int32_t nb = orv::StreamRead(&s, b, sizeof b);
        orvfuzz::Check(na == nb && std::memcmp(a, b, sizeof a) == 0, "the same stream read twice differs");
        ReadThrough(&s, control, t);
    }
    orv::CompoundClose(doc);
    return t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    orvfuzz::Split in = orvfuzz::SplitInput(data, size);
    const int64_t live0 = orvfuzz::LiveBlocks();

    // Names: the detectors' own, then the tail's zero-separated ones.
    std::vector<std::string> names(std::begin(kDetectorNames), std::end(kDetectorNames));
    Control control{in.control, in.controlSize};
    {
        std::string name;
        for (size_t i = 0; i < in.controlSize && names.size() < 16; ++i) {
            if (in.control[i] == 0) {
                names.push_back(name);
                name.clear();
            } else {
                name.push_back(static_cast<char>(in.control[i]));
            }
        }
    }

    orv::ByteStream m;
    orvfuzz::Check(orv::StreamOpenMemory(&m, in.source, static_cast<uint32_t>(in.sourceSize)),
                   "memory stream not opened");
    const std::vector<int64_t> tm = Pass(&m, names, control);
    orv::StreamClose(&m);

    Host host{in.source, static_cast<int64_t>(in.sourceSize), 1u + (in.controlSize > 0 ? in.control[0] % 7 : 2)};
    orv::ByteStream c;
    orvfuzz::Check(orv::StreamOpenCallback(&c, &Host::Callback, &host, ""), "callback stream not opened");
    const std::vector<int64_t> tc = Pass(&c, names, control);
    orv::StreamClose(&c);
    orvfuzz::Check(host.opens == 1 && host.closes == 1, "the source was not opened and closed once");
    orvfuzz::Check(tm == tc, "memory and callback sources read differently");

    orvfuzz::CheckNothingLive(live0);
    const orv::CompoundCounts open = orv::CompoundCountsGet();
    orvfuzz::Check(!open.counted || open.files == 0, "compound document left open");
    return 0;
}
