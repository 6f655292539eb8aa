// The soldier in a battle: the geometry of its choices (border distance,
// range, the line toward the target, facing), target choice between units
// and buildings, the replayable cooldown split, the marker it pins, and the
// state machine ticked on the battle's fixed step.

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "combat/ISoldier.h"
#include "engine/AssetSizes.h"
#include "engine/Layer.h"
#include "support/BattleWorld.h"

namespace {

using combattests::kBattleStep;
using eng::Vec2;

class SoldierBattleTest : public combattests::BattleWorld {
protected:
    // Ticks the soldier as the battle does, with the engine's actions (its
    // walking) running between ticks; the states it went through, each once
    // in a row.
    std::vector<SoldierState> run(ISoldier* s, int ticks) {
        std::vector<SoldierState> states;
        for (int i = 0; i < ticks; ++i) {
            s->tick(kBattleStep);
            harness.stepSeconds(kBattleStep);
            if (states.empty() || states.back() != s->state) states.push_back(s->state);
        }
        return states;
    }
};

TEST_F(SoldierBattleTest, TheLineTowardTheSoldierStopsAtTheLastPointInRange) {
    ISoldier* s = soldier({5, 11}, 2, 7);  // the table's pistol: range 4
    ASSERT_EQ(s->GetFireRange(), 4);
    const struct {
        int x0, y0, x1, y1;
        Vec2 expected;
    } cases[] = {
        {10, 10, 20, 10, {14, 10}},  // straight: four steps
        {10, 10, 12, 10, {12, 10}},  // the end is reached within range
        {10, 10, 20, 20, {12, 12}},  // diagonal: (13, 13) lies 18 > 16 away
        {10, 10, 0, 13, {7, 11}},    // a shallow line toward lower x: (6, 11) lies 17 away
        {10, 10, 10, 10, {10, 10}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(s->FindAccessPointBetween2Point(c.x0, c.y0, c.x1, c.y1), c.expected)
            << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1;
}

TEST_F(SoldierBattleTest, RangeIsMeasuredToTheNearestBorderCell) {
    ISoldier* s = soldier({5, 11}, 2, 7);
    Building* tower = enemy("turret", {10, 10}, 60);  // 3 x 3
    EXPECT_FLOAT_EQ(s->borderDistance(tower), 25);
    EXPECT_FALSE(s->CheckIsInRange(tower));
    ISoldier* other = soldier({7, 13}, 1, 8);
    EXPECT_FLOAT_EQ(s->borderDistance(other), 8);  // a unit's footprint is its tile
    EXPECT_TRUE(s->CheckIsInRange(other));
    s->setLocation({6, 11});
    EXPECT_TRUE(s->CheckIsInRange(tower));  // 16 <= 4 squared
}

TEST_F(SoldierBattleTest, AUnitInRangeComesFirstElseANearerBuildingInRangeWins) {
    ISoldier* s = soldier({10, 10}, 2, 7);
    ISoldier* far = soldier({14, 12}, 1, 8);              // squared distance 20, range 4 gives 16
    Building* outOfRange = enemy("turret", {15, 5}, 61);  // border distance 25
    EXPECT_EQ(s->SelectNearestTarget(kUnitsFirst), far);
    EXPECT_EQ(s->SelectNearestTarget(kBuildingsOnly), outOfRange);
    EXPECT_EQ(s->SelectNearestTarget(kUnitsOnly), far);
    EXPECT_EQ(s->SelectNearestTarget(kNothing), nullptr);
    Building* inRange = enemy("turret", {3, 13}, 62);  // nearest border cell (5, 13): 25 + 9
    EXPECT_EQ(s->SelectNearestTarget(kUnitsFirst), far);
    Building* near = enemy("turret", {13, 7}, 63);  // (13, 9) at 9 + 1 = 10
    (void)inRange;
    EXPECT_EQ(s->SelectNearestTarget(kUnitsFirst), near);
    ISoldier* close = soldier({11, 11}, 1, 9);
    EXPECT_EQ(s->SelectNearestTarget(kUnitsFirst), close);
    close->destroyed = far->destroyed = true;
    EXPECT_EQ(s->SelectNearestTarget(kUnitsFirst), near);
    soldier({10, 11}, 0, 10);  // team 0 is never a target
    EXPECT_EQ(s->SelectNearestTarget(kUnitsOnly), nullptr);
}

TEST_F(SoldierBattleTest, TheFacingDirectionFollowsTheEightSectors) {
    ISoldier* s = soldier({10, 10}, 2, 7);
    const struct {
        Vec2 point;
        int direction;
    } cases[] = {
        {{14, 10}, 2}, {{14, 14}, 1}, {{10, 14}, 8}, {{6, 14}, 7},
        {{6, 10}, 6},  {{6, 6}, 5},   {{10, 6}, 4},  {{14, 6}, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(s->CalcDefenseSuitableDirectionSprite(c.point), c.direction)
            << c.point.x << "," << c.point.y;
}

TEST_F(SoldierBattleTest, TheCooldownSplitComesFromTheSoldiersOwnCounter) {
    ISoldier* seven = soldier({10, 10}, 2, 7);
    Building* tower = enemy("turret", {20, 20}, 60);
    const float delay = seven->GetDelayBetweenShootings();
    seven->SetCurrentFocucedTarget(tower);
    EXPECT_FLOAT_EQ(seven->shootCooldown, delay / 3);  // (7 + 1) mod 3 + 1
    seven->SetCurrentFocucedTarget(nullptr);
    EXPECT_FLOAT_EQ(seven->shootCooldown, delay / 1);  // clearing advances the counter too
    ISoldier* eight = soldier({10, 12}, 2, 8);
    eight->SetCurrentFocucedTarget(tower);
    EXPECT_FLOAT_EQ(eight->shootCooldown, delay / 1);
    // A negative id must not pick a negative access point, nor split the
    // delay by zero or by a negative count (id -5 counts -4, -3, -2, ...).
    ISoldier* negative = soldier({10, 14}, 2, -5);
    for (int i = 0; i < 6; ++i) {
        negative->SetCurrentFocucedTarget(i % 2 ? nullptr : tower);
        EXPECT_GE(negative->shootCooldown, delay / 3);
        EXPECT_LE(negative->shootCooldown, delay);
    }
    for (int i = 0; i < 6; ++i) {
        const Vec2 p = negative->GetAccessPoint(tower);
        EXPECT_GE(p.x, 0);
        EXPECT_GE(p.y, 0);
    }
}

TEST_F(SoldierBattleTest, RetargetingRemovesTheOldMarkerAndAStaleClearLeavesTheNewOne) {
    eng::AssetSizes::define("target.png", {100, 100});
    buildingtests::addFrame("turret-1-0.png", 120, 120);
    ISoldier* s = soldier({10, 10}, 2, 7);
    Building* a = enemy("turret", {20, 20}, 60);
    Building* b = enemy("turret", {30, 20}, 61);
    const std::size_t before = worldLayer->children().size();
    s->SetCurrentFocucedTarget(a);
    ASSERT_TRUE(s->targetMarker);
    for (int i = 0; i < 50; ++i) s->SetCurrentFocucedTarget(i % 2 ? a : b);
    EXPECT_EQ(worldLayer->children().size(), before + 1);
    // The pin on b is 10 s old when the soldier pins a: a's marker must
    // outlive b's old delay.
    s->SetCurrentFocucedTarget(b);
    harness.stepSeconds(10);
    s->SetCurrentFocucedTarget(a);
    harness.stepSeconds(15);
    EXPECT_TRUE(s->targetMarker);
    harness.stepSeconds(6);
    EXPECT_FALSE(s->targetMarker);
    EXPECT_EQ(worldLayer->children().size(), before);
}

TEST_F(SoldierBattleTest, ASoldierWalksToItsTargetHuntsItAndShootsAtThePaceOfItsWeapon) {
    ISoldier* s = soldier({4, 20}, 2, 7);
    Building* tower = enemy("turret", {20, 20}, 60);
    world->findPathCreateMap();
    const std::vector<SoldierState> states = run(s, 60 * 40);
    ASSERT_GE(states.size(), 4u);
    EXPECT_EQ(states[0], SoldierState::Navigate);
    EXPECT_EQ(states[1], SoldierState::Hunt);
    EXPECT_EQ(states[2], SoldierState::Shooting);
    EXPECT_EQ(states[3], SoldierState::Hunt);
    EXPECT_TRUE(s->CheckIsInRange(tower));
    EXPECT_EQ(s->currentTarget.get(), tower);
    // Once the target falls, with nothing left, the soldier stands idle.
    tower->destroyed = true;
    EXPECT_EQ(run(s, 5).back(), SoldierState::Idle);
    EXPECT_FALSE(s->currentTarget);
}

TEST_F(SoldierBattleTest, AFlareOnABuildingHoldsTheSoldierOnItWhateverIsNearer) {
    ISoldier* s = soldier({10, 20}, 2, 7);
    Building* near = enemy("turret", {13, 19}, 60);
    Building* named = enemy("turret", {30, 20}, 61);
    world->findPathCreateMap();
    run(s, 2);
    EXPECT_EQ(s->currentTarget.get(), near);
    s->attackTarget(named);
    run(s, 60 * 3);
    EXPECT_TRUE(s->ordered);
    EXPECT_EQ(s->currentTarget.get(), named);
    named->destroyed = true;
    run(s, 2);
    EXPECT_FALSE(s->ordered);
    run(s, 2);
    EXPECT_EQ(s->currentTarget.get(), near);
}

TEST_F(SoldierBattleTest, AtHomeASoldierNeverChoosesATargetNorLeavesIdleOrWander) {
    ISoldier* s = soldier({10, 10}, 2, 7);
    enemy("turret", {12, 10}, 60);
    s->fighting = false;
    s->state = SoldierState::Hunt;
    const std::vector<SoldierState> states = run(s, 60 * 5);
    for (SoldierState state : states)
        EXPECT_TRUE(state == SoldierState::Idle || state == SoldierState::Wander);
    EXPECT_FALSE(s->currentTarget);
}

TEST_F(SoldierBattleTest, WithoutABridgeNoDeploymentIsAccepted) {
    ISoldier* s = soldier({10, 10}, 2, 7);
    s->deployed = false;
    EXPECT_FALSE(s->Deploy({20, 20}));
    EXPECT_FALSE(s->deployed);
}

}  // namespace
