// A library that end-to-end tests inject into the real program with
// LD_PRELOAD: it answers the layer's test probes. The program never loads it
// by itself.
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {

// Refuses the program's timers when GROWTH_PROBE_REFUSE_TIMERS is 1.
__attribute__((visibility("default"))) bool growth_probe_refuse_timers() {
    const char* refuse = std::getenv("GROWTH_PROBE_REFUSE_TIMERS");
    return refuse != nullptr && std::strcmp(refuse, "1") == 0;
}

// Appends every lifecycle event as a line to the file GROWTH_PROBE_LOG names.
__attribute__((visibility("default"))) void growth_probe_event(const char* what) {
    const char* path = std::getenv("GROWTH_PROBE_LOG");
    if (path == nullptr) return;
    if (FILE* log = std::fopen(path, "a")) {
        std::fprintf(log, "%s\n", what);
        std::fclose(log);
    }
}
}
