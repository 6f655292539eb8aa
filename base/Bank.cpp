/*
 * Shows the player's money as a bank picture that changes with level and fill, and reports storage
 * figures from the structure table.
 */
#include "base/Bank.h"

#include <cmath>

#include "base/FundManager.h"
#include "base/KindLooks.h"
#include "base/StructureManager.h"
#include "core/EventManager.h"
#include "core/Lang.h"

Bank::Bank(SceneManager* scene, int id, int level, eng::Vec2 location)
    : Building(scene, id, level, "bank", location) {}

void Bank::updateSprite(bool) {
    size = eng::Vec2(4, 4);
    int funds = 0, capacity = 0;
    {
        // Both numbers are copied under one lock, so the fill step compares an amount and a total
        // from the same moment.
        std::lock_guard<std::recursive_mutex> lock(FundManager::fundsMutex);
        funds = FundManager::funds;
        capacity = FundManager::totalStorage;
    }
    // Two levels share a picture number: levels 1 and 2 give 1, level 3 gives ceil(1.5) = 2.
    const std::string name = level <= 0
                                 ? std::string("bank-0.png")
                                 : "bank-" + std::to_string(static_cast<int>(std::ceil(level / 2.0))) + "-" +
                                       std::to_string(KindLooks::fillStep(funds, capacity)) + ".png";
    Building::updateSprite(name, false);
    applyLooks(eng::Vec2(0.5f, 0.02f), footprintScale() * 0.8f);
}

void Bank::onUpgradeComplete() {
    Building::onUpgradeComplete();
    // The base call has already raised the level, so level - 1 is the one just left.
    const int gained = StructureManager::getCapacityValue(type, level, "fundStorage") -
                       StructureManager::getCapacityValue(type, level - 1, "fundStorage");
    EventManager::onStorageChanged(FundManager::totalStorage + gained);
}

Building::InfoItems Bank::getInfoItems() {
    InfoItems rows = Building::getInfoItems();
    rows.emplace_back("fundStorage", Lang::getString("storage"), getFundStorage(),
                      KindLooks::nextLevelValue(type, level, "fundStorage"));
    return rows;
}

int Bank::getFundStorage() {
    return StructureManager::getCapacityValue(type, level, "fundStorage");
}
