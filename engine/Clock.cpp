// Provisional body; the full clock replaces it.
#include "engine/Clock.h"

#include <chrono>

namespace eng {
std::int64_t Clock::nowSeconds() { return static_cast<std::int64_t>(nowSecondsPrecise()); }
double Clock::nowSecondsPrecise() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}
std::tm Clock::localTime(std::int64_t) { return {}; }
void Clock::setZoneOffsetSeconds(int) {}
void Clock::setManual(double) {}
void Clock::advance(double) {}
void Clock::tieToSteps(bool) {}
void Clock::useSystem() {}
bool Clock::isManual() { return false; }
void Clock::onFrameStep(double) {}
}  // namespace eng
