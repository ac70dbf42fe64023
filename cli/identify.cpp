// SPDX-License-Identifier: MIT
// The flows of an input, the same on every platform: a path, standard input,
// and piped data with its policy (the first bytes in memory, the rest in a
// spool, reading stopped at the most a source presents). The platform's
// primitives are in files.h.
#include "identify.h"

#include <cerrno>
#include <new>
#include <string>
#include <vector>

#include "descriptors.h"
#include "files.h"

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

namespace {

// Positions and sizes reach the library as signed 32-bit values: reading
// piped data stops there, as the rest cannot be seen.
constexpr int64_t kPositionMax = 0x7FFFFFFF;

// Collects the walk. The library has no exceptions, so none may leave here.
struct Recorder {
    static void Source(void *context, int32_t size, int32_t headerLength) {
        auto &e = *static_cast<Explanation *>(context);
        e.opened = true;
        e.size = size;
        e.headerLength = headerLength;
    }
    static void Step(void *context, const ORVWalkStep *step) {
        auto &e = *static_cast<Explanation *>(context);
        try {
            e.steps.push_back(*step);
        } catch (...) {
            e.incomplete = true;
        }
    }
    static void End(void *context, uint32_t reason, int32_t lastIndex) {
        auto &e = *static_cast<Explanation *>(context);
        e.end = reason;
        e.lastIndex = lastIndex;
    }
};

// Identifies and describes the source against the list, into `out`; the
// library opens it once.
void Run(const char *path, void *context, ORVStreamCallback callback, const TypeList &list, bool explain,
         Outcome &out) {
    // The built-in list is the library's own: no list given.
    const void *records = list.builtIn ? nullptr : list.bytes.data();
    const auto length = list.builtIn ? 0 : static_cast<int32_t>(list.bytes.size());
    ORVDescription &d = out.description;
    d = ORVDescription{};
    d.size = sizeof d;
    const ORVWalkWatch watch{&out.explanation, Recorder::Source, Recorder::Step, Recorder::End};
    const uint16_t answer = ORVDescribeWatched(nullptr, path, records, length, context, callback, &d,
                                               explain ? &watch : nullptr);
    if (list.builtIn) {
        out.code = answer;
    } else {
        out.index = answer;
        out.code = answer < list.codes.size() ? list.codes[answer] : 0xFFFF;
    }
}

// A seekable file read through the callback source, from where its offset
// stood (as other tools read a redirected standard input).
struct FileHost {
    FileRef file;
    int64_t base;
    int64_t size;
    int64_t position = 0;

    static bool Open(const char *) { return true; }
    int64_t ReadAt(int64_t at, void *to, uint32_t count) const {
        size_t done = 0;
        while (done < count) {
            const int64_t n = cli::ReadAt(file, base + at + static_cast<int64_t>(done),
                                          static_cast<uint8_t *>(to) + done, count - done);
            if (n < 0) return -1;
            if (n == 0) break;
            done += static_cast<size_t>(n);
        }
        return static_cast<int64_t>(done);
    }
    int64_t Size() const { return size; }
    static void Close() {}
};

void RunFile(FileRef file, int64_t base, int64_t size, const TypeList &list, bool explain, Outcome &out) {
    FileHost host{file, base, size};
    Run("", &host, orvtype::StreamCallback<FileHost>, list, explain, out);
}

void Fail(Outcome &out, const std::string &what, const std::string &error) {
    out.error = what + " (" + error + ")";
}

// Data from a pipe, a FIFO or a terminal, read once in order.
class Piped {
public:
    ~Piped() { Close(spool_); }

    // False with `out.error` set when the data cannot be read or spooled.
    bool Read(FileRef in, Outcome &out) {
        try {
            memory_.resize(kInMemory);
        } catch (const std::bad_alloc &) {
            out.error = "out of memory reading the data";
            return false;
        }
        size_t have = 0;
        std::string error;
        while (have < kInMemory) {
            const int64_t n = ReadSome(in, memory_.data() + have, kInMemory - have, error);
            if (n < 0) return Fail(out, "cannot read", error), false;
            if (n == 0) break;
            have += static_cast<size_t>(n);
        }
        size_ = static_cast<int64_t>(have);
        if (have < kInMemory) return true;

        spool_ = OpenSpool(dir_, error);
        if (spool_ == kNoFile) return Fail(out, "cannot create a temporary file in " + dir_, error), false;
        if (!WriteAll(spool_, memory_.data(), have, error)) return Fail(out, SpoolFailure(), error), false;
        for (;;) {
            const int64_t room = kPositionMax - size_;
            if (room <= 0) return true;  // stop reading: the rest cannot be seen
            const size_t want = static_cast<size_t>(room < static_cast<int64_t>(kChunk) ? room : kChunk);
            bool spoolFailed = false;
            const int64_t n = MoveToSpool(in, spool_, want, error, spoolFailed);
            if (n < 0) return Fail(out, spoolFailed ? SpoolFailure() : "cannot read", error), false;
            if (n == 0) return true;
            size_ += n;
        }
    }

    // Identifies and describes what was read.
    void Identify(const TypeList &list, bool explain, Outcome &out) {
        if (spool_ != kNoFile) return RunFile(spool_, 0, size_, list, explain, out);
        // An empty source: a non-null address that no byte follows.
        static const uint8_t nothing = 0;
        ORVMemorySource memory{size_ == 0 ? &nothing : memory_.data(), static_cast<uint32_t>(size_)};
        Run("", &memory, nullptr, list, explain, out);
    }

    // -z: the members of what was read.
    void Inside(const std::string &display, const TypeList &list, const Options &options,
                MemberSink &sink) const {
        const ByteSource source{memory_.data(), spool_, 0, size_};
        LookInsideBytes(source, display, list, options, sink);
    }

private:
    static constexpr size_t kInMemory = 1 << 20;
    static constexpr size_t kChunk = 1 << 16;

    std::string SpoolFailure() const { return "cannot spool the data to a temporary file in " + dir_; }

    std::vector<uint8_t> memory_;  // the first bytes, all of them when not spooled
    FileRef spool_ = kNoFile;
    int64_t size_ = 0;
    std::string dir_;
};

// Where -z looks inside an input: its name, the options (null without -z)
// and where the rows go.
struct Inside {
    std::string display;
    const Options *options;
    MemberSink &sink;
};

void FromPiped(FileRef in, const TypeList &list, bool explain, Outcome &out, const Inside &inside) {
    Piped piped;
    if (!piped.Read(in, out)) return;
    piped.Identify(list, explain, out);
    if (inside.options != nullptr) piped.Inside(inside.display, list, *inside.options, inside.sink);
}

// A seekable file from `base`, as it was just identified.
void FileInside(FileRef file, int64_t base, int64_t size, const TypeList &list, const Inside &inside) {
    if (inside.options == nullptr) return;
    LookInsideBytes(ByteSource{nullptr, file, base, size}, inside.display, list, *inside.options, inside.sink);
}

void CannotOpen(Outcome &out, const std::string &error) {
    out.action = "cannot open";
    out.error = error;
}

void FromStdin(const TypeList &list, bool explain, Outcome &out, const Inside &inside) {
    const FileRef in = StandardInput();
    if (in == kNoFile) return CannotOpen(out, "no standard input");
    FileKind kind;
    int64_t size, offset;
    std::string error;
    if (!Measure(in, kind, size, offset, error)) return CannotOpen(out, error);
    if (kind == FileKind::Folder) {
        out.error = "is a directory";
        out.errorNumber = EISDIR;
    } else if (kind == FileKind::Regular && offset >= 0) {
        RunFile(in, offset, size > offset ? size - offset : 0, list, explain, out);
        FileInside(in, offset, size > offset ? size - offset : 0, list, inside);
    } else {
        FromPiped(in, list, explain, out, inside);
    }
}

void FromPath(const Input &input, const TypeList &list, bool explain, Outcome &out, const Inside &inside) {
    const std::string &path = input.path;
    // A path goes to the library at once, never measured first: it opens
    // the file once, checks it and describes it, or says why it could not.
    // Only what that does not settle (a FIFO to read, a device or a folder
    // to name, a path only the tool's open takes) is sent down the way below.
    // With -z the file is opened here once, and that descriptor is both
    // described and walked.
    if (inside.options == nullptr && LibraryOpensFirst(path, input.regular)) {
        Run(path.c_str(), nullptr, nullptr, list, explain, out);
        if (out.description.opened != 0) return;
        const int32_t error = out.description.error;
        out = Outcome{};
        out.errorNumber = error;
        std::string reason;
        if (OpenFailure(error, reason)) return CannotOpen(out, reason);
    }
    // Opened once first, for the reason when it cannot be read: the library
    // only answers 0xFFFF. A FIFO is not waited for before it is known to
    // be one.
    std::string error;
    FileRef file;
    for (;;) {
        bool exhausted = false;
        const unsigned long freed = DescriptorsFreed();
        file = OpenInput(path, error, &exhausted);
        if (file != kNoFile || !exhausted || !AwaitDescriptor(freed, true)) break;
    }
    if (file == kNoFile) {
        // The library's word for why, which every surface reports: asked
        // here only where the library was not asked above.
        if (out.errorNumber == 0) {
            Run(path.c_str(), nullptr, nullptr, list, false, out);
            const int32_t why = out.description.error;
            out = Outcome{};
            out.errorNumber = why;
        }
        return CannotOpen(out, error);
    }
    FileKind kind;
    int64_t size, offset;
    if (!Measure(file, kind, size, offset, error)) {
        CannotOpen(out, error);
    } else if (kind == FileKind::Folder) {
        out.error = "is a directory (-r walks folders)";
        out.errorNumber = EISDIR;
    } else if (kind == FileKind::Regular) {
        // Read through the descriptor just opened, not opened once more.
        RunFile(file, 0, size, list, explain, out);
        FileInside(file, 0, size, list, inside);
    } else if (kind == FileKind::Pipe && !input.named) {
        // Found by a walk (a regular file that became a FIFO since): never
        // waited for.
        out.note = "not a regular file, skipped";
    } else if (kind == FileKind::Pipe) {
        // A FIFO named by the user is opened as other tools open it,
        // waiting for a writer, and read as standard input is.
        if (WaitForWriter(path, file, error))
            FromPiped(file, list, explain, out, inside);
        else
            CannotOpen(out, error);
    } else {
        out.error = "not a regular file";
        out.errorNumber = ORV_ERROR_NOT_REGULAR;
    }
    Close(file);
}

}  // namespace

Outcome IdentifyInput(const Input &input, const TypeList &list, const Options &options, MemberSink &sink) {
    const bool explain = options.explain;
    Outcome out;
    BeginInput();
    struct Turn {
        ~Turn() { EndInput(); }
    } turn;
    switch (input.kind) {
        case InputKind::File:
            FromPath(input, list, explain, out,
                     Inside{input.path, options.lookInside ? &options : nullptr, sink});
            break;
        case InputKind::Stdin:
            FromStdin(list, explain, out, Inside{"-", options.lookInside ? &options : nullptr, sink});
            break;
        case InputKind::Error: out.error = input.message; break;
        case InputKind::Note:
        case InputKind::Link: break;
    }
    return out;
}

}  // namespace cli
