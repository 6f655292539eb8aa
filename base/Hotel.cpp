/*
 * Draws a money-earning building on a 4 by 4 plot with a picture per level, such as hotel-3.png;
 * earning and collecting come from ISmallBusiness.
 */
#include "base/Hotel.h"

Hotel::Hotel(SceneManager* scene, int id, int level, eng::Vec2 location, int secondsSinceCollection)
    : ISmallBusiness(scene, id, level, "hotel", location, secondsSinceCollection) {}

void Hotel::updateSprite(bool) {
    size = eng::Vec2(4, 4);
    Building::updateSprite("hotel-" + std::to_string(level) + ".png", false);
    applyLooks(eng::Vec2(0.45f, -0.2f), footprintScale() * 0.65f);
}

eng::Node* Hotel::showInfo() {
    return Building::showInfo();
}
