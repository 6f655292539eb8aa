#pragma once
// A window onto content larger than itself: the card strip of the unit
// page, the rows of the chat, the tiles of the shop. The view is the
// widget's own content size; the content lives in an inner container (a
// plain node, anchor (0, 0)) that moves under the view as the player drags
// or as the game scrolls it to an edge.
//
// Geometry, in the view's own space (origin bottom-left of the view):
// - the inner container is never smaller than the view (a smaller size is
//   raised to the view's), so "the top" and "the bottom" always exist;
// - at rest its position x lies in [view w - inner w, 0] and y in
//   [view h - inner h, 0]: y = 0 shows the bottom of the content, x = 0 its
//   left edge;
// - when the inner or the view size changes, the content's top-left corner
//   is put at the view's top-left corner, so a text shorter than the view
//   starts at its top and a longer one scrolls down from there.
//
// Children added to the scroll view go into the inner container: addChild,
// removeChild, childByName and the rest below are the content's. The
// container itself is innerContainer(). These hide the node's own methods,
// so they act on the content only when called through a scroll-view pointer;
// the recursive name search (findDescendant) finds content either way.
//
// Dragging: a drag on the view itself, or on any widget inside it, scrolls
// the content once the finger has moved more than
// Widget::kScrollCancelDistance from where it went down. At that moment the
// child under the finger has its touch cancelled (it hears Cancelled and
// fires no click), so a row of a list can never be tapped by a drag. From
// then on the content follows the finger along the allowed axes. With bounce
// on, the content can be pulled past an edge at half the finger's speed and
// springs back over kBounceBackSeconds after release; with bounce off it
// stops at the edge. There is no fling: releasing stops the content, which
// keeps replays and tests free of a velocity estimate.
//
// Timed scrolls run as an action on the scroll view, so they follow the
// fixed frame step: a scroll over t seconds reaches its edge exactly on the
// step at which t seconds have passed (within the action timing's 1e-6),
// and stops when the view is cleaned up. "With attenuation" the content
// slows down as it arrives (1 - (1 - t)^3); without, it moves evenly.
//
// Clipping: with clipping on, the children show and take touches only inside
// the view's box (ClipsChildren), so a row scrolled out of sight cannot be
// tapped through the frame around the list.

#include <string>
#include <vector>

#include "engine/ClipsChildren.h"
#include "engine/ui/Widget.h"

namespace eng::ui {

enum class ScrollDirection { None, Vertical, Horizontal, Both };

enum class ScrollEdge { Top, Bottom, Left, Right, TopLeft, TopRight, BottomLeft, BottomRight };

class ScrollView : public Widget, public ClipsChildren {
public:
    // Long enough to read as a spring, short enough that a player's next drag
    // never waits on it.
    static constexpr double kBounceBackSeconds = 0.3;
    // The tag of the timed scroll and bounce-back action on the scroll view.
    static constexpr int kAutoScrollActionTag = 0x5C011;

    ScrollView();
    // Vertical, bounce off, clipping off, touch on, anchor (0, 0), view 0 x 0.
    static ScrollView* create();
    bool init() override;

    // ---- Options ----------------------------------------------------------------
    void setDirection(ScrollDirection direction) { direction_ = direction; }
    ScrollDirection direction() const { return direction_; }
    void setBounceEnabled(bool on) { bounce_ = on; }
    bool isBounceEnabled() const { return bounce_; }
    void setClippingEnabled(bool on) { clipping_ = on; }
    bool isClippingEnabled() const { return clipping_; }

    // ---- Sizes ------------------------------------------------------------------
    // The view size; the inner container grows to at least this size.
    void setContentSize(Size size) override;
    Size viewSize() const { return contentSize(); }
    // Raised to the view size on each axis where it is smaller.
    void setInnerContainerSize(Size size);
    Size innerContainerSize() const;
    Node* innerContainer() const { return inner_.get(); }
    // Moves the content without animation, clamped to the edges; stops a
    // timed scroll.
    void setInnerContainerPosition(Vec2 position);
    Vec2 innerContainerPosition() const;

    // ---- Content ----------------------------------------------------------------
    void addChild(Node* child) override;
    void addChild(Node* child, int localZ) override;
    void addChild(Node* child, int localZ, int tag) override;
    void addChild(Node* child, int localZ, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeChildByTag(int tag, bool cleanup = true) override;
    void removeChildByName(const std::string& name, bool cleanup = true) override;
    // Removes the whole content with clean-up. Views that keep their own
    // list of what they hold (lists, grids) override it to forget it too.
    void removeAllChildren() override;
    const std::vector<Node*>& children() const;
    std::size_t childCount() const;
    Node* childByName(const std::string& name) const;
    Node* childByTag(int tag) const;

    // ---- Jumps and timed scrolls ---------------------------------------------------
    // A jump or a new timed scroll replaces a timed scroll in progress.
    void jumpTo(ScrollEdge edge);
    void jumpToTop() { jumpTo(ScrollEdge::Top); }
    void jumpToBottom() { jumpTo(ScrollEdge::Bottom); }
    void jumpToLeft() { jumpTo(ScrollEdge::Left); }
    void jumpToRight() { jumpTo(ScrollEdge::Right); }
    void jumpToTopLeft() { jumpTo(ScrollEdge::TopLeft); }
    void jumpToBottomLeft() { jumpTo(ScrollEdge::BottomLeft); }
    // A duration <= 0 jumps.
    void scrollTo(ScrollEdge edge, double seconds, bool attenuated = true);
    void scrollToTop(double seconds, bool attenuated = true) {
        scrollTo(ScrollEdge::Top, seconds, attenuated);
    }
    void scrollToBottom(double seconds, bool attenuated = true) {
        scrollTo(ScrollEdge::Bottom, seconds, attenuated);
    }
    void scrollToLeft(double seconds, bool attenuated = true) {
        scrollTo(ScrollEdge::Left, seconds, attenuated);
    }
    void scrollToRight(double seconds, bool attenuated = true) {
        scrollTo(ScrollEdge::Right, seconds, attenuated);
    }
    void scrollToBottomLeft(double seconds, bool attenuated = true) {
        scrollTo(ScrollEdge::BottomLeft, seconds, attenuated);
    }
    // Where the content rests at an edge.
    Vec2 edgePosition(ScrollEdge edge) const;
    // A timed scroll or a bounce-back is moving the content.
    bool isAutoScrolling() const;
    void stopAutoScroll();
    // A finger is scrolling the content (past the slop, not yet released).
    bool isDragging() const { return dragging_; }

    // ---- Clipping ---------------------------------------------------------------
    bool clipContainsWorldPoint(Vec2 worldPoint) const override;

protected:
    ~ScrollView() override;

    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;
    void interceptChildTouch(Widget* sender, TouchEventType phase, Touch* touch) override;
    // A finger that was scrolling when the view left the stage never reports
    // its release: the drag is dropped and the content let back inside its
    // edges, so the view never comes back stuck mid-pull. Overrides call it.
    void onExit() override;

    // The content moved (drag, jump, timed scroll or resize). Lists and grids
    // may override; the base does nothing.
    virtual void onContentMoved() {}

private:
    friend class ScrollToEdgeAction;

    // Whether the drag may scroll: enabled, touch on, a direction set.
    bool canScroll() const;
    void beginTracking(Touch* touch);
    // Answers whether the drag is (now) scrolling.
    bool trackMove(Touch* touch, Widget* childToCancel);
    void endTracking(Touch* touch);
    bool isTracked(Touch* touch) const;
    Vec2 clampToEdges(Vec2 position) const;
    void placeInner(Vec2 position);
    void alignTopLeft();

    RefPtr<Node> inner_;
    ScrollDirection direction_ = ScrollDirection::Vertical;
    bool bounce_ = false;
    bool clipping_ = false;

    // The finger being followed, from its down until its release.
    WeakRef<Touch> trackedTouch_;
    bool tracking_ = false;
    bool dragging_ = false;
    Vec2 dragStartTouch_;
    Vec2 dragStartInner_;
};

}  // namespace eng::ui
