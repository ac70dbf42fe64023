#include "identify.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <new>
#include <stdexcept>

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

const uint8_t *TypeList::data() const {
    return builtIn ? orv::kDefaultTypeList.data() : bytes.data();
}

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

struct SourceArgs {
    const char *path;
    void *context;
    ORVStreamCallback callback;
};

void Run(const SourceArgs &s, const TypeList &list, bool explain, Outcome &out) {
    uint16_t answer;
    if (explain) {
        Recorder recorder(out.explanation);
        answer = list.builtIn
                     ? orv::IdentifyDefault(s.path, s.context, s.callback, &recorder)
                     : orv::Identify(s.path, list.data(), list.length(), s.context, s.callback, &recorder);
    } else {
        answer = list.builtIn ? ORVGetFileType(nullptr, s.path, s.context, s.callback)
                              : ORVGetFileTypeInstalled(nullptr, s.path, list.data(), list.length(),
                                                        s.context, s.callback);
    }
    if (list.builtIn) {
        out.code = answer;
    } else {
        out.index = answer;
        out.code = answer < list.codes.size() ? list.codes[answer] : 0xFFFF;
    }
}

// Positions and sizes reach the library as signed 32-bit values; a larger
// file reads as the file layer presents one, its size held at the maximum.
constexpr int64_t kPositionMax = INT32_MAX;

// A seekable descriptor read through the callback source, from where its
// offset stood (as other tools read a redirected standard input).
struct FdSource {
    int fd;
    int64_t base;
    int64_t size;
    int64_t pos;
};

uint64_t FdCallback(uint64_t handleOrContext, uint32_t operation, void *data, uint32_t count) {
    auto *src = reinterpret_cast<FdSource *>(handleOrContext);
    switch (operation) {
        case ORV_OP_OPEN:
            src->pos = 0;
            return handleOrContext;
        case ORV_OP_READ: {
            size_t done = 0;
            while (done < count) {
                ssize_t n = ::pread(src->fd, static_cast<uint8_t *>(data) + done, count - done,
                                    static_cast<off_t>(src->base + src->pos + static_cast<int64_t>(done)));
                if (n < 0 && errno == EINTR) continue;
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

// Reads a pipe or terminal whole and identifies the bytes in memory.
void FromMemory(int fd, const TypeList &list, bool explain, Outcome &out) {
    std::string bytes;
    try {
        if (!ReadAll(fd, bytes)) {
            out.error = std::strerror(errno);
            return;
        }
    } catch (const std::bad_alloc &) {
        out.error = "out of memory reading the data";
        return;
    } catch (const std::length_error &) {
        out.error = "out of memory reading the data";
        return;
    }
    if (bytes.size() > static_cast<size_t>(kPositionMax)) {
        out.error = "more than 2 GiB of data read, too large to identify from memory";
        return;
    }
    ORVMemorySource memory{bytes.data(), static_cast<uint32_t>(bytes.size())};
    // An empty source: a non-null address that no byte follows.
    static const char nothing = 0;
    if (bytes.empty()) memory.data = &nothing;
    Run(SourceArgs{"", &memory, nullptr}, list, explain, out);
}

void FromStdin(const TypeList &list, bool explain, Outcome &out) {
    struct stat st;
    if (::fstat(STDIN_FILENO, &st) != 0) {
        out.error = std::strerror(errno);
        return;
    }
    if (S_ISDIR(st.st_mode)) {
        out.error = "is a directory";
        return;
    }
    if (S_ISREG(st.st_mode)) {
        off_t base = ::lseek(STDIN_FILENO, 0, SEEK_CUR);
        if (base >= 0) {
            FdSource src{STDIN_FILENO, base, st.st_size > base ? st.st_size - base : 0, 0};
            Run(SourceArgs{"", &src, FdCallback}, list, explain, out);
            return;
        }
    }
    FromMemory(STDIN_FILENO, list, explain, out);
}

void FromPath(const std::string &path, bool knownRegular, const TypeList &list, bool explain, Outcome &out) {
    // A regular file goes to the library by path at once: it opens and checks
    // the file itself, and opening it here as well would cost three more
    // system calls a file. Only a 0xFFFF answer sends it down the way below,
    // which tells why a file could not be read.
    struct stat st;
    if (knownRegular || (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))) {
        Run(SourceArgs{path.c_str(), nullptr, nullptr}, list, explain, out);
        if ((list.builtIn ? out.code : out.index) != 0xFFFF) return;
        out = Outcome{};
    }
    // Open it once first, for the reason when it cannot be read: the library
    // only answers 0xFFFF. O_NONBLOCK keeps a FIFO from waiting for a writer.
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        out.error = std::strerror(errno);
        return;
    }
    if (::fstat(fd, &st) != 0) {
        out.error = std::strerror(errno);
    } else if (S_ISDIR(st.st_mode)) {
        out.error = "is a directory (-r walks folders)";
    } else if (S_ISREG(st.st_mode)) {
        Run(SourceArgs{path.c_str(), nullptr, nullptr}, list, explain, out);
    } else if (S_ISFIFO(st.st_mode)) {
        // A pipe named on the command line, as <(command) gives: read whole.
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        FromMemory(fd, list, explain, out);
    } else {
        out.error = "not a regular file";
    }
    ::close(fd);
}

}  // namespace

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
