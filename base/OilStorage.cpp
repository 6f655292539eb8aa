/*
 * Draws an oil store by the fill of the player's whole oil stock, not of this one building, and
 * reads its own capacity from the building table. The amounts drawn come from the totals shared in
 * OilManager.
 */
#include "base/OilStorage.h"

#include "base/KindLooks.h"
#include "base/OilManager.h"
#include "base/StructureManager.h"
#include "core/EventManager.h"
#include "core/IArg.h"
#include "core/Lang.h"

OilStorage::OilStorage(SceneManager* scene, int id, int level, eng::Vec2 location)
    : Building(scene, id, level, "oil_storage", location) {}

void OilStorage::updateSprite(bool) {
    size = eng::Vec2(4, 4);
    int oil = 0, capacity = 0;
    {
        // Both totals are read under one lock so that they belong together; it is released before
        // any drawing.
        std::lock_guard<std::recursive_mutex> lock(OilManager::oilMutex);
        oil = OilManager::oil;
        capacity = OilManager::totalStorage;
    }
    // Level 0 has one picture whatever the fill; level 3 at fill step 1 gives
    // "oil_storage-3-1.png".
    const std::string name = level <= 0 ? std::string("oil_storage-0.png")
                                        : "oil_storage-" + std::to_string(level) + "-" +
                                              std::to_string(KindLooks::fillStep(oil, capacity)) + ".png";
    Building::updateSprite(name, false);
    applyLooks(eng::Vec2(0.5f, -0.5f), footprintScale() * 0.55f);
}

void OilStorage::onUpgradeComplete() {
    Building::onUpgradeComplete();
    // Here level counts as the level just reached: 1500 now against 1000 one level below gives
    // 500.
    const int gained = StructureManager::getCapacityValue(type, level, "oilStorage") -
                       StructureManager::getCapacityValue(type, level - 1, "oilStorage");
    EventManager::Raise(EventManager::OilStorageChanged,
                        new Int2Arg(OilManager::oil, OilManager::totalStorage + gained));
}

Building::InfoItems OilStorage::getInfoItems() {
    InfoItems rows = Building::getInfoItems();
    rows.emplace_back("oilStorage", Lang::getString("storage"), getOilStorage(),
                      KindLooks::nextLevelValue(type, level, "oilStorage"));
    return rows;
}

int OilStorage::getOilStorage() {
    return StructureManager::getCapacityValue(type, level, "oilStorage");
}
