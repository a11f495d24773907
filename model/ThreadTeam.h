#pragma once
// Helper threads that a thread keeps for the passes it shares among threads,
// so that a step does not start and end threads of its own: each thread
// that steps a large grid on several threads has a team of its own, made at
// its first need and ended with the thread.
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace growth {

class ThreadTeam {
public:
    ThreadTeam() = default;
    ThreadTeam(const ThreadTeam&) = delete;
    ThreadTeam& operator=(const ThreadTeam&) = delete;
    ~ThreadTeam();

    // Runs work(part) for every part in [0, parts): part 0 on this thread,
    // the others on helpers, started as they are first needed; returns when
    // every part is done. A part whose helper the system does not start is
    // run on this thread. What part 0 throws is thrown again once the
    // helpers are done (theirs must throw nothing).
    void Run(std::size_t parts, const std::function<void(std::size_t)>& work);

    // The calling thread's team (a new one in a process made by fork(),
    // which has none of the helpers it inherits).
    static ThreadTeam& OfThisThread();

private:
    // Helper h's loop: part h + 1 of each work given after the `seen`-th.
    void Serve(std::size_t helper, std::size_t seen);

    std::vector<std::thread> FHelpers;
    std::mutex FMutex;
    std::condition_variable FWorkGiven, FWorkDone;
    const std::function<void(std::size_t)>* FWork = nullptr;
    std::size_t FParts = 0;        // of the work given
    std::size_t FUnfinished = 0;   // helpers' parts not yet done
    std::size_t FGeneration = 0;   // counts the works given
    bool FEnding = false;
};

}  // namespace growth
