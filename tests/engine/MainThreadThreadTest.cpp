/*
 * Checks when work handed to eng::MainThread::post runs: in a drain made by a frame step, on the
 * main thread, and in posting order for each thread. A Harness steps the frames by hand, so a test
 * can compare the state before and after a given step. Work posted from inside a drain waits for
 * the following step, and steps taken while the director is paused drain nothing.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/Director.h"
#include "engine/MainThread.h"
#include "engine/testing/Harness.h"

namespace {

TEST(MainThreadTest, WorkPostedFromOtherThreadsRunsOnlyInADrainInFifoOrderPerThread) {
    eng::testing::Harness harness;
    constexpr int kThreads = 4, kPerThread = 200;
    std::vector<std::vector<int>> seen(kThreads);
    std::atomic<int> ranOffMain{0};
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t) {
        posters.emplace_back([t, &seen, &ranOffMain] {
            for (int i = 0; i < kPerThread; ++i) {
                eng::MainThread::post([t, i, &seen, &ranOffMain] {
                    if (!eng::MainThread::isCurrent()) ++ranOffMain;
                    // The plain vectors need no lock, because drained work runs on one thread,
                    // after the posters have been joined.
                    seen[t].push_back(i);
                });
            }
        });
    }
    for (auto& p : posters) p.join();
    for (const auto& s : seen) EXPECT_TRUE(s.empty()) << "posted work ran before a step";
    harness.stepFrames(1);
    EXPECT_EQ(ranOffMain.load(), 0);
    for (const auto& s : seen) {
        ASSERT_EQ(s.size(), static_cast<std::size_t>(kPerThread));
        for (int i = 0; i < kPerThread; ++i) EXPECT_EQ(s[i], i);
    }
}

TEST(MainThreadTest, WorkPostedDuringADrainWaitsForTheNextStep) {
    eng::testing::Harness harness;
    int order = 0, outer = -1, inner = -1;
    eng::MainThread::post([&] {
        outer = order++;
        eng::MainThread::post([&] { inner = order++; });
    });
    harness.stepFrames(1);
    EXPECT_EQ(outer, 0);
    EXPECT_EQ(inner, -1);
    harness.stepFrames(1);
    EXPECT_EQ(inner, 1);
}

TEST(MainThreadTest, APausedDirectorDoesNotDrain) {
    eng::testing::Harness harness;
    bool ran = false;
    // The join puts the work in the queue before the pause, so the paused frames have something to
    // hold back.
    std::thread([&] { eng::MainThread::post([&] { ran = true; }); }).join();
    harness.director().pause();
    harness.stepFrames(3);
    EXPECT_FALSE(ran);
    harness.director().resume();
    harness.stepFrames(1);
    EXPECT_TRUE(ran);
}

}  // namespace
