// Watches a rectangle of the window named "growth with increasing returns"
// on the X display of DISPLAY for a number of seconds, reading its pixels
// every 2 ms, and prints the repaint rhythm it saw: "<frames> <shortest ms>
// <longest ms>" between successive changes. Changes less than 50 ms apart
// count as one frame, seen while it was being painted.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "XcbWindows.h"

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: frame_rhythm x y width height seconds\n");
        return 2;
    }
    const int x = std::atoi(argv[1]), y = std::atoi(argv[2]), width = std::atoi(argv[3]), height = std::atoi(argv[4]);
    const auto duration = std::chrono::seconds(std::atoi(argv[5]));
    const xcb_windows::Display display;
    if (!display.Connected()) return 2;
    const auto window = display.FindClient("growth with increasing returns");
    if (!window) {
        std::fprintf(stderr, "frame_rhythm: no window\n");
        return 1;
    }

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto previous = display.Pixels(*window, x, y, width, height);
    int frames = 0;
    Clock::time_point lastFrame{};
    double shortest = 1e9, longest = 0;
    while (Clock::now() - start < duration) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        auto now = display.Pixels(*window, x, y, width, height);
        if (now.empty() || now == previous) continue;
        previous = std::move(now);
        const auto at = Clock::now();
        if (frames > 0) {
            const double apart = std::chrono::duration<double, std::milli>(at - lastFrame).count();
            if (apart < 50) continue;
            shortest = std::min(shortest, apart);
            longest = std::max(longest, apart);
        }
        ++frames;
        lastFrame = at;
    }
    std::printf("%d %.1f %.1f\n", frames, frames > 1 ? shortest : 0.0, longest);
    return 0;
}
