// Runs the display round trip of the number texts for every finite float: the
// text of SingleToText is checked against printf, must pass IsNumericText, and
// TextToSingle must give the float nearest that text (checked against strtof),
// which must show as printf's text of its own. Values whose text reads back to a
// float of another text are listed apart: seven digits do not always survive.
//
// usage: numtext_exhaustive [--threads N] [--separator S] [--from HEX] [--to HEX]
// The range is inclusive and defaults to every bit pattern; non-finite ones are skipped.

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/reference/NumberTextCheck.h"

namespace orvanta::core {
namespace {

// Worker threads claim chunks of bit patterns from one shared counter and put each finite float
// through CheckDisplayRoundTrip, while main polls a second counter for progress. Tallies stay
// local to a worker until it runs out of chunks, so the totals are complete only after every
// thread has been joined. Examples go into two capped lists under one mutex. main prints them
// after the join and turns the failure count into the exit code.
constexpr std::uint64_t kChunk = 1u << 20;
constexpr std::size_t kExamples = 10;
constexpr std::size_t kChangeExamples = 40;

struct Options {
    // hardware_concurrency may return 0 when the count is unknown; at least one worker must run,
    // or main would wait forever.
    unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    std::string separator = ".";
    std::uint64_t from = 0;
    // The bounds are 64 bits wide so that a loop can step past 0xFFFFFFFF and end instead of
    // wrapping to 0.
    std::uint64_t to = 0xFFFFFFFFu;
};

// Reads name and value pairs, so a name without a value fails. A repeated option keeps its last
// value. Success guarantees from <= to, which main relies on for a total of at least 1.
bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int k = 1; k < argc; ++k) {
        const std::string_view arg = argv[k];
        if (k + 1 >= argc) return false;
        const char* value = argv[++k];
        char* end = nullptr;
        if (arg == "--threads") {
            options.threads = static_cast<unsigned>(std::strtoul(value, &end, 10));
            if (*end != '\0' || options.threads == 0) return false;
        } else if (arg == "--separator") {
            options.separator = value;
        } else if (arg == "--from" || arg == "--to") {
            const unsigned long long bits = std::strtoull(value, &end, 16);
            // An overlong number comes back from strtoull as its largest value, so this range
            // check rejects it too.
            if (*end != '\0' || bits > 0xFFFFFFFFu) return false;
            (arg == "--from" ? options.from : options.to) = bits;
        } else {
            return false;
        }
    }
    return options.from <= options.to;
}

class Run {
public:
    explicit Run(const Options& options) : m_options(options) {}

    void Work()
    {
        std::uint64_t checked = 0;
        std::uint64_t failed = 0;
        std::uint64_t changed = 0;
        for (;;) {
            // fetch_add hands each index to one worker only. With from at 0, index 2 begins at
            // 0x200000. Each worker stops on the first index whose chunk lies beyond the range.
            const std::uint64_t begin = m_options.from + kChunk * m_nextChunk.fetch_add(1);
            if (begin > m_options.to) break;
            const std::uint64_t end = std::min(begin + kChunk - 1, m_options.to);
            for (std::uint64_t bits = begin; bits <= end; ++bits) {
                const float value = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
                if (!std::isfinite(value)) continue;
                ++checked;
                RoundTrip trip = CheckDisplayRoundTrip(value, m_options.separator);
                // A failure takes precedence, so a value counts as failed or as changed, never as
                // both.
                if (trip.failure) {
                    ++failed;
                    Record(m_failures, kExamples, bits, std::move(*trip.failure));
                } else if (trip.textChanges) {
                    ++changed;
                    Record(m_changes, kChangeExamples, bits, std::move(*trip.textChanges));
                }
            }
            // Counts skipped patterns as well: the chunks must add up to main's total, or its
            // progress loop would not end.
            m_done.fetch_add(end - begin + 1);
        }
        m_checked.fetch_add(checked);
        m_failed.fetch_add(failed);
        m_changed.fetch_add(changed);
    }

    std::uint64_t Done() const { return m_done.load(); }
    std::uint64_t Checked() const { return m_checked.load(); }
    std::uint64_t Failed() const { return m_failed.load(); }
    std::uint64_t Changed() const { return m_changed.load(); }

    using Examples = std::vector<std::pair<std::uint32_t, std::string>>;
    Examples Failures() { return Sorted(m_failures); }
    Examples Changes() { return Sorted(m_changes); }

private:
    // Keeps the first examples to arrive, not the lowest patterns, so with several threads a long
    // list can differ between runs. The tallies still count what is dropped here.
    void Record(Examples& examples, std::size_t limit, std::uint64_t bits, std::string what)
    {
        std::lock_guard lock(m_mutex);
        if (examples.size() < limit)
            examples.emplace_back(static_cast<std::uint32_t>(bits), std::move(what));
    }

    // Sorts by bit pattern, as pairs compare their first member first, and returns a copy made
    // while the lock is held.
    Examples Sorted(Examples& examples)
    {
        std::lock_guard lock(m_mutex);
        std::sort(examples.begin(), examples.end());
        return examples;
    }

    // Held by reference, so the options must outlive the run.
    const Options& m_options;
    std::atomic<std::uint64_t> m_nextChunk{0};
    std::atomic<std::uint64_t> m_done{0};
    std::atomic<std::uint64_t> m_checked{0};
    std::atomic<std::uint64_t> m_failed{0};
    std::atomic<std::uint64_t> m_changed{0};
    std::mutex m_mutex;
    Examples m_failures;
    Examples m_changes;
};

}  // namespace
}  // namespace orvanta::core

int main(int argc, char** argv)
{
    using namespace orvanta::core;
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: %s [--threads N] [--separator S] [--from HEX] [--to HEX]\n",
                     argv[0]);
        return 2;
    }
    // Both ends are included, so the full range gives 2^32, which needs the 64-bit type.
    const std::uint64_t total = options.to - options.from + 1;
    std::printf(
        "numtext_exhaustive: bit patterns 0x%08llx..0x%08llx, separator \"%s\", %u threads\n",
        static_cast<unsigned long long>(options.from), static_cast<unsigned long long>(options.to),
        Escaped(options.separator).c_str(), options.threads);
    std::fflush(stdout);

    const auto start = std::chrono::steady_clock::now();
    Run run(options);
    std::vector<std::thread> threads;
    for (unsigned k = 0; k < options.threads; ++k) threads.emplace_back(&Run::Work, &run);

    // A full run takes minutes; a line per tenth shows it is moving.
    std::uint64_t reported = 0;
    while (run.Done() < total) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // Rounds down: 0x40000000 of 2^32 patterns is 2.5 tenths and reports 20%.
        const std::uint64_t tenth = run.Done() * 10 / total;
        if (tenth > reported && tenth < 10) {
            reported = tenth;
            const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
            std::fprintf(stderr, "  %llu%% after %.0f s\n",
                         static_cast<unsigned long long>(tenth * 10), elapsed.count());
        }
    }
    // Done can reach the total before the last worker has added its tallies; the join makes them
    // final.
    for (std::thread& thread : threads) thread.join();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;

    for (const auto& [bits, what] : run.Changes())
        std::printf("text changes 0x%08x: %s\n", bits, what.c_str());
    for (const auto& [bits, what] : run.Failures())
        std::printf("FAIL 0x%08x: %s\n", bits, what.c_str());
    std::printf("checked %llu finite values, %llu failed, %llu with a text that changes, %.1f s\n",
                static_cast<unsigned long long>(run.Checked()),
                static_cast<unsigned long long>(run.Failed()),
                static_cast<unsigned long long>(run.Changed()), elapsed.count());
    // Texts that change are only reported; they leave the exit code at 0.
    return run.Failed() == 0 ? 0 : 1;
}
