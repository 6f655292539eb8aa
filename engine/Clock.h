#pragma once
// The only clock the engine and the game read. Production reads the system
// clock; tests set it, advance it, or tie it to frame steps so that two runs
// see the same times. Every function may be called from any thread.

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
    // Zone offset east of UTC, in seconds (tests use 0). Until it is set the
    // system's zone is used, daylight saving included.
    static void setZoneOffsetSeconds(int offset);
    static void useSystemZone();

    // Test control: a manual clock replaces the system clock until `useSystem`.
    static void setManual(double epochSeconds);
    static void advance(double seconds);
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
