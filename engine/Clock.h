#pragma once
// The only clock the engine and the game read. Production reads the system
// clock; tests set it, advance it, or tie it to frame steps so that two runs
// see the same times. Every function may be called from any thread.
//
// Two readings: the wall clock (epoch seconds), which the player, the time
// zone or the network may set forward or back at any moment, and the
// monotonic reading, which only ever moves on with time actually passed.
// Epoch readings are for dates and for comparing with the server's times;
// anything that measures how long it has been since something happened on
// this device measures it with the monotonic reading.

#include <cstdint>
#include <ctime>

namespace eng {

class Clock {
public:
    // Whole seconds since the epoch, rounded down.
    static std::int64_t nowSeconds();
    static double nowSecondsPrecise();
    // Broken-down local time of an epoch second, in the configured zone
    // (tm_year counts from 1900 and tm_mon from 0, as the C library's do).
    static std::tm localTime(std::int64_t epochSeconds);
    static std::tm localTimeNow() { return localTime(nowSeconds()); }
    // Seconds on a clock that never jumps: it counts time passed, the
    // device's sleep included, and no setting of the wall clock moves it.
    // Only differences mean anything, and only between readings taken while
    // the clock stayed manual or stayed the system's. With the manual clock
    // it moves with tied frame steps and `elapse`, never with `setManual`
    // or `advance`, which stand for the wall clock being set.
    static double monotonicSeconds();
    // Zone offset east of UTC, in seconds (tests use 0). Until it is set the
    // system's zone is used, daylight saving included.
    static void setZoneOffsetSeconds(int offset);
    static void useSystemZone();

    // Test control: a manual clock replaces the system clock until `useSystem`.
    static void setManual(double epochSeconds);
    static void advance(double seconds);
    // Time passes without frames, as while the app is in the background or
    // the device sleeps: the manual clock and the monotonic reading both
    // move on. Negative or non-finite amounts are ignored.
    static void elapse(double seconds);
    // While tied, every frame step advances the manual clock by its dt.
    // Tying affects only the manual clock; the system clock runs on its own.
    static void tieToSteps(bool tied);
    static bool isTiedToSteps();
    static void useSystem();
    static bool isManual();

    // Called by the director once per frame step.
    static void onFrameStep(double dt);
};

}  // namespace eng
