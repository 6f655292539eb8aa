/*
 * Tells whether a world point survives every clip above a node, stopping at the first ancestor
 * that rejects it.
 */
#include "engine/ClipsChildren.h"

#include "engine/Node.h"

namespace eng {

bool isInsideClippingAncestors(const Node* node, Vec2 worldPoint) {
    if (!node) return true;
    for (const Node* up = node->parent(); up; up = up->parent()) {
        const auto* clip = dynamic_cast<const ClipsChildren*>(up);
        if (clip && !clip->clipContainsWorldPoint(worldPoint)) return false;
    }
    return true;
}

}  // namespace eng
