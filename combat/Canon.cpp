/*
 * Sets a canon's fixed values; the interval also scales its splash, so dps 10 deals 30 on inner
 * tiles.
 */
#include "combat/Canon.h"

Canon::Canon(SceneManager* scene, int id, int level, eng::Vec2 location)
    : IDefenseArea(scene, id, level, "canon", location) {
    interval = 3.0f;
    bulletSpeed = 3.0f;
    arc = 1;
    rotating = true;
    shotSound = "sounds/canon_shot.mp3";
    footprintTiles = 3;
    kindScale = 0.55f;
    kindAnchor = eng::Vec2(0.52f, -0.35f);
}
