/*
 * Fixes each weapon kind's type name, bullet speed and shot sound at construction, while damage,
 * shooting speed and range come from the caller.
 */
#include "combat/WeaponKinds.h"

// Only the sound's pointer is kept, so the text must outlive the weapon; the kinds below pass
// literals.
WeaponKind::WeaponKind(SceneManager* scene, int id, const char* type, float dps, float shootingSpeed,
                       float range, float kindBulletSpeed, const char* sound)
    : Weapon(scene, id, type, dps, shootingSpeed, range), sound_(sound) {
    bulletSpeed = kindBulletSpeed;
}

// Bullet speeds in tiles per second.
Pistol::Pistol(SceneManager* scene, int id, float dps, float shootingSpeed, float range)
    : WeaponKind(scene, id, "pistol", dps, shootingSpeed, range, 10, "sounds/magnum.mp3") {}

// At 42 px a tile, 25 tiles a second are 1050 px a second, so a flight of 210 px takes 0.2 s.
Rifle::Rifle(SceneManager* scene, int id, float dps, float shootingSpeed, float range)
    : WeaponKind(scene, id, "rifle", dps, shootingSpeed, range, 25, "sounds/rifle.mp3") {}

Uzi::Uzi(SceneManager* scene, int id, float dps, float shootingSpeed, float range)
    : WeaponKind(scene, id, "uzi", dps, shootingSpeed, range, 40, "sounds/uzi.mp3") {}

// The suit's bomb is laid, not flown; its speed only matters to the table.
StealingSuit::StealingSuit(SceneManager* scene, int id, float dps, float shootingSpeed, float range)
    : WeaponKind(scene, id, "stealing_suit", dps, shootingSpeed, range, 20, "sounds/canon_shot.mp3") {}

Bazooka::Bazooka(SceneManager* scene, int id, float dps, float shootingSpeed, float range)
    : WeaponKind(scene, id, "bazooka", dps, shootingSpeed, range, 12, "sounds/bazooka.mp3") {}

// ShotGun::playBulletAnimation writes the same 20 out for its pellets' flight times, so the two
// must be changed together.
ShotGun::ShotGun(SceneManager* scene, int id, float dps, float shootingSpeed, float range)
    : WeaponKind(scene, id, "shotgun", dps, shootingSpeed, range, 20, "sounds/shotgun.mp3") {}

Grenade::Grenade(SceneManager* scene, int id, float dps, float shootingSpeed, float range)
    : WeaponKind(scene, id, "grenade", dps, shootingSpeed, range, 12, "sounds/grenade.mp3") {}
