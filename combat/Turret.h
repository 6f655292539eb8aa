#pragma once
// A rapid-fire turret, heard on every other shot.

#include "combat/IDefense.h"

class Turret : public IDefenseSingle {
public:
    // Sets the kind's own values after the base: interval, bullet speed,
    // arc, turning, shot sound, footprint and looks.
    Turret(SceneManager* scene, int id, int level, eng::Vec2 location);
    // The shot, heard on every other one.
    void Shoot(IGameObj* target) override;
    // The muzzle flash on the turret's picture.
    void init() override;
    // The base tick, then the flash counts its eight ticks down (not while
    // frozen).
    void tick(float dt) override;
    // A pooled bullet from 63 px out along the barrel, the flash turned to
    // the shot, a spark every third hit.
    void PlayBulletAnimation(IGameObj* target, std::function<void()> onHit) override;
    eng::Sprite* GetBullet() override;
    // Where the flash sits on the turret's picture for a shot angle snapped
    // to 16 steps.
    static eng::Vec2 flashPosition(int snappedDegrees);

    static constexpr float kBarrel = 63;
    static constexpr int kFlashTicks = 8;
    static constexpr int kFlashLoopTag = 11;
    int shotParity = 0;
    eng::WeakRef<eng::Sprite> fireSprite;
    int fireTicks = 0;
    int hitCount = 0;

protected:
    eng::Vec2 kindArcOffset() override;
};
