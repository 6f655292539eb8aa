/*
 * Holds the player's weapon list and the parsed weapons table and answers lookups on both. Table
 * lookups go through getWeaponsInfo, which has the table loaded before it is read; list lookups
 * are plain scans over bare pointers, so a weapon must leave the list before it is destroyed.
 */
#include "base/WeaponManager.h"

#include "base/GameDataTable.h"
#include "base/KindLooks.h"
#include "base/UpgradeLookup.h"
#include "base/Weapon.h"
#include "engine/Log.h"

std::vector<Weapon*> WeaponManager::weapons;
rapidjson::Document WeaponManager::weaponsInfo;
bool WeaponManager::fallbackFailed_ = false;

namespace {
constexpr const char* kTag = "WeaponManager";
constexpr const char* kWhat = "weapons table";
}  // namespace

rapidjson::Document& WeaponManager::getWeaponsInfo() {
    GameDataTable::loadPackaged(weaponsInfo, fallbackFailed_, kPackagedTableFile, kWhat, kTag);
    return weaponsInfo;
}

// The result points into the table itself, so it must not be kept across releaseWeaponsInfo or
// reset.
const rapidjson::Value& WeaponManager::getWeaponInfo(const std::string& type) {
    return GameDataTable::entryOf(getWeaponsInfo(), type, kWhat, kTag);
}

bool WeaponManager::setWeaponsInfoText(const std::string& jsonText) {
    return GameDataTable::takeText(weaponsInfo, fallbackFailed_, jsonText, kWhat, kTag);
}

int WeaponManager::getLevelValue(const std::string& type, int level, const char* key) {
    return UpgradeLookup::intAt(&getWeaponInfo(type), level, key);
}

int WeaponManager::getEnergyForWeapon(const std::string& type) {
    return KindLooks::intMember(getWeaponInfo(type), "energy");
}

Weapon* WeaponManager::getWeaponById(int id) {
    for (Weapon* weapon : weapons)
        if (weapon->getId() == id) return weapon;
    return nullptr;
}

std::vector<Weapon*> WeaponManager::getWeaponsByType(const std::string& type) {
    std::vector<Weapon*> found;
    for (Weapon* weapon : weapons)
        if (weapon->type == type) found.push_back(weapon);
    return found;
}

void WeaponManager::releaseWeaponsInfo() {
    weaponsInfo.SetNull();
    fallbackFailed_ = false;
}

void WeaponManager::reset() {
    // The list is emptied before builtWeapons, which may hold the last references; this way the
    // list never points at a freed weapon.
    weapons.clear();
    builtWeapons.clear();
    releaseWeaponsInfo();
}

std::vector<std::pair<std::string, std::string>> WeaponManager::offeredSoldierKinds() {
    // The two pistol soldiers are put in first, so they are offered even without a usable table. A
    // pistol entry that allows both units fails the single-unit test below and is not listed
    // twice.
    std::vector<std::pair<std::string, std::string>> kinds{{"male", "pistol"}, {"female", "pistol"}};
    const rapidjson::Value& table = WeaponManager::getWeaponsInfo();
    if (!table.IsObject()) return kinds;
    for (auto it = table.MemberBegin(); it != table.MemberEnd(); ++it) {
        const rapidjson::Value& entry = it->value;
        if (!entry.IsObject()) continue;
        const auto upgrades = entry.FindMember("upgrades");
        if (upgrades == entry.MemberEnd() || !upgrades->value.IsObject()) continue;
        const auto first = upgrades->value.FindMember("1");
        if (first == upgrades->value.MemberEnd() || !first->value.IsObject()) continue;
        const auto required = first->value.FindMember("weaponry_level_required");
        // A missing requirement drops the weapon instead of counting as 0. A requirement of 500
        // still passes, 501 does not.
        if (required == first->value.MemberEnd() || !required->value.IsInt() ||
            required->value.GetInt() > kMaxOfferedWeaponryLevel)
            continue;
        const auto allowed = entry.FindMember("allowed_units");
        if (allowed == entry.MemberEnd() || !allowed->value.IsArray() || allowed->value.Size() != 1 ||
            !allowed->value[0].IsString())
            continue;
        kinds.emplace_back(allowed->value[0].GetString(), it->name.GetString());
    }
    return kinds;
}
