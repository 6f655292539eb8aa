#pragma once
// Where weapons are built. Its menu opens the weapon page; its badge says
// "build" when a weapon type can be built.

#include "base/Building.h"
#include "base/NoticeBadge.h"

class Weaponry : public Building {
public:
    Weaponry(SceneManager* scene, int id, int level, eng::Vec2 location);

    // Adds the weapon entry (not while under construction).
    eng::Node* createMenu(bool readOnly) override;
    void onUpgradeComplete() override;
    void onUpgradeCancelled() override;
    void onBuildComplete() override;
    void onBuildCancelled() override;
    using Building::updateSprite;
    void updateSprite(bool notifyNeighbours) override;
    void onBuildStarted() override;
    void onUpgradeStart() override;

    // Opens the weapon page on that tab (0 shop, 1 weapon manager).
    virtual bool buildWeapon(int selectedTab);
    // A weapon job hosted here ended (also a restored one).
    virtual void onBuildWeaponComplete();

    void CheckAndShowNewItem();

    NoticeBadge badge;
};
