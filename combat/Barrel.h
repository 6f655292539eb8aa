#pragma once
// An exploding barrel: it never shoots, it blasts the soldiers around it when destroyed.

#include "combat/IDefense.h"

class Barrel : public IDefenseArea {
public:
    // Sets the kind's own values after the base: interval, bullet speed,
    // arc, turning, shot sound, footprint and looks.
    Barrel(SceneManager* scene, int id, int level, eng::Vec2 location);

    std::string pictureName() override;

    // Destroyed while enabled: every soldier around takes dps x interval,
    // then the building's own destruction.
    void Destruct() override;
    // A barrel never aims nor shoots.
    void HuntingManagement(float dt) override {}
    void Shoot(IGameObj* target) override {}
    bool LockAt(int d) override { return true; }
};
