/*
 * Gives the weapon storage its footprint, its picture by level and its capacity row on top of what
 * Building does. The capacity is looked up from the current level at each call, so an upgrade
 * needs no refresh here.
 */
#include "base/WeaponStorage.h"

#include "base/KindLooks.h"
#include "base/StructureManager.h"
#include "core/Lang.h"

WeaponStorage::WeaponStorage(SceneManager* scene, int id, int level, eng::Vec2 location)
    : Building(scene, id, level, "weapon_storage", location) {}

void WeaponStorage::updateSprite(bool) {
    size = eng::Vec2(4, 4);
    // Every level up to 0 shares the "-0" picture; level 3 takes "weapon_storage-3.png".
    const std::string name =
        level <= 0 ? std::string("weapon_storage-0.png") : "weapon_storage-" + std::to_string(level) + ".png";
    Building::updateSprite(name, false);
    applyLooks(eng::Vec2(0.5f, 0.04f), footprintScale());
}

void WeaponStorage::onUpgradeComplete() {
    // There is no total of weapon capacity to announce.
    Building::onUpgradeComplete();
}

Building::InfoItems WeaponStorage::getInfoItems() {
    InfoItems rows = Building::getInfoItems();
    rows.emplace_back("weaponStorage", Lang::getString("storage"), getWeaponStorage(),
                      KindLooks::nextLevelValue(type, level, "weaponStorage"));
    return rows;
}

int WeaponStorage::getWeaponStorage() {
    return StructureManager::getCapacityValue(type, level, "weaponStorage");
}
