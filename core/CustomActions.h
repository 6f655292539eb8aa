#pragma once
// Two timed actions the stock ones do not offer, and the random number they
// draw from.
//
// MoveAction flies a node (a bullet, a rocket) onto a game object that may
// itself be moving. Whenever the object's aim point moves during the flight,
// the action starts over from where the node is, with a duration scaled to
// the distance left, so the projectile keeps its apparent speed. Movement
// that something else gives the node meanwhile (a wobble, a parent's drift)
// is added to the path, not fought.
//
// ActionShake jolts a node around where it stood (a building hit in battle,
// the map on an impact) and puts it back when it stops. Its offsets are
// decoration only, drawn from the cosmetic random source, never from the
// battle's.

#include "core/IGameObj.h"
#include "engine/Action.h"
#include "engine/Node.h"
#include "engine/Ref.h"
#include "engine/Types.h"

// A uniform random float in [a, b); a == b gives a. Each call seeds a new
// generator from the engine's cosmetic seed source.
float fgRangeRand(float a, float b);

class MoveAction : public eng::IntervalAction {
public:
    // The aim is the object's picture centre: half its tile height (44 units
    // a tile up the picture) above its iso location.
    static constexpr float kAimUnitsPerTile = 44;

    // Autoreleased. The node is the one that flies (normally the node the
    // action runs on); the target may be destroyed during the flight, and the
    // node then finishes at the last aim point.
    static MoveAction* create(float duration, eng::Node* node, IGameObj* target);
    // A re-initialisation keeps the first node and target and the first
    // duration and distance, which set the speed.
    bool initWithDuration(float duration, eng::Node* node, IGameObj* target);

    MoveAction* clone() const override;
    // None: a homing flight has no way back.
    MoveAction* reverse() const override { return nullptr; }
    void start(eng::Node* target) override;
    void update(float t) override;

    eng::Vec2 aimPoint() const { return aim_; }
    float initialDuration() const { return initialDuration_; }
    float initialDistance() const { return initialDistance_; }

    static eng::Vec2 aimPointOf(IGameObj* target);

private:
    // The node that flies: the one given, else the one the action runs on.
    eng::Node* flyingNode() const;

    eng::WeakRef<eng::Node> node_;
    eng::WeakRef<IGameObj> target_;
    bool hasTarget_ = false;
    eng::Vec2 running_;
    eng::Vec2 lastSet_;
    eng::Vec2 aim_;
    eng::Vec2 delta_;
    // Where the flight (re)started; the arrival is computed from it so the
    // node lands exactly on the aim point when nothing else moved it.
    eng::Vec2 startedAt_;
    float initialDuration_ = 0;
    float initialDistance_ = 0;
    bool firstInit_ = true;
};

class ActionShake : public eng::IntervalAction {
public:
    // Autoreleased.
    static ActionShake* actionWithDuration(float duration, float strengthX, float strengthY);
    // The same strength on both axes.
    static ActionShake* actionWithDuration(float duration, float strength);
    bool initWithDuration(float duration, float strengthX, float strengthY);

    ActionShake* clone() const override;
    ActionShake* reverse() const override { return nullptr; }
    void start(eng::Node* target) override;
    void update(float t) override;
    // Puts the node back where it stood when the shake started.
    void stop() override;

    float strengthX() const { return strengthX_; }
    float strengthY() const { return strengthY_; }

private:
    eng::Vec2 startPosition_;
    float strengthX_ = 0;
    float strengthY_ = 0;
};
