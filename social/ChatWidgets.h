#pragma once
// Sizing helpers the chat's widgets share. A node without a size (a missing
// picture) is left as it is.

#include <string>

#include "engine/Label.h"
#include "engine/Node.h"
#include "engine/TextMetrics.h"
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

// A label of the pages' look: the text made valid UTF-8, the colour both as
// text and node colour, anchored and placed; none when it cannot be made.
inline eng::Label* pageLabel(const std::string& text, const std::string& font, float size,
                             eng::Color4B colour, eng::Vec2 anchor, eng::Vec2 at) {
    eng::Label* label = eng::Label::createWithTTF(eng::toValidUtf8(text), font, size);
    if (!label) return nullptr;
    label->setTextColor(colour);
    label->setColor(eng::Color3B(colour.r, colour.g, colour.b));
    label->setAnchor(anchor);
    label->setPosition(at);
    return label;
}

}  // namespace social
