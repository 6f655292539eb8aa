#pragma once
// The common base of the businesses that produce: gas stations, circuses,
// hotels and restaurants make money, oil pumps make oil, at a rate per second
// up to a limit, both set by the level. The kinds differ only in their
// looks and, for the oil pump, in the resource and the collect sound.

#include <string>

#include "base/Building.h"

class ISmallBusiness : public Building {
public:
    // The collect bubble shows once two minutes of production are stored.
    static constexpr float kBubbleFactor = 120.0f;

    // Reads rate and limit of the level; what was produced since the last
    // collection (capped at the limit) is stored already.
    ISmallBusiness(SceneManager* scene, int id, int level, std::string type, eng::Vec2 location,
                   int secondsSinceCollection);

    // A tap on a business with its bubble up collects instead of selecting.
    bool onSelect() override;
    void onUpgradeComplete() override;
    void tick(float dt) override;
    // Collects before the upgrade starts.
    void onUpgradeStart() override;
    InfoItems getInfoItems() override;

    // Offers the stored amount to the player; answers whether any was taken.
    virtual bool collectMoney();
    virtual std::string getSound();

    // The collection's looks: up to 30 icons flying to the HUD counter, and
    // the amount rising above the building.
    void flyIcons(int amount);
    void showAmount(int amount);

    // Reads "moneyRate" and "moneyLimit" of the current level.
    void loadRates();

    // Produced per second, and the most that can be stored.
    float moneyRate = 0;
    float moneyLimit = 0;
    // Produced and not yet collected.
    float stored = 0;
    float bubbleFactor = kBubbleFactor;
    eng::Node* bubble = nullptr;
    // "fund" (money) or "oil".
    std::string resource = "fund";
};
