#include "Sweep.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace experiments {

namespace {

// The runs between the one to hand over next and the furthest one begun.
class RunQueue {
public:
    RunQueue(std::uint64_t first, std::uint64_t end, std::uint64_t window) : FNext(first), FEnd(end), FWindow(window), FToHand(first) {}

    // The next run to do, or none; waits while too many are ahead.
    std::optional<std::uint64_t> Take() {
        std::unique_lock lock(FMutex);
        FChanged.wait(lock, [&] { return FFailed || FNext >= FEnd || FNext < FToHand + FWindow; });
        if (FFailed || FNext >= FEnd) return std::nullopt;
        return FNext++;
    }

    void Done(std::uint64_t k, std::optional<RunRows> rows) {
        std::lock_guard lock(FMutex);
        FDone.emplace(k, std::move(rows));
        FChanged.notify_all();
    }

    void Fail(std::exception_ptr error) {
        std::lock_guard lock(FMutex);
        if (!FError) FError = error;
        FFailed = true;
        FChanged.notify_all();
    }

    // The next run in order once it is done: its rows, or none when it was
    // stopped, the sweep failed, or every run has been handed over. It looks
    // at `stop` when called and, while it waits, ten times a second, and
    // passes a request on to the runs under way through `halt`.
    std::optional<RunRows> Next(const std::atomic<bool>* stop, std::atomic<bool>& halt) {
        std::unique_lock lock(FMutex);
        auto ready = [&] {
            if (stop != nullptr && stop->load()) halt = true;
            return FFailed || FToHand >= FEnd || FDone.count(FToHand) != 0;
        };
        while (!ready()) FChanged.wait_for(lock, std::chrono::milliseconds(100));
        if (FFailed || FToHand >= FEnd) return std::nullopt;
        auto found = FDone.find(FToHand);
        std::optional<RunRows> rows = std::move(found->second);
        FDone.erase(found);
        if (!rows) return std::nullopt;
        ++FToHand;
        FChanged.notify_all();
        return rows;
    }

    void Stop() {
        std::lock_guard lock(FMutex);
        FFailed = true;
        FChanged.notify_all();
    }

    std::exception_ptr Error() {
        std::lock_guard lock(FMutex);
        return FError;
    }

private:
    std::mutex FMutex;
    std::condition_variable FChanged;
    std::uint64_t FNext;
    const std::uint64_t FEnd;
    const std::uint64_t FWindow;
    std::uint64_t FToHand;
    bool FFailed = false;
    std::exception_ptr FError;
    std::map<std::uint64_t, std::optional<RunRows>> FDone;
};

}  // namespace

std::uint64_t RunSweep(const Experiment& experiment, const SweepOptions& options,
                       const std::function<void(RunRows&)>& write) {
    const std::uint64_t end = std::min(options.shard.RunsIn(experiment.RunCount()), options.endInShard);
    const std::uint64_t left = end > options.firstInShard ? end - options.firstInShard : 0;
    const auto jobs = static_cast<unsigned>(std::clamp<std::uint64_t>(left, 1, std::max(1u, options.jobs)));
    RunQueue queue(options.firstInShard, end, 2 * std::uint64_t{jobs});
    // Set when the caller's stop is seen or the sweep fails: the runs under
    // way end at their next step instead of running to their end.
    std::atomic<bool> halt{false};
    auto work = [&] {
        try {
            while (const auto k = queue.Take()) {
                const std::uint64_t run = options.shard.Run(*k);
                const RecordedGrid frames = options.framesOf ? options.framesOf(run) : RecordedGrid{};
                queue.Done(*k, ExecuteRun(experiment, run, &halt, frames, options.stepsAs));
            }
        } catch (...) {
            halt = true;
            queue.Fail(std::current_exception());
        }
    };
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < jobs; ++t) threads.emplace_back(work);
    std::uint64_t handed = 0;
    std::exception_ptr writeError;
    try {
        while (auto rows = queue.Next(options.stop, halt)) {
            write(*rows);
            ++handed;
        }
    } catch (...) {
        writeError = std::current_exception();
    }
    halt = true;
    queue.Stop();
    for (std::thread& thread : threads) thread.join();
    if (writeError) std::rethrow_exception(writeError);
    if (auto error = queue.Error()) std::rethrow_exception(error);
    return handed;
}

}  // namespace experiments
