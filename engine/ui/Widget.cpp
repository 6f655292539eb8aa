#include "engine/ui/Widget.h"

#include "engine/InputDispatcher.h"
#include "engine/InputListener.h"
#include "engine/Touch.h"

namespace eng::ui {

Widget::Widget() = default;

Widget::~Widget() {
    if (listener_) InputDispatcher::instance().removeListener(listener_.get());
}

Widget* Widget::create() {
    return makeObject<Widget>();
}

bool Widget::init() {
    return Node::init();
}

void Widget::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (!enabled_) cancelTouchInProgress();
    onEnabledChanged();
}

void Widget::setTouchEnabled(bool enabled) {
    if (touchEnabled_ == enabled) return;
    touchEnabled_ = enabled;
    if (touchEnabled_) {
        ensureListener();
    } else {
        cancelTouchInProgress();
    }
    if (listener_) listener_->setEnabled(touchEnabled_);
}

void Widget::setSwallowTouches(bool swallows) {
    swallowTouches_ = swallows;
    if (listener_) listener_->setSwallowsTouches(swallows);
}

bool Widget::hitTest(Vec2 worldPoint) const {
    // An empty widget (a missing picture) covers no point, not even the one
    // its edges meet at.
    const Size size = contentSize();
    if (size.width <= 0 || size.height <= 0) return false;
    return containsWorldPoint(worldPoint);
}

bool Widget::isTouchableAt(Vec2 worldPoint) const {
    return enabled_ && touchEnabled_ && isVisibleInTree() && !hasDisabledAncestor() && hitTest(worldPoint) &&
           isInsideClippingAncestors(this, worldPoint);
}

// Pages disable a whole container (a list of cards during an effect) and
// expect every widget in it to stop reacting.
bool Widget::hasDisabledAncestor() const {
    for (const Node* n = parent(); n; n = n->parent()) {
        if (auto* w = dynamic_cast<const Widget*>(n); w && !w->isEnabled()) return true;
    }
    return false;
}

void Widget::cancelTouchInProgress() {
    if (!touchInProgress_) return;
    Touch* touch = claimedTouch_.get();
    RefPtr<Widget> keep(this);
    touchInProgress_ = false;
    if (touch) touchEndedPosition_ = touch->location();
    onTouchCancelled(touch);
}

void Widget::onEnter() {
    if (touchEnabled_) ensureListener();
}

void Widget::onExit() {
    forgetTouch();
    setHighlighted(false);
}

bool Widget::onTouchBegan(Touch*) {
    setHighlighted(true);
    fireTouchEvent(TouchEventType::Began);
    return true;
}

void Widget::onTouchMoved(Touch* touch) {
    // Pressed only while over the widget: sliding off shows the player the
    // release would not count.
    setHighlighted(isTouchableAt(touch->location()));
    fireTouchEvent(TouchEventType::Moved);
}

void Widget::onTouchEnded(Touch* touch) {
    const bool over = isTouchableAt(touch->location());
    setHighlighted(false);
    if (!over) {
        fireTouchEvent(TouchEventType::Cancelled);
        return;
    }
    ++clickCount_;
    fireTouchEvent(TouchEventType::Ended);
    fireClick();
}

void Widget::onTouchCancelled(Touch*) {
    setHighlighted(false);
    fireTouchEvent(TouchEventType::Cancelled);
}

void Widget::setHighlighted(bool highlighted) {
    if (highlighted_ == highlighted) return;
    highlighted_ = highlighted;
    onHighlightChanged();
}

void Widget::fireTouchEvent(TouchEventType type) {
    // Copied: the listener may replace itself.
    auto callback = touchCallback_;
    if (callback) callback(this, type);
}

void Widget::fireClick() {
    auto callback = clickCallback_;
    if (callback) callback(this);
}

void Widget::ensureListener() {
    if (listener_) {
        if (!listener_->isRegistered())
            InputDispatcher::instance().addSceneGraphListener(listener_.get(), this);
        return;
    }
    auto* listener = SingleTouchListener::create();
    listener->setSwallowsTouches(swallowTouches_);
    // The dispatcher skips listeners of destroyed nodes, and the widget
    // removes its listener when destroyed, so `this` is never reached dead.
    listener->onTouchBegan = [this](Touch* t) { return listenerBegan(t); };
    listener->onTouchMoved = [this](Touch* t) { listenerMoved(t); };
    listener->onTouchEnded = [this](Touch* t) { listenerFinished(t, TouchEventType::Ended); };
    listener->onTouchCancelled = [this](Touch* t) { listenerFinished(t, TouchEventType::Cancelled); };
    listener_ = listener;
    InputDispatcher::instance().addSceneGraphListener(listener, this);
}

bool Widget::isClaimedTouch(Touch* touch) const {
    return touchClaimed_ && claimedTouch_.get() == touch;
}

void Widget::forgetTouch() {
    touchClaimed_ = false;
    touchInProgress_ = false;
    claimedTouch_ = WeakRef<Touch>();
}

bool Widget::listenerBegan(Touch* touch) {
    // A touch that ended while the widget was off stage never reported its
    // end here; a claim whose touch is no longer down is stale.
    if (touchClaimed_) {
        Touch* old = claimedTouch_.get();
        if (old && InputDispatcher::instance().activeTouch(old->id()) == old) return false;
        forgetTouch();
        setHighlighted(false);
    }
    const Vec2 point = touch->location();
    if (!isTouchableAt(point)) return false;
    RefPtr<Widget> keep(this);
    touchClaimed_ = true;
    touchInProgress_ = true;
    claimedTouch_ = WeakRef<Touch>(touch);
    touchBeganPosition_ = touchMovedPosition_ = touchEndedPosition_ = point;
    if (!onTouchBegan(touch)) {
        forgetTouch();
        setHighlighted(false);
        return false;
    }
    reportToAncestors(TouchEventType::Began, touch);
    return true;
}

void Widget::listenerMoved(Touch* touch) {
    if (!isClaimedTouch(touch)) return;
    RefPtr<Widget> keep(this);
    if (touchInProgress_) {
        touchMovedPosition_ = touch->location();
        onTouchMoved(touch);
    }
    reportToAncestors(TouchEventType::Moved, touch);
}

// A lift and a system cancel end the claim alike; only the handler the
// widget hears differs.
void Widget::listenerFinished(Touch* touch, TouchEventType phase) {
    if (!isClaimedTouch(touch)) return;
    RefPtr<Widget> keep(this);
    const bool inProgress = touchInProgress_;
    forgetTouch();
    if (inProgress) {
        touchEndedPosition_ = touch->location();
        if (phase == TouchEventType::Ended) {
            onTouchEnded(touch);
        } else {
            onTouchCancelled(touch);
        }
    }
    reportToAncestors(phase, touch);
}

void Widget::reportToAncestors(TouchEventType phase, Touch* touch) {
    if (!propagateTouchEvents_) return;
    // Collected first and held: an ancestor's handler may change the tree.
    std::vector<RefPtr<Widget>> ancestors;
    for (Node* up = parent(); up; up = up->parent()) {
        if (auto* w = dynamic_cast<Widget*>(up)) ancestors.emplace_back(w);
    }
    for (auto& ancestor : ancestors) ancestor->interceptChildTouch(this, phase, touch);
}

}  // namespace eng::ui
