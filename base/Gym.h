#pragma once
// Where soldiers are trained to higher levels. Its menu opens the unit
// management page; its badge says "upgrade" when a soldier can be trained.

#include "base/Building.h"
#include "base/NoticeBadge.h"

class Gym : public Building {
public:
    Gym(SceneManager* scene, int id, int level, eng::Vec2 location);

    // Adds the unit management entry (also while under construction).
    eng::Node* createMenu(bool readOnly) override;
    void onUpgradeComplete() override;
    void onUpgradeCancelled() override;
    void onBuildComplete() override;
    void onBuildCancelled() override;
    using Building::updateSprite;
    void updateSprite(bool notifyNeighbours) override;
    void onBuildStarted() override;
    void onUpgradeStart() override;

    void CheckAndShowNewItem();

    NoticeBadge badge;
};
