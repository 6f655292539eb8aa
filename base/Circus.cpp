/*
 * Draws a circus on a 3 by 3 footprint and takes its info page straight from Building.
 */
#include "base/Circus.h"

Circus::Circus(SceneManager* scene, int id, int level, eng::Vec2 location, int secondsSinceCollection)
    : ISmallBusiness(scene, id, level, "circus", location, secondsSinceCollection) {}

void Circus::updateSprite(bool) {
    size = eng::Vec2(3, 3);
    // Level 0 borrows the first picture, circus-1.png.
    Building::updateSprite("circus-" + std::to_string(level < 1 ? 1 : level) + ".png", false);
    applyLooks(eng::Vec2(0.5f, -0.3f), footprintScale() * 0.85f);
}

eng::Node* Circus::showInfo() {
    return Building::showInfo();
}
