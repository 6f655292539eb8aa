#pragma once
// A watch tower with a rifleman.

#include "combat/IDefense.h"

class WatchTower : public IDefenseSingle {
public:
    // Sets the kind's own values after the base: interval, bullet speed,
    // arc, turning, shot sound, footprint and looks.
    WatchTower(SceneManager* scene, int id, int level, eng::Vec2 location);
    // A rifle tracer from 63 px out toward the target.
    void PlayBulletAnimation(IGameObj* target, std::function<void()> onHit) override;

protected:
    eng::Vec2 kindArcOffset() override;
};
