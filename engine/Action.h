#pragma once
// Actions are reference-counted objects: the game may keep one, stop it by
// identity and run it again, which starts it over from the beginning.
//
// Timing, which replays and tests depend on:
// - start(target) runs at once when the action is run; its first advance is
//   the next action-manager step and counts that step's full dt;
// - elapsed grows by dt and progress = min(elapsed / duration, 1); once
//   elapsed >= duration - 1e-6 the action gets update(1) once and is stopped;
//   a zero duration completes on its first step;
// - a container (manager, sequence, repeat, parallel) calls stop() exactly
//   once for every start() it made.

#include <string>

#include "engine/Ref.h"

namespace eng {

class Node;

class Action : public Ref {
public:
    static constexpr int kNoTag = -1;
    static constexpr double kEpsilon = 1e-6;

    // A fresh, unstarted copy (pooled). Actions a container holds are cloned
    // with it.
    virtual Action* clone() const = 0;
    // The opposite motion, pooled; none when the action has no reverse.
    virtual Action* reverse() const { return nullptr; }

    // Reads start values from the target. Overrides call the base first.
    virtual void start(Node* target);
    // Overrides call the base last; the base forgets the target.
    virtual void stop();
    // Progress t in [0, 1] (eased actions may pass values outside it).
    virtual void update(float t) {}

    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    // The node it runs on; none when it is not started.
    Node* target() const { return target_; }
    bool isStarted() const { return target_ != nullptr; }
    double durationSeconds() const { return duration_; }

protected:
    Action() = default;

    // Moves the action on by dt seconds. Returns true when it has reached its
    // end; `leftover` is then the part of dt past the end (never negative).
    // The caller stops it afterwards.
    virtual bool advance(double dt, double& leftover) = 0;
    // Lets containers advance their children.
    static bool advanceChild(Action* child, double dt, double& leftover) {
        return child->advance(dt, leftover);
    }

    void setDurationSeconds(double seconds) { duration_ = seconds < 0 ? 0 : seconds; }
    // Grows on every start and stop, so a container can tell that a callback
    // it ran stopped or restarted it.
    unsigned runGeneration() const { return runGeneration_; }

private:
    friend class ActionManager;

    Node* target_ = nullptr;
    double duration_ = 0;
    int tag_ = kNoTag;
    unsigned runGeneration_ = 0;
    // The action manager's bookkeeping while it runs this action.
    void* managerEntry_ = nullptr;
};

// The base of timed actions, and of the game's own custom actions: override
// clone, reverse, start, update(t) and stop. A custom action may call
// initInterval while running to change its duration (elapsed starts over),
// and may stop and start itself inside update; it then keeps its place in
// the run order and continues from the next step.
class IntervalAction : public Action {
public:
    bool initInterval(double durationSeconds);
    void start(Node* target) override;
    double elapsedSeconds() const { return elapsed_; }

protected:
    bool advance(double dt, double& leftover) override;

private:
    double elapsed_ = 0;
};

// Actions that act once: they do their work in update(1) on their first
// advance and hand the whole dt on as leftover.
class InstantAction : public Action {
protected:
    bool advance(double dt, double& leftover) override;
};

}  // namespace eng
