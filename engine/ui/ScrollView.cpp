/*
 * Scrolls content by moving one inner container under a fixed view, driven by finger drags,
 * immediate jumps or a timed action. All three routes end in placeInner, which reports each real
 * change through onContentMoved. The action and the other routes write the same position, so a
 * jump, a realignment or a newly tracked finger stops the action before going on. A drag runs
 * through beginTracking, trackMove and endTracking, whether the finger landed on the view or on a
 * child that reports through interceptChildTouch. Releasing a drag past an edge starts the same
 * action, under the same tag, that scrollTo uses.
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>

#include "engine/Action.h"
#include "engine/Touch.h"

namespace eng::ui {

// Moves a scroll view's content from wherever it is when the action starts
// to a fixed resting position. The last update puts it exactly there, not
// at from + (to - from) x 1, which float rounding could miss by a hair and
// leave a list one ulp short of its edge.
class ScrollToEdgeAction : public IntervalAction {
public:
    static ScrollToEdgeAction* create(double seconds, Vec2 to, bool attenuated) {
        auto* action = new ScrollToEdgeAction();
        action->initInterval(seconds);
        action->to_ = to;
        action->attenuated_ = attenuated;
        action->autorelease();
        return action;
    }

    // Copies the duration, goal and curve but not the start point, which start() reads afresh, so
    // a copy sets out from wherever the content is when it runs.
    ScrollToEdgeAction* clone() const override { return create(durationSeconds(), to_, attenuated_); }

    void start(Node* target) override {
        IntervalAction::start(target);
        // A target that is not a scroll view leaves view_ null, and update then does nothing.
        view_ = dynamic_cast<ScrollView*>(target);
        from_ = view_ ? view_->innerContainerPosition() : Vec2();
    }

    void update(float t) override {
        if (!view_) return;
        if (t >= 1) {
            view_->placeInner(to_);
            return;
        }
        // Attenuation: fast at first, slowing to rest at the edge.
        const float u = 1 - t;
        // Halfway through, t = 0.5 gives 1 - 0.125 = 0.875, so content going from 0 to -200 is
        // already at -175; without attenuation it is at -100.
        const float eased = attenuated_ ? 1 - u * u * u : t;
        view_->placeInner(from_ + (to_ - from_) * eased);
    }

    void stop() override {
        // view_ is a plain pointer that keeps nothing alive, so it is dropped as soon as the run
        // ends.
        view_ = nullptr;
        IntervalAction::stop();
    }

private:
    ScrollToEdgeAction() = default;

    ScrollView* view_ = nullptr;
    Vec2 from_, to_;
    bool attenuated_ = true;
};

namespace {

// Past an edge the content follows the finger at half speed, so the player
// feels the end of the list before letting go.
float rubberBand(float raw, float lo, float hi) {
    // With limits -300 and 0, a raw 40 shows at 20 and a raw -340 at -320. At the limit itself
    // both formulas give the limit, so the content does not jump as it crosses.
    if (raw > hi) return hi + (raw - hi) / 2;
    if (raw < lo) return lo + (raw - lo) / 2;
    return raw;
}

bool scrollsX(ScrollDirection d) {
    return d == ScrollDirection::Horizontal || d == ScrollDirection::Both;
}
bool scrollsY(ScrollDirection d) {
    return d == ScrollDirection::Vertical || d == ScrollDirection::Both;
}

}  // namespace

ScrollView::ScrollView() = default;

ScrollView::~ScrollView() = default;

ScrollView* ScrollView::create() {
    return makeObject<ScrollView>();
}

bool ScrollView::init() {
    if (!Widget::init()) return false;
    inner_ = Node::create();
    inner_->setAnchor(Vec2(0, 0));
    // Must be the node's own addChild: this class's version forwards to inner_ and would add the
    // container to itself.
    Node::addChild(inner_.get());
    // Placed by its bottom-left corner, like panels, windows and rows.
    setAnchor(Vec2(0, 0));
    // A scroll view is a control the player drags, so it takes touches from
    // the start, like a button.
    setTouchEnabled(true);
    return true;
}

// ---- Sizes -------------------------------------------------------------------

void ScrollView::setContentSize(Size size) {
    const Size old = contentSize();
    Widget::setContentSize(size);
    // Before init has made the container there is nothing to grow or align, so only the view size
    // is set.
    if (!inner_) return;
    const Size inner = inner_->contentSize();
    // The container only ever grows here: a 200 x 400 container under a view made 200 x 500
    // becomes 200 x 500, while a shrinking view leaves it as it was.
    const Size grown(std::max(inner.width, size.width), std::max(inner.height, size.height));
    if (grown != inner) inner_->setContentSize(grown);
    // A new view size needs realigning even if the container kept its size, because the top
    // position depends on the view's height.
    if (grown != inner || old != size) alignTopLeft();
}

void ScrollView::setInnerContainerSize(Size size) {
    const Size view = viewSize();
    const Size grown(std::max(size.width, view.width), std::max(size.height, view.height));
    // Setting the size it already has keeps the scroll position and any timed scroll; a real
    // change resets both.
    if (grown == inner_->contentSize()) return;
    inner_->setContentSize(grown);
    alignTopLeft();
}

Size ScrollView::innerContainerSize() const {
    return inner_->contentSize();
}

void ScrollView::setInnerContainerPosition(Vec2 position) {
    // Stopped first, or the running action would overwrite this position on its next update.
    stopAutoScroll();
    placeInner(clampToEdges(position));
}

Vec2 ScrollView::innerContainerPosition() const {
    return inner_->position();
}

void ScrollView::alignTopLeft() {
    stopAutoScroll();
    // A view 300 high over a container 800 high gives y = -500, which brings the two top edges
    // together.
    placeInner(Vec2(0, viewSize().height - innerContainerSize().height));
}

void ScrollView::placeInner(Vec2 position) {
    // An unchanged position is not reported. On a real change the new position is already in place
    // when onContentMoved runs.
    if (inner_->position() == position) return;
    inner_->setPosition(position);
    onContentMoved();
}

Vec2 ScrollView::clampToEdges(Vec2 position) const {
    const Size view = viewSize();
    const Size inner = innerContainerSize();
    // std::clamp needs its low bound to be no higher than its high one, so this relies on the
    // container being at least as large as the view. A 200 wide view over 500 wide content allows
    // x from -300 to 0.
    return Vec2(std::clamp(position.x, view.width - inner.width, 0.0f),
                std::clamp(position.y, view.height - inner.height, 0.0f));
}

// ---- Content -------------------------------------------------------------------

void ScrollView::addChild(Node* child) {
    // Only forwards: the container is not resized to fit the child, so callers make room with
    // setInnerContainerSize.
    inner_->addChild(child);
}

void ScrollView::addChild(Node* child, int localZ) {
    inner_->addChild(child, localZ);
}

void ScrollView::addChild(Node* child, int localZ, int tag) {
    inner_->addChild(child, localZ, tag);
}

void ScrollView::addChild(Node* child, int localZ, const std::string& name) {
    inner_->addChild(child, localZ, name);
}

void ScrollView::removeChild(Node* child, bool cleanup) {
    // The container is a child of the view, not of itself, so direct children have to go through
    // the node's own removal.
    if (child && child->parent() == this) {
        Node::removeChild(child, cleanup);
        return;
    }
    inner_->removeChild(child, cleanup);
}

void ScrollView::removeChildByTag(int tag, bool cleanup) {
    inner_->removeChildByTag(tag, cleanup);
}

void ScrollView::removeChildByName(const std::string& name, bool cleanup) {
    inner_->removeChildByName(name, cleanup);
}

void ScrollView::removeAllChildren() {
    inner_->removeAllChildren();
}

const std::vector<Node*>& ScrollView::children() const {
    return inner_->children();
}

std::size_t ScrollView::childCount() const {
    return inner_->childCount();
}

Node* ScrollView::childByName(const std::string& name) const {
    return inner_->childByName(name);
}

Node* ScrollView::childByTag(int tag) const {
    return inner_->childByTag(tag);
}

// ---- Jumps and timed scrolls -----------------------------------------------------

Vec2 ScrollView::edgePosition(ScrollEdge edge) const {
    const Size view = viewSize();
    const Size inner = innerContainerSize();
    const float top = view.height - inner.height;
    const float right = view.width - inner.width;
    // A one-sided edge keeps the other axis where it is, clamped so that content caught mid-pull
    // does not get an out-of-range resting place.
    const Vec2 now = clampToEdges(innerContainerPosition());
    switch (edge) {
        case ScrollEdge::Top:
            return Vec2(now.x, top);
        case ScrollEdge::Bottom:
            return Vec2(now.x, 0);
        case ScrollEdge::Left:
            return Vec2(0, now.y);
        case ScrollEdge::Right:
            return Vec2(right, now.y);
        case ScrollEdge::TopLeft:
            return Vec2(0, top);
        case ScrollEdge::TopRight:
            return Vec2(right, top);
        case ScrollEdge::BottomLeft:
            return Vec2(0, 0);
        case ScrollEdge::BottomRight:
            return Vec2(right, 0);
    }
    return now;
}

void ScrollView::jumpTo(ScrollEdge edge) {
    stopAutoScroll();
    placeInner(edgePosition(edge));
}

void ScrollView::scrollTo(ScrollEdge edge, double seconds, bool attenuated) {
    // With no time to spread the movement over, the content is placed at once and no action is
    // created.
    if (seconds <= 0) {
        jumpTo(edge);
        return;
    }
    stopAutoScroll();
    runAction(ScrollToEdgeAction::create(seconds, edgePosition(edge), attenuated), kAutoScrollActionTag);
}

bool ScrollView::isAutoScrolling() const {
    return actionByTag(kAutoScrollActionTag) != nullptr;
}

void ScrollView::stopAutoScroll() {
    stopAllActionsByTag(kAutoScrollActionTag);
}

bool ScrollView::clipContainsWorldPoint(Vec2 worldPoint) const {
    return !clipping_ || containsWorldPoint(worldPoint);
}

// ---- Dragging --------------------------------------------------------------------

bool ScrollView::canScroll() const {
    return isEnabled() && isTouchEnabled() && direction_ != ScrollDirection::None;
}

bool ScrollView::isTracked(Touch* touch) const {
    // The touch check matters: the weak reference can become null while tracking_ is still set,
    // and a null touch would then match it.
    return tracking_ && touch && trackedTouch_.get() == touch;
}

// If the followed touch object is gone without a release, tracking_ alone does not block a new
// finger from taking over.
void ScrollView::beginTracking(Touch* touch) {
    // One finger scrolls; a second one that lands meanwhile is ignored.
    if (tracking_ && trackedTouch_.get()) return;
    // Checked before the stop below, so touching a list that cannot scroll leaves its timed scroll
    // running.
    if (!touch || !canScroll()) return;
    // A finger on the list stops a timed scroll or a bounce-back where it is.
    stopAutoScroll();
    tracking_ = true;
    dragging_ = false;
    trackedTouch_ = WeakRef<Touch>(touch);
    // These two starting points stay fixed for the whole drag. Each move is computed from them
    // rather than from the previous move, so rounding and edge resistance do not build up.
    dragStartTouch_ = touch->location();
    dragStartInner_ = innerContainerPosition();
}

bool ScrollView::trackMove(Touch* touch, Widget* childToCancel) {
    if (!isTracked(touch)) return false;
    // A list disabled or locked during a drag lets go here, and endTracking still brings pulled
    // content back.
    if (!canScroll()) {
        endTracking(touch);
        return false;
    }
    const Vec2 now = touch->location();
    if (!dragging_) {
        // Tested only until the drag begins; after that, moving back near the starting point keeps
        // scrolling.
        if (now.distance(dragStartTouch_) <= Widget::kScrollCancelDistance) return false;
        dragging_ = true;
    }
    if (childToCancel) childToCancel->cancelTouchInProgress();

    // Measured in the view's own space, so a scaled or turned list still
    // keeps its content under the finger.
    const Vec2 delta = worldToLocal(now) - worldToLocal(dragStartTouch_);
    const Size view = viewSize();
    const Size inner = innerContainerSize();
    // An axis that may not scroll keeps its starting value.
    Vec2 raw = dragStartInner_;
    if (scrollsX(direction_)) raw.x += delta.x;
    if (scrollsY(direction_)) raw.y += delta.y;
    Vec2 next = clampToEdges(raw);
    // Starting at y = -20, a finger moving up 60 gives a raw 40 above the limit 0: bounce shows
    // 20, no bounce shows 0.
    if (bounce_) {
        next = Vec2(rubberBand(raw.x, view.width - inner.width, 0),
                    rubberBand(raw.y, view.height - inner.height, 0));
    }
    placeInner(next);
    return true;
}

void ScrollView::endTracking(Touch* touch) {
    if (!tracking_) return;
    // Another finger's release is ignored while the followed touch is alive; a null touch ends the
    // drag regardless.
    if (touch && trackedTouch_.get() && trackedTouch_.get() != touch) return;
    tracking_ = false;
    trackedTouch_ = WeakRef<Touch>();
    const bool wasDragging = dragging_;
    dragging_ = false;
    if (!wasDragging) return;
    const Vec2 rest = clampToEdges(innerContainerPosition());
    // Content already within its edges needs no action, so an ordinary release leaves it where it
    // lies.
    if (rest != innerContainerPosition()) {
        runAction(ScrollToEdgeAction::create(kBounceBackSeconds, rest, true), kAutoScrollActionTag);
    }
}

bool ScrollView::onTouchBegan(Touch* touch) {
    Widget::onTouchBegan(touch);
    beginTracking(touch);
    // Answers true whether or not beginTracking accepted the finger.
    return true;
}

void ScrollView::onTouchMoved(Touch* touch) {
    Widget::onTouchMoved(touch);
    trackMove(touch, nullptr);
}

void ScrollView::onTouchEnded(Touch* touch) {
    Widget::onTouchEnded(touch);
    endTracking(touch);
}

void ScrollView::onTouchCancelled(Touch* touch) {
    Widget::onTouchCancelled(touch);
    endTracking(touch);
}

void ScrollView::onExit() {
    Widget::onExit();
    // Cleared directly rather than through endTracking, which would start a bounce-back on a view
    // that is leaving; the content is put at rest at once instead.
    tracking_ = false;
    dragging_ = false;
    trackedTouch_ = WeakRef<Touch>();
    const Vec2 rest = clampToEdges(innerContainerPosition());
    // Returning here leaves a timed scroll alone when the content is within its edges.
    if (rest == innerContainerPosition()) return;
    stopAutoScroll();
    placeInner(rest);
}

void ScrollView::interceptChildTouch(Widget* sender, TouchEventType phase, Touch* touch) {
    switch (phase) {
        case TouchEventType::Began:
            beginTracking(touch);
            break;
        case TouchEventType::Moved:
            trackMove(touch, sender);
            break;
        case TouchEventType::Ended:
        case TouchEventType::Cancelled:
            endTracking(touch);
            break;
    }
}

}  // namespace eng::ui
