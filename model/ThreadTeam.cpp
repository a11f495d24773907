#include "ThreadTeam.h"

#include <exception>
#include <system_error>

namespace growth {

ThreadTeam::~ThreadTeam() {
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FEnding = true;
    }
    FWorkGiven.notify_all();
    for (std::thread& helper : FHelpers) helper.join();
}

ThreadTeam& ThreadTeam::OfThisThread() {
    static thread_local ThreadTeam team;
    return team;
}

void ThreadTeam::Serve(std::size_t helper) {
    std::size_t seen = 0;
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
            FHelpers.emplace_back(&ThreadTeam::Serve, this, FHelpers.size());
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
