// The battle's fixed step: whatever the frame times, the same ticks happen
// at the same simulated times.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "combat/FixedStep.h"
#include "engine/Random.h"

namespace {

// The tick count after each whole tenth of a second, for the frames given.
std::vector<long long> ticksAtTenths(const std::vector<double>& frames) {
    FixedStep step;
    std::vector<long long> ticks;
    double elapsed = 0;
    double nextMark = 0.1;
    for (double frame : frames) {
        step.advance(frame);
        elapsed += frame;
        while (elapsed + 1e-9 >= nextMark) {
            ticks.push_back(step.ticks());
            nextMark += 0.1;
        }
    }
    return ticks;
}

std::vector<double> steady(double frame, double seconds) {
    return std::vector<double>(static_cast<std::size_t>(std::llround(seconds / frame)), frame);
}

// Frames of 5..40 ms in a seeded order that end on whole tenths, so the
// marks fall on frame ends as they do for the steady rates.
std::vector<double> jittered(double seconds) {
    eng::RandomEngine random(12345, eng::RandomUse::Cosmetic);
    std::vector<double> frames;
    for (int tenth = 0; tenth < std::lround(seconds * 10); ++tenth) {
        double left = 0.1;
        while (left > 1e-12) {
            const double frame = std::min(left, random.uniformInt(5, 40) / 1000.0);
            frames.push_back(frame);
            left -= frame;
        }
    }
    return frames;
}

TEST(FixedStepTest, FrameRatesAndJitterGiveTheSameTicksAtTheSameTimes) {
    const std::vector<long long> at60 = ticksAtTenths(steady(1.0 / 60, 10));
    ASSERT_EQ(at60.size(), 100u);
    EXPECT_EQ(at60.front(), 6);
    EXPECT_EQ(at60.back(), 600);
    EXPECT_EQ(ticksAtTenths(steady(1.0 / 30, 10)), at60);
    EXPECT_EQ(ticksAtTenths(jittered(10)), at60);
    // The frame times the runner and the harness use are floats.
    EXPECT_EQ(ticksAtTenths(steady(static_cast<float>(1.0 / 60), 10)), at60);
}

TEST(FixedStepTest, ThirtyFramesASecondRunTwoStepsEachAndCarryTheRest) {
    FixedStep step;
    EXPECT_EQ(step.advance(1.0 / 30), 2);
    EXPECT_EQ(step.advance(0.01), 0);
    EXPECT_NEAR(step.remainder(), 0.01, 1e-12);
    EXPECT_EQ(step.advance(0.01), 1);
    EXPECT_EQ(step.ticks(), 3);
}

TEST(FixedStepTest, BadAndHugeFramesAreBounded) {
    FixedStep step;
    EXPECT_EQ(step.advance(-1), 0);
    EXPECT_EQ(step.advance(std::nan("")), 0);
    EXPECT_EQ(step.advance(INFINITY), 0);
    // A frame of minutes (the app was in the background) runs a quarter of
    // a second of steps, not thousands.
    EXPECT_EQ(step.advance(300), 15);
    step.reset();
    EXPECT_EQ(step.ticks(), 0);
    EXPECT_EQ(step.remainder(), 0);
}

}  // namespace
