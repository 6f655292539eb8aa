#pragma once
// A rocket launcher; its rockets scorch the ground where they land.

#include "combat/IDefense.h"

class RocketLauncher : public IDefenseSingle {
public:
    // Sets the kind's own values after the base: interval, bullet speed,
    // arc, turning, shot sound, footprint and looks.
    RocketLauncher(SceneManager* scene, int id, int level, eng::Vec2 location);
    // A missile on a wavering curve, a scorch where it lands, an explosion
    // and a shake of the map.
    void PlayBulletAnimation(IGameObj* target, std::function<void()> onHit) override;
};
