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

    // Starts healing the first queued unit when no healing runs: a job of
    // calculateHealingTime seconds on the unit, hosted by the hospital. When
    // it ends the unit is at full health and leaves the queue, and the next
    // one starts; a cancel refunds the price and the unit leaves the queue
    // as it is.
    virtual void heal();
    // Money for the missing health: round(missing / 20).
    static int calculateHealingCost(Unit* unit);
    // Seconds: round(missing / 10 x 1.5) + 30, less 5 % per level of the
    // first hospital.
    static int calculateHealingTime(Unit* unit);

    void CheckAndShowNewItem();

    // The client job id every healing job carries.
    static constexpr int kHealingClientJid = 1;

    // Units waiting or being healed, in queue order (not owned).
    std::vector<Unit*> queue;
    // A healing job runs.
    bool healing = false;
    NoticeBadge badge;
};
