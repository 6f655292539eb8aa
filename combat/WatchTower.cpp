/*
 * Sets up one kind of defense by overwriting the base class's fields with fixed values once the
 * base constructor has run.
 */
#include "combat/WatchTower.h"

WatchTower::WatchTower(SceneManager* scene, int id, int level, eng::Vec2 location)
    : IDefenseSingle(scene, id, level, "watch_tower", location) {
    interval = 1.0f;
    bulletSpeed = 20.0f;
    arc = 0;
    rotating = true;
    shotSound = "sounds/rifle.mp3";
    footprintTiles = 3;
    kindScale = 0.55f;
    kindAnchor = eng::Vec2(0.47f, -0.2f);
}
