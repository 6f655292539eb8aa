#include "engine/Clock.h"

#include <chrono>
#include <cmath>
#include <mutex>

#include <time.h>

namespace eng {
namespace {

// The manual clock keeps whole seconds apart from the fraction. Epoch times
// are near 1.7e9, where a double's step is 2.4e-7 s: adding 1/60 to such a
// number loses about 2.5e-7 s per frame, so sixty tied steps would fall short
// of a whole second. The fraction stays below 1 and keeps full precision.
//
// A carry happens once the fraction is within 1e-6 of a second, the same
// tolerance the engine's actions and timers use to call a time "reached":
// sixty steps of 1/60 sum to 0.9999999999999999, which must read as 1 s.
constexpr double kReachedEpsilon = 1e-6;

struct ClockState {
    std::mutex mutex;
    bool manual = false;
    bool tied = false;
    std::int64_t manualWhole = 0;
    double manualFraction = 0.0;
    // Moved only by time passing; never reset, so it never runs backwards
    // while the clock stays manual.
    double manualMonotonic = 0.0;
    bool fixedZone = false;
    int zoneOffset = 0;
};

ClockState& state() {
    static auto* s = new ClockState();
    return *s;
}

void normalise(ClockState& s) {
    double carry = std::floor(s.manualFraction + kReachedEpsilon);
    s.manualWhole += static_cast<std::int64_t>(carry);
    s.manualFraction -= carry;
}

void advanceLocked(ClockState& s, double seconds) {
    const double whole = std::trunc(seconds);
    s.manualWhole += static_cast<std::int64_t>(whole);
    s.manualFraction += seconds - whole;
    normalise(s);
}

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Days since 1970-01-01 to a proleptic Gregorian date (H. Hinnant's
// civil-from-days), so a fixed zone never depends on the C library's TZ.
void civilFromDays(std::int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const std::int64_t era = floorDiv(z, 146097);
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

bool isLeap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

std::tm brokenDown(std::int64_t localSeconds) {
    std::tm out{};
    const std::int64_t days = floorDiv(localSeconds, 86400);
    const std::int64_t secondsOfDay = localSeconds - days * 86400;
    int year = 0, month = 0, day = 0;
    civilFromDays(days, year, month, day);
    static const int kDaysBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    out.tm_year = year - 1900;
    out.tm_mon = month - 1;
    out.tm_mday = day;
    out.tm_hour = static_cast<int>(secondsOfDay / 3600);
    out.tm_min = static_cast<int>(secondsOfDay / 60 % 60);
    out.tm_sec = static_cast<int>(secondsOfDay % 60);
    // 1970-01-01 was a Thursday.
    out.tm_wday = static_cast<int>(((days % 7) + 11) % 7);
    out.tm_yday = kDaysBeforeMonth[month - 1] + day - 1 + (month > 2 && isLeap(year) ? 1 : 0);
    out.tm_isdst = 0;
    return out;
}

}  // namespace

std::int64_t Clock::nowSeconds() {
    {
        ClockState& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.manual) return s.manualWhole;
    }
    auto since = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::floor<std::chrono::seconds>(since).count();
}

double Clock::nowSecondsPrecise() {
    {
        ClockState& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.manual) return static_cast<double>(s.manualWhole) + s.manualFraction;
    }
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

double Clock::monotonicSeconds() {
    {
        ClockState& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.manual) return s.manualMonotonic;
    }
#ifdef CLOCK_BOOTTIME
    // Unlike the steady clock, this one goes on while the device is
    // suspended, so a home left asleep for an hour knows an hour passed.
    timespec now{};
    if (::clock_gettime(CLOCK_BOOTTIME, &now) == 0)
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
#endif
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::tm Clock::localTime(std::int64_t epochSeconds) {
    bool fixed = false;
    int offset = 0;
    {
        ClockState& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        fixed = s.fixedZone;
        offset = s.zoneOffset;
    }
    if (fixed) return brokenDown(epochSeconds + offset);
    std::time_t t = static_cast<std::time_t>(epochSeconds);
    std::tm out{};
    if (::localtime_r(&t, &out) == nullptr) return brokenDown(epochSeconds);
    return out;
}

void Clock::setZoneOffsetSeconds(int offset) {
    ClockState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.fixedZone = true;
    s.zoneOffset = offset;
}

void Clock::useSystemZone() {
    ClockState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.fixedZone = false;
    s.zoneOffset = 0;
}

void Clock::setManual(double epochSeconds) {
    if (!std::isfinite(epochSeconds)) return;
    ClockState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.manual = true;
    const double whole = std::floor(epochSeconds);
    s.manualWhole = static_cast<std::int64_t>(whole);
    s.manualFraction = epochSeconds - whole;
    normalise(s);
}

void Clock::advance(double seconds) {
    if (!std::isfinite(seconds)) return;
    ClockState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.manual) advanceLocked(s, seconds);
}

void Clock::elapse(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) return;
    ClockState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.manual) return;
    advanceLocked(s, seconds);
    s.manualMonotonic += seconds;
}

void Clock::tieToSteps(bool tied) {
    ClockState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.tied = tied;
}

bool Clock::isTiedToSteps() {
    ClockState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.tied;
}

void Clock::useSystem() {
    ClockState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.manual = false;
    s.tied = false;
    s.manualWhole = 0;
    s.manualFraction = 0.0;
}

bool Clock::isManual() {
    ClockState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.manual;
}

void Clock::onFrameStep(double dt) {
    if (!std::isfinite(dt)) return;
    ClockState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.manual || !s.tied) return;
    advanceLocked(s, dt);
    if (dt > 0) s.manualMonotonic += dt;
}

}  // namespace eng
