#pragma once
// The base of every UI control: buttons, pictures, texts, bars, panels, edit
// boxes, sliders, check boxes, scroll and list views. A widget is a node with
// three switches (enabled, touch-enabled, swallows touches) and two
// listeners the game sets: a touch listener that hears every phase of a
// touch with the widget as sender, and a click listener that hears a release
// over the widget.
//
// Touches reach a widget through one single-touch listener attached to its
// node, so a widget takes its turn in the scene's front-to-back order like
// any other node, and the input dispatcher already skips it while it (or an
// ancestor) is hidden, paused or off stage. The listener is made the first
// time touch is switched on and lives as long as the widget.
//
// A touch is claimed when it goes down on a widget that is enabled, has touch
// on, is visible with all its ancestors, and the point is inside both the
// widget's world box (hitTest) and every clipping ancestor. A swallowing
// widget (the default) then hides the touch from everything behind it, so a
// window's mask keeps the map underneath from panning. While the finger
// moves, the widget looks pressed only while the finger is over it. The
// release gives Ended, then a click, when it lands over the widget, and
// Cancelled when it lands outside: a player can back out of a tap by sliding
// off the button.
//
// Scroll containers: a child's touch is also reported to every ancestor
// widget (nearest first) through interceptChildTouch, after the child has
// handled it. A scroll or list view watches those reports and, once the
// finger has travelled more than kScrollCancelDistance from where it went
// down, calls cancelTouchInProgress() on the child: the child hears
// Cancelled, drops its pressed look and fires nothing more for that touch,
// while its later moves and release keep being reported to the ancestors so
// the container can carry on scrolling. A row of a list can therefore never
// be tapped by a drag.

#include <cstddef>
#include <functional>

#include "engine/ClipsChildren.h"
#include "engine/Node.h"
#include "engine/Ref.h"
#include "engine/Touch.h"
#include "engine/Types.h"

namespace eng {

class SingleTouchListener;

namespace ui {

// The clip walk lives with the interface; widgets and containers use it by
// this name too.
using ::eng::isInsideClippingAncestors;

enum class TouchEventType { Began, Moved, Ended, Cancelled };

// Where a widget's picture comes from: a picture file (its own texture) or a
// frame of a sprite sheet in the sprite-frame cache.
enum class PictureSource { File, Frame };

class Widget : public Node {
public:
    using TouchCallback = std::function<void(Widget* sender, TouchEventType type)>;
    using ClickCallback = std::function<void(Widget* sender)>;

    // Finger travel, in design units, after which a scroll container takes a
    // touch away from the child it went down on.
    static constexpr float kScrollCancelDistance = 10.0f;

    // Construct-then-init; the constructor is public only for makeObject.
    Widget();
    static Widget* create();
    bool init() override;

    // ---- Switches ------------------------------------------------------------
    // A disabled widget claims no touch; subclasses show their disabled look.
    // Disabling during a touch cancels it.
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    // Off by default on the base widget, pictures, texts, bars and panels; on
    // by default on the controls (button, check box, slider, edit box, text
    // field). Switching off during a touch cancels it.
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    // On by default: a claimed touch reaches nothing behind the widget.
    void setSwallowTouches(bool swallows);
    bool swallowsTouches() const { return swallowTouches_; }
    // On by default: this widget's touches are reported to its ancestors'
    // interceptChildTouch.
    void setPropagateTouchEvents(bool propagate) { propagateTouchEvents_ = propagate; }
    bool propagatesTouchEvents() const { return propagateTouchEvents_; }

    // ---- Listeners -----------------------------------------------------------
    // Every phase of a claimed touch. A listener may remove or destroy the
    // widget; the widget stays alive until its handler returns.
    void setTouchCallback(TouchCallback callback) { touchCallback_ = std::move(callback); }
    // A release over the widget, right after the Ended touch event.
    void setClickCallback(ClickCallback callback) { clickCallback_ = std::move(callback); }

    // ---- Hit testing ---------------------------------------------------------
    // Whether a world point is on the widget itself: its content rectangle in
    // world space (edges in); an empty (0-sized) widget covers nothing.
    // Subclasses with a different touch area override.
    virtual bool hitTest(Vec2 worldPoint) const;
    // Everything a new touch needs to be claimed here: enabled, touch on,
    // visible with every ancestor, hitTest, and inside every clipping
    // ancestor. Pause and stage are the dispatcher's business.
    bool isTouchableAt(Vec2 worldPoint) const;
    // True when a widget above this one is disabled.
    bool hasDisabledAncestor() const;

    // ---- The touch in progress -----------------------------------------------
    // Pressed: a claimed touch is down and currently over the widget.
    bool isHighlighted() const { return highlighted_; }
    // A touch has been claimed and has not ended, been cancelled, or been
    // taken away by an ancestor.
    bool isTouchInProgress() const { return touchInProgress_; }
    // Design-unit points of the last touch: where it went down, last moved
    // and was released (or cancelled).
    Vec2 touchBeganPosition() const { return touchBeganPosition_; }
    Vec2 touchMovedPosition() const { return touchMovedPosition_; }
    Vec2 touchEndedPosition() const { return touchEndedPosition_; }
    // Releases over the widget so far (each one fired Ended and a click):
    // lets injection helpers and tests tell a tap that landed from one that
    // something in front swallowed.
    std::size_t clickCount() const { return clickCount_; }

    // Called by an ancestor scroll container (or by the widget itself when
    // disabled mid-touch): the touch in progress is cancelled as if the
    // system had cancelled it. The widget fires Cancelled, drops its pressed
    // look, and ignores the rest of that touch apart from reporting it to
    // ancestors. Does nothing when no touch is in progress.
    void cancelTouchInProgress();

protected:
    ~Widget() override;

    // Handlers of the claimed touch, for subclasses; an override calls the
    // base to keep the pressed look, the events and the click. onTouchBegan
    // runs only when isTouchableAt holds and answers whether to claim; the
    // others run only for the claimed touch while it has not been taken away.
    // The base began fires Began; the base ended fires Ended and the click,
    // or Cancelled when released outside. A cancel that comes from
    // cancelTouchInProgress after the touch object is gone passes none.
    virtual bool onTouchBegan(Touch* touch);
    virtual void onTouchMoved(Touch* touch);
    virtual void onTouchEnded(Touch* touch);
    virtual void onTouchCancelled(Touch* touch);

    // A descendant widget's touch, after the descendant handled it; nearest
    // ancestor first. `phase` is what the finger did, even when the child has
    // already been cancelled (moves and the release still come through).
    virtual void interceptChildTouch(Widget* sender, TouchEventType phase, Touch* touch) {}

    // The pressed look changed (isHighlighted tells which). Buttons swap
    // their pictures here.
    virtual void onHighlightChanged() {}
    // The enabled switch changed (isEnabled tells which).
    virtual void onEnabledChanged() {}

    // Entering the stage registers the touch listener again if the input
    // dispatcher was reset meanwhile. Leaving it ends the touch in progress
    // without events (the dispatcher stops delivering it), so the widget
    // never stays pressed. Overrides call the base.
    void onEnter() override;
    void onExit() override;

    void setHighlighted(bool highlighted);
    void fireTouchEvent(TouchEventType type);
    void fireClick();

private:
    void ensureListener();
    bool listenerBegan(Touch* touch);
    void listenerMoved(Touch* touch);
    void listenerFinished(Touch* touch, TouchEventType phase);
    void reportToAncestors(TouchEventType phase, Touch* touch);
    bool isClaimedTouch(Touch* touch) const;
    void forgetTouch();

    bool enabled_ = true;
    bool touchEnabled_ = false;
    bool swallowTouches_ = true;
    bool propagateTouchEvents_ = true;
    bool highlighted_ = false;

    // The claimed touch: claimed until the finger lifts or is cancelled; in
    // progress over the same span unless an ancestor took it away first.
    bool touchClaimed_ = false;
    bool touchInProgress_ = false;
    WeakRef<Touch> claimedTouch_;
    Vec2 touchBeganPosition_, touchMovedPosition_, touchEndedPosition_;
    std::size_t clickCount_ = 0;

    TouchCallback touchCallback_;
    ClickCallback clickCallback_;
    RefPtr<SingleTouchListener> listener_;
};

}  // namespace ui
}  // namespace eng
