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
