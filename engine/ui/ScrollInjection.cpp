/*
 * Turns a wanted scroll into injected touches: down at the view's centre, a series of moves, then
 * up. dragItemIntoView finds the item and hands it to dragIntoView, which works out a world-space
 * displacement and hands that to dragScrollView, where the touches are sent.
 */
#include "engine/ui/ScrollInjection.h"

#include <algorithm>
#include <string>

#include "engine/InputDispatcher.h"
#include "engine/Log.h"
#include "engine/ui/ListView.h"
#include "engine/ui/ScrollView.h"

namespace eng::ui {
namespace {

constexpr const char* kTag = "inject";

bool canDrag(const ScrollView* view, const char* what) {
    if (!view) {
        Log::warn(kTag, std::string(what) + ": no scroll view");
        return false;
    }
    if (!view->isRunning() || !view->isVisibleInTree()) {
        Log::warn(kTag, std::string(what) + ": scroll view \"" + view->name() + "\" is not on screen");
        return false;
    }
    return true;
}

Vec2 worldCentre(const Node* node) {
    const Size size = node->contentSize();
    return node->localToWorld(Vec2(size.width / 2, size.height / 2));
}

// The node itself does not count as its own descendant, and a null node gives false.
bool isDescendantOf(const Node* node, const Node* ancestor) {
    for (const Node* up = node ? node->parent() : nullptr; up; up = up->parent()) {
        if (up == ancestor) return true;
    }
    return false;
}

// The node's content rectangle as a world-space box.
Rect worldBox(const Node* node) {
    const Size s = node->contentSize();
    return node->nodeToWorld().applyToRect(Rect(0, 0, s.width, s.height));
}

// Shared edges count as inside.
bool contains(const Rect& outer, const Rect& inner) {
    return inner.minX() >= outer.minX() && inner.maxX() <= outer.maxX() && inner.minY() >= outer.minY() &&
           inner.maxY() <= outer.maxY();
}

}  // namespace

bool dragScrollView(ScrollView* view, Vec2 delta, int touchId, int moveCount,
                    const std::function<void()>& afterEachMove) {
    if (!canDrag(view, "drag a scroll view")) return false;
    const float length = delta.length();
    // Leaves before any touch is sent, and keeps zero out of the division by length below.
    if (length == 0) return true;
    // With no moves the loop would be skipped and the finger would never travel to the end point
    // before lifting.
    moveCount = std::max(moveCount, 1);

    auto& input = InputDispatcher::instance();
    const Vec2 from = worldCentre(view);
    const Vec2 to = from + delta;
    input.touchDown(touchId, from);
    Vec2 legStart = from;
    const float slop = Widget::kScrollCancelDistance;
    // If the slop were 10, a drag of 4 would first go 11 along the same direction, then step back
    // to 4.
    if (length <= slop) {
        // Past the slop first, or the view would take it for a tap.
        legStart = from + delta * ((slop + 1) / length);
        input.touchMove(touchId, legStart);
        if (afterEachMove) afterEachMove();
    }
    for (int i = 1; i <= moveCount; ++i) {
        const float f = static_cast<float>(i) / static_cast<float>(moveCount);
        // The last step uses the end point itself, so rounding cannot leave the finger slightly
        // off.
        input.touchMove(touchId, i == moveCount ? to : legStart + (to - legStart) * f);
        if (afterEachMove) afterEachMove();
    }
    input.touchUp(touchId, to);
    return true;
}

bool dragIntoView(ScrollView* view, Node* node, int touchId, int moveCount,
                  const std::function<void()>& afterEachMove) {
    if (!canDrag(view, "drag into view")) return false;
    if (!isDescendantOf(node, view->innerContainer())) {
        Log::warn(kTag,
                  "drag into view: the node is not in the content of scroll view \"" + view->name() + "\"");
        return false;
    }
    if (contains(worldBox(view), worldBox(node))) return true;

    // Worked out in the view's space, where the content's edges are known,
    // so the drag ends inside them and nothing has to spring back.
    Vec2 want = view->worldToLocal(worldCentre(view)) - view->worldToLocal(worldCentre(node));
    const ScrollDirection d = view->direction();
    // An axis the view does not scroll is zeroed, so the finger makes no useless travel along it.
    if (d != ScrollDirection::Horizontal && d != ScrollDirection::Both) want.x = 0;
    if (d != ScrollDirection::Vertical && d != ScrollDirection::Both) want.y = 0;
    const Vec2 now = view->innerContainerPosition();
    const Vec2 lo = view->edgePosition(ScrollEdge::TopRight);
    // The content's position runs from lo up to 0. With lo.y -300, now.y -100 and want.y -250, the
    // target stops at -300 and the drag is -200. If the content is already at that limit, the
    // delta is zero and nothing is injected.
    const Vec2 target(std::clamp(now.x + want.x, lo.x, 0.0f), std::clamp(now.y + want.y, lo.y, 0.0f));
    // localToWorld maps points, so the mapped origin is subtracted to leave a pure displacement.
    // In a view shown at scale 2, 30 local units become 60 world units.
    const Vec2 worldDelta = view->localToWorld(target - now) - view->localToWorld(Vec2());
    return dragScrollView(view, worldDelta, touchId, moveCount, afterEachMove);
}

bool dragItemIntoView(ListView* list, int index, int touchId, int moveCount,
                      const std::function<void()>& afterEachMove) {
    // A null list and a bad index both end as no item here, so one log line covers them.
    Widget* item = list ? list->item(index) : nullptr;
    if (!item) {
        Log::warn(kTag, "drag an item into view: no item at index " + std::to_string(index));
        return false;
    }
    return dragIntoView(list, item, touchId, moveCount, afterEachMove);
}

}  // namespace eng::ui
