#pragma once
// An electric tower that throws lightning at everything on a tile. Its picture does not turn.

#include "combat/IDefense.h"

class Electro : public IDefenseArea {
public:
    // Sets the kind's own values after the base: interval, bullet speed,
    // arc, turning, shot sound, footprint and looks.
    Electro(SceneManager* scene, int id, int level, eng::Vec2 location);
};
