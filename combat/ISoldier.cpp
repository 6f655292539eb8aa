#include "combat/ISoldier.h"

#include <cmath>
#include <exception>

#include "base/KindLooks.h"
#include "base/Weapon.h"
#include "base/WeaponManager.h"
#include "combat/Stroll.h"
#include "combat/WeaponKinds.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Sprite.h"

namespace {

constexpr const char* kTag = "ISoldier";

float numberOf(const rapidjson::Value& value) {
    return value.IsNumber() ? static_cast<float>(value.GetDouble()) : 0.0f;
}

// An unarmed soldier fights with the figures of the table's first pistol.
float pistolRange() {
    return numberOf(KindLooks::member(WeaponManager::getWeaponInfo("pistol"), "range"));
}

float pistolShootingSpeed() {
    const rapidjson::Value& upgrades = KindLooks::member(WeaponManager::getWeaponInfo("pistol"), "upgrades");
    return numberOf(KindLooks::member(KindLooks::member(upgrades, "1"), "shooting_speed"));
}

}  // namespace

ISoldier::ISoldier(SceneManager* scene, int id, std::string type, std::string title, int level,
                   eng::Vec2 location, int age, float health, float shootingAccuracy, float speed)
    : Unit(scene, id, std::move(type), std::move(title), level, location),
      age(age),
      health(health),
      shootingAccuracy(shootingAccuracy) {
    this->speed = speed;
    SetTotalHealth(health);
    SetCurrentHealth(health);
}

ISoldier::~ISoldier() {
    releaseWeapons();
}

void ISoldier::releaseWeapons() {
    std::vector<Weapon*> old;
    old.swap(weapons);
    for (Weapon* weapon : old) weapon->release();
}

Weapon* ISoldier::getWeapon() {
    return weapons.empty() ? nullptr : weapons.front();
}

void ISoldier::setWeapons(const std::vector<Weapon*>& list) {
    // The new ones first: a weapon in both lists must not die in between.
    for (Weapon* weapon : list) weapon->retain();
    releaseWeapons();
    weapons = list;
    for (Weapon* weapon : weapons)
        if (auto* suit = dynamic_cast<StealingSuit*>(weapon); suit && teamId != 0) {
            suit->team = teamId;
            teamId = 0;
        }
}

void ISoldier::SetTeamId(int team) {
    const int absolute = std::abs(team);
    if (auto* suit = dynamic_cast<StealingSuit*>(getWeapon())) {
        suit->team = absolute;
        teamId = 0;
        return;
    }
    teamId = absolute;
}

void ISoldier::settleAtHome() {
    SetTeamId(0);
    state = SoldierState::Wander;
    Stop();
    SetCurrentFocucedTarget(nullptr);
    deployed = true;
}

void ISoldier::UpdateProgress() {
    if (deployed) Unit::UpdateProgress();
}

int ISoldier::getRand() {
    return getId() + ++randCounter;
}

float ISoldier::GetDelayBetweenShootings() {
    if (Weapon* weapon = getWeapon()) return weapon->GetShootingSpeed();
    return pistolShootingSpeed();
}

int ISoldier::GetFireRange() {
    if (Weapon* weapon = getWeapon()) return static_cast<int>(weapon->GetRange());
    return static_cast<int>(pistolRange());
}

void ISoldier::SetCurrentFocucedTarget(IGameObj* target) {
    if (target) {
        currentTarget = target;
        targetTile = target->getLocation();
    } else {
        if (targetMarker) targetMarker->setVisible(false);
        targetMarker = nullptr;
        currentTarget = eng::WeakRef<IGameObj>();
        targetTile = eng::Vec2(-1, -1);
    }
    shootCooldown = GetDelayBetweenShootings() / static_cast<float>(getRand() % 3 + 1);
}

void ISoldier::tick(float dt) {
    if (destroyed) return;
    Unit::tick(dt);
    RuntimeBehaviour(dt);
}

void ISoldier::RuntimeBehaviour(float dt) {
    // A car only drives.
    if (destroyed || type == "car" || !deployed) return;
    try {
        if (!fighting && state != SoldierState::Idle && state != SoldierState::Wander) {
            state = SoldierState::Idle;
            Stop();
            SetCurrentFocucedTarget(nullptr);
        }
        if (state == SoldierState::Idle) idle(dt);
        if (state == SoldierState::Wander) wander(dt);
    } catch (const std::exception& e) {
        eng::Log::error(kTag, std::string("behaviour dropped an exception: ") + e.what());
        state = SoldierState::ChangeTarget;
    }
}

// Idle turns only decorate: they draw from the cosmetic source, never from
// the battle's.
void ISoldier::idle(float dt) {
    if (walking) return;
    if (idleTimer > 0) {
        idleTimer -= dt;
        return;
    }
    eng::RandomEngine timer = eng::Random::makeEngine(eng::RandomUse::Cosmetic);
    idleTimer = kIdleMinSeconds + kIdleSpanSeconds * timer.canonicalFloat();
    eng::RandomEngine turn = eng::Random::makeEngine(eng::RandomUse::Cosmetic);
    direction = turn.uniformInt(1, 8);
    loadAnimation();
}

void ISoldier::wander(float dt) {
    if (!walking) strollSomewhere(this, dt);
}
