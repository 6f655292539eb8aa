// The defense base in a battle: turning one of 16 steps a tick the shorter
// way, the idle turn, aiming and the interval between shots, the two ticks a
// shot blocks, and whom its hits reach. Ticked on the battle's fixed step.

#include "combat/IDefense.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "combat/ISoldier.h"
#include "support/BattleWorld.h"

namespace {

using combattests::kBattleStep;
using eng::Vec2;

// A turret that notes the tick of every shot; the hit itself is the base's.
class NotingTurret : public IDefenseSingle {
public:
    NotingTurret(SceneManager* scene, int id, Vec2 tile) : IDefenseSingle(scene, id, 1, "turret", tile) {}
    void Shoot(IGameObj* target) override {
        shots.push_back(tickNumber);
        IDefenseSingle::Shoot(target);
    }
    std::vector<int> shots;
    int tickNumber = 0;
};

class DefenseTest : public combattests::BattleWorld {
protected:
    NotingTurret* turret(Vec2 tile, int id = 7) {
        auto* made = new NotingTurret(world, id, tile);
        keptDefenses.emplace_back(made);
        made->release();
        made->updateSprite(false);
        made->SetTeamId(1);
        made->setLocation(tile);
        return made;
    }
    void tickTimes(NotingTurret* t, int ticks) {
        for (int i = 0; i < ticks; ++i) {
            ++t->tickNumber;
            t->tick(kBattleStep);
            harness.stepSeconds(kBattleStep);  // projectiles fly on the engine's actions
        }
    }
    std::vector<eng::RefPtr<IDefense>> keptDefenses;
};

TEST_F(DefenseTest, ASpriteTurnsOneStepATickTheShorterWay) {
    const struct {
        int from, to;
        std::vector<int> seen;
    } cases[] = {
        {1, 14, {0, 15, 14, 14}},  // 13 steps one way are 3 the other
        {14, 1, {15, 0, 1, 1}},
        {3, 6, {4, 5, 6, 6}},
        {13, -3, {13, 13}},  // -3 is 13, read modulo 16
    };
    for (const auto& c : cases) {
        NotingTurret* t = turret({20, 20});
        t->direction = c.from;
        t->desiredDirection = c.to;
        std::vector<int> seen;
        for (std::size_t i = 0; i < c.seen.size(); ++i) {
            tickTimes(t, 1);
            seen.push_back(t->direction);
        }
        EXPECT_EQ(seen, c.seen) << c.from << " to " << c.to;
    }
}

TEST_F(DefenseTest, AimingFacesTheTileFromTheCentreAndCountsOppositeDirections) {
    NotingTurret* t = turret({10, 10});  // centre (11, 11)
    EXPECT_EQ(t->CalcDefenseSuitableDirectionSprite({15, 11}), 0);
    EXPECT_EQ(t->CalcDefenseSuitableDirectionSprite({11, 15}), 4);
    EXPECT_EQ(t->CalcDefenseSuitableDirectionSprite({7, 11}), 8);
    EXPECT_EQ(t->CalcDefenseSuitableDirectionSprite({11, 7}), 12);
    EXPECT_EQ(t->CalcDefenseSuitableDirectionSprite({15, 15}), 2);
    t->direction = 13;
    EXPECT_TRUE(t->LockAt(-3));
    EXPECT_EQ(t->desiredDirection, -3);
    EXPECT_FALSE(t->LockAt(12));
    t->direction = 12;
    EXPECT_TRUE(t->LockAt(12));
}

TEST_F(DefenseTest, TheIdleTurnNeverDividesByAZeroOrHugeTick) {
    // int(10 / dt) is 0 for a tick over 10 s, infinite for none: the turn is
    // held to every tick, or skipped, instead of dividing by zero.
    for (const float dt : {0.0f, -1.0f, 50.0f, 1e30f}) {
        NotingTurret* t = turret({20, 20}, -35);
        t->direction = t->desiredDirection = 0;
        t->tick(dt);
        EXPECT_GE(t->desiredDirection, 0) << dt;
        EXPECT_LT(t->desiredDirection, 16) << dt;
    }
    NotingTurret* t = turret({20, 20}, 1200);  // 1200 mod int(10 * 60) is 0
    tickTimes(t, 1);
    EXPECT_EQ(t->desiredDirection, 1200 % 16);
}

TEST_F(DefenseTest, TheFirstShotComesOneIntervalAfterTheAimAndThenEveryInterval) {
    NotingTurret* t = turret({10, 10});
    tickTimes(t, 3);  // nobody in range: the cooldown waits at the interval
    EXPECT_FLOAT_EQ(t->cooldown, t->interval);
    ISoldier* s = soldier({15, 11}, 2, 31);
    // Already facing: sprite direction (0 + 8) counts as aimed at direction 0.
    t->direction = 8;
    tickTimes(t, 300);
    ASSERT_GE(t->shots.size(), 2u);
    // 2 s at 1/60 s, counted down from the first tick that saw the soldier.
    EXPECT_NEAR(t->shots[0], 3 + 120, 2);
    EXPECT_NEAR(t->shots[1] - t->shots[0], 120, 3);
    EXPECT_LT(s->GetCurrentHealth(), s->GetTotalHealth());
}

TEST_F(DefenseTest, AShotInFlightBlocksTheNextTwoTicks) {
    NotingTurret* t = turret({10, 10});
    soldier({15, 11}, 2, 31);
    t->paused = true;
    t->HuntingManagement(kBattleStep);
    t->HuntingManagement(kBattleStep);
    EXPECT_FALSE(t->paused);
    EXPECT_EQ(t->target.get(), nullptr);  // neither tick looked for a target
    t->HuntingManagement(kBattleStep);
    EXPECT_NE(t->target.get(), nullptr);
}

TEST_F(DefenseTest, TeamZeroAndFriendsAreNeverAimedAtAndOnlyEnemiesOfTheCellAreHit) {
    NotingTurret* t = turret({10, 10});
    soldier({13, 11}, 0, 41);  // a stealing-suit wearer, or a soldier at home
    soldier({12, 12}, 1, 42);  // the defense's own side
    t->direction = 8;
    tickTimes(t, 300);
    EXPECT_TRUE(t->shots.empty());

    IDefenseArea* area = dynamic_cast<IDefenseArea*>(placed("canon", 1, {20, 20}, 50));
    ASSERT_NE(area, nullptr);
    area->SetTeamId(1);
    ISoldier* hidden = soldier({25, 21}, 0, 51);
    ISoldier* enemy = soldier({25, 21}, 2, 52);
    ISoldier* friendly = soldier({25, 21}, 1, 53);
    area->DestroyTargetIn1Tile(&world->grid[25][21]);
    EXPECT_FLOAT_EQ(enemy->GetTotalHealth() - enemy->GetCurrentHealth(),
                    std::min(enemy->GetTotalHealth(), area->dps * area->interval));
    EXPECT_FLOAT_EQ(hidden->GetCurrentHealth(), hidden->GetTotalHealth());
    EXPECT_FLOAT_EQ(friendly->GetCurrentHealth(), friendly->GetTotalHealth());
}

}  // namespace
