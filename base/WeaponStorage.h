#pragma once
// Where the weapons are kept; its level sets how many fit.

#include "base/Building.h"

class WeaponStorage : public Building {
public:
    WeaponStorage(SceneManager* scene, int id, int level, eng::Vec2 location);

    void onUpgradeComplete() override;
    using Building::updateSprite;
    void updateSprite(bool notifyNeighbours) override;
    InfoItems getInfoItems() override;

    // "weaponStorage" of the current level.
    virtual int getWeaponStorage();
};
