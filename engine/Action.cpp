#include "engine/Action.h"

#include <algorithm>
#include <cmath>

namespace eng {

void Action::start(Node* target) {
    target_ = target;
    ++runGeneration_;
}

void Action::stop() {
    target_ = nullptr;
    ++runGeneration_;
}

bool IntervalAction::initInterval(double durationSeconds) {
    setDurationSeconds(std::isfinite(durationSeconds) ? durationSeconds : 0);
    elapsed_ = 0;
    return true;
}

void IntervalAction::start(Node* target) {
    Action::start(target);
    elapsed_ = 0;
}

bool IntervalAction::advance(double dt, double& leftover) {
    leftover = 0;
    elapsed_ += dt;
    const double duration = durationSeconds();
    const bool reached = elapsed_ >= duration - kEpsilon;
    const unsigned generation = runGeneration();
    update(reached ? 1.0f : static_cast<float>(std::min(elapsed_ / duration, 1.0)));
    // A custom action that stopped (and maybe restarted) itself inside update
    // keeps its place; whatever it set up runs from the next step.
    if (runGeneration() != generation) return false;
    if (!reached) return false;
    leftover = std::max(0.0, elapsed_ - duration);
    return true;
}

bool InstantAction::advance(double dt, double& leftover) {
    leftover = dt;
    update(1.0f);
    return true;
}

}  // namespace eng
