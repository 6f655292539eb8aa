/*
 * A small business on 4 x 4 tiles with a still picture for each level; its info window is
 * Building's, bypassing ISmallBusiness.
 */
#include "base/Restaurant.h"

Restaurant::Restaurant(SceneManager* scene, int id, int level, eng::Vec2 location, int secondsSinceCollection)
    : ISmallBusiness(scene, id, level, "restaurant", location, secondsSinceCollection) {}

void Restaurant::updateSprite(bool) {
    size = eng::Vec2(4, 4);
    Building::updateSprite("restaurant-" + std::to_string(level) + ".png", false);
    applyLooks(eng::Vec2(0.5f, -0.2f), footprintScale() * 0.65f);
}

eng::Node* Restaurant::showInfo() {
    return Building::showInfo();
}
