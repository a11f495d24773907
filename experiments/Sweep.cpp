#include "Sweep.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace experiments {

namespace {

// The runs between the one to hand over next and the furthest one begun.
class RunQueue {
public:
    RunQueue(std::uint64_t first, std::uint64_t end, std::uint64_t window) : FNext(first), FEnd(end), FWindow(window), FToHand(first) {}

    // Set when the caller's stop is seen or the sweep fails: the runs under
    // way end at their next pulse, and no run begins.
    const std::atomic<bool>& Halt() const { return FHalt; }

    // The next run to do, or none; waits while too many are ahead.
    std::optional<std::uint64_t> Take() {
        std::unique_lock lock(FMutex);
        FChanged.wait(lock, [&] { return FHalt || FNext >= FEnd || FNext < FToHand + FWindow; });
        if (FHalt || FNext >= FEnd) return std::nullopt;
        return FNext++;
    }

    void Done(std::uint64_t k, std::optional<RunRows> rows) {
        std::lock_guard lock(FMutex);
        FDone.emplace(k, std::move(rows));
        FChanged.notify_all();
    }

    // A run failed (or its pictures could not be written): the runs after
    // it are not handed over, the runs before it that are done still are.
    void Fail(std::exception_ptr error) {
        std::lock_guard lock(FMutex);
        if (!FError) FError = error;
        FHalt = true;
        FChanged.notify_all();
    }

    // The next run in order once it is done: its rows, or none when it was
    // stopped, the sweep halted before it, or every run has been handed
    // over. It looks at `stop` when called and, while it waits, ten times a
    // second, calls `poll` then too (outside the lock; what it throws ends
    // the sweep).
    std::optional<RunRows> Next(const std::atomic<bool>* stop, const std::function<void()>& poll) {
        std::unique_lock lock(FMutex);
        for (;;) {
            if (stop != nullptr && stop->load()) FHalt = true;
            if (FToHand >= FEnd) return std::nullopt;
            const auto found = FDone.find(FToHand);
            if (found != FDone.end()) {
                std::optional<RunRows> rows = std::move(found->second);
                FDone.erase(found);
                if (!rows) return std::nullopt;
                ++FToHand;
                FChanged.notify_all();
                return rows;
            }
            // Halted with the next run not begun, or failed before it.
            if (FHalt && (FToHand >= FNext || FError)) return std::nullopt;
            FChanged.wait_for(lock, std::chrono::milliseconds(100));
            if (poll) {
                lock.unlock();
                poll();
                lock.lock();
            }
        }
    }

    void Stop() {
        std::lock_guard lock(FMutex);
        FHalt = true;
        FChanged.notify_all();
    }

    std::exception_ptr Error() {
        std::lock_guard lock(FMutex);
        return FError;
    }

private:
    std::mutex FMutex;
    std::condition_variable FChanged;
    std::atomic<bool> FHalt{false};
    std::uint64_t FNext;
    const std::uint64_t FEnd;
    const std::uint64_t FWindow;
    std::uint64_t FToHand;
    std::exception_ptr FError;
    std::map<std::uint64_t, std::optional<RunRows>> FDone;
};

}  // namespace

std::optional<Shard> Shard::Parse(const std::string& label) {
    const std::size_t slash = label.find('/');
    // Up to 999999999 shards, as many as the command line takes.
    constexpr std::uint64_t kMostShards = 999999999;
    const auto k = slash == std::string::npos ? std::nullopt : ReadWhole(std::string_view(label).substr(0, slash), kMostShards);
    const auto n = slash == std::string::npos ? std::nullopt : ReadWhole(std::string_view(label).substr(slash + 1), kMostShards);
    if (!k || !n || *k < 1 || *k > *n) return std::nullopt;
    return Shard{*k - 1, *n};
}

std::uint64_t RunSweep(const Experiment& experiment, const SweepOptions& options,
                       const std::function<void(RunRows&)>& write) {
    const std::uint64_t end = std::min(options.shard.RunsIn(experiment.RunCount()), options.endInShard);
    const std::uint64_t left = end > options.firstInShard ? end - options.firstInShard : 0;
    const auto jobs = static_cast<unsigned>(std::clamp<std::uint64_t>(left, 1, std::max(1u, options.jobs)));
    // Fewer runs than jobs: each run's steps share the threads left over.
    const unsigned stepThreads = std::max(1u, options.jobs / jobs);
    RunQueue queue(options.firstInShard, end, 2 * std::uint64_t{jobs});
    auto work = [&] {
        try {
            while (const auto k = queue.Take()) {
                const std::uint64_t run = options.shard.Run(*k);
                const RecordedGrid frames = options.framesOf ? options.framesOf(run) : RecordedGrid{};
                queue.Done(*k, ExecuteRun(experiment, run, &queue.Halt(), frames, options.stepsAs, stepThreads,
                                               options.ownMeasures));
            }
        } catch (...) {
            queue.Fail(std::current_exception());
        }
    };
    std::vector<std::thread> threads;
    auto joinAll = [&] {
        queue.Stop();
        for (std::thread& thread : threads) thread.join();
    };
    for (unsigned t = 0; t < jobs; ++t) {
        try {
            threads.emplace_back(work);
        } catch (const std::system_error& error) {
            joinAll();
            throw ThreadStartError("cannot start thread " + std::to_string(t + 1) + " of " + std::to_string(jobs) + " (" +
                                   error.code().message() + "): give fewer jobs");
        }
    }
    std::uint64_t handed = 0;
    std::exception_ptr writeError;
    try {
        while (auto rows = queue.Next(options.stop, options.poll)) {
            write(*rows);
            ++handed;
        }
    } catch (...) {
        writeError = std::current_exception();
    }
    joinAll();
    if (writeError) std::rethrow_exception(writeError);
    if (auto error = queue.Error()) std::rethrow_exception(error);
    return handed;
}

}  // namespace experiments
