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

    // The first soldier in range lights the fuse.
    void HuntingManagement(float dt) override;
    // Lights the fuse: the ring fills for `interval` seconds, then every
    // soldier in range takes dps x interval and the charge is gone.
    void Shoot(IGameObj* target) override;
    // Hits do nothing to a charge and it never freezes.
    void Hit(float damage) override {}
    void SetFreeze(float seconds) override {}
    bool LockAt(int d) override { return true; }
    void Destruct() override;
    // The fuse ring grows a step.
    void ticktock();
    // The blast at the end of the fuse.
    void explode();

    static constexpr int kFuseActionTag = 4242;
    float fuse = 0;

    // The fuse is burning: the charge blinks twice as fast.
    bool lit = false;
    // Advanced at each picture update; picks the blink frame.
    int blinkCounter = 0;
};
