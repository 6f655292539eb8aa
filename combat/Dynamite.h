#pragma once
// A hidden dynamite charge with a fuse, lit by the first soldier in range. A ground piece: units walk over it
// and it draws no ground plate.

#include "base/IGround.h"
#include "combat/IDefense.h"

class Dynamite : public IDefenseArea, public IGround {
public:
    // Sets the kind's own values after the base: interval, bullet speed,
    // arc, turning, shot sound, footprint and looks.
    Dynamite(SceneManager* scene, int id, int level, eng::Vec2 location);

    std::string pictureName() override;

    // The fuse is burning: the charge blinks twice as fast.
    bool lit = false;
    // Advanced at each picture update; picks the blink frame.
    int blinkCounter = 0;
};
