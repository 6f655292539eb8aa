/*
 * Runs the page held in a slot, or logs its absence when the slot is empty; reset returns each
 * slot to that empty state.
 */
#include "base/BuildingLinks.h"

#include "engine/Log.h"

bool BuildingLinks::open(const Page& page, const char* what, Building* building) {
    if (!page) {
        eng::Log::info("BuildingLinks", std::string("no ") + what + " to open");
        return false;
    }
    page(building);
    return true;
}

void BuildingLinks::reset() {
    hire = nullptr;
    clansPage = nullptr;
    troopRequest = nullptr;
    moneyRequest = nullptr;
    oilRequest = nullptr;
    buildWeapon = nullptr;
    healingMenu = nullptr;
}
