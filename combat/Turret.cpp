/*
 * Sets the values that make an IDefenseSingle a turret, such as its 0.1 interval and three-tile
 * footprint.
 */
#include "combat/Turret.h"

Turret::Turret(SceneManager* scene, int id, int level, eng::Vec2 location)
    : IDefenseSingle(scene, id, level, "turret", location) {
    interval = 0.1f;
    bulletSpeed = 20.0f;
    arc = 0;
    rotating = true;
    shotSound = "sounds/turret.mp3";
    footprintTiles = 3;
    kindScale = 0.7f;
    kindAnchor = eng::Vec2(0.42f, -0.14f);
}
