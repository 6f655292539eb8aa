/*
 * Limits what shows of a subtree to the axis-aligned world box of a stencil node, which is held
 * outside the child list. The box is worked out from the current transforms on each request, so
 * moving the node or its stencil needs no update call. The two static queries climb the parent
 * chain: one tests a point against every kind of clip, the other shrinks a rectangle by clipping
 * node stencils only.
 */
#include "engine/ClippingNode.h"

#include <algorithm>

#include "engine/DrawNode.h"
#include "engine/Log.h"
#include "engine/MainThread.h"

namespace eng {
namespace {

// What a node covers in its own space: a draw node covers what it drew (its
// content size stays 0), any other node its content rectangle.
Rect localBoxOf(const Node* node) {
    if (const auto* drawn = dynamic_cast<const DrawNode*>(node)) return drawn->drawnBounds();
    return Rect(Vec2(), node->contentSize());
}

Rect intersection(const Rect& a, const Rect& b) {
    const float minX = std::max(a.minX(), b.minX());
    const float minY = std::max(a.minY(), b.minY());
    const float maxX = std::min(a.maxX(), b.maxX());
    const float maxY = std::min(a.maxY(), b.maxY());
    if (maxX < minX || maxY < minY) return Rect(Vec2(minX, minY), Size());
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

}  // namespace

ClippingNode* ClippingNode::create() {
    return makeObject<ClippingNode>();
}

ClippingNode* ClippingNode::create(Node* stencil) {
    return makeObject<ClippingNode>(stencil);
}

bool ClippingNode::init() {
    return Node::init();
}

bool ClippingNode::init(Node* stencil) {
    if (!Node::init()) return false;
    setStencil(stencil);
    return true;
}

// Null is accepted and removes the clip.
void ClippingNode::setStencil(Node* stencil) {
    ENG_ASSERT_MAIN_THREAD();
    if (stencil != nullptr && stencil->parent() != nullptr) {
        Log::warn("clip", "a stencil must not have a parent; the clip keeps its old stencil");
        return;
    }
    stencil_ = stencil;
}

Rect ClippingNode::stencilWorldBox() const {
    if (!stencil_) return {};
    // The stencil has no parent to supply a world transform, so its local transform is applied
    // first and this node's second, as for a child.
    const Affine stencilToWorld = nodeToWorld() * stencil_->localTransform();
    return stencilToWorld.applyToRect(localBoxOf(stencil_.get()));
}

bool ClippingNode::clipContainsWorldPoint(Vec2 worldPoint) const {
    return !stencil_ || stencilWorldBox().contains(worldPoint);
}

bool ClippingNode::isShownAt(const Node* node, Vec2 worldPoint) {
    if (node == nullptr || !node->isVisibleInTree()) return false;
    // Starts at the parent, so a clipping node is not cut by its own stencil.
    for (const Node* above = node->parent(); above != nullptr; above = above->parent()) {
        const auto* clip = dynamic_cast<const ClipsChildren*>(above);
        if (clip != nullptr && !clip->clipContainsWorldPoint(worldPoint)) return false;
    }
    return true;
}

Rect ClippingNode::visibleWorldRect(const Node* node) {
    if (node == nullptr) return {};
    Rect box = node->nodeToWorld().applyToRect(localBoxOf(node));
    if (!node->isVisibleInTree()) return Rect(box.origin, Size());
    for (const Node* above = node->parent(); above != nullptr; above = above->parent()) {
        const auto* clip = dynamic_cast<const ClippingNode*>(above);
        // Without the stencil test, the empty box returned for no stencil would cut everything
        // away instead of nothing.
        if (clip != nullptr && clip->hasStencil()) box = intersection(box, clip->stencilWorldBox());
    }
    return box;
}

void ClippingNode::onCleanup() {
    if (stencil_) stencil_->cleanup();
}

}  // namespace eng
