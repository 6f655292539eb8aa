/*
 * Ties type names to constructors: each helper hands a factory a small function that picks the
 * fields its kind needs out of a record and returns a new object. Nothing is built while
 * registering; that happens when a factory later calls the function. The type names are the lookup
 * keys, so changing one here cuts off the records that use it.
 */
#include "combat/CombatKinds.h"

#include "base/BuildingFactory.h"
#include "base/UnitFactory.h"
#include "base/WeaponFactory.h"
#include "combat/Barrel.h"
#include "combat/Canon.h"
#include "combat/Dynamite.h"
#include "combat/Electro.h"
#include "combat/Robot.h"
#include "combat/RocketLauncher.h"
#include "combat/SoldierKinds.h"
#include "combat/Townsfolk.h"
#include "combat/Turret.h"
#include "combat/WatchTower.h"
#include "combat/WeaponKinds.h"

namespace {

// Works for a class whose constructor takes these nine arguments in this order; a kind that
// doesn't fit, or isn't a Unit, fails to compile.
template <class Kind>
void soldier(const char* type) {
    UnitFactory::registerKind(type, [](SceneManager* scene, const UnitRecord& r) -> Unit* {
        return new Kind(scene, r.id, r.title, r.level, r.tile, r.age, r.health, r.shootingAccuracy, r.speed);
    });
}

// Townspeople take just id, level and tile; the record's title, age, health, accuracy and speed
// are not passed on.
template <class Kind>
void townsperson(const char* type) {
    UnitFactory::registerKind(type, [](SceneManager* scene, const UnitRecord& r) -> Unit* {
        return new Kind(scene, r.id, r.level, r.tile);
    });
}

// One class serves both journalist types, so the record's type is passed along to tell them apart,
// and the title is left empty.
void journalist(const char* type) {
    UnitFactory::registerKind(type, [](SceneManager* scene, const UnitRecord& r) -> Unit* {
        return new Journalist(scene, r.id, "", r.level, r.tile, r.type);
    });
}

// The title is made from the type, so a "heal" record gives "robot_heal".
void robot(const char* type) {
    UnitFactory::registerKind(type, [](SceneManager* scene, const UnitRecord& r) -> Unit* {
        return new Robot(scene, r.type, r.id, "robot_" + r.type, r.level, r.tile);
    });
}

template <class Kind>
void weapon(const char* type) {
    WeaponFactory::registerKind(type, [](SceneManager* scene, const WeaponRecord& r) -> Weapon* {
        return new Kind(scene, r.id, r.dps, r.shootingSpeed, r.range);
    });
}

template <class Kind>
void defense(const char* type) {
    BuildingFactory::registerKind(type, [](SceneManager* scene, const BuildingRecord& r) -> Building* {
        return new Kind(scene, r.id, r.level, r.tile);
    });
}

}  // namespace

void CombatKinds::registerAll() {
    soldier<Male>("male");
    soldier<Female>("female");
    soldier<Car>("car");
    townsperson<Citizen>("citizen");
    townsperson<Policeman>("policeman");
    journalist("journalist");
    journalist("journalist2");
    robot("heal");
    robot("freeze");

    weapon<Pistol>("pistol");
    weapon<Rifle>("rifle");
    weapon<Uzi>("uzi");
    weapon<StealingSuit>("stealing_suit");
    weapon<Bazooka>("bazooka");
    weapon<ShotGun>("shotgun");
    weapon<Grenade>("grenade");

    defense<Canon>("canon");
    defense<RocketLauncher>("rocketLauncher");
    defense<Electro>("electro");
    defense<Turret>("turret");
    defense<WatchTower>("watch_tower");
    defense<Dynamite>("dynamite");
    defense<Barrel>("barrel");
}
