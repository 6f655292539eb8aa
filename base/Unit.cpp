#include "base/Unit.h"

#include <utility>

#include "core/SceneManager.h"
#include "engine/Node.h"

Unit::Unit(SceneManager* scene, int id, std::string type, std::string title, int level, eng::Vec2 location)
    : IGameObj(id), level(level), type(std::move(type)), title(std::move(title)) {
    sceneManager = scene;
    size = eng::Vec2(1, 1);
    anchorPoint = eng::Vec2(0.5f, 0);
    this->location = location;
    accurateLocation = eng::Vec2(2 * location.x, 2 * location.y);
}

bool Unit::isFilled(eng::Vec2) {
    return false;
}

bool Unit::collide(IGameObj*, eng::Vec2) {
    return false;
}

bool Unit::collideAccurate(eng::Vec2) {
    return false;
}

bool Unit::collidePixelBased(eng::Vec2) {
    return false;
}

bool Unit::attach() {
    return sceneManager != nullptr && sceneManager->put(this, location);
}

eng::Vec2 Unit::getAnchorPoint() {
    return anchorPoint;
}

void Unit::setLocation(eng::Vec2 tile) {
    IGameObj::setLocation(tile);
    accurateLocation = eng::Vec2(2 * tile.x, 2 * tile.y);
}

void Unit::tick(float) {}

std::string Unit::getIconAddress() {
    return "units/" + type + "/icon.png";
}

bool Unit::Stop() {
    walking = false;
    clearDirection();
    for (eng::Node* node : getSet()) node->stopAllActionsByTag(kStepActionTag);
    return true;
}

eng::Vec2 Unit::getAccurateLocation() {
    return accurateLocation;
}

void Unit::setAccurateLocation(eng::Vec2 halfTile) {
    accurateLocation = halfTile;
}

void Unit::clearDirection() {
    directionQueue.clear();
}
