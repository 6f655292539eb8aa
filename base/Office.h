#pragma once
// The headquarters: every home has exactly one. It hires units, holds money,
// opens the gang pages and paces the player's requests to the gang. Its notice
// badge says "hire" when a unit type can be hired, else "join_gang_please"
// while the player has no gang.

#include <cstdint>

#include "base/Building.h"
#include "base/NoticeBadge.h"

class Office : public Building {
public:
    static constexpr int kRequestIntervalSeconds = 1200;

    Office(SceneManager* scene, int id, int level, eng::Vec2 location);

    // Adds "hire" (not while under construction) and, in a gang, the gang
    // button (also while under construction) after the building menu.
    eng::Node* createMenu(bool readOnly) override;
    void onUpgradeComplete() override;
    void onUpgradeCancelled() override;
    void onBuildComplete() override;
    void onBuildCancelled() override;
    using Building::updateSprite;
    void updateSprite(bool notifyNeighbours) override;
    void onBuildStarted() override;
    void onUpgradeStart() override;
    InfoItems getInfoItems() override;

    // "fundStorage" of the current level.
    virtual int getFundStorage();
    virtual void hire();
    // The hire job of this office ended (also a restored one).
    virtual void onHireComplete();
    virtual void showTroopRequest();
    virtual void showMoneyRequest();
    virtual void showOilRequest();

    // Re-evaluates the badge rule; shows, keeps or hides the badge.
    void CheckAndShowNewItem();

    NoticeBadge badge;
    // False while a request is on its way to the server.
    bool requestReady = true;
    // Seconds since the epoch of the last accepted request of any kind
    // (from the home record's "lastSendTroopRequestTime").
    std::int64_t lastRequestTime = 0;
    int requestInterval = kRequestIntervalSeconds;
};
