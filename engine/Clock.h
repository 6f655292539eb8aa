#pragma once
// The only clock the engine and the game read. Production reads the system
// clock; tests set it, advance it, or tie it to frame steps.

#include <cstdint>
#include <ctime>

namespace eng {

class Clock {
public:
    static std::int64_t nowSeconds();
    static double nowSecondsPrecise();
    // Broken-down local time of an epoch second, in the configured zone.
    static std::tm localTime(std::int64_t epochSeconds);
    // Zone offset east of UTC, in seconds (tests use 0).
    static void setZoneOffsetSeconds(int offset);

    // Test control: a manual clock replaces the system clock until `useSystem`.
    static void setManual(double epochSeconds);
    static void advance(double seconds);
    // While tied, every frame step advances the manual clock by its dt.
    static void tieToSteps(bool tied);
    static void useSystem();
    static bool isManual();

    // Called by the director once per frame step.
    static void onFrameStep(double dt);
};

}  // namespace eng
