/*
 * Draws a gas station on a 3 by 3 footprint and takes its menu and info page straight from
 * Building.
 */
#include "base/GasStation.h"

GasStation::GasStation(SceneManager* scene, int id, int level, eng::Vec2 location, int secondsSinceCollection)
    : ISmallBusiness(scene, id, level, "gasstation", location, secondsSinceCollection) {}

void GasStation::updateSprite(bool) {
    size = eng::Vec2(3, 3);
    // The level is not clamped, so level 0 asks for gasstation-0.png.
    Building::updateSprite("gasstation-" + std::to_string(level) + ".png", false);
    applyLooks(eng::Vec2(0.5f, -0.15f), footprintScale() * 0.9f);
}

eng::Node* GasStation::showInfo() {
    return Building::showInfo();
}

eng::Node* GasStation::createMenu(bool readOnly) {
    return Building::createMenu(readOnly);
}
