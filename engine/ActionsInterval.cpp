/*
 * Changes a node's properties over time. Typically create stores the duration and the goal in a
 * pooled object, start calls the base class and then captures the node's current values, and
 * update blends the two by the progress t and sets the result on the node. Since update reads what
 * start captured, start has to run first. Clones are rebuilt through create, so they carry the
 * settings but no start values. Actions that apply a relative change reverse by negating or
 * inverting it; the frame animation instead steps through a list of names and reverses the list.
 */
#include "engine/ActionsInterval.h"

#include <cmath>

#include "engine/Log.h"
#include "engine/Node.h"

namespace eng {
namespace {

template <class T>
T* pooled(T* action) {
    return static_cast<T*>(action->autorelease());
}

// Lands exactly on the end value at t = 1, which a + (b - a) * 1 does not
// always do in floats.
float lerp(float from, float to, float t) {
    return t == 1.0f ? to : from + (to - from) * t;
}

// Blends in float and clamps before the cast, because converting a float outside 0 to 255 to a
// byte is undefined; a t slightly outside 0 to 1 could produce one. From 0 to 255 at t = 0.5 gives
// 127.5, returned as 127.
std::uint8_t lerpByte(std::uint8_t from, std::uint8_t to, float t) {
    float value = lerp(static_cast<float>(from), static_cast<float>(to), t);
    if (value <= 0) return 0;
    if (value >= 255) return 255;
    return static_cast<std::uint8_t>(value);  // truncated
}

}  // namespace

// ---- MoveTo -------------------------------------------------------------------

MoveTo* MoveTo::create(double durationSeconds, Vec2 to) {
    auto* action = new MoveTo();
    action->initInterval(durationSeconds);
    // The zero depth is only a filler: withDepth_ stays false, so update never writes it to the
    // node.
    action->to_ = {to.x, to.y, 0};
    return pooled(action);
}

MoveTo* MoveTo::create(double durationSeconds, Vec3 to) {
    auto* action = new MoveTo();
    action->initInterval(durationSeconds);
    action->to_ = to;
    action->withDepth_ = true;
    return pooled(action);
}

MoveTo* MoveTo::clone() const {
    // A flat move has to go back through the Vec2 overload. Passing to_ as it is would pick the
    // Vec3 one, set withDepth_ and make the clone drag its node to depth 0.
    return withDepth_ ? create(durationSeconds(), to_) : create(durationSeconds(), Vec2{to_.x, to_.y});
}

void MoveTo::start(Node* target) {
    IntervalAction::start(target);
    from_ = {target->positionX(), target->positionY(), target->positionZ()};
}

void MoveTo::update(float t) {
    target()->setPosition(Vec2{lerp(from_.x, to_.x, t), lerp(from_.y, to_.y, t)});
    if (withDepth_) target()->setPositionZ(lerp(from_.z, to_.z, t));
}

// ---- MoveBy -------------------------------------------------------------------

MoveBy* MoveBy::create(double durationSeconds, Vec2 delta) {
    auto* action = new MoveBy();
    action->initInterval(durationSeconds);
    action->delta_ = delta;
    return pooled(action);
}

MoveBy* MoveBy::clone() const {
    return create(durationSeconds(), delta_);
}
MoveBy* MoveBy::reverse() const {
    return create(durationSeconds(), -delta_);
}

void MoveBy::start(Node* target) {
    IntervalAction::start(target);
    from_ = target->position();
}

void MoveBy::update(float t) {
    // Computed from the start position each time rather than added step by step, so rounding does
    // not pile up. It also means that a position set by other code during the move is overwritten
    // at the next update. From x = 10 with a delta of 100, t = 0.25 sets x to 35.
    target()->setPosition(from_ + delta_ * t);
}

// ---- BezierTo -----------------------------------------------------------------

BezierTo* BezierTo::create(double durationSeconds, Vec2 control1, Vec2 control2, Vec2 end) {
    auto* action = new BezierTo();
    action->initInterval(durationSeconds);
    action->control1_ = control1;
    action->control2_ = control2;
    action->end_ = end;
    return pooled(action);
}

BezierTo* BezierTo::clone() const {
    return create(durationSeconds(), control1_, control2_, end_);
}

void BezierTo::start(Node* target) {
    IntervalAction::start(target);
    from_ = target->position();
}

void BezierTo::update(float t) {
    const float u = 1.0f - t;
    // The four weights add up to 1 apart from rounding: at t = 0.5 they are 0.125, 0.375, 0.375
    // and 0.125. At t = 1, u is 0 and only w3 is left, so the node lands on end_ without a special
    // case.
    const float w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
    target()->setPosition(Vec2{w0 * from_.x + w1 * control1_.x + w2 * control2_.x + w3 * end_.x,
                               w0 * from_.y + w1 * control1_.y + w2 * control2_.y + w3 * end_.y});
}

// ---- ScaleTo / ScaleBy --------------------------------------------------------

namespace {

// The uniform setter when both axes agree, so subclasses that only override
// setScale(float) follow scale actions.
void applyScale(Node* node, float x, float y) {
    // Exact comparison is enough here: axes with equal start and equal goal go through the same
    // arithmetic and come out identical.
    if (x == y) {
        node->setScale(x);
        return;
    }
    node->setScaleX(x);
    node->setScaleY(y);
}

}  // namespace

ScaleTo* ScaleTo::create(double durationSeconds, float scale) {
    return create(durationSeconds, scale, scale);
}

ScaleTo* ScaleTo::create(double durationSeconds, float scaleX, float scaleY) {
    auto* action = new ScaleTo();
    action->initInterval(durationSeconds);
    action->toX_ = scaleX;
    action->toY_ = scaleY;
    return pooled(action);
}

ScaleTo* ScaleTo::clone() const {
    return create(durationSeconds(), toX_, toY_);
}

void ScaleTo::start(Node* target) {
    IntervalAction::start(target);
    fromX_ = target->scaleX();
    fromY_ = target->scaleY();
}

void ScaleTo::update(float t) {
    applyScale(target(), lerp(fromX_, toX_, t), lerp(fromY_, toY_, t));
}

ScaleBy* ScaleBy::create(double durationSeconds, float factor) {
    return create(durationSeconds, factor, factor);
}

ScaleBy* ScaleBy::create(double durationSeconds, float factorX, float factorY) {
    auto* action = new ScaleBy();
    action->initInterval(durationSeconds);
    action->factorX_ = factorX;
    action->factorY_ = factorY;
    return pooled(action);
}

ScaleBy* ScaleBy::clone() const {
    return create(durationSeconds(), factorX_, factorY_);
}

ScaleBy* ScaleBy::reverse() const {
    // A scale multiplied by zero cannot be multiplied back, and the division below would give
    // infinity, so callers must expect null. Otherwise factors 2 and 0.5 reverse to 0.5 and 2.
    if (factorX_ == 0 || factorY_ == 0) return nullptr;
    return create(durationSeconds(), 1.0f / factorX_, 1.0f / factorY_);
}

void ScaleBy::start(Node* target) {
    IntervalAction::start(target);
    fromX_ = target->scaleX();
    fromY_ = target->scaleY();
}

void ScaleBy::update(float t) {
    // The goal is the start scale times the factor, so a node at 1.5 with factor 2 passes 2.25
    // halfway and ends at 3.
    applyScale(target(), lerp(fromX_, fromX_ * factorX_, t), lerp(fromY_, fromY_ * factorY_, t));
}

// ---- Rotations ------------------------------------------------------------------

RotateTo* RotateTo::create(double durationSeconds, float degrees) {
    auto* action = new RotateTo();
    action->initInterval(durationSeconds);
    action->to_ = degrees;
    return pooled(action);
}

RotateTo* RotateTo::clone() const {
    return create(durationSeconds(), to_);
}

void RotateTo::start(Node* target) {
    IntervalAction::start(target);
    from_ = target->rotation();
}

void RotateTo::update(float t) {
    target()->setRotation(lerp(from_, to_, t));
}

RotateBy* RotateBy::create(double durationSeconds, float degrees) {
    auto* action = new RotateBy();
    action->initInterval(durationSeconds);
    action->delta_ = degrees;
    return pooled(action);
}

RotateBy* RotateBy::clone() const {
    return create(durationSeconds(), delta_);
}
RotateBy* RotateBy::reverse() const {
    return create(durationSeconds(), -delta_);
}

void RotateBy::start(Node* target) {
    IntervalAction::start(target);
    from_ = target->rotation();
}

void RotateBy::update(float t) {
    // The angle is not wrapped here: a turn of 20 from 350 is set as 370 at the end.
    target()->setRotation(from_ + delta_ * t);
}

RotateTo3D* RotateTo3D::create(double durationSeconds, Vec3 degrees) {
    auto* action = new RotateTo3D();
    action->initInterval(durationSeconds);
    action->to_ = degrees;
    return pooled(action);
}

RotateTo3D* RotateTo3D::clone() const {
    return create(durationSeconds(), to_);
}

void RotateTo3D::start(Node* target) {
    IntervalAction::start(target);
    from_ = target->rotation3D();
}

void RotateTo3D::update(float t) {
    target()->setRotation3D(Vec3{lerp(from_.x, to_.x, t), lerp(from_.y, to_.y, t), lerp(from_.z, to_.z, t)});
}

// ---- Colour and opacity ---------------------------------------------------------

TintTo* TintTo::create(double durationSeconds, Color3B color) {
    auto* action = new TintTo();
    action->initInterval(durationSeconds);
    action->to_ = color;
    return pooled(action);
}

TintTo* TintTo::clone() const {
    return create(durationSeconds(), to_);
}

void TintTo::start(Node* target) {
    IntervalAction::start(target);
    from_ = target->color();
}

void TintTo::update(float t) {
    target()->setColor(
        Color3B{lerpByte(from_.r, to_.r, t), lerpByte(from_.g, to_.g, t), lerpByte(from_.b, to_.b, t)});
}

FadeTo* FadeTo::create(double durationSeconds, std::uint8_t opacity) {
    auto* action = new FadeTo();
    action->initInterval(durationSeconds);
    action->to_ = opacity;
    return pooled(action);
}

FadeTo* FadeTo::clone() const {
    return create(durationSeconds(), to_);
}

void FadeTo::start(Node* target) {
    IntervalAction::start(target);
    from_ = target->opacity();
}

void FadeTo::update(float t) {
    target()->setOpacity(lerpByte(from_, to_, t));
}

FadeIn* FadeIn::create(double durationSeconds) {
    auto* action = new FadeIn();
    action->initInterval(durationSeconds);
    action->to_ = 255;
    return pooled(action);
}

// Overridden so that the copy is a FadeIn again and keeps the reverse below, which a plain FadeTo
// copy would lose.
FadeIn* FadeIn::clone() const {
    return create(durationSeconds());
}
// Reverses the direction, not the exact change: a node faded in from opacity 100 goes down to 0
// afterwards, not back to 100.
FadeTo* FadeIn::reverse() const {
    return FadeOut::create(durationSeconds());
}

FadeOut* FadeOut::create(double durationSeconds) {
    auto* action = new FadeOut();
    action->initInterval(durationSeconds);
    action->to_ = 0;
    return pooled(action);
}

FadeOut* FadeOut::clone() const {
    return create(durationSeconds());
}
FadeTo* FadeOut::reverse() const {
    return FadeIn::create(durationSeconds());
}

// ---- Delay ------------------------------------------------------------------------

Delay* Delay::create(double durationSeconds) {
    auto* action = new Delay();
    action->initInterval(durationSeconds);
    return pooled(action);
}

Delay* Delay::clone() const {
    return create(durationSeconds());
}
// A wait is the same in both directions; returning one keeps a sequence with pauses in it
// reversible.
Delay* Delay::reverse() const {
    return create(durationSeconds());
}

// ---- FrameAnimation -----------------------------------------------------------------

FrameAnimation* FrameAnimation::create(std::vector<std::string> frameNames, double delayPerFrameSeconds) {
    return create(std::make_shared<const std::vector<std::string>>(std::move(frameNames)),
                  delayPerFrameSeconds);
}

FrameAnimation* FrameAnimation::create(SharedFrames frameNames, double delayPerFrameSeconds) {
    // A null list becomes an empty one, which lets the other methods dereference frames_ without a
    // check.
    if (!frameNames) frameNames = std::make_shared<const std::vector<std::string>>();
    auto* action = new FrameAnimation();
    // A NaN, infinite, zero or negative delay becomes 0. The duration is then 0 too, and update
    // goes straight to the last frame instead of dividing by the delay.
    double delay =
        (std::isfinite(delayPerFrameSeconds) && delayPerFrameSeconds > 0) ? delayPerFrameSeconds : 0;
    action->initInterval(delay * static_cast<double>(frameNames->size()));
    action->frames_ = std::move(frameNames);
    action->delayPerFrame_ = delay;
    return pooled(action);
}

FrameAnimation* FrameAnimation::clone() const {
    // Copies the shared pointer, not the names, so clones of one animation use a single list.
    return create(frames_, delayPerFrame_);
}

FrameAnimation* FrameAnimation::reverse() const {
    // Needs its own list in the opposite order, so unlike a clone it copies each name.
    return create(std::vector<std::string>(frames_->rbegin(), frames_->rend()), delayPerFrame_);
}

void FrameAnimation::start(Node* target) {
    IntervalAction::start(target);
    // Null when the node does not implement FrameTarget; update then returns early. The pointer is
    // borrowed from the node and dropped again in stop.
    frameTarget_ = dynamic_cast<FrameTarget*>(target);
    // Cleared before show(0), or a second run whose last shown index was 0 would skip its first
    // frame.
    anyShown_ = false;
    if (!frameTarget_) {
        Log::warn("actions", "frame animation on \"" + target->name() + "\", which cannot show frames");
        return;
    }
    show(0);
}

void FrameAnimation::update(float t) {
    if (!frameTarget_ || frames_->empty()) return;
    // The last frame is the default: it covers t = 1, a zero delay and an index computed past the
    // end. The empty list was ruled out above, so the subtraction cannot wrap.
    std::size_t index = frames_->size() - 1;
    if (t < 1.0f && delayPerFrame_ > 0) {
        // Frame k from k x delay, with the same 1e-6 as every other "reached".
        double elapsed = static_cast<double>(t) * durationSeconds();
        // With four frames of 0.1 s, t = 0.5 gives 0.2 s elapsed and frame 2. Without the epsilon,
        // rounding just below 2 would leave frame 1 up for another step.
        double k = std::floor((elapsed + kEpsilon) / delayPerFrame_);
        // Compared as doubles before the cast, since converting a negative or oversized double to
        // size_t is undefined.
        if (k < static_cast<double>(index)) index = k < 0 ? 0 : static_cast<std::size_t>(k);
    }
    show(index);
}

void FrameAnimation::stop() {
    frameTarget_ = nullptr;
    IntervalAction::stop();
}

void FrameAnimation::show(std::size_t index) {
    // A frame usually lasts for several updates, and this passes it to the target only once. The
    // empty check matters for start, which calls show(0) without looking at the list.
    if (frames_->empty() || (anyShown_ && shown_ == index)) return;
    shown_ = index;
    anyShown_ = true;
    frameTarget_->showFrame((*frames_)[index]);
}

}  // namespace eng
