// The helper threads a thread keeps for its shared passes: every part runs
// once, part 0 on the calling thread, the team is reused from one work to
// the next, and what part 0 throws comes back after the others are done.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "ThreadTeam.h"

namespace {

TEST(ThreadTeam, RunsEveryPartOnceWithTheFirstOnTheCallingThread) {
    growth::ThreadTeam team;
    for (const std::size_t parts : {1u, 5u, 2u, 9u}) {
        SCOPED_TRACE(parts);
        std::vector<std::atomic<int>> runs(parts);
        std::thread::id first;
        team.Run(parts, [&](std::size_t part) {
            ++runs[part];
            if (part == 0) first = std::this_thread::get_id();
        });
        for (const auto& count : runs) EXPECT_EQ(count.load(), 1);
        EXPECT_EQ(first, std::this_thread::get_id());
    }
}

TEST(ThreadTeam, WhatTheFirstPartThrowsComesBackOnceNoOtherPartRuns) {
    growth::ThreadTeam team;
    std::atomic<int> running{0};
    EXPECT_THROW(team.Run(4,
                          [&](std::size_t part) {
                              if (part == 0) throw std::runtime_error("stop");
                              ++running;
                              std::this_thread::sleep_for(std::chrono::milliseconds(20));
                              --running;
                          }),
                 std::runtime_error);
    EXPECT_EQ(running.load(), 0);
    // The team serves the next work as before.
    std::atomic<int> again{0};
    team.Run(4, [&](std::size_t) { ++again; });
    EXPECT_EQ(again.load(), 4);
}

}  // namespace

// Not on Windows, nor in the browser, which have no fork().
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A process forked from a thread whose team has helpers has none of them:
// the thread's team there is a new one, and its work is done.
TEST(ThreadTeam, AForkedProcessMakesATeamOfItsOwn) {
#ifdef GROWTH_TESTS_UNDER_EMULATOR
    GTEST_SKIP() << "qemu's user mode does not fork a process that has threads as a kernel does; the test runs natively";
#endif
    std::atomic<int> parts{0};
    growth::ThreadTeam::OfThisThread().Run(4, [&](std::size_t) { ++parts; });
    ASSERT_EQ(parts.load(), 4);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::atomic<int> childParts{0};
        growth::ThreadTeam::OfThisThread().Run(4, [&](std::size_t) { ++childParts; });
        _exit(childParts.load() == 4 ? 0 : 1);
    }
    int status = 0;
    pid_t ended = 0;
    for (int waited = 0; waited < 1000 && ended == 0; ++waited) {
        ended = waitpid(child, &status, WNOHANG);
        if (ended == 0) usleep(10000);
    }
    if (ended == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "the forked process's work did not end within 10 s";
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
#endif
