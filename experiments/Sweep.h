#pragma once
// Runs the runs of an experiment on a number of threads (no more than there
// are runs) and hands their rows
// over in run order, each as soon as it and every run before it are done.
// At most a few runs per thread are ahead of the one to hand over next, so
// memory does not grow with the number of runs.
#include <atomic>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#include <optional>

#include "Experiment.h"
#include "Run.h"

namespace experiments {

// Which runs of the experiment a sweep runs: every `count`-th run from run
// `index` (0-based); a whole sweep is shard 0 of 1.
struct Shard {
    std::uint64_t index = 0;
    std::uint64_t count = 1;
    std::uint64_t RunsIn(std::uint64_t total) const { return total > index ? (total - index + count - 1) / count : 0; }
    std::uint64_t Run(std::uint64_t k) const { return index + k * count; }

    // The text K/N of shard K (from 1) of N, as the command line and the
    // metadata give it; Parse is none for any other text.
    std::string Label() const { return std::to_string(index + 1) + "/" + std::to_string(count); }
    static std::optional<Shard> Parse(const std::string& label);
    friend bool operator==(const Shard&, const Shard&) = default;
};

// A thread of the sweep could not be started; the ones started before it
// have been stopped and joined.
class ThreadStartError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct SweepOptions {
    unsigned jobs = 1;
    Shard shard;
    std::uint64_t firstInShard = 0;            // to resume: the shard's runs before it are done
    // The shard's runs from this one on are left out: with firstInShard, a
    // chunk of consecutive runs, which a cluster hands to one of its workers.
    std::uint64_t endInShard = UINT64_MAX;
    // When it turns true, the runs under way end within a fraction of a
    // second and no run begins; the runs done before them in order are
    // still handed over.
    const std::atomic<bool>* stop = nullptr;
    // Called on the calling thread about ten times a second while it waits
    // for the next run (Python looks at its signals there); what it throws
    // ends the sweep and is thrown again.
    std::function<void()> poll;
    // The steps table's rows as text (the files') or as numbers.
    StepsAs stepsAs = StepsAs::Text;
    // The pictures of a run, when it is one that wants them.
    std::function<RecordedGrid(std::uint64_t run)> framesOf;
    // The front end's own measures, when the experiment has them; called
    // on the threads of the runs.
    OwnMeasures ownMeasures;
};

// Calls `write` for every run in order, on the calling thread; returns how
// many were handed over. An exception from `write` or from a run stops the
// sweep and is thrown again here, after every thread has ended; the runs
// before a failed one that were done by then are handed over first. A
// thread that cannot be started is a ThreadStartError.
std::uint64_t RunSweep(const Experiment& experiment, const SweepOptions& options,
                       const std::function<void(RunRows&)>& write);

}  // namespace experiments
