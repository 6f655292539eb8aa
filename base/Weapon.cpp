/*
 * Implements a weapon as a game object without a footprint, which supplies shot values to its
 * users and draws the flight of its bullets. playBulletAnimation takes a sprite from GetBullet,
 * flies it to the target, hides it and then reports the arrival. Visibility is the state these
 * steps share: a hidden bullet in the pool is free for the next shot.
 */
#include "base/Weapon.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/FundManager.h"
#include "base/Unit.h"
#include "base/WeaponManager.h"
#include "core/CustomActions.h"
#include "core/SceneManager.h"
#include "engine/ActionsComposite.h"
#include "engine/ActionsInstant.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/ParticleSystem.h"
#include "engine/Sprite.h"

namespace {

constexpr const char* kTag = "Weapon";

bool alive(IGameObj* obj) {
    return obj && !obj->destroyed && obj->getSprite();
}

// The picture centre of an object: raised by half its height in tiles.
eng::Vec2 raisedCentre(IGameObj* obj) {
    // An object 2 tiles high is raised by one whole kPictureTileHeight, one of height 0 not at
    // all.
    return obj->getIsoLocation() + eng::Vec2(0, obj->getSize().y * 0.5f * Weapon::kPictureTileHeight);
}

}  // namespace

Weapon::Weapon(SceneManager* scene, int id, std::string type, float dps, float shootingSpeed, float range)
    : IGameObj(id),
      type(std::move(type)),
      scene(scene),
      dps(dps),
      shootingSpeed(shootingSpeed),
      range(range) {
    sceneManager = scene;
    size = eng::Vec2(0, 0);
    anchorPoint = eng::Vec2(0.5f, 0);
}

Weapon::~Weapon() = default;

bool Weapon::isFilled(eng::Vec2) {
    return false;
}

bool Weapon::collide(IGameObj*, eng::Vec2) {
    return false;
}

bool Weapon::collideAccurate(eng::Vec2) {
    return false;
}

bool Weapon::collidePixelBased(eng::Vec2) {
    return false;
}

bool Weapon::attach() {
    return false;
}

void Weapon::onBuildComplete() {}

// Pays back half of the level 1 cost and takes this weapon out of the shared list. If it is not in
// the list, the erase range is empty and nothing is removed.
void Weapon::onBuildCancelled() {
    const int cost = WeaponManager::getLevelValue(type, 1, "cost");
    // Integer division truncates toward zero: a price of 301 gives back 150.
    FundManager::addMoney(cost / 2, false);
    auto& weapons = WeaponManager::weapons;
    weapons.erase(std::remove(weapons.begin(), weapons.end(), this), weapons.end());
}

void Weapon::init() {}

std::string Weapon::getIconAddress() {
    return "weapons/" + type + "/icon.png";
}

float Weapon::GetDPS() {
    return dps;
}

float Weapon::GetShootingSpeed() {
    return shootingSpeed;
}

float Weapon::GetRange() {
    return range;
}

// Reuses the first living, hidden bullet and creates one only when none is free, so the pool grows
// to the largest number in flight at once. The pool holds weak references, so a bullet destroyed
// elsewhere reads as null and is skipped.
eng::Sprite* Weapon::GetBullet() {
    for (const eng::WeakRef<eng::Sprite>& pooled : bulletPool) {
        eng::Sprite* bullet = pooled.get();
        if (bullet && !bullet->isVisible()) {
            bullet->setVisible(true);
            return bullet;
        }
    }
    eng::Sprite* bullet = eng::Sprite::create("weapons/" + type + "/Bullet.png");
    if (!bullet) {
        eng::Log::warn(kTag, "missing bullet picture of \"" + type + "\"; drawn empty");
        bullet = eng::Sprite::create();
    }
    if (scene && scene->worldLayer) scene->worldLayer->addChild(bullet, kBulletZOrder);
    bulletPool.emplace_back(bullet);
    bullet->setVisible(true);
    return bullet;
}

// When either end is gone or has no sprite, this returns without calling onArrival, so a caller
// cannot rely on the callback for every shot.
void Weapon::playBulletAnimation(Unit* shooter, IGameObj* target, std::function<void()> onArrival) {
    IGameObj* shooterObj = shooter;
    if (destroyed || !alive(shooterObj) || !alive(target)) return;
    const eng::Vec2 from = raisedCentre(shooterObj);
    const eng::Vec2 to = raisedCentre(target);
    const eng::Vec2 d = to - from;
    const double distance = std::sqrt(static_cast<double>(d.x) * d.x + static_cast<double>(d.y) * d.y);
    // The bullet leaves the shooter's picture, half its height from its feet.
    const double muzzle = shooterObj->getSize().y * 0.5 * kTileUnits;
    // A target within the muzzle offset is hit at once, without a bullet. This also keeps a
    // distance of 0 away from the division below.
    if (distance <= muzzle) {
        if (onArrival) onArrival();
        return;
    }
    // The speed counts in whole tiles: 7.9 flies as 7, and anything below 1 gives a flight of 0
    // seconds instead of a division by zero.
    const int tilesPerSecond = static_cast<int>(std::trunc(bulletSpeed));
    const double seconds = tilesPerSecond > 0 ? (distance - muzzle) / (tilesPerSecond * kTileUnits) : 0;
    // The share of the path already covered at the start: a muzzle of 20 on a distance of 100
    // gives 0.2, so the bullet appears a fifth of the way along.
    const auto along = static_cast<float>(muzzle / distance);
    eng::Sprite* bullet = GetBullet();
    // Scaled from its own size: a reused bullet carries its last scale.
    const float width = bullet->contentSize().width;
    if (width > 0) bullet->setScale(kBulletWidth / width);
    bullet->setPosition(from + d * along);
    // Hiding comes before the callback, so the bullet is already back in the pool when onArrival
    // runs.
    bullet->runAction(
        eng::Sequence::create({MoveAction::create(static_cast<float>(seconds), bullet, target),
                               eng::Hide::create(), eng::Call::create([arrival = std::move(onArrival)] {
                                   if (arrival) arrival();
                               })}));
}

// Returns null when the effect cannot be created. The caller has to place the spark in the scene;
// it removes itself once it finishes.
eng::ParticleSystem* Weapon::GetHitParticle() {
    eng::ParticleSystem* spark = eng::ParticleSystem::create(kHitParticleFile);
    if (!spark) return nullptr;
    spark->setAutoRemoveOnFinish(true);
    spark->setLocalZ(kHitParticleZOrder);
    return spark;
}

std::string Weapon::getSound() {
    return "sounds/shot.mp3";
}

// Successive calls give consecutive numbers: with the counter at 4, the next call returns 5.
int Weapon::getRand() {
    return ++shotCounter;
}
