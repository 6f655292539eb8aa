#include "combat/FixedStep.h"

#include <algorithm>
#include <cmath>

namespace {
// Frame times are floats added up in doubles: 60 frames of (float) 1/60 s
// fall a hair short of one second. A step within this much of being whole
// counts as whole, so rounding never shifts a step into the next frame.
constexpr double kStepTolerance = 1e-7;
}  // namespace

int FixedStep::advance(double frameSeconds) {
    if (!std::isfinite(frameSeconds) || frameSeconds <= 0) return 0;
    accumulated_ += std::min(frameSeconds, kMaxFrameSeconds);
    int steps = 0;
    while (accumulated_ + kStepTolerance >= kStepSeconds) {
        accumulated_ = std::max(0.0, accumulated_ - kStepSeconds);
        ++steps;
    }
    ticks_ += steps;
    return steps;
}

void FixedStep::reset() {
    accumulated_ = 0;
    ticks_ = 0;
}
