#pragma once
// Sizing helpers the chat's widgets share. A node without a size (a missing
// picture) is left as it is.

#include "engine/Node.h"
#include "engine/Types.h"

namespace social {

// Scaled evenly so that it is `width` wide.
inline void scaleToWidth(eng::Node* node, float width) {
    if (node && node->contentSize().width > 0) node->setScale(width / node->contentSize().width);
}

// Scaled on each axis to cover `size`.
inline void stretchTo(eng::Node* node, eng::Size size) {
    if (!node) return;
    const eng::Size own = node->contentSize();
    if (own.width > 0) node->setScaleX(size.width / own.width);
    if (own.height > 0) node->setScaleY(size.height / own.height);
}

}  // namespace social
