#pragma once
// Heals wounded units one at a time. Its badge says "heal" while a unit is
// wounded; while units wait in its queue its menu offers no cancel or gem
// entries.

#include <vector>

#include "base/Building.h"
#include "base/NoticeBadge.h"

class Unit;

class Hospital : public Building {
public:
    Hospital(SceneManager* scene, int id, int level, eng::Vec2 location);

    eng::Node* createMenu(bool readOnly) override;
    void onUpgradeComplete() override;
    void onUpgradeCancelled() override;
    void onBuildComplete() override;
    void onBuildCancelled() override;
    using Building::updateSprite;
    void updateSprite(bool notifyNeighbours) override;
    void onBuildStarted() override;
    void onUpgradeStart() override;
    eng::Node* showInfo() override;

    virtual void showHealingMenu();

    void CheckAndShowNewItem();

    // Units waiting or being healed, in queue order (not owned).
    std::vector<Unit*> queue;
    // A healing job runs.
    bool healing = false;
    NoticeBadge badge;
};
