/*
 * Gives a defense its launcher values in the constructor body, which runs after IDefenseSingle's,
 * so these values win.
 */
#include "combat/RocketLauncher.h"

RocketLauncher::RocketLauncher(SceneManager* scene, int id, int level, eng::Vec2 location)
    : IDefenseSingle(scene, id, level, "rocketLauncher", location) {
    interval = 1.0f;
    bulletSpeed = 7.0f;
    arc = 0;
    rotating = true;
    shotSound = "sounds/canon_shot.mp3";
    footprintTiles = 3;
    kindScale = 1.2f;
    kindAnchor = eng::Vec2(0.48f, 0.0f);
}
