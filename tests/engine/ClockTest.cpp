#include "engine/Clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ctime>
#include <vector>

namespace {

using eng::Clock;

constexpr std::int64_t kBase = 1714745229;  // 2024-05-03 14:07:09 UTC

class ClockTest : public ::testing::Test {
protected:
    void SetUp() override { Clock::setZoneOffsetSeconds(0); }
    void TearDown() override {
        Clock::useSystem();
        Clock::useSystemZone();
    }
};

TEST_F(ClockTest, ManualClockIsSetAndAdvanced) {
    Clock::setManual(static_cast<double>(kBase) + 0.25);
    EXPECT_TRUE(Clock::isManual());
    EXPECT_EQ(Clock::nowSeconds(), kBase);
    EXPECT_DOUBLE_EQ(Clock::nowSecondsPrecise(), static_cast<double>(kBase) + 0.25);

    Clock::advance(0.75);
    EXPECT_EQ(Clock::nowSeconds(), kBase + 1);
    Clock::advance(3600.5);
    EXPECT_EQ(Clock::nowSeconds(), kBase + 3601);
    Clock::advance(-2.0);
    EXPECT_EQ(Clock::nowSeconds(), kBase + 3599);

    Clock::advance(std::nan(""));  // ignored, never poisons the clock
    EXPECT_EQ(Clock::nowSeconds(), kBase + 3599);
}

TEST_F(ClockTest, UntiedClockIgnoresFrameSteps) {
    Clock::setManual(kBase);
    for (int i = 0; i < 600; ++i) Clock::onFrameStep(1.0 / 60);
    EXPECT_EQ(Clock::nowSeconds(), kBase);
}

// At epoch scale a double's step is 2.4e-7 s, so a naive sum of frame steps
// falls behind; a tied clock must cross each whole second on the step whose
// summed dt reaches it, for every frame length the director may use.
TEST_F(ClockTest, TiedClockCrossesWholeSecondsOnTheRightStep) {
    struct Case {
        double dt;
        int stepsPerSecond;
    };
    const Case kCases[] = {{1.0 / 60, 60}, {0.05, 20}, {0.25, 4}, {1.0 / 3, 3}, {0.1, 10}, {1.0 / 30, 30}};
    for (const auto& c : kCases) {
        SCOPED_TRACE("dt = " + std::to_string(c.dt));
        Clock::setManual(kBase);
        Clock::tieToSteps(true);
        for (int second = 1; second <= 120; ++second) {
            for (int step = 1; step < c.stepsPerSecond; ++step) Clock::onFrameStep(c.dt);
            ASSERT_EQ(Clock::nowSeconds(), kBase + second - 1) << "early, at second " << second;
            Clock::onFrameStep(c.dt);
            ASSERT_EQ(Clock::nowSeconds(), kBase + second) << "late, at second " << second;
        }
        EXPECT_NEAR(Clock::nowSecondsPrecise(), static_cast<double>(kBase + 120), 1e-6);
        Clock::tieToSteps(false);
    }
}

TEST_F(ClockTest, BackToTheSystemClock) {
    Clock::setManual(10);
    Clock::tieToSteps(true);
    Clock::useSystem();
    EXPECT_FALSE(Clock::isManual());
    EXPECT_FALSE(Clock::isTiedToSteps());
    EXPECT_GT(Clock::nowSeconds(), kBase);  // this test was written after that date
    Clock::advance(1e9);                    // only a manual clock can be moved
    EXPECT_LT(Clock::nowSeconds(), kBase + 500000000);
}

// The monotonic reading measures time passed: frames of a tied clock and
// time without frames move it; setting the wall clock, either way, does not.
TEST_F(ClockTest, MonotonicReadingMovesOnlyWithTimePassed) {
    Clock::setManual(kBase);
    const double start = Clock::monotonicSeconds();

    Clock::setManual(static_cast<double>(kBase) + 86400);
    Clock::advance(-3 * 86400.0);
    EXPECT_DOUBLE_EQ(Clock::monotonicSeconds(), start) << "a wall clock jump is no time passed";
    EXPECT_EQ(Clock::nowSeconds(), kBase - 2 * 86400);

    for (int i = 0; i < 60; ++i) Clock::onFrameStep(1.0 / 60);
    EXPECT_DOUBLE_EQ(Clock::monotonicSeconds(), start) << "an untied clock stands still";

    Clock::tieToSteps(true);
    for (int i = 0; i < 600; ++i) Clock::onFrameStep(1.0 / 60);
    EXPECT_NEAR(Clock::monotonicSeconds() - start, 10.0, 1e-9);
    EXPECT_EQ(Clock::nowSeconds(), kBase - 2 * 86400 + 10);

    Clock::elapse(600);
    EXPECT_NEAR(Clock::monotonicSeconds() - start, 610.0, 1e-9);
    EXPECT_EQ(Clock::nowSeconds(), kBase - 2 * 86400 + 610) << "time passed moves the wall clock too";
    Clock::elapse(-5);
    Clock::elapse(std::nan(""));
    EXPECT_NEAR(Clock::monotonicSeconds() - start, 610.0, 1e-9) << "time never runs back";

    // A new manual start is a setting of the wall clock, not time running back.
    Clock::setManual(10);
    EXPECT_NEAR(Clock::monotonicSeconds() - start, 610.0, 1e-9);
}

TEST_F(ClockTest, SystemMonotonicReadingRunsOnAndIgnoresManualControls) {
    const double first = Clock::monotonicSeconds();
    Clock::advance(1e6);
    Clock::elapse(1e6);  // only a manual clock can be moved
    const double second = Clock::monotonicSeconds();
    EXPECT_GE(second, first);
    EXPECT_LT(second - first, 60.0);
}

TEST_F(ClockTest, BrokenDownTimeInUtc) {
    struct Case {
        std::int64_t epoch;
        int year, month, day, hour, minute, second, weekday, yearDay;
    };
    // month 1-12, weekday 0 = Sunday, yearDay from 0.
    const Case kCases[] = {
        {0, 1970, 1, 1, 0, 0, 0, 4, 0},
        {-1, 1969, 12, 31, 23, 59, 59, 3, 364},
        {kBase, 2024, 5, 3, 14, 7, 9, 5, 123},
        {951782400, 2000, 2, 29, 0, 0, 0, 2, 59},
        {951868799, 2000, 2, 29, 23, 59, 59, 2, 59},
        {4102444800, 2100, 1, 1, 0, 0, 0, 5, 0},
        {-2208988800, 1900, 1, 1, 0, 0, 0, 1, 0},
        {253402300799, 9999, 12, 31, 23, 59, 59, 5, 364},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.epoch);
        std::tm t = Clock::localTime(c.epoch);
        EXPECT_EQ(t.tm_year + 1900, c.year);
        EXPECT_EQ(t.tm_mon + 1, c.month);
        EXPECT_EQ(t.tm_mday, c.day);
        EXPECT_EQ(t.tm_hour, c.hour);
        EXPECT_EQ(t.tm_min, c.minute);
        EXPECT_EQ(t.tm_sec, c.second);
        EXPECT_EQ(t.tm_wday, c.weekday);
        EXPECT_EQ(t.tm_yday, c.yearDay);
        EXPECT_EQ(t.tm_isdst, 0);
    }
}

TEST_F(ClockTest, FixedZoneAgreesWithTheCLibraryAcrossCenturies) {
    // A stride of an odd number of seconds lands on every time of day,
    // weekday and leap-year position over the range.
    for (std::int64_t t = -2208988800; t < 4102444800; t += 7777777) {
        std::time_t raw = static_cast<std::time_t>(t);
        std::tm expected{};
        ASSERT_NE(::gmtime_r(&raw, &expected), nullptr);
        std::tm got = Clock::localTime(t);
        auto fields = [](const std::tm& v) {
            return std::vector<int>{v.tm_year, v.tm_mon, v.tm_mday, v.tm_hour,
                                    v.tm_min,  v.tm_sec, v.tm_wday, v.tm_yday};
        };
        ASSERT_EQ(fields(got), fields(expected)) << "at " << t;
    }
}

TEST_F(ClockTest, ZoneOffsetShiftsTheLocalTime) {
    Clock::setZoneOffsetSeconds(3 * 3600 + 30 * 60);  // +03:30
    std::tm t = Clock::localTime(kBase);
    EXPECT_EQ(t.tm_hour, 17);
    EXPECT_EQ(t.tm_min, 37);
    EXPECT_EQ(t.tm_mday, 3);

    Clock::setZoneOffsetSeconds(-15 * 3600);  // across midnight, backwards
    t = Clock::localTime(kBase);
    EXPECT_EQ(t.tm_mday, 2);
    EXPECT_EQ(t.tm_hour, 23);
    EXPECT_EQ(t.tm_wday, 4);

    Clock::setManual(kBase);
    t = Clock::localTimeNow();
    EXPECT_EQ(t.tm_hour, 23);
}

}  // namespace
