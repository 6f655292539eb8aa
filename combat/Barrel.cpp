/*
 * Sets the fixed values of one barrel; levels below 1 share barrel-0.png, while any other level
 * puts its own number in, so level 3 gives barrel-3.png.
 */
#include "combat/Barrel.h"

Barrel::Barrel(SceneManager* scene, int id, int level, eng::Vec2 location)
    : IDefenseArea(scene, id, level, "barrel", location) {
    // The blast factor of its damage.
    interval = 1.0f;
    rotating = false;
    footprintTiles = 2;
    arcOffset = eng::Vec2(0, footprintTiles * 0.5f * 44);
    kindScale = 0.6f;
    kindAnchor = eng::Vec2(0.5f, -0.22f);
}

std::string Barrel::pictureName() {
    return level < 1 ? std::string("barrel-0.png") : "barrel-" + std::to_string(level) + ".png";
}
