#include "base/BuildingLinks.h"

#include "engine/Log.h"

std::vector<BuildingLinks::UnitFacts> BuildingLinks::getUnits() {
    return units ? units() : std::vector<UnitFacts>();
}

const rapidjson::Value* BuildingLinks::getUnitsTable() {
    return unitsTable ? unitsTable() : nullptr;
}

const rapidjson::Value* BuildingLinks::getWeaponsTable() {
    return weaponsTable ? weaponsTable() : nullptr;
}

int BuildingLinks::getWeaponCount(const std::string& type) {
    return weaponCount ? weaponCount(type) : 0;
}

bool BuildingLinks::open(const Page& page, const char* what, Building* building) {
    if (!page) {
        eng::Log::info("BuildingLinks", std::string("no ") + what + " to open");
        return false;
    }
    page(building);
    return true;
}

void BuildingLinks::reset() {
    units = nullptr;
    unitsTable = nullptr;
    weaponsTable = nullptr;
    weaponCount = nullptr;
    hire = nullptr;
    clansPage = nullptr;
    troopRequest = nullptr;
    moneyRequest = nullptr;
    oilRequest = nullptr;
    buildWeapon = nullptr;
    healingMenu = nullptr;
}
