#pragma once
// Easing curves on progress t in [0, 1], and the actions that apply them to
// a timed action. Each curve maps 0 to 0 and 1 to 1.

#include "engine/Action.h"
#include "engine/Ref.h"

namespace eng {

namespace easing {
// t^rate
float in(float t, float rate);
// t^(1 / rate)
float out(float t, float rate);
// 1 - sqrt(1 - t^2)
float circleIn(float t);
// sqrt(1 - (t - 1)^2)
float circleOut(float t);
// With s = 1.70158 and u = t - 1: u^2 ((s + 1) u + s) + 1; overshoots past 1.
float backOut(float t);
// 0 at 0, 1 at 1, else 2^(-10 t) sin((t - p / 4) 2 pi / p) + 1.
float elasticOut(float t, float period = 0.3f);
}  // namespace easing

// Wraps a timed action and feeds its update an eased progress. The wrapper
// has the inner action's duration and starts and stops it with itself.
class EaseAction : public IntervalAction {
public:
    void start(Node* target) override;
    void stop() override;
    void update(float t) override;
    IntervalAction* inner() const { return inner_.get(); }
    // Takes the inner action (which must not be running) and its duration.
    bool initEase(IntervalAction* inner);

protected:
    virtual float ease(float t) const = 0;

private:
    RefPtr<IntervalAction> inner_;
};

class EaseIn : public EaseAction {
public:
    static EaseIn* create(IntervalAction* inner, float rate);
    EaseIn* clone() const override;

protected:
    float ease(float t) const override { return easing::in(t, rate_); }

private:
    float rate_ = 1;
};

class EaseOut : public EaseAction {
public:
    static EaseOut* create(IntervalAction* inner, float rate);
    EaseOut* clone() const override;

protected:
    float ease(float t) const override { return easing::out(t, rate_); }

private:
    float rate_ = 1;
};

class EaseCircleIn : public EaseAction {
public:
    static EaseCircleIn* create(IntervalAction* inner);
    EaseCircleIn* clone() const override;

protected:
    float ease(float t) const override { return easing::circleIn(t); }
};

class EaseCircleOut : public EaseAction {
public:
    static EaseCircleOut* create(IntervalAction* inner);
    EaseCircleOut* clone() const override;

protected:
    float ease(float t) const override { return easing::circleOut(t); }
};

class EaseBackOut : public EaseAction {
public:
    static EaseBackOut* create(IntervalAction* inner);
    EaseBackOut* clone() const override;

protected:
    float ease(float t) const override { return easing::backOut(t); }
};

class EaseElasticOut : public EaseAction {
public:
    static EaseElasticOut* create(IntervalAction* inner, float period = 0.3f);
    EaseElasticOut* clone() const override;

protected:
    float ease(float t) const override { return easing::elasticOut(t, period_); }

private:
    float period_ = 0.3f;
};

}  // namespace eng
