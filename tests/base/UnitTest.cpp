// What every unit shares so far: its start values, its half-tile position,
// the grid placement that never blocks, and Stop, which the home scene's
// clean-up and the home record rely on.

#include "base/Unit.h"

#include <gtest/gtest.h>

#include "core/SceneManager.h"
#include "engine/ActionsInterval.h"
#include "engine/Layer.h"
#include "engine/Sprite.h"
#include "engine/testing/Harness.h"

namespace {

class UnitTest : public ::testing::Test {
protected:
    void SetUp() override {
        worldLayer = eng::Layer::create();
        worldLayer->retain();
        world = new SceneManager(nullptr, worldLayer, nullptr, nullptr, nullptr, nullptr);
    }
    void TearDown() override {
        world->release();
        worldLayer->release();
    }

    eng::RefPtr<Unit> make(eng::Vec2 tile = eng::Vec2(3, 4)) {
        eng::RefPtr<Unit> unit(new Unit(world, 5, "citizen", "Joe", 1, tile));
        unit->release();
        return unit;
    }

    eng::testing::Harness harness;
    eng::Layer* worldLayer = nullptr;
    SceneManager* world = nullptr;
};

TEST_F(UnitTest, ANewUnitStandsAtItsTileFacingDirectionOne) {
    eng::RefPtr<Unit> unit = make();
    EXPECT_EQ(unit->getLocation(), eng::Vec2(3, 4));
    EXPECT_EQ(unit->getAccurateLocation(), eng::Vec2(6, 8));
    EXPECT_EQ(unit->direction, 1);
    EXPECT_FLOAT_EQ(unit->speed, 1.2f);
    EXPECT_FLOAT_EQ(unit->GetCurrentHealth(), 100);
    EXPECT_FLOAT_EQ(unit->GetTotalHealth(), 100);
    EXPECT_EQ(unit->GetTeamId(), 0);
    EXPECT_EQ(unit->getSize(), eng::Vec2(1, 1));
    EXPECT_EQ(unit->getAnchorPoint(), eng::Vec2(0.5f, 0));
    EXPECT_EQ(unit->sceneManager, world);
    EXPECT_TRUE(unit->isUnit());
    EXPECT_FALSE(unit->isSoldier());
    EXPECT_EQ(unit->getIconAddress(), "units/citizen/icon.png");
}

TEST_F(UnitTest, MovingTheTileMovesTheHalfTilePosition) {
    eng::RefPtr<Unit> unit = make();
    unit->setLocation(eng::Vec2(10, 2));
    EXPECT_EQ(unit->getAccurateLocation(), eng::Vec2(20, 4));
    unit->setAccurateLocation(eng::Vec2(21, 5));
    EXPECT_EQ(unit->getLocation(), eng::Vec2(10, 2)) << "the half-tile alone does not change the tile";
}

TEST_F(UnitTest, AUnitNeverFillsOrBlocksATile) {
    eng::RefPtr<Unit> unit = make();
    ASSERT_TRUE(unit->attach());
    const SceneManager::Cell& cell = world->grid[3][4];
    EXPECT_NE(std::find(cell.begin(), cell.end(), unit.get()), cell.end());
    EXPECT_FALSE(unit->isFilled(eng::Vec2(3, 4)));
    EXPECT_FALSE(unit->collide(unit.get(), eng::Vec2(3, 4)));
    EXPECT_FALSE(unit->collideAccurate(eng::Vec2(6, 8)));
    EXPECT_FALSE(world->doesCollideAccurate(eng::Vec2(6, 8)));
    world->remove(unit.get());
}

TEST_F(UnitTest, StopEndsTheWalkButLeavesOtherActions) {
    eng::RefPtr<Unit> unit = make();
    eng::Sprite* sprite = eng::Sprite::create();
    eng::Sprite* shadow = eng::Sprite::create();
    worldLayer->addChild(sprite);
    worldLayer->addChild(shadow);
    unit->sprite = sprite;
    unit->attached = {shadow, sprite};
    unit->walking = true;
    unit->directionQueue = {2, 2, 3};
    sprite->runAction(eng::MoveTo::create(1, eng::Vec2(100, 0)), Unit::kStepActionTag);
    shadow->runAction(eng::MoveTo::create(1, eng::Vec2(100, 0)), Unit::kStepActionTag);
    sprite->runAction(eng::FadeOut::create(1), Unit::kAnimationTag);

    EXPECT_TRUE(unit->Stop());

    EXPECT_FALSE(unit->walking);
    EXPECT_TRUE(unit->directionQueue.empty());
    EXPECT_EQ(sprite->actionByTag(Unit::kStepActionTag), nullptr);
    EXPECT_EQ(shadow->actionByTag(Unit::kStepActionTag), nullptr);
    EXPECT_NE(sprite->actionByTag(Unit::kAnimationTag), nullptr);
    unit->attached.clear();
}

}  // namespace
