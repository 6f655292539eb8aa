#pragma once
// A node that shows its descendants only inside part of the world: a panel
// with clipping on, a scroll view's viewport, a clipping node's stencil box.
// Hit tests of widgets (and of any touch handler that may sit under a clip)
// walk the ancestors and ask each one that implements this whether the point
// shows, so a row scrolled out of a list cannot be tapped through the frame
// around it.

#include "engine/Types.h"

namespace eng {

class Node;

class ClipsChildren {
public:
    virtual ~ClipsChildren() = default;
    // Whether a world point is inside the clip (edges in). A clip that is
    // switched off answers true everywhere.
    virtual bool clipContainsWorldPoint(Vec2 worldPoint) const = 0;
};

// True when no ancestor of `node` (the node itself excluded) clips the world
// point away. Walks up to the root, so nested clips all count.
bool isInsideClippingAncestors(const Node* node, Vec2 worldPoint);

}  // namespace eng
