#include "combat/WeaponKinds.h"

Pistol::Pistol(SceneManager* scene, int id, float dps, float shootingSpeed, float range)
    : Weapon(scene, id, "pistol", dps, shootingSpeed, range) {
    bulletSpeed = kBulletSpeed;
}

std::string Pistol::getSound() {
    return "sounds/magnum.mp3";
}

Rifle::Rifle(SceneManager* scene, int id, float dps, float shootingSpeed, float range)
    : Weapon(scene, id, "rifle", dps, shootingSpeed, range) {
    bulletSpeed = kBulletSpeed;
}

std::string Rifle::getSound() {
    return "sounds/rifle.mp3";
}

Uzi::Uzi(SceneManager* scene, int id, float dps, float shootingSpeed, float range)
    : Weapon(scene, id, "uzi", dps, shootingSpeed, range) {
    bulletSpeed = kBulletSpeed;
}

std::string Uzi::getSound() {
    return "sounds/uzi.mp3";
}

StealingSuit::StealingSuit(SceneManager* scene, int id, float dps, float shootingSpeed, float range)
    : Weapon(scene, id, "stealing_suit", dps, shootingSpeed, range) {
    bulletSpeed = kBulletSpeed;
}

std::string StealingSuit::getSound() {
    return "sounds/canon_shot.mp3";
}

Bazooka::Bazooka(SceneManager* scene, int id, float dps, float shootingSpeed, float range)
    : Weapon(scene, id, "bazooka", dps, shootingSpeed, range) {
    bulletSpeed = kBulletSpeed;
}

std::string Bazooka::getSound() {
    return "sounds/bazooka.mp3";
}

ShotGun::ShotGun(SceneManager* scene, int id, float dps, float shootingSpeed, float range)
    : Weapon(scene, id, "shotgun", dps, shootingSpeed, range) {
    bulletSpeed = kBulletSpeed;
}

std::string ShotGun::getSound() {
    return "sounds/shotgun.mp3";
}

Grenade::Grenade(SceneManager* scene, int id, float dps, float shootingSpeed, float range)
    : Weapon(scene, id, "grenade", dps, shootingSpeed, range) {
    bulletSpeed = kBulletSpeed;
}

std::string Grenade::getSound() {
    return "sounds/grenade.mp3";
}
