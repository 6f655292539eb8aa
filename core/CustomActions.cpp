#include "core/CustomActions.h"

#include <cmath>

#include "engine/Random.h"

namespace {

double distanceBetween(eng::Vec2 a, eng::Vec2 b) {
    const double dx = static_cast<double>(a.x) - static_cast<double>(b.x);
    const double dy = static_cast<double>(a.y) - static_cast<double>(b.y);
    return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

float fgRangeRand(float a, float b) {
    // Each draw seeds a fresh MT19937 (624 words of state); a shake makes
    // only two draws a frame, for a fraction of a second.
    eng::RandomEngine engine = eng::Random::makeEngine(eng::RandomUse::Cosmetic);
    const float value = engine.canonicalFloat() * (b - a) + a;
    // The product can round up onto b; the range is open there.
    if (a < b && value >= b) return std::nextafter(b, a);
    return value;
}

// ---- MoveAction -----------------------------------------------------------------

MoveAction* MoveAction::create(float duration, eng::Node* node, IGameObj* target) {
    auto* action = new MoveAction();
    if (!action->initWithDuration(duration, node, target)) {
        action->release();
        return nullptr;
    }
    action->autorelease();
    return action;
}

eng::Vec2 MoveAction::aimPointOf(IGameObj* target) {
    const eng::Vec2 iso = target->getIsoLocation();
    return eng::Vec2(iso.x, iso.y + target->getSize().y * 0.5f * kAimUnitsPerTile);
}

bool MoveAction::initWithDuration(float duration, eng::Node* node, IGameObj* target) {
    if (!initInterval(duration)) return false;
    if (firstInit_) {
        node_ = node;
        target_ = target;
    }
    // A target that is gone leaves the aim where it was last seen.
    if (IGameObj* object = target_.get()) aim_ = aimPointOf(object);
    if (firstInit_) {
        firstInit_ = false;
        initialDuration_ = duration;
        eng::Node* flying = node_.get();
        initialDistance_ = flying ? static_cast<float>(distanceBetween(flying->position(), aim_)) : 0.0f;
    }
    return true;
}

MoveAction* MoveAction::clone() const {
    return create(static_cast<float>(durationSeconds()), node_.get(), target_.get());
}

eng::Node* MoveAction::flyingNode() const {
    if (eng::Node* node = node_.get()) return node;
    return target();
}

void MoveAction::start(eng::Node* target) {
    IntervalAction::start(target);
    eng::Node* node = flyingNode();
    const eng::Vec2 from = node ? node->position() : eng::Vec2();
    running_ = from;
    lastSet_ = from;
    startedAt_ = from;
    delta_ = aim_ - from;
}

void MoveAction::update(float t) {
    eng::Node* node = flyingNode();
    if (!node) return;
    running_ += node->position() - lastSet_;

    IGameObj* object = target_.get();
    const eng::Vec2 aimNow = object ? aimPointOf(object) : aim_;
    if (aimNow != aim_) {
        // Start over towards the new point. The first flight's duration per
        // unit of distance keeps the speed; a flight that began on its aim
        // point has no such ratio and takes its first duration again.
        eng::Node* runsOn = target();
        stop();
        const double left = distanceBetween(node->position(), aimNow);
        const float duration = initialDistance_ > 0
                                   ? static_cast<float>(left / initialDistance_ * initialDuration_)
                                   : initialDuration_;
        initWithDuration(duration, node, object);
        if (runsOn) start(runsOn);
        return;
    }

    // At the end the node stands exactly on the aim point, plus whatever
    // else moved it meanwhile.
    const eng::Vec2 at = t >= 1.0f ? aim_ + (running_ - startedAt_) : running_ + delta_ * t;
    node->setPosition(at);
    lastSet_ = at;
}

// ---- ActionShake ----------------------------------------------------------------

ActionShake* ActionShake::actionWithDuration(float duration, float strengthX, float strengthY) {
    auto* action = new ActionShake();
    if (!action->initWithDuration(duration, strengthX, strengthY)) {
        action->release();
        return nullptr;
    }
    action->autorelease();
    return action;
}

ActionShake* ActionShake::actionWithDuration(float duration, float strength) {
    return actionWithDuration(duration, strength, strength);
}

bool ActionShake::initWithDuration(float duration, float strengthX, float strengthY) {
    if (!initInterval(duration)) return false;
    strengthX_ = strengthX;
    strengthY_ = strengthY;
    return true;
}

ActionShake* ActionShake::clone() const {
    return actionWithDuration(static_cast<float>(durationSeconds()), strengthX_, strengthY_);
}

void ActionShake::start(eng::Node* target) {
    IntervalAction::start(target);
    startPosition_ = target->position();
}

void ActionShake::update(float) {
    // Two draws in a fixed order, x first.
    const float dx = fgRangeRand(-strengthX_, strengthX_);
    const float dy = fgRangeRand(-strengthY_, strengthY_);
    target()->setPosition(startPosition_ + eng::Vec2(dx, dy));
}

void ActionShake::stop() {
    if (eng::Node* node = target()) node->setPosition(startPosition_);
    IntervalAction::stop();
}
