// SPDX-License-Identifier: MIT
#include "identify.h"

#include <climits>
#include <new>
#include <string>
#include <vector>

#include "identify_platform.h"

#include "front/describe.h"
#include "front/family_table.h"
#include "orvtype/orvtype.h"

namespace cli {

TypeList TypeList::FromCodes(const std::vector<uint16_t> &codes) {
    TypeList list;
    list.builtIn = false;
    list.codes = codes;
    for (uint16_t code : codes) {
        const uint8_t record[4] = {4, 0, static_cast<uint8_t>(code & 0xFF), static_cast<uint8_t>(code >> 8)};
        list.bytes.insert(list.bytes.end(), record, record + 4);
    }
    return list;
}

const uint8_t *TypeList::data() const { return builtIn ? orv::kDefaultTypeList.data() : bytes.data(); }

int32_t TypeList::length() const {
    return builtIn ? orv::kDefaultTypeListLength : static_cast<int32_t>(bytes.size());
}

namespace {

// Collects the walk. The library has no exceptions, so none may leave here.
class Recorder final : public orv::WalkObserver {
public:
    explicit Recorder(Explanation &explanation) : e_(explanation) {}
    void OnSource(int32_t size, int32_t headerLength) override {
        e_.opened = true;
        e_.size = size;
        e_.headerLength = headerLength;
    }
    void OnStep(const orv::WalkStep &step) override {
        try {
            e_.steps.push_back(step);
        } catch (...) {
            e_.incomplete = true;
        }
    }

private:
    Explanation &e_;
};

}  // namespace

void Run(const SourceArgs &s, const TypeList &list, bool explain, Outcome &out) {
    // The built-in list is the library's own: no list given.
    const void *records = list.builtIn ? nullptr : list.data();
    const int32_t length = list.builtIn ? 0 : list.length();
    ORVDescription &d = out.description;
    uint16_t answer;
    if (explain) {
        Recorder recorder(out.explanation);
        answer = orv::Describe(s.path, records, length, s.context, s.callback, d, &recorder);
    } else {
        d = ORVDescription{};
        d.size = sizeof d;
        answer = ORVDescribe(nullptr, s.path, records, length, s.context, s.callback, &d);
    }
    if (list.builtIn) {
        out.code = answer;
    } else {
        out.index = answer;
        out.code = answer < list.codes.size() ? list.codes[answer] : 0xFFFF;
    }
}

uint64_t FileCallback(uint64_t handleOrContext, uint32_t operation, void *data, uint32_t count) {
    // The handle is the address the open returned.
    auto *src = reinterpret_cast<FileSource *>(handleOrContext);  // NOLINT(performance-no-int-to-ptr)
    switch (operation) {
        case ORV_OP_OPEN: src->pos = 0; return handleOrContext;
        case ORV_OP_READ: {
            size_t done = 0;
            while (done < count) {
                const int64_t n = ReadAt(src->file, src->base + src->pos + static_cast<int64_t>(done),
                                         static_cast<uint8_t *>(data) + done, count - done);
                if (n < 0) return static_cast<uint64_t>(-1);
                if (n == 0) break;
                done += static_cast<size_t>(n);
            }
            src->pos += static_cast<int64_t>(done);
            return done;
        }
        case ORV_OP_SEEK: {
            const int64_t offset = *static_cast<int32_t *>(data);
            int64_t target;
            switch (count) {
                case ORV_SEEK_SET: target = offset; break;
                case ORV_SEEK_CUR: target = src->pos + offset; break;
                case ORV_SEEK_END: target = src->size + offset; break;
                default: return static_cast<uint64_t>(-1);
            }
            if (target < 0) return static_cast<uint64_t>(-1);
            src->pos = target;
            return static_cast<uint64_t>(target > kPositionMax ? kPositionMax : target);
        }
        case ORV_OP_CLOSE: return 0;
        default: return static_cast<uint64_t>(-1);
    }
}

bool SizeFor(std::vector<uint8_t> &memory, size_t size, Outcome &out) {
    try {
        memory.resize(size);
        return true;
    } catch (const std::bad_alloc &) {
        out.error = "out of memory reading the data";
        return false;
    }
}

void IdentifyPipedData(const std::vector<uint8_t> &memory, int64_t size, bool spooled, FileRef spool,
                       const TypeList &list, bool explain, Outcome &out) {
    if (spooled) {
        FileSource src{spool, 0, size, 0};
        Run(SourceArgs{"", &src, FileCallback}, list, explain, out);
    } else {
        // An empty source: a non-null address that no byte follows.
        static const uint8_t nothing = 0;
        ORVMemorySource memorySource{size == 0 ? &nothing : memory.data(), static_cast<uint32_t>(size)};
        Run(SourceArgs{"", &memorySource, nullptr}, list, explain, out);
    }
}

Outcome IdentifyInput(const Input &input, const TypeList &list, bool explain) {
    Outcome out;
    switch (input.kind) {
        case InputKind::File: FromPath(input.path, input.regular, list, explain, out); break;
        case InputKind::Stdin: FromStdin(list, explain, out); break;
        case InputKind::Error: out.error = input.message; break;
        case InputKind::Note: break;
    }
    return out;
}

}  // namespace cli
