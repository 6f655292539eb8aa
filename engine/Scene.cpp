/*
 * Builds a pooled scene through makeObject and sizes it to the director's visible area.
 */
#include "engine/Scene.h"

#include "engine/Director.h"

namespace eng {

Scene* Scene::create() {
    return makeObject<Scene>();
}

bool Scene::init() {
    if (!Node::init()) return false;
    setContentSize(Director::instance().visibleSize());
    setAnchor({0, 0});
    return true;
}

}  // namespace eng
