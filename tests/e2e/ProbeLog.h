#pragma once
// The probe library's log, written with GROWTH_PROBE_CLOCK=1: one event a
// line, after the monotonic clock's milliseconds.
#include <sstream>
#include <string>
#include <vector>

#include "Process.h"

struct TimedEvent {
    long long milliseconds;
    std::string what;
};

inline std::vector<TimedEvent> TimedEvents(const std::string& path) {
    std::vector<TimedEvent> events;
    std::istringstream lines(ReadFile(path));
    for (std::string line; std::getline(lines, line);) {
        const auto blank = line.find(' ');
        if (blank == std::string::npos) continue;
        events.push_back({std::stoll(line.substr(0, blank)), line.substr(blank + 1)});
    }
    return events;
}

inline int ReportsShown(const std::string& path) { return Count(ReadFile(path), "Report shown\n"); }

// The shortest time from a report's closing to the next report's showing;
// -1 when no report followed a closed one.
inline long long ShortestGapBetweenReports(const std::vector<TimedEvent>& events) {
    long long shortest = -1;
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (events[i].what != "Report closed") continue;
        for (std::size_t j = i + 1; j < events.size(); ++j) {
            if (events[j].what != "Report shown") continue;
            const long long gap = events[j].milliseconds - events[i].milliseconds;
            if (shortest < 0 || gap < shortest) shortest = gap;
            break;
        }
    }
    return shortest;
}
