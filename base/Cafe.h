#pragma once
// The building from which the player opens a coffeeshop, a chat room of their
// own. Until the player has one, its badge says "build"; once the coffeeshop
// exists the badge fades away for good and the cafe stops listening.

#include "base/Building.h"
#include "base/NoticeBadge.h"

class Cafe : public Building {
public:
    // Tag of the cafe's three named listeners, dropped together once the
    // player has a coffeeshop.
    static constexpr int kListenerTag = 18889;

    Cafe(SceneManager* scene, int id, int level, eng::Vec2 location);

    // Adds the coffeeshop entry while the player has none.
    eng::Node* createMenu(bool readOnly) override;
    void onUpgradeComplete() override;
    void onUpgradeCancelled() override;
    void onBuildComplete() override;
    void onBuildCancelled() override;
    using Building::updateSprite;
    void updateSprite(bool notifyNeighbours) override;
    void onBuildStarted() override;
    void onUpgradeStart() override;
    // Only the "capacity" row, when the level has one.
    InfoItems getInfoItems() override;

    // Without a coffeeshop: raises OpenNewCafeCreationPage and answers true.
    virtual bool openCoffeeshop();
    virtual void onOpenCoffeeshopComplete();

    void CheckAndShowNewItem();

    NoticeBadge badge;
};
