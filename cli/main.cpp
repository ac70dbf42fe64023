// orvtype [OPTIONS] PATH...: tells which graphics or document format each
// file holds. Inputs are identified on several threads and printed in the
// order they were given or found.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "identify.h"
#include "options.h"
#include "output.h"
#include "paths.h"

namespace {

using Clock = std::chrono::steady_clock;

// A line on stderr for long runs at a terminal; it never reaches pipes,
// files or JSON output.
class Progress {
public:
    explicit Progress(bool enabled)
        : enabled_(enabled), stdoutShared_(enabled && ::isatty(STDOUT_FILENO)), start_(Clock::now()) {}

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

struct Totals {
    bool unreadable = false;
    bool unrecognised = false;
};

void Emit(const cli::Input &input, const cli::Outcome &outcome, const cli::Options &options,
          const cli::TypeList &list, Progress &progress, Totals &totals) {
    std::string out, err;
    cli::Render(input, outcome, options, list, out, err);
    if (input.kind == cli::InputKind::Note) {
        // nothing to count
    } else if (!outcome.error.empty()) {
        totals.unreadable = true;
    } else if (outcome.code == 0xFFFF) {
        totals.unrecognised = true;
    }
    if (!out.empty()) {
        progress.BeforeStdout();
        std::fwrite(out.data(), 1, out.size(), stdout);
    }
    if (!err.empty()) {
        progress.Clear();
        std::fflush(stdout);  // keeps messages in step with the lines on a shared terminal
        std::fwrite(err.data(), 1, err.size(), stderr);
    }
}

// Identifies every input on `jobs` threads; the main thread prints results
// in input order as soon as each one and all before it are done.
void RunAll(const std::vector<cli::Input> &inputs, const cli::Options &options, const cli::TypeList &list,
            Progress &progress, Totals &totals) {
    const size_t count = inputs.size();
    std::vector<std::optional<cli::Outcome>> results(count);
    std::mutex mutex;
    std::condition_variable ready;
    std::atomic<size_t> next{0};

    auto work = [&]() {
        for (;;) {
            const size_t i = next.fetch_add(1);
            if (i >= count) return;
            cli::Outcome outcome = cli::IdentifyInput(inputs[i], list, options.explain);
            {
                std::lock_guard<std::mutex> lock(mutex);
                results[i] = std::move(outcome);
            }
            ready.notify_one();
        }
    };

    const size_t threads = std::min<size_t>(options.jobs, count);
    std::vector<std::thread> pool;
    for (size_t t = 1; t < threads; ++t) pool.emplace_back(work);
    // With one job the main thread does the work and prints as it goes.
    if (threads <= 1) {
        for (size_t i = 0; i < count; ++i) {
            cli::Outcome outcome = cli::IdentifyInput(inputs[i], list, options.explain);
            Emit(inputs[i], outcome, options, list, progress, totals);
            progress.Show(std::to_string(i + 1) + "/" + std::to_string(count) + " files, " +
                          std::to_string(static_cast<long>((i + 1) / progress.Seconds())) + " files/s");
        }
    } else {
        pool.emplace_back(work);
        size_t printed = 0;
        std::unique_lock<std::mutex> lock(mutex);
        while (printed < count) {
            ready.wait_for(lock, std::chrono::milliseconds(100), [&] { return results[printed].has_value(); });
            while (printed < count && results[printed].has_value()) {
                cli::Outcome outcome = std::move(*results[printed]);
                results[printed].reset();
                lock.unlock();
                Emit(inputs[printed], outcome, options, list, progress, totals);
                lock.lock();
                ++printed;
            }
            lock.unlock();
            progress.Show(std::to_string(printed) + "/" + std::to_string(count) + " files, " +
                          std::to_string(static_cast<long>(printed / progress.Seconds())) + " files/s");
            lock.lock();
        }
    }
    for (std::thread &t : pool) t.join();
}

}  // namespace

int main(int argc, char **argv) {
    cli::Options options;
    if (int status = cli::ParseOptions(argc, argv, options); status >= 0) return status;

    if (options.families) {
        const std::string text = cli::RenderFamilies(options);
        std::fwrite(text.data(), 1, text.size(), stdout);
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 2;
    }

    Progress progress(::isatty(STDERR_FILENO) && options.form != cli::Form::Json);
    std::vector<cli::Input> inputs;
    std::string error;
    const bool listed = cli::CollectInputs(options, inputs, error, [&](size_t found) {
        progress.Show("walking, " + std::to_string(found) + " files found");
    });
    progress.Clear();
    if (!listed) {
        std::fprintf(stderr, "orvtype: %s\n", error.c_str());
        return 2;
    }

    const cli::TypeList list =
        options.list ? cli::TypeList::FromCodes(*options.list) : cli::TypeList{};
    Totals totals;
    RunAll(inputs, options, list, progress, totals);
    progress.Clear();

    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::perror("orvtype: standard output");
        return 2;
    }
    return totals.unreadable ? 2 : totals.unrecognised ? 1 : 0;
}
