// Starts a program on the X display of DISPLAY and measures the time until
// its window named "growth with increasing returns" shows the green of the
// drawing surface at the top-left cell's outline. Prints "<pid> <ms>" and
// leaves the program running.
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "XcbWindows.h"

extern char** environ;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: first_paint program [args...]\n");
        return 2;
    }
    const xcb_windows::Display display;
    if (!display.Connected()) return 2;

    const auto start = std::chrono::steady_clock::now();
    // The program must not hold this probe's output open: whoever reads it
    // waits for its end.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[1], &actions, nullptr, argv + 1, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return 2;

    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
        // The top-left cell's outline: client (10, 11).
        if (const auto w = display.FindClient("growth with increasing returns")) {
            const auto pixel = display.Pixels(*w, 10, 11, 1, 1);
            if (!pixel.empty() && pixel[0] == 0x008000) {
                const auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
                std::printf("%d %.1f\n", pid, ms);
                return 0;
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    std::printf("%d timeout\n", pid);
    return 1;
}
