#include "ThreadTeam.h"

#include <exception>
#include <system_error>
#ifndef _WIN32
#include <unistd.h>
#endif

namespace growth {

ThreadTeam::~ThreadTeam() {
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FEnding = true;
    }
    FWorkGiven.notify_all();
    for (std::thread& helper : FHelpers) helper.join();
}

namespace {

// The process a team belongs to. A process made by fork() has the forking
// thread alone: the team it inherits has helpers that are not there, whose
// lock and conditions may be in any state, so it is left as it is, never
// used or ended, and the thread makes a new one.
long ThisProcess() {
#ifdef _WIN32
    return 0;
#else
    return static_cast<long>(getpid());
#endif
}

struct TeamOfThread {
    ThreadTeam* team = nullptr;
    long process = 0;
    ~TeamOfThread() {
        if (process == ThisProcess()) delete team;
    }
};

}  // namespace

ThreadTeam& ThreadTeam::OfThisThread() {
    static thread_local TeamOfThread of;
    if (of.team == nullptr || of.process != ThisProcess()) {
        of.team = new ThreadTeam;
        of.process = ThisProcess();
    }
    return *of.team;
}

void ThreadTeam::Serve(std::size_t helper, std::size_t seen) {
    for (;;) {
        const std::function<void(std::size_t)>* work = nullptr;
        {
            std::unique_lock<std::mutex> lock(FMutex);
            FWorkGiven.wait(lock, [&] { return FEnding || FGeneration != seen; });
            if (FEnding) return;
            seen = FGeneration;
            // Helper h takes part h + 1, where the work has that many.
            if (helper + 1 < FParts) work = FWork;
        }
        if (work == nullptr) continue;
        (*work)(helper + 1);
        std::lock_guard<std::mutex> lock(FMutex);
        if (--FUnfinished == 0) FWorkDone.notify_one();
    }
}

void ThreadTeam::Run(std::size_t parts, const std::function<void(std::size_t)>& work) {
    if (parts == 0) return;
    // Helpers for the parts after the first, as many as the system starts.
    while (FHelpers.size() + 1 < parts) {
        try {
            // Started from the works given before: it waits for the next.
            FHelpers.emplace_back(&ThreadTeam::Serve, this, FHelpers.size(), FGeneration);
        } catch (const std::system_error&) {
            break;
        }
    }
    const std::size_t helped = std::min(parts, FHelpers.size() + 1);
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FWork = &work;
        FParts = helped;
        FUnfinished = helped - 1;
        ++FGeneration;
    }
    FWorkGiven.notify_all();
    std::exception_ptr raised;
    try {
        work(0);
        for (std::size_t part = helped; part < parts; ++part) work(part);
    } catch (...) {
        raised = std::current_exception();
    }
    {
        std::unique_lock<std::mutex> lock(FMutex);
        FWorkDone.wait(lock, [&] { return FUnfinished == 0; });
        FWork = nullptr;
    }
    if (raised) std::rethrow_exception(raised);
}

}  // namespace growth
