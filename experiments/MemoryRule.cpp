#include "MemoryRule.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace experiments {

namespace {

constexpr std::uint64_t kGridBytesPerCell = sizeof(double) + sizeof(std::int32_t);
// The order (4), the sorted states (8) and the radix sort's two buffers of
// (bits, cell) pairs (16 each).
constexpr std::uint64_t kGiniBytesPerCell = 4 + 8 + 16 + 16;
// A row's text: its run, alpha, size, seed and step, then each measure.
constexpr std::uint64_t kRowBytes = 64;
constexpr std::uint64_t kMeasureBytes = 25;

// A new thread's malloc arena reserves this much address space (glibc's
// 64-bit heaps), for up to eight arenas a processor.
constexpr std::uint64_t kArenaBytes = std::uint64_t{64} << 20;

std::string MiB(std::uint64_t bytes) { return std::to_string((bytes + (1u << 20) - 1) >> 20) + " MiB"; }

std::string SizeText(const GridSize& size) { return std::to_string(size.cols) + "x" + std::to_string(size.rows); }

}  // namespace

std::uint64_t RunBytes(const Experiment& e, const GridSize& size, bool keepsStates, bool threadedSteps) {
    const std::uint64_t cells = std::uint64_t(size.cols) * std::uint64_t(size.rows);
    const std::uint64_t recorded = static_cast<std::uint64_t>(e.steps / e.every) + 2;
    // The grid, the grid a failed run is replayed on, and the arrays a step
    // on several threads writes before it keeps them.
    std::uint64_t perCell = (threadedSteps ? 3 : 2) * kGridBytesPerCell + (e.measures.Has(Measure::Gini) ? kGiniBytesPerCell : 0);
    if (keepsStates) perCell += recorded * kGridBytesPerCell;
    return cells * perCell + recorded * (kRowBytes + kMeasureBytes * e.measures.Names().size());
}

std::uint64_t MemoryLimitBytes() {
#ifdef _WIN32
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    return GlobalMemoryStatusEx(&status) ? status.ullTotalPhys : 0;
#else
    const long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGESIZE);
    std::uint64_t limit = pages > 0 && size > 0 ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(size) : 0;
    for (int resource : {RLIMIT_AS, RLIMIT_DATA}) {
        rlimit set{};
        if (getrlimit(resource, &set) == 0 && set.rlim_cur != RLIM_INFINITY)
            limit = limit == 0 ? set.rlim_cur : std::min<std::uint64_t>(limit, set.rlim_cur);
    }
    return limit;
#endif
}

std::uint64_t AddressSpaceLeft() {
#ifdef _WIN32
    return 0;
#else
    rlimit set{};
    if (getrlimit(RLIMIT_AS, &set) != 0 || set.rlim_cur == RLIM_INFINITY) return 0;
    std::uint64_t pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const long size = sysconf(_SC_PAGESIZE);
    const std::uint64_t used = pages * static_cast<std::uint64_t>(size > 0 ? size : 4096);
    return set.rlim_cur > used ? set.rlim_cur - used : 1;
#endif
}

std::uint64_t ThreadAddressBytes(std::uint64_t threads) {
#ifdef _WIN32
    (void)threads;
    return 0;
#else
    rlimit stack{};
    const std::uint64_t stackBytes = getrlimit(RLIMIT_STACK, &stack) == 0 && stack.rlim_cur != RLIM_INFINITY
                                         ? static_cast<std::uint64_t>(stack.rlim_cur)
                                         : std::uint64_t{8} << 20;
    const std::uint64_t arenas = std::min<std::uint64_t>(threads, 8 * std::max(1u, std::thread::hardware_concurrency()));
    return threads * stackBytes + arenas * kArenaBytes;
#endif
}

namespace {

// What one run of a size needs, part by part, for the message that names
// the largest. The texts are looked up by the part's index at run time, so
// that each stays whole in the binary (a compiler that builds a text from
// pieces of its neighbours' leaves "words" that are none).
const char* const kPartTexts[] = {"its grid", "gini's sorting (44 bytes a cell)", "every recorded step's grid",
                                  "the rows of its recorded steps"};
const char* const kPartAdvice[] = {"give a smaller grid", "leave out gini, or give a smaller grid",
                                   "give fewer recorded steps (a larger every)",
                                   "give fewer --steps or a larger --every"};
const char* const kPartOptions[] = {"--size", "--size", "--steps", "--steps"};

std::string OneRunAdvice(const Experiment& e, const GridSize& size, bool keepsStates, bool threadedSteps,
                         std::string& option) {
    const std::uint64_t cells = std::uint64_t(size.cols) * std::uint64_t(size.rows);
    const std::uint64_t recorded = static_cast<std::uint64_t>(e.steps / e.every) + 2;
    const std::uint64_t parts[] = {cells * (threadedSteps ? 3 : 2) * kGridBytesPerCell,
                                   e.measures.Has(Measure::Gini) ? cells * kGiniBytesPerCell : 0,
                                   keepsStates ? cells * recorded * kGridBytesPerCell : 0,
                                   recorded * (kRowBytes + kMeasureBytes * e.measures.Names().size())};
    const auto largest = static_cast<std::size_t>(std::max_element(std::begin(parts), std::end(parts)) - std::begin(parts));
    option = kPartOptions[largest];
    return std::string(kPartTexts[largest]) + " (" + MiB(parts[largest]) + "): " + kPartAdvice[largest];
}

}  // namespace

void CheckMemory(const Experiment& e, unsigned jobs, bool keepsStates, std::uint64_t runs) {
    const std::uint64_t limit = MemoryLimitBytes();
    if (limit == 0) return;
    runs = std::max<std::uint64_t>(1, std::min(runs, e.RunCount()));
    // Under a limit of the address space, each thread's stack and malloc
    // arena count too: threads that exhaust it would fail where no error
    // can be reported (the C library ends the process when a started thread
    // finds no memory for its thread-local data).
    const std::uint64_t addressLeft = AddressSpaceLeft();
    for (const GridSize& size : e.sizes) {
        // With j threads: min(j, runs) runs at once, each stepped on
        // several threads when there are more threads than runs.
        struct Need {
            std::uint64_t memory, address;
        };
        auto needOf = [&](std::uint64_t j) {
            const std::uint64_t memory = RunBytes(e, size, keepsStates, j > runs) * std::min(j, runs);
            return Need{memory, memory + ThreadAddressBytes(j)};
        };
        auto fits = [&](std::uint64_t j) {
            const Need need = needOf(j);
            return need.memory <= limit && (addressLeft == 0 || need.address <= addressLeft);
        };
        const std::uint64_t threads = std::max(1u, jobs);
        if (!fits(1) && needOf(1).memory <= limit)
            throw UsageError("--jobs", "one thread running " + SizeText(size) + " needs " + MiB(needOf(1).address) +
                                           " of address space (its stack and malloc arena among it), more than the " +
                                           MiB(addressLeft) + " left to this process: raise its limit (ulimit -v)");
        if (!fits(1)) {
            std::string option;
            const std::string advice = OneRunAdvice(e, size, keepsStates, false, option);
            throw UsageError(option, SizeText(size) + " needs " + MiB(RunBytes(e, size, keepsStates)) + " for one run, more than the " +
                                         MiB(limit) +
                                         " this process may use, most of it for " + advice);
        }
        if (fits(threads)) continue;
        // The most threads that fit, by the same rule: the advice, taken,
        // passes this check.
        std::uint64_t low = 1, high = threads;
        while (high - low > 1) {
            const std::uint64_t middle = low + (high - low) / 2;
            (fits(middle) ? low : high) = middle;
        }
        const Need need = needOf(threads);
        if (need.memory > limit)
            throw UsageError("--jobs", std::to_string(threads) + " threads running " + SizeText(size) + " need " +
                                           MiB(need.memory) + ", more than the " + MiB(limit) +
                                           " this process may use: give --jobs " + std::to_string(low) + " or fewer");
        throw UsageError("--jobs", std::to_string(threads) + " threads running " + SizeText(size) + " need " +
                                       MiB(need.address) + " of address space (their stacks among it), more than the " +
                                       MiB(addressLeft) + " left to this process: give --jobs " + std::to_string(low) +
                                       " or fewer");
    }
}

}  // namespace experiments
