/*
 * Sizes a layer once, at init, from the director's visible size; later changes aren't followed
 * here.
 */
#include "engine/Layer.h"

#include "engine/Director.h"

namespace eng {

Layer* Layer::create() {
    return makeObject<Layer>();
}

bool Layer::init() {
    if (!Node::init()) return false;
    setContentSize(Director::instance().visibleSize());
    setAnchor({0, 0});
    return true;
}

}  // namespace eng
