#pragma once
// A canon whose shells splash over five by five tiles.

#include "combat/IDefense.h"

class Canon : public IDefenseArea {
public:
    // Sets the kind's own values after the base: interval, bullet speed,
    // arc, turning, shot sound, footprint and looks.
    Canon(SceneManager* scene, int id, int level, eng::Vec2 location);
};
