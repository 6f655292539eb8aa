#pragma once
// The seven weapon kinds a soldier can carry. Each sets its bullet speed and
// its shot's sound; the battle gives each its own look of a shot (tracers,
// pellets, arcs, the suit's placed bomb) on top of the same classes.

#include <string>
#include <vector>

#include "base/Weapon.h"

namespace eng {
class Node;
}

class Pistol : public Weapon {
public:
    static constexpr float kBulletSpeed = 10;
    Pistol(SceneManager* scene, int id, float dps, float shootingSpeed, float range);
    std::string getSound() override;
    // Tracers made so far, reused once hidden (the world layer owns them).
    std::vector<eng::Node*> tracers;
    int hitCounter = 0;
};

class Rifle : public Weapon {
public:
    static constexpr float kBulletSpeed = 25;
    Rifle(SceneManager* scene, int id, float dps, float shootingSpeed, float range);
    std::string getSound() override;
};

class Uzi : public Weapon {
public:
    static constexpr float kBulletSpeed = 40;
    Uzi(SceneManager* scene, int id, float dps, float shootingSpeed, float range);
    std::string getSound() override;
    std::vector<eng::Node*> tracers;
    int hitCounter = 0;
};

// Hides its wearer from the defenses: the suit holds the wearer's team and
// the wearer shows team 0 until it reveals itself.
class StealingSuit : public Weapon {
public:
    static constexpr float kBulletSpeed = 20;
    StealingSuit(SceneManager* scene, int id, float dps, float shootingSpeed, float range);
    std::string getSound() override;
    int team = 0;
};

class Bazooka : public Weapon {
public:
    static constexpr float kBulletSpeed = 12;
    Bazooka(SceneManager* scene, int id, float dps, float shootingSpeed, float range);
    std::string getSound() override;
};

class ShotGun : public Weapon {
public:
    static constexpr float kBulletSpeed = 20;
    // Pixels across which the pellets spread.
    static constexpr int kSpread = 25;
    ShotGun(SceneManager* scene, int id, float dps, float shootingSpeed, float range);
    std::string getSound() override;
    int spread = kSpread;
};

class Grenade : public Weapon {
public:
    static constexpr float kBulletSpeed = 12;
    Grenade(SceneManager* scene, int id, float dps, float shootingSpeed, float range);
    std::string getSound() override;
};
