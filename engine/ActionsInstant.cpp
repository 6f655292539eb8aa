/*
 * Builds the one-shot actions: update ignores its progress argument and either changes the target
 * node or calls a stored function. The create functions return autoreleased objects, so a caller
 * that wants to keep one must retain it. A clone is a fresh object with a copy of the same
 * function, and Show and Hide reverse into each other.
 */
#include "engine/ActionsInstant.h"

#include "engine/Node.h"

namespace eng {

Show* Show::create() {
    return static_cast<Show*>((new Show())->autorelease());
}
Show* Show::clone() const {
    return create();
}
Action* Show::reverse() const {
    return Hide::create();
}
void Show::update(float) {
    target()->setVisible(true);
}

Hide* Hide::create() {
    return static_cast<Hide*>((new Hide())->autorelease());
}
Hide* Hide::clone() const {
    return create();
}
Action* Hide::reverse() const {
    return Show::create();
}
void Hide::update(float) {
    target()->setVisible(false);
}

Call* Call::create(std::function<void()> function) {
    auto* action = new Call();
    action->function_ = std::move(function);
    return static_cast<Call*>(action->autorelease());
}
Call* Call::clone() const {
    return create(function_);
}
void Call::update(float) {
    // Invoking an empty std::function throws, so an action created without a function simply does
    // nothing.
    if (function_) function_();
}

CallWithNode* CallWithNode::create(std::function<void(Node*)> function) {
    auto* action = new CallWithNode();
    action->function_ = std::move(function);
    return static_cast<CallWithNode*>(action->autorelease());
}
CallWithNode* CallWithNode::clone() const {
    return create(function_);
}
void CallWithNode::update(float) {
    if (function_) function_(target());
}

RemoveSelf* RemoveSelf::create() {
    return static_cast<RemoveSelf*>((new RemoveSelf())->autorelease());
}
RemoveSelf* RemoveSelf::clone() const {
    return create();
}
void RemoveSelf::update(float) {
    target()->removeFromParent(true);
}

}  // namespace eng
