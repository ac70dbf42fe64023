// SPDX-License-Identifier: MIT
// orvtype [OPTIONS] PATH...: tells which graphics or document format each
// file holds. Inputs are identified on several threads and printed in the
// order they were given or found.
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "files.h"
#include "identify.h"
#include "options.h"
#include "output.h"
#include "paths.h"
#include "system.h"

namespace {

using Clock = std::chrono::steady_clock;

// A line on stderr for long runs at a terminal; it never reaches pipes,
// files or JSON output.
class Progress {
public:
    explicit Progress(bool enabled)
        : enabled_(enabled), stdoutShared_(enabled && cli::IsTerminal(stdout)), start_(Clock::now()) {}

    // Redraws at most ten times a second, and only once the run has lasted a
    // second.
    void Show(const std::string &text) {
        if (!enabled_) return;
        const auto now = Clock::now();
        if (now - start_ < std::chrono::seconds(1) || now - last_ < std::chrono::milliseconds(100)) return;
        last_ = now;
        std::fprintf(stderr, "\rorvtype: %s\033[K", text.c_str());
        std::fflush(stderr);
        shown_ = true;
    }

    // Before other output reaches the terminal.
    void Clear() {
        if (!shown_) return;
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
        shown_ = false;
    }

    // Before standard output is written: the line shares the terminal only
    // when standard output is the terminal too.
    void BeforeStdout() {
        if (stdoutShared_) Clear();
    }

    double Seconds() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }

private:
    bool enabled_;
    bool stdoutShared_;
    bool shown_ = false;
    Clock::time_point start_;
    Clock::time_point last_{};
};

// The run ends at the first write to standard output that fails: the lines
// after it would be lost too.
[[noreturn]] void OutputFailed() {
    std::fprintf(stderr, "orvtype: standard output: %s\n", std::strerror(errno));
    std::fflush(stderr);
    std::_Exit(2);
}

// Standard output goes out in whole lines only, so that a run ended by a
// signal leaves no line cut (cli::WriteLines).
std::string gOut;
bool gOutDirect = false;  // a terminal: each input's lines at once

void FlushOut() {
    if (!gOut.empty() && !cli::WriteLines(gOut.data(), gOut.size())) OutputFailed();
    gOut.clear();
}

void WriteOut(const char *text, size_t size) {
    gOut.append(text, size);
    if (gOut.size() >= (size_t{1} << 16)) {
        // Up to the last whole line; the rest waits for its end.
        const size_t end = gOut.rfind('\n') + 1;
        if (end == 0) return;
        if (!cli::WriteLines(gOut.data(), end)) OutputFailed();
        gOut.erase(0, end);
    }
}

void WriteOut(const std::string &text) { WriteOut(text.data(), text.size()); }

struct Totals {
    bool unreadable = false;
    bool unrecognised = false;
    size_t inputs = 0, members = 0, spooled = 0;  // for --stats
};

// One input's text for standard output and standard error, and what it adds
// to the totals: made on the thread that identified it, printed in order.
struct Rendered {
    std::string out, err;
    Totals counts;

    void Make(const cli::Input &input, const cli::Outcome &outcome, const cli::Options &options,
              const cli::TypeList &list) {
        out.clear();
        err.clear();
        counts = Totals{};
        cli::Render(input, outcome, options, list, out, err);
        if (input.kind == cli::InputKind::Note || input.kind == cli::InputKind::Link || !outcome.note.empty()) {
            // nothing to count
        } else if (!outcome.error.empty()) {
            counts.unreadable = true;
        } else if (outcome.code == 0xFFFF) {
            counts.unrecognised = true;
        }
        if (input.kind != cli::InputKind::Note && outcome.note.empty()) ++counts.inputs;
    }
};

// An input's member lines (-z) as the walk gives them: in memory up to
// 1 MiB, the rest in an unlinked temporary file, until the input's turn to
// be printed comes.
class MemberLines : public cli::MemberSink {
public:
    MemberLines(const cli::Options &options, const cli::TypeList &list) : options_(options), list_(list) {}
    ~MemberLines() override { Reset(); }
    MemberLines(const MemberLines &) = delete;
    MemberLines &operator=(const MemberLines &) = delete;

    bool Put(const cli::Member &m) override {
        ++members_;
        spooled_ += m.spooled;
        if (!m.error.empty())
            unreadable_ = true;
        else if (m.code == 0xFFFF)
            unrecognised_ = true;
        const size_t before = text_.size();
        cli::RenderMember(m, options_, list_, text_);
        const size_t all = held_ += text_.size() - before;
        if (text_.size() < kInMemory && all < kAllInMemory) return true;
        std::string error;
        if (spool_ == cli::kNoFile) spool_ = cli::OpenSpool(folder_, error);
        if (spool_ == cli::kNoFile || !cli::WriteAll(spool_, text_.data(), text_.size(), error)) {
            // Said on a line of the input's own, and the walk stops.
            cli::Member failed;
            failed.container = {m.container.front()};
            failed.error = "cannot spool the member lines to a temporary file in " + folder_ + " (" + error + ")";
            unreadable_ = true;
            const size_t at = text_.size();
            cli::RenderMember(failed, options_, list_, text_);
            held_ += text_.size() - at;
            return false;
        }
        inSpool_ += static_cast<int64_t>(text_.size());
        Release();
        return true;
    }

    // The lines, to standard output, and the counts, to `totals`.
    void Emit(Totals &totals) {
        totals.members += members_;
        totals.spooled += spooled_;
        totals.unreadable = totals.unreadable || unreadable_;
        totals.unrecognised = totals.unrecognised || unrecognised_;
        static thread_local std::vector<char> block(1 << 16);
        for (int64_t at = 0; at < inSpool_;) {
            const int64_t n = cli::ReadAt(spool_, at, block.data(), block.size());
            if (n <= 0) break;
            WriteOut(block.data(), static_cast<size_t>(n));
            at += n;
        }
        WriteOut(text_);
        Reset();
    }

    void Reset() {
        if (spool_ != cli::kNoFile) cli::Close(spool_);
        spool_ = cli::kNoFile;
        inSpool_ = 0;
        Release();
        members_ = spooled_ = 0;
        unreadable_ = unrecognised_ = false;
    }

private:
    // An input's lines in memory, and all inputs' waiting to be printed.
    static constexpr size_t kInMemory = 1 << 20;
    static constexpr size_t kAllInMemory = 16 << 20;
    static inline std::atomic<size_t> held_{0};

    void Release() {
        held_ -= text_.size();
        text_.clear();
        if (text_.capacity() > (size_t{1} << 16)) std::string().swap(text_);
    }

    const cli::Options &options_;
    const cli::TypeList &list_;
    std::string text_;
    cli::FileRef spool_ = cli::kNoFile;
    int64_t inSpool_ = 0;
    std::string folder_;
    size_t members_ = 0, spooled_ = 0;
    bool unreadable_ = false, unrecognised_ = false;
};

// Prints the results, one input at a time, in input order; only one thread
// uses it at a time.
class Writer {
public:
    explicit Writer(Progress &progress) : progress_(progress) {}

    void Emit(const Rendered &r, MemberLines &lines) {
        totals_.unreadable |= r.counts.unreadable;
        totals_.unrecognised |= r.counts.unrecognised;
        totals_.inputs += r.counts.inputs;
        totals_.members += r.counts.members;
        totals_.spooled += r.counts.spooled;
        if (!r.out.empty()) {
            progress_.BeforeStdout();
            WriteOut(r.out);
        }
        // Members count as inputs.
        lines.Emit(totals_);
        if (gOutDirect) FlushOut();
        if (!r.err.empty()) {
            progress_.Clear();
            FlushOut();  // keeps messages in step with the lines on a shared terminal
            std::fwrite(r.err.data(), 1, r.err.size(), stderr);
        }
    }

    // Now and then, the count printed and the count found so far.
    void ShowProgress(size_t printed, size_t found) {
        if (printed % 64 != 0) return;
        progress_.Show(std::to_string(printed) + "/" + std::to_string(found) + " files, " +
                       std::to_string(static_cast<long>(static_cast<double>(printed) / progress_.Seconds())) +
                       " files/s");
    }

    const Totals &totals() const { return totals_; }

private:
    Progress &progress_;
    Totals totals_;
};

// Identifies inputs on up to `jobs` threads while the walk is still finding
// them, and prints them in input order. Each input takes the next sequence
// number and a slot of a ring; a worker claims a share of the inputs that
// wait under one lock, and the thread that completes the oldest unprinted
// input prints it and every completed one after it, from the lines each
// worker made. The walk posts its inputs a batch at a time and wakes a
// worker only when none spins for work, one sleeps and many inputs wait; it
// waits itself while the ring is full, so memory stays bounded however many
// files there are. Tasks the walk hands over (folders read ahead) come
// before inputs.
class Pipeline {
public:
    Pipeline(unsigned jobs, const cli::Options &options, const cli::TypeList &list, Writer &writer)
        : jobs_(jobs), options_(options), list_(list), writer_(writer), slots_(kWindow) {
        cli::HoldReserve();
    }

    ~Pipeline() { Finish(); }

    // From the walk, in input order. The inputs are posted to the workers a
    // batch at a time, so that the walk takes the lock once a batch.
    void Add(cli::Input &&input) {
        if (staged_ == room_) Post(true);
        Slot &slot = slots_[(added_ + staged_) % kWindow];
        slot.input = std::move(input);
        slot.done = false;
        ++staged_;
        if (staged_ >= kPostEvery || threads_.empty()) Post(false);
    }

    // From the walk: runs `task` on a worker, before the inputs that wait.
    void Hand(std::function<void()> &&task) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (threads_.empty()) return;  // the walk does it itself
        // The worker that spins for work takes it; none is woken for it.
        tasks_.push_back(std::move(task));
        ++posted_;
    }

    // Returns when every input found so far is printed.
    void Drain() {
        Post(false);
        std::unique_lock<std::mutex> lock(mutex_);
        draining_ = true;
        if (sleeping_ > 0) work_.notify_all();
        space_.wait(lock, [&] { return printed_ == added_; });
        draining_ = false;
    }

    // Once the walk is over: returns when every input is printed.
    void Finish() {
        if (staged_ > 0) Post(false);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            finished_ = true;
        }
        work_.notify_all();
        for (std::thread &t : threads_) t.join();
        threads_.clear();
    }

private:
    static constexpr size_t kWindow = 4096;
    static constexpr size_t kKeptText = 4096;
    // Inputs waiting before a sleeping worker is woken (by the walk, by a
    // worker that leaves that many), and the most one worker claims at a
    // time: a wake costs as much as a few inputs, the walk wakes one worker
    // and that one the next, and the share keeps every worker busy until
    // the end.
    static constexpr size_t kWalkWakesAt = 256;
    // What the walk takes to post a few batches.
    static constexpr std::chrono::microseconds kSpin{50};
    static constexpr size_t kWakeAt = 16;
    static constexpr size_t kLeastClaimed = 8;
    static constexpr size_t kMostClaimed = 64;
    // Inputs the walk stages before it posts them.
    static constexpr size_t kPostEvery = 32;

    struct Slot {
        cli::Input input;
        Rendered rendered;  // its capacity kept, to spare allocations
        std::atomic<bool> done{false};
        std::unique_ptr<MemberLines> lines;  // made at the slot's first use
    };

    // Posts the inputs staged; with `full` (no room left for the next),
    // waits for room first.
    void Post(bool full) {
        std::unique_lock<std::mutex> lock(mutex_);
        added_ += staged_;
        staged_ = 0;
        if (full && added_ - printed_ >= kWindow) {
            // Wait for half the ring, not one slot, so that the walk and the
            // printer do not wake each other for every input.
            walkWaiting_ = true;
            if (sleeping_ > 0) work_.notify_all();
            space_.wait(lock, [&] { return added_ - printed_ <= kWindow / 2; });
            walkWaiting_ = false;
        }
        room_ = kWindow - (added_ - printed_);
        // One thread per input up to `jobs`, as a short list needs no more.
        while (threads_.size() < jobs_ && threads_.size() < added_ && !threadsCapped_) StartThread(lock);
        if (threads_.empty()) {
            lock.unlock();
            return Work(true);  // no thread could be made: this one does the work
        }
        ++posted_;
        const bool wake = sleeping_ > 0 && !spinning_ && added_ - claimed_ >= kWalkWakesAt;
        lock.unlock();
        if (wake) work_.notify_one();
    }

    // A thread that cannot be made (no memory for its stack, or the limit
    // of processes reached) leaves the work to those that could, with a
    // note; with none, the walk's thread identifies each input itself. A
    // thread takes a descriptor table of its own before this returns, so
    // that none of the walk's later descriptors is copied into it.
    void StartThread(std::unique_lock<std::mutex> &lock) {
        try {
            threads_.emplace_back([this] {
                // With -z an input's spool is opened by the worker that
                // walks it and read and closed by whichever thread prints
                // it, so every thread keeps the one table.
                if (!options_.lookInside) cli::OwnDescriptorTable();
                ++tablesTaken_;
                tablesTaken_.notify_all();
                Work(false);
            });
            lock.unlock();
            for (size_t taken; (taken = tablesTaken_.load()) < threads_.size();) tablesTaken_.wait(taken);
            lock.lock();
        } catch (const std::exception &e) {
            cli::FreeReserve();
            threadsCapped_ = true;
            std::fprintf(stderr, "orvtype: cannot start more threads (%s): going on with %zu\n", e.what(),
                         threads_.empty() ? size_t{1} : threads_.size());
        }
    }

    // Claims and identifies inputs: until the walk is over, or (`once`)
    // until none is left to claim.
    void Work(bool once) {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            const auto ready = [&] { return claimed_ < added_ || !tasks_.empty() || finished_; };
            if (!once && !ready() && !spinning_) {
                // One worker at a time spins a while before it sleeps: it
                // takes what the walk posts next without being woken, and
                // wakes the others when enough waits.
                spinning_ = true;
                const size_t seen = posted_;
                lock.unlock();
                const auto until = Clock::now() + kSpin;
                // Yielding, so that on a busy machine the walk's thread gets
                // the core rather than the spinning one.
                while (posted_.load(std::memory_order_relaxed) == seen && Clock::now() < until)
                    std::this_thread::yield();
                lock.lock();
                spinning_ = false;
            }
            if (!once && !ready()) {
                ++sleeping_;
                work_.wait(lock, ready);
                --sleeping_;
            }
            if (!tasks_.empty()) {
                std::function<void()> task = std::move(tasks_.front());
                tasks_.pop_front();
                lock.unlock();
                task();
                lock.lock();
                continue;
            }
            if (claimed_ == added_) return;
            // A share of what waits, so that the others find work too.
            const size_t waiting = added_ - claimed_;
            size_t share = (waiting + jobs_ - 1) / jobs_;
            if (share < kLeastClaimed) share = waiting < kLeastClaimed ? waiting : kLeastClaimed;
            if (share > kMostClaimed) share = kMostClaimed;
            const size_t first = claimed_;
            claimed_ += share;
            // Enough left for another: the walk wakes only one at a time.
            const bool wake = sleeping_ > 0 && added_ - claimed_ >= kWakeAt;
            // The slots are not reused before they are printed, which is
            // after this.
            lock.unlock();
            if (wake) work_.notify_one();
            for (size_t i = first; i < first + share; ++i) {
                Slot &slot = slots_[i % kWindow];
                if (slot.lines == nullptr) slot.lines = std::make_unique<MemberLines>(options_, list_);
                slot.rendered.Make(slot.input, cli::IdentifyInput(slot.input, list_, options_, *slot.lines),
                                   options_, list_);
                slot.done = true;
                // The oldest unprinted input is printed at once, not after
                // the rest of the share: one of those may wait (a FIFO's
                // writer) for the lines before it. Else the printer that
                // reaches it sees it done, or this sees it oldest.
                if (i + 1 < first + share && printed_ == i) {
                    lock.lock();
                    if (!printing_) PrintReady(lock);
                    lock.unlock();
                }
            }
            lock.lock();
            if (!printing_) PrintReady(lock);
        }
    }

    // Prints from the oldest unprinted input while the inputs are complete;
    // the lock is held on entry and on return, but not while printing.
    void PrintReady(std::unique_lock<std::mutex> &lock) {
        printing_ = true;
        for (;;) {
            // The run of completed inputs, printed without the lock.
            size_t end = printed_;
            while (end < added_ && slots_[end % kWindow].done) ++end;
            if (end == printed_) break;
            const size_t found = added_;
            lock.unlock();
            for (size_t i = printed_; i < end; ++i) {
                Slot &slot = slots_[i % kWindow];
                Rendered &r = slot.rendered;
                writer_.Emit(r, *slot.lines);
                // A large text (the members of an archive) is not held on to.
                if (r.out.capacity() > kKeptText) r.out = std::string{};
                writer_.ShowProgress(i + 1, found);
            }
            lock.lock();
            printed_ = end;
        }
        printing_ = false;
        if ((walkWaiting_ && added_ - printed_ <= kWindow / 2) || (draining_ && printed_ == added_))
            space_.notify_one();
    }

    const unsigned jobs_;
    const cli::Options &options_;
    const cli::TypeList &list_;
    Writer &writer_;
    std::vector<Slot> slots_;
    std::vector<std::thread> threads_;
    std::deque<std::function<void()>> tasks_;
    std::mutex mutex_;
    std::condition_variable work_;   // an input or a task to claim, or the end of the walk
    std::condition_variable space_;  // room in the ring for the walk
    size_t added_ = 0;               // inputs found and posted
    // The walk's own: inputs in the ring after added_, not posted yet, and
    // the room the ring had for them when it last posted.
    size_t staged_ = 0;
    size_t room_ = 0;
    size_t claimed_ = 0;                  // inputs taken by a thread
    std::atomic<size_t> printed_{0};      // inputs printed; set under the lock
    unsigned sleeping_ = 0;               // workers waiting for work
    std::atomic<bool> spinning_{false};   // a worker spins for work
    std::atomic<size_t> posted_{0};       // inputs and tasks posted so far
    std::atomic<size_t> tablesTaken_{0};  // threads past OwnDescriptorTable
    bool finished_ = false;
    bool printing_ = false;
    bool walkWaiting_ = false;
    bool threadsCapped_ = false;
    bool draining_ = false;
};

}  // namespace

int main(int argc, char **argv) {
    cli::PrepareProcess();
    std::vector<std::string> arguments = cli::Arguments(argc, argv);
    std::vector<char *> args;
    args.reserve(arguments.size() + 1);
    for (std::string &a : arguments) args.push_back(a.data());
    args.push_back(nullptr);
    cli::Options options;
    if (int status = cli::ParseOptions(static_cast<int>(arguments.size()), args.data(), options); status >= 0)
        return status;

    if (options.families) {
        WriteOut(cli::RenderFamilies(options));
        FlushOut();
        return 0;
    }

    cli::BlockReader names;
    std::string error;
    if (!cli::OpenNames(options, names, error)) {
        std::fprintf(stderr, "orvtype: %s\n", error.c_str());
        return 2;
    }
    // A pipe or file takes the lines in large blocks; a terminal each
    // input's at once.
    gOutDirect = cli::IsTerminal(stdout);

    Progress progress(cli::IsTerminal(stderr) && options.form != cli::Form::Json);
    const cli::TypeList list = options.list ? cli::TypeList::FromCodes(*options.list) : cli::TypeList{};
    Writer writer(progress);
    // While the list of names waits for its writer, what is known so far
    // reaches the reader.
    auto flush = [] { FlushOut(); };
    bool walked;
    if (options.jobs <= 1) {
        // One job: each input is identified and printed as the walk finds it.
        size_t done = 0;
        Rendered rendered;
        MemberLines lines(options, list);
        walked = cli::WalkInputs(
            options, names,
            [&](cli::Input &&input) {
                rendered.Make(input, cli::IdentifyInput(input, list, options, lines), options, list);
                writer.Emit(rendered, lines);
                ++done;
                writer.ShowProgress(done, done);
            },
            flush, error);
    } else {
        Pipeline pipeline(options.jobs, options, list, writer);
        walked = cli::WalkInputs(
            options, names, [&](cli::Input &&input) { pipeline.Add(std::move(input)); },
            [&] {
                pipeline.Drain();
                flush();
            },
            error, [&](std::function<void()> &&task) { pipeline.Hand(std::move(task)); });
        pipeline.Finish();
    }
    progress.Clear();
    if (!walked) std::fprintf(stderr, "orvtype: %s\n", error.c_str());

    FlushOut();
    const Totals &totals = writer.totals();
    if (options.stats) {
        auto count = [](size_t n, const char *what) {
            return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
        };
        std::fprintf(stderr, "orvtype: %s, %s, %zu spooled to a temporary file\n",
                     count(totals.inputs, "input").c_str(), count(totals.members, "member").c_str(),
                     totals.spooled);
    }
    return !walked || totals.unreadable ? 2 : totals.unrecognised ? 1 : 0;
}
