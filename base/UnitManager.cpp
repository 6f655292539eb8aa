/*
 * Keeps the player's units, the units table and the running unit number as statics and answers
 * lookups on them. Table questions go through getUnitInfo to getUnitsInfo, which has the packaged
 * file loaded when needed, so callers need no loading step. Searches walk the lists in order, and
 * those for one unit or weapon take the first match.
 */
#include "base/UnitManager.h"

#include "base/GameDataTable.h"
#include "base/KindLooks.h"
#include "base/Unit.h"
#include "base/Weapon.h"
#include "base/WeaponManager.h"
#include "engine/Log.h"

std::vector<Unit*> UnitManager::units;
rapidjson::Document UnitManager::unitsInfo;
int UnitManager::index = 0;
// Handed to GameDataTable together with unitsInfo and cleared together with it; the two must stay
// in step.
bool UnitManager::fallbackFailed_ = false;

namespace {

constexpr const char* kTag = "UnitManager";
constexpr const char* kWhat = "units table";

}  // namespace

rapidjson::Document& UnitManager::getUnitsInfo() {
    GameDataTable::loadPackaged(unitsInfo, fallbackFailed_, kPackagedTableFile, kWhat, kTag);
    return unitsInfo;
}

const rapidjson::Value& UnitManager::getUnitInfo(const std::string& type) {
    return GameDataTable::entryOf(getUnitsInfo(), type, kWhat, kTag);
}

bool UnitManager::setUnitsInfoText(const std::string& jsonText) {
    return GameDataTable::takeText(unitsInfo, fallbackFailed_, jsonText, kWhat, kTag);
}

int UnitManager::getMaxLevel(const std::string& type) {
    return KindLooks::intMember(getUnitInfo(type), "maxLevel");
}

int UnitManager::getNumberAllowed(const std::string& type, int officeLevel) {
    const std::string key = std::to_string(officeLevel);
    return KindLooks::intMember(KindLooks::member(getUnitInfo(type), "number_allowed"), key.c_str());
}

// Soldiers whose hire has no reply yet share id -1, so that id does not tell them apart.
Unit* UnitManager::getUnitById(int id) {
    for (Unit* unit : units)
        if (unit->getId() == id) return unit;
    return nullptr;
}

std::vector<Unit*> UnitManager::getUnitsByType(const std::string& type) {
    std::vector<Unit*> found;
    for (Unit* unit : units)
        if (unit->type == type) found.push_back(unit);
    return found;
}

Weapon* UnitManager::getFreeWeapon(const std::string& type) {
    for (Weapon* weapon : WeaponManager::getWeaponsByType(type)) {
        bool carried = false;
        for (Unit* unit : units)
            if (unit->isSoldier() && unit->getWeapon() == weapon) carried = true;
        if (!carried) return weapon;
    }
    return nullptr;
}

// The bare pointers go first, because dropping hiredUnits may free the units they point to.
void UnitManager::reset() {
    units.clear();
    hiredUnits.clear();
    index = 0;
    resetUnitsInfo();
}

void UnitManager::resetUnitsInfo() {
    unitsInfo.SetNull();
    fallbackFailed_ = false;
}
