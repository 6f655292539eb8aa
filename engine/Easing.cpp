/*
 * Bends the progress of a timed action before the action sees it. A wrapper's update passes its
 * progress through the subclass's curve and hands the result to the inner action, which is started
 * and stopped along with it. Each create goes through pooledEase, which attaches the inner action
 * and autoreleases the wrapper; clone takes the same path with a copied inner action.
 */
#include "engine/Easing.h"

#include <cmath>

#include "engine/Log.h"

namespace eng {

namespace easing {

float in(float t, float rate) {
    return std::pow(t, rate);
}

float out(float t, float rate) {
    return std::pow(t, 1.0f / rate);
}

float circleIn(float t) {
    return 1.0f - std::sqrt(1.0f - t * t);
}

float circleOut(float t) {
    const float u = t - 1.0f;
    return std::sqrt(1.0f - u * u);
}

float backOut(float t) {
    const float s = 1.70158f;
    const float u = t - 1.0f;
    // At t = 0.5, u is -0.5 and the bracket about 0.351, which gives about 1.088, already past the
    // end value.
    return u * u * ((s + 1.0f) * u + s) + 1.0f;
}

float elasticOut(float t, float period) {
    // The formula does not land exactly on 1: with period 0.3 it gives about 1.0005 at t = 1.
    if (t == 0.0f || t == 1.0f) return t;
    const float twoPi = 6.28318530717958647692f;
    return std::pow(2.0f, -10.0f * t) * std::sin((t - period / 4.0f) * twoPi / period) + 1.0f;
}

}  // namespace easing

namespace {

// Returns null when the inner action is refused, after releasing the new wrapper, so the caller
// has nothing to free.
template <class T>
T* pooledEase(T* action, IntervalAction* inner) {
    if (!action->initEase(inner)) {
        action->release();
        return nullptr;
    }
    return static_cast<T*>(action->autorelease());
}

// Yields null if the copy is not a timed action, which initEase then refuses.
IntervalAction* cloneInner(const IntervalAction* inner) {
    return dynamic_cast<IntervalAction*>(inner->clone());
}

}  // namespace

bool EaseAction::initEase(IntervalAction* inner) {
    if (!inner || inner->isStarted()) {
        Log::warn("actions", "ease: no action, or a running one");
        return false;
    }
    inner_ = inner;
    return initInterval(inner->durationSeconds());
}

void EaseAction::start(Node* target) {
    IntervalAction::start(target);
    inner_->start(target);
}

void EaseAction::stop() {
    if (inner_->isStarted()) inner_->stop();
    IntervalAction::stop();
}

void EaseAction::update(float t) {
    // The eased value can leave the range 0 to 1, so the inner action must cope with overshoot.
    inner_->update(ease(t));
}

EaseIn* EaseIn::create(IntervalAction* inner, float rate) {
    auto* action = new EaseIn();
    action->rate_ = rate;
    return pooledEase(action, inner);
}
// The inner action is copied too, since two wrappers sharing one would both start and stop it.
EaseIn* EaseIn::clone() const {
    return create(cloneInner(inner()), rate_);
}

EaseOut* EaseOut::create(IntervalAction* inner, float rate) {
    auto* action = new EaseOut();
    action->rate_ = rate;
    return pooledEase(action, inner);
}
EaseOut* EaseOut::clone() const {
    return create(cloneInner(inner()), rate_);
}

EaseCircleIn* EaseCircleIn::create(IntervalAction* inner) {
    return pooledEase(new EaseCircleIn(), inner);
}
EaseCircleIn* EaseCircleIn::clone() const {
    return create(cloneInner(inner()));
}

EaseCircleOut* EaseCircleOut::create(IntervalAction* inner) {
    return pooledEase(new EaseCircleOut(), inner);
}
EaseCircleOut* EaseCircleOut::clone() const {
    return create(cloneInner(inner()));
}

EaseBackOut* EaseBackOut::create(IntervalAction* inner) {
    return pooledEase(new EaseBackOut(), inner);
}
EaseBackOut* EaseBackOut::clone() const {
    return create(cloneInner(inner()));
}

EaseElasticOut* EaseElasticOut::create(IntervalAction* inner, float period) {
    auto* action = new EaseElasticOut();
    action->period_ = period;
    return pooledEase(action, inner);
}
// The period is passed on explicitly, or the copy would fall back to the default 0.3.
EaseElasticOut* EaseElasticOut::clone() const {
    return create(cloneInner(inner()), period_);
}

}  // namespace eng
