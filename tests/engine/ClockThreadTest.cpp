#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "engine/Clock.h"

namespace {

using eng::Clock;

// The HTTP worker and the texture loader read the clock while the main
// thread steps it: every reader must see a clock that only moves forward.
TEST(ClockThreadTest, ReadersOnOtherThreadsSeeATiedClockMoveForward) {
    Clock::setZoneOffsetSeconds(0);
    Clock::setManual(1714745229.0);
    Clock::tieToSteps(true);

    std::atomic<bool> done{false};
    std::atomic<int> backwards{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r) {
        readers.emplace_back([&] {
            std::int64_t lastWhole = 0;
            double lastPrecise = 0.0;
            while (!done.load()) {
                std::int64_t whole = Clock::nowSeconds();
                double precise = Clock::nowSecondsPrecise();
                std::tm t = Clock::localTime(whole);
                if (whole < lastWhole || precise < lastPrecise || t.tm_year != 124) ++backwards;
                lastWhole = whole;
                lastPrecise = precise;
            }
        });
    }
    for (int step = 0; step < 20000; ++step) Clock::onFrameStep(1.0 / 60);
    done = true;
    for (auto& reader : readers) reader.join();

    EXPECT_EQ(backwards.load(), 0);
    EXPECT_EQ(Clock::nowSeconds(), 1714745229 + 20000 / 60);
    Clock::useSystem();
    Clock::useSystemZone();
}

}  // namespace
