#pragma once
// Actions made of actions. The children are retained by their container and
// cloned with it. Time flows through them as a timeline: a step that passes
// a child's end completes it and hands what is left of dt to the next one,
// so a chain of short actions keeps its total length at any frame rate.

#include <initializer_list>
#include <vector>

#include "engine/Action.h"
#include "engine/Ref.h"

namespace eng {

// Runs its children one after another. Each step completes every child whose
// end has passed, in order (instant children fire when their time comes),
// then advances the current child by the remainder. A stopped sequence never
// runs the children it had not reached.
class Sequence : public Action {
public:
    // Null entries are skipped; none when no action is left.
    static Sequence* create(std::initializer_list<Action*> actions);
    static Sequence* create(const std::vector<Action*>& actions);
    Sequence* clone() const override;
    // The children reversed, in reverse order; none if one has no reverse.
    Sequence* reverse() const override;
    void start(Node* target) override;
    void stop() override;

protected:
    bool advance(double dt, double& leftover) override;

private:
    std::vector<RefPtr<Action>> actions_;
    std::size_t current_ = 0;
    bool currentStarted_ = false;
};

// Runs its children side by side; it lasts as long as its longest child.
class Parallel : public Action {
public:
    static Parallel* create(std::initializer_list<Action*> actions);
    static Parallel* create(const std::vector<Action*>& actions);
    Parallel* clone() const override;
    Parallel* reverse() const override;
    void start(Node* target) override;
    void stop() override;

protected:
    bool advance(double dt, double& leftover) override;

private:
    std::vector<RefPtr<Action>> actions_;
    std::vector<bool> running_;
};

// Runs its child again and again; time left over at the end of a loop flows
// into the next one. A child of zero length loops once per step.
class RepeatForever : public Action {
public:
    static RepeatForever* create(Action* action);
    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;
    void start(Node* target) override;
    void stop() override;
    Action* inner() const { return action_.get(); }

protected:
    bool advance(double dt, double& leftover) override;

private:
    RefPtr<Action> action_;
    bool innerStarted_ = false;
};

}  // namespace eng
