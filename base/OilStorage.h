#pragma once
// An oil store. Its picture shows how full the player's oil is.

#include "base/Building.h"

class OilStorage : public Building {
public:
    OilStorage(SceneManager* scene, int id, int level, eng::Vec2 location);

    // Announces the capacity gained by the new level (OilStorageChanged).
    void onUpgradeComplete() override;
    using Building::updateSprite;
    void updateSprite(bool notifyNeighbours) override;
    InfoItems getInfoItems() override;

    // "oilStorage" of the current level.
    virtual int getOilStorage();
};
