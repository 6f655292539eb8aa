/*
 * Sets up a tower whose picture keeps one facing, with half a second between shots, on 3x3 tiles.
 */
#include "combat/Electro.h"

Electro::Electro(SceneManager* scene, int id, int level, eng::Vec2 location)
    : IDefenseArea(scene, id, level, "electro", location) {
    interval = 0.5f;
    bulletSpeed = 60.0f;
    arc = 0;
    rotating = false;
    shotSound = "sounds/electro.mp3";
    footprintTiles = 3;
    kindScale = 0.75f;
    kindAnchor = eng::Vec2(0.5f, -0.1f);
}
