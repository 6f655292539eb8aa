#pragma once
// A node whose children show, and take touches, only inside its stencil's
// box: the coffeeshop room's decor cut to the room's rectangle, the
// dynamite's fuse ring cut to its round plate. The stencil is a sprite or a
// draw node placed in the clipping node's own space, as if it were a child;
// it is held, not added, so the children are only the game's.
//
// The clip is the axis-aligned world box of the stencil: for a sprite its
// content rectangle, for a draw node the box around what it drew. Without a
// stencil nothing is clipped.

#include "engine/ClipsChildren.h"
#include "engine/Node.h"
#include "engine/Ref.h"
#include "engine/Types.h"

namespace eng {

class ClippingNode : public Node, public ClipsChildren {
public:
    static ClippingNode* create();
    // None stencil is allowed: nothing is clipped until one is set.
    static ClippingNode* create(Node* stencil);
    bool init() override;
    bool init(Node* stencil);

    // A stencil that already has a parent is refused with a log line: its
    // box would follow two transforms.
    void setStencil(Node* stencil);
    Node* stencil() const { return stencil_.get(); }

    // The stencil's box in world space; an empty rectangle at the origin
    // when there is no stencil.
    Rect stencilWorldBox() const;
    bool hasStencil() const { return static_cast<bool>(stencil_); }
    // Whether a world point is inside the clip (edges in). True everywhere
    // without a stencil. Widget hit tests ask this through ClipsChildren.
    bool clipContainsWorldPoint(Vec2 worldPoint) const override;

    // ---- Questions about any node, through all its clipping ancestors -------
    // Whether the node shows at the world point: it and its ancestors are
    // visible, and the point is inside every clipping ancestor (clipping
    // nodes and any other ClipsChildren, such as a clipping panel). Touch
    // handlers of nodes that may sit under a clip ask this before claiming.
    static bool isShownAt(const Node* node, Vec2 worldPoint);
    // The part of the node's world box that shows: its box cut by every
    // clipping node ancestor's stencil box; empty (zero-sized) when hidden or
    // clipped away.
    static Rect visibleWorldRect(const Node* node);

protected:
    // The stencil is not a child, so the tree's clean-up would not reach it.
    void onCleanup() override;

private:
    RefPtr<Node> stencil_;
};

}  // namespace eng
