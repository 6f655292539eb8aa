/*
 * Gives a small business the resource "oil" and its looks: one still picture below level 1, a
 * five-frame animation above. The menu and the info window come straight from Building, even where
 * ISmallBusiness has its own.
 */
#include "base/OilPump.h"

#include <cmath>

#include "engine/Random.h"

OilPump::OilPump(SceneManager* scene, int id, int level, eng::Vec2 location, int secondsSinceCollection)
    : ISmallBusiness(scene, id, level, "oil_pump", location, secondsSinceCollection) {
    resource = "oil";
}

void OilPump::updateSprite(bool) {
    size = eng::Vec2(3, 3);
    if (level < 1) {
        Building::updateSprite("oil_pump-1-1.png", false);
    } else {
        frameCount = 5;
        // Only how the pump looks: the cosmetic source.
        eng::RandomEngine random = eng::Random::makeEngine(eng::RandomUse::Cosmetic);
        // The draw counts hundredths on top of 3: 150 gives a pause of 4.5.
        framePause = 3.0f + static_cast<float>(random.uniformInt(0, 199)) / 100.0f;
        // Levels 1 and 2 give stage 1, 3 to 5 stage 2, 6 stage 3.
        const int stage = static_cast<int>(std::ceil(level / 2.5));
        Building::updateSprite("oil_pump-" + std::to_string(stage) + "-%d.png", true);
    }
    applyLooks(eng::Vec2(0.5f, -0.25f), footprintScale() * 0.65f);
}

eng::Node* OilPump::createMenu(bool readOnly) {
    return Building::createMenu(readOnly);
}

eng::Node* OilPump::showInfo() {
    return Building::showInfo();
}

std::string OilPump::getSound() {
    return "sounds/collect_oil.mp3";
}
