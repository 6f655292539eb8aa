#pragma once
// The seven weapon kinds a soldier can carry. At home they differ only by
// their bullet speed and the sound of a shot; the battle gives each its own
// look of a shot (tracers, pellets, arcs, the suit's placed bomb) on top of
// the same classes.

#include <string>
#include <vector>

#include "base/Weapon.h"

namespace eng {
class Node;
}

// What the seven kinds share: their bullet speed and shot sound are the
// kind's own, fixed at construction.
class WeaponKind : public Weapon {
public:
    std::string getSound() override { return sound_; }

protected:
    WeaponKind(SceneManager* scene, int id, const char* type, float dps, float shootingSpeed, float range,
               float kindBulletSpeed, const char* sound);

private:
    const char* sound_;
};

class Pistol : public WeaponKind {
public:
    Pistol(SceneManager* scene, int id, float dps, float shootingSpeed, float range);
    // Tracers made so far, reused once hidden (the world layer owns them).
    std::vector<eng::Node*> tracers;
    int hitCounter = 0;
};

class Rifle : public WeaponKind {
public:
    Rifle(SceneManager* scene, int id, float dps, float shootingSpeed, float range);
};

class Uzi : public WeaponKind {
public:
    Uzi(SceneManager* scene, int id, float dps, float shootingSpeed, float range);
    std::vector<eng::Node*> tracers;
    int hitCounter = 0;
};

// Hides its wearer from the defenses: the suit holds the wearer's team and
// the wearer shows team 0 until it reveals itself.
class StealingSuit : public WeaponKind {
public:
    StealingSuit(SceneManager* scene, int id, float dps, float shootingSpeed, float range);
    int team = 0;
};

class Bazooka : public WeaponKind {
public:
    Bazooka(SceneManager* scene, int id, float dps, float shootingSpeed, float range);
};

class ShotGun : public WeaponKind {
public:
    // Pixels across which the pellets spread.
    static constexpr int kSpread = 25;
    ShotGun(SceneManager* scene, int id, float dps, float shootingSpeed, float range);
    int spread = kSpread;
};

class Grenade : public WeaponKind {
public:
    Grenade(SceneManager* scene, int id, float dps, float shootingSpeed, float range);
};
