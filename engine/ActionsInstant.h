#pragma once
// Actions that act once, on their first advance: alone, on the action-manager
// step after they are run; inside a sequence, on the step its time comes.

#include <functional>

#include "engine/Action.h"

namespace eng {

class Show : public InstantAction {
public:
    static Show* create();
    Show* clone() const override;
    Action* reverse() const override;
    void update(float t) override;
};

class Hide : public InstantAction {
public:
    static Hide* create();
    Hide* clone() const override;
    Action* reverse() const override;
    void update(float t) override;
};

// Calls a function. The function may remove its own node or stop any action;
// both stay alive until the frame step ends.
class Call : public InstantAction {
public:
    static Call* create(std::function<void()> function);
    Call* clone() const override;
    void update(float t) override;

private:
    std::function<void()> function_;
};

// Calls a function with the node the action runs on.
class CallWithNode : public InstantAction {
public:
    static CallWithNode* create(std::function<void(Node*)> function);
    CallWithNode* clone() const override;
    void update(float t) override;

private:
    std::function<void(Node*)> function_;
};

// Removes the node from its parent, with clean-up (which also stops the
// action that removes it).
class RemoveSelf : public InstantAction {
public:
    static RemoveSelf* create();
    RemoveSelf* clone() const override;
    void update(float t) override;
};

}  // namespace eng
