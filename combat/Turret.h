#pragma once
// A rapid-fire turret, heard on every other shot.

#include "combat/IDefense.h"

class Turret : public IDefenseSingle {
public:
    // Sets the kind's own values after the base: interval, bullet speed,
    // arc, turning, shot sound, footprint and looks.
    Turret(SceneManager* scene, int id, int level, eng::Vec2 location);
};
