// A library that end-to-end tests inject into the real program with
// LD_PRELOAD: it answers the layer's test probes. The program never loads it
// by itself. On Windows, which has no such injection, it is linked into a
// test build of the program instead, which exports these functions.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>

#ifdef _WIN32
#define GROWTH_PROBE_EXPORT __declspec(dllexport)
#else
#define GROWTH_PROBE_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {

// Refuses the program's timers when GROWTH_PROBE_REFUSE_TIMERS is 1.
GROWTH_PROBE_EXPORT bool growth_probe_refuse_timers() {
    const char* refuse = std::getenv("GROWTH_PROBE_REFUSE_TIMERS");
    return refuse != nullptr && std::strcmp(refuse, "1") == 0;
}

// Where GROWTH_PROBE_REFUSE_MEMORY names the point, asks operator new for
// more memory than there is, as the program's allocation there would find
// none: operator new calls the program's new-handler and the error goes on
// from here. GROWTH_PROBE_REFUSE_MEMORY_TIMES, when set, refuses only that
// many times.
GROWTH_PROBE_EXPORT void growth_probe_allocation(const char* where) {
    const char* refused = std::getenv("GROWTH_PROBE_REFUSE_MEMORY");
    if (refused == nullptr || std::strcmp(refused, where) != 0) return;
    static long timesLeft = [] {
        const char* times = std::getenv("GROWTH_PROBE_REFUSE_MEMORY_TIMES");
        return times != nullptr ? std::atol(times) : -1;
    }();
    if (timesLeft == 0) return;
    if (timesLeft > 0) --timesLeft;
    void* volatile memory = ::operator new(static_cast<std::size_t>(-1) / 2);
    ::operator delete(memory);
}

// Appends every lifecycle event as a line to the file GROWTH_PROBE_LOG names;
// with GROWTH_PROBE_CLOCK=1 each line begins with the monotonic clock's
// milliseconds and a blank.
GROWTH_PROBE_EXPORT void growth_probe_event(const char* what) {
    const char* path = std::getenv("GROWTH_PROBE_LOG");
    if (path == nullptr) return;
    const char* clock = std::getenv("GROWTH_PROBE_CLOCK");
    if (FILE* log = std::fopen(path, "a")) {
        if (clock != nullptr && std::strcmp(clock, "1") == 0) {
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            std::fprintf(log, "%lld ", static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000);
        }
        std::fprintf(log, "%s\n", what);
        std::fclose(log);
    }
}
}
