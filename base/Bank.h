#pragma once
// A money store. Its picture shows how full the player's money is.

#include "base/Building.h"

class Bank : public Building {
public:
    Bank(SceneManager* scene, int id, int level, eng::Vec2 location);

    // Announces the capacity gained by the new level.
    void onUpgradeComplete() override;
    using Building::updateSprite;
    void updateSprite(bool notifyNeighbours) override;
    InfoItems getInfoItems() override;

    // "fundStorage" of the current level.
    virtual int getFundStorage();
};
