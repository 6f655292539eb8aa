#pragma once
// Scrolling a list the way a finger does, for the runner and tests: every
// helper here goes through the input dispatcher's touch injection, so the
// scroll view under test sees exactly the touches a player's drag makes
// (and a row under the finger has its tap cancelled, as on a device).
//
// The finger goes down at the centre of the view's box. A drag shorter than
// the scroll slop (Widget::kScrollCancelDistance) would never scroll, so for
// those the finger first travels just past the slop and then back to where
// the drag should end: the content follows the finger's whole displacement
// once scrolling has begun, so it still moves by exactly the asked amount.
//
// The helpers only inject touches; the caller steps frames afterwards when a
// bounce-back has to settle. `afterEachMove` (may be empty) runs after every
// move, so a caller can step frames while the finger travels. Main thread.

#include <functional>

#include "engine/Types.h"

namespace eng {
class Node;
}

namespace eng::ui {

class ListView;
class ScrollView;

// Drags the content by `delta` design units (world axes). Answers false,
// with a log line, when the view is missing, off stage or hidden; a zero
// delta injects nothing and answers true.
bool dragScrollView(ScrollView* view, Vec2 delta, int touchId = 0, int moveCount = 4,
                    const std::function<void()>& afterEachMove = {});

// Drags until `node` (a descendant of the view's content) is centred in the
// view as far as the content's edges allow, so that nothing bounces back.
// Nothing is injected when it is already wholly inside the view. False, with
// a log line, when the node is not the view's content or the view cannot be
// dragged.
bool dragIntoView(ScrollView* view, Node* node, int touchId = 0, int moveCount = 4,
                  const std::function<void()>& afterEachMove = {});

// The list's item at `index` into view; false for an index out of range.
bool dragItemIntoView(ListView* list, int index, int touchId = 0, int moveCount = 4,
                      const std::function<void()>& afterEachMove = {});

}  // namespace eng::ui
