// What every unit shares: its start values, its half-tile position, the
// grid placement that never blocks, walking half-tile steps along a queue or
// a path, the pictures by type and weapon, the health bar, destruction and
// the refunds of a cancelled hire or upgrade.

#include "base/Unit.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "base/FundManager.h"
#include "base/UnitManager.h"
#include "core/SceneManager.h"
#include "engine/ActionsComposite.h"
#include "engine/ActionsInterval.h"
#include "engine/Layer.h"
#include "engine/Node.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/testing/Harness.h"
#include "support/UnitLooks.h"

namespace {

// Gives each test a world that has only a layer. Units made here are not on the manager's list
// unless a test puts them there.
class UnitTest : public ::testing::Test {
protected:
    void SetUp() override {
        worldLayer = eng::Layer::create();
        worldLayer->retain();
        world = new SceneManager(nullptr, worldLayer, nullptr, nullptr, nullptr, nullptr);
    }
    void TearDown() override {
        // The world goes before the layer it was built on, so the layer is still alive while the
        // world is taken down.
        world->release();
        worldLayer->release();
        UnitManager::units.clear();
    }

    // A citizen that has its pictures and stands on the grid.
    eng::RefPtr<Unit> placed(eng::Vec2 tile = eng::Vec2(3, 4)) {
        // init makes the pictures and attach then puts them on the layer and the unit on the grid,
        // so the order matters. A test that uses this takes the unit off with world->remove before
        // its RefPtr goes, or the grid would keep a pointer to a dead unit.
        eng::RefPtr<Unit> unit = make(tile);
        unit->init();
        EXPECT_TRUE(unit->attach());
        return unit;
    }

    // Gives a bare unit with neither init nor attach done. The RefPtr holds its own reference, so
    // the creator's is dropped here.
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
    // Two half-tiles to a tile, so tile (3, 4) is half-tile (6, 8).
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

// A hire still at level 0 is made and listed but never stands on the map;
// its running picture loop must not keep its pictures alive once it goes.
TEST_F(UnitTest, AUnitThatNeverStoodOnTheMapLeavesNothingBehind) {
    // The cache keeps textures alive by itself, so it is emptied before both counts; what is left
    // over is then what the unit failed to let go.
    eng::TextureCache::clear();
    const std::size_t baseline = harness.liveNow();
    {
        eng::RefPtr<Unit> unit = make();
        unit->init();
        // Lets the picture loop really run for a moment, as the case to check is a unit that dies
        // with its loop going and was never attached.
        harness.stepFrames(2);
    }
    eng::TextureCache::clear();
    EXPECT_EQ(harness.liveNow(), baseline);
}

TEST_F(UnitTest, MovingTheTileMovesTheHalfTilePosition) {
    eng::RefPtr<Unit> unit = make();
    // Setting the tile writes the half-tile too, as twice the new value. The reverse does not
    // hold.
    unit->setLocation(eng::Vec2(10, 2));
    EXPECT_EQ(unit->getAccurateLocation(), eng::Vec2(20, 4));
    unit->setAccurateLocation(eng::Vec2(21, 5));
    EXPECT_EQ(unit->getLocation(), eng::Vec2(10, 2)) << "the half-tile alone does not change the tile";
}

TEST_F(UnitTest, AUnitNeverFillsOrBlocksATile) {
    eng::RefPtr<Unit> unit = make();
    ASSERT_TRUE(unit->attach());
    // The grid is indexed by x and then y, and a cell lists the objects that stand there. The unit
    // is listed but must still count as no obstacle.
    const SceneManager::Cell& cell = world->grid[3][4];
    EXPECT_NE(std::find(cell.begin(), cell.end(), unit.get()), cell.end());
    EXPECT_FALSE(unit->isFilled(eng::Vec2(3, 4)));
    EXPECT_FALSE(unit->collide(unit.get(), eng::Vec2(3, 4)));
    EXPECT_FALSE(unit->collideAccurate(eng::Vec2(6, 8)));
    // The world's own check must agree with the unit's answers although the cell is not empty.
    EXPECT_FALSE(world->doesCollideAccurate(eng::Vec2(6, 8)));
    world->remove(unit.get());
}

TEST_F(UnitTest, StopEndsTheWalkButLeavesOtherActions) {
    eng::RefPtr<Unit> unit = make();
    eng::Sprite* sprite = eng::Sprite::create();
    eng::Sprite* shadow = eng::Sprite::create();
    worldLayer->addChild(sprite);
    worldLayer->addChild(shadow);
    // The pictures and the walking state are set by hand, so Stop is tested without init or a real
    // step.
    unit->sprite = sprite;
    unit->attached = {shadow, sprite};
    unit->walking = true;
    unit->directionQueue = {2, 2, 3};
    // The step and the picture loop run under different tags. Stop ends what has the step's tag on
    // every attached node, the shadow included, or the shadow would slide on without its unit.
    sprite->runAction(eng::MoveTo::create(1, eng::Vec2(100, 0)), Unit::kStepActionTag);
    shadow->runAction(eng::MoveTo::create(1, eng::Vec2(100, 0)), Unit::kStepActionTag);
    sprite->runAction(eng::FadeOut::create(1), Unit::kAnimationTag);

    EXPECT_TRUE(unit->Stop());

    EXPECT_FALSE(unit->walking);
    EXPECT_TRUE(unit->directionQueue.empty());
    EXPECT_EQ(sprite->actionByTag(Unit::kStepActionTag), nullptr);
    EXPECT_EQ(shadow->actionByTag(Unit::kStepActionTag), nullptr);
    EXPECT_NE(sprite->actionByTag(Unit::kAnimationTag), nullptr);
    // Those nodes were put in by hand and belong to the layer, so the unit is made to forget them
    // before it goes.
    unit->attached.clear();
}

// The frame names of the picture loop that runs on the sprite, and whether it loops.
TEST_F(UnitTest, OneHalfTileStepAndAQueuedSecondOneCrossIntoTheNextTile) {
    eng::RefPtr<Unit> unit = placed();
    // Code 2 goes up by one half-tile in x. The position changes when the step starts, while the
    // sprite is still on its way.
    EXPECT_TRUE(unit->Move(2));
    EXPECT_TRUE(unit->walking);
    EXPECT_EQ(unit->getAccurateLocation(), eng::Vec2(7, 8));
    EXPECT_EQ(unit->getLocation(), eng::Vec2(3, 4)) << "half-tile 7 still lies in tile 3";
    ASSERT_NE(unit->shadowSprite, nullptr);
    EXPECT_EQ(unit->shadowSprite->parent(), worldLayer) << "attach laid the shadow";
    // A move during a step returns true as well, but it only joins the queue and starts when the
    // running step ends.
    EXPECT_TRUE(unit->Move(2)) << "queued during the step";
    EXPECT_EQ(unit->directionQueue.size(), 1u);

    harness.stepSeconds(0.45);  // one step at speed 1.2 lasts 0.4167 s
    // The first step is over after 0.4167 s and the queued one has begun, so the position already
    // reads 8. Half-tile 8 lies in tile 4, and the unit is in that tile's cell.
    EXPECT_EQ(unit->getAccurateLocation(), eng::Vec2(8, 8));
    EXPECT_EQ(unit->getLocation(), eng::Vec2(4, 4));
    const SceneManager::Cell& cell = world->grid[4][4];
    EXPECT_NE(std::find(cell.begin(), cell.end(), unit.get()), cell.end()) << "the world moved it";

    // Makes 0.9 s in all, past the 0.833 s that two steps take.
    harness.stepSeconds(0.45);
    EXPECT_FALSE(unit->walking) << "the queue ran empty";
    EXPECT_EQ(unit->getSprite()->position(), unit->getAccurateIsoLocation());
    world->remove(unit.get());
}

TEST_F(UnitTest, AStepLastsHalfASecondOverTheSpeedWithinSaneBounds) {
    // A step takes 0.5 divided by the speed: 0.5 / 1.2 is 0.4167 and 0.5 / 2 is 0.25. Speeds of
    // 0.01 and 100 would give 50 s and 0.005 s, which are out of bounds and become 1 s, as do zero
    // and negative speeds.
    const struct {
        float speed;
        double seconds;
    } cases[] = {{1.2f, 0.416667}, {2.0f, 0.25}, {0.01f, 1.0}, {100.0f, 1.0}, {0.0f, 1.0}, {-1.0f, 1.0}};
    for (const auto& c : cases) EXPECT_NEAR(Unit::stepSeconds(c.speed), c.seconds, 1e-5) << c.speed;
}

TEST_F(UnitTest, TurningRestartsTheWalkingLoopButGoingStraightOnDoesNot) {
    eng::RefPtr<Unit> unit = placed();
    unit->Move(2);
    // The loop is remembered as an object, so the checks below can tell a loop that runs on from
    // one that was started again with the same pictures.
    eng::Action* firstLoop = unit->getSprite()->actionByTag(Unit::kAnimationTag);
    EXPECT_EQ(unittests::shownLoop(unit->getSprite()).frames.front(), "citizen-2-1.png");
    unit->Move(2);
    harness.stepSeconds(0.45);
    EXPECT_EQ(unit->getSprite()->actionByTag(Unit::kAnimationTag), firstLoop) << "straight on";
    // Queued while the second step runs, so the turn shows only after that step has ended, within
    // the next 0.45 s.
    unit->Move(8);
    harness.stepSeconds(0.45);
    EXPECT_EQ(unit->direction, 8);
    EXPECT_NE(unit->getSprite()->actionByTag(Unit::kAnimationTag), firstLoop) << "turned";
    EXPECT_EQ(unittests::shownLoop(unit->getSprite()).frames.front(), "citizen-8-1.png");
    unit->Stop();
    // Standing is a loop of a single picture, the first of the direction last faced.
    EXPECT_EQ(unittests::shownLoop(unit->getSprite()).frames, std::vector<std::string>{"citizen-8-1.png"});
    world->remove(unit.get());
}

TEST_F(UnitTest, ACodeOutsideTheEightStopsTheUnitWithoutAStep) {
    // The codes just below and just above the range 1 to 8, and a negative one.
    for (int code : {0, 9, -3}) {
        SCOPED_TRACE(code);
        eng::RefPtr<Unit> unit = placed();
        unit->Move(2);
        // The bad code goes into the queue like any other, since a step is running. It is met only
        // when that step ends, which is why the first step is still made in full.
        unit->Move(code);
        unit->Move(2);  // queued behind the broken code: dropped with it
        harness.stepSeconds(0.45);
        EXPECT_EQ(unit->getAccurateLocation(), eng::Vec2(7, 8)) << "only the first step was made";
        EXPECT_FALSE(unit->walking) << "a unit left walking with no step would never walk again";
        EXPECT_TRUE(unit->directionQueue.empty());
        EXPECT_EQ(unit->direction, 2) << "it keeps facing where it went";
        EXPECT_EQ(unittests::shownLoop(unit->getSprite()).frames,
                  std::vector<std::string>{"citizen-2-1.png"});
        EXPECT_EQ(unit->getSprite()->actionByTag(Unit::kStepActionTag), nullptr);

        unit->Move(2);
        EXPECT_TRUE(unit->walking) << "and it walks again on the next order";
        harness.stepSeconds(0.45);
        // The new order goes on from half-tile 7, where the broken queue left the unit.
        EXPECT_EQ(unit->getAccurateLocation(), eng::Vec2(8, 8));
        world->remove(unit.get());
    }
}

TEST_F(UnitTest, GoToWalksThePathAndAnUnreachableGoalChangesNothing) {
    eng::RefPtr<Unit> unit = placed();
    EXPECT_FALSE(unit->goTo(eng::Vec2(60, 60))) << "off the map";
    EXPECT_FALSE(unit->walking);
    EXPECT_EQ(unit->getAccurateLocation(), eng::Vec2(6, 8));

    ASSERT_TRUE(unit->goTo(eng::Vec2(5, 4)));
    EXPECT_TRUE(unit->walking);
    // A copy, because the queue itself would also show any change made by the failed order.
    const std::deque<int> queuedBefore = unit->directionQueue;
    EXPECT_FALSE(unit->goTo(eng::Vec2(60, 60)));
    EXPECT_TRUE(unit->walking) << "still walking as before";
    EXPECT_EQ(unit->directionQueue, queuedBefore);

    // Two tiles are four half-tile steps, about 1.7 s at speed 1.2, so the limit of 10 s is only
    // there to end a walk that never stops.
    ASSERT_TRUE(harness.stepUntil([&] { return !unit->walking; }, 10));
    EXPECT_EQ(unit->getLocation(), eng::Vec2(5, 4));
    EXPECT_EQ(unit->getAccurateLocation(), eng::Vec2(10, 8));
    world->remove(unit.get());
}

TEST_F(UnitTest, FreezingStopsAWalkingUnitAndDropsItsSteps) {
    eng::RefPtr<Unit> unit = placed();
    // One step is under way and one is queued, so freezing has both to drop.
    unit->Move(2);
    unit->Move(2);
    unit->SetFreeze(true);
    EXPECT_TRUE(unit->GetFreeze());
    EXPECT_FALSE(unit->walking);
    EXPECT_TRUE(unit->directionQueue.empty());
    EXPECT_EQ(unit->getSprite()->actionByTag(Unit::kStepActionTag), nullptr);
    world->remove(unit.get());
}

TEST_F(UnitTest, TheHealthBarAppearsBelowFullHealthAndKeepsItsLookWhenHealed) {
    eng::RefPtr<Unit> unit = placed();
    unit->SetCurrentHealth(100);
    EXPECT_EQ(unit->healthBarNode, nullptr) << "no bar at full health";

    // Leaves 75 of 100, so the front part is three quarters of the 50 wide back part: 37.5.
    unit->Hit(25);
    ASSERT_NE(unit->healthBarNode, nullptr);
    EXPECT_EQ(unit->healthBarNode->name(), "healNode");
    EXPECT_EQ(unit->healthBarNode->parent(), worldLayer);
    EXPECT_EQ(unit->healthBarNode->localZ(), Unit::kHealthBarZOrder);
    EXPECT_NEAR(unit->healthBarBack->boundingBox().size.width, 50, 1e-3);
    EXPECT_NEAR(unit->healthBarFront->boundingBox().size.width, 37.5, 1e-3);
    // The bar joins the attached nodes, behind the sprite in the list, so it is handled together
    // with the unit's other pictures.
    EXPECT_EQ(unit->attached.back(), unit->healthBarNode);

    // Full health leaves an existing bar alone: it is neither removed nor widened, so the front
    // keeps 37.5 until the next loss.
    unit->SetCurrentHealth(100);
    EXPECT_NEAR(unit->healthBarFront->boundingBox().size.width, 37.5, 1e-3) << "kept as it was";

    // Health is back at 100, so this hit takes it to exactly 0, which already destroys the unit.
    // The bar is hidden then, not left empty.
    unit->Hit(100);
    EXPECT_TRUE(unit->destroyed);
    EXPECT_FALSE(unit->healthBarNode->isVisible());
    world->remove(unit.get());
}

TEST_F(UnitTest, EachTypeGetsItsPictureShadowAndScale) {
    // The dragon stands for a type with no look of its own: it gets a larger scale than the others
    // and no shadow, but still its own picture names.
    const struct {
        const char* type;
        float scale;
        bool shadow;
        const char* standing;
    } cases[] = {
        {"citizen", 0.28f, true, "citizen-1-1.png"},
        {"policeman", 0.608f, true, "policeman-1-1.png"},
        {"journalist2", 0.608f, true, "journalist2-1-1.png"},
        {"car", 0.28f, true, "car-1-1.png"},
        {"heal", 0.96f, true, "heal-1-1.png"},
        {"dragon", 1.6f, false, "dragon-1-1.png"},
    };
    for (const auto& c : cases) {
        eng::RefPtr<Unit> unit(new Unit(world, 1, c.type, "", 1, eng::Vec2(3, 4)));
        unit->release();
        unit->init();
        EXPECT_NEAR(unit->getScale(), c.scale, 1e-5) << c.type;
        ASSERT_NE(unit->getSprite(), nullptr) << c.type;
        EXPECT_EQ(unit->getSprite()->anchor(), eng::Vec2(0.5f, 0)) << c.type;
        EXPECT_EQ(unit->shadowSprite != nullptr, c.shadow) << c.type;
        // The shadow and the sprite, or the sprite alone. Code that reads this list may count on
        // the sprite being last after init.
        EXPECT_EQ(unit->attached.size(), c.shadow ? 2u : 1u) << c.type;
        EXPECT_EQ(unit->attached.back(), unit->getSprite()) << "the shadow comes first";
        // One loop for each of the eight directions.
        EXPECT_EQ(unit->walkLoops.size(), 8u);
        // A new unit faces direction 1 and stands, so a single picture is shown.
        EXPECT_EQ(unittests::shownLoop(unit->getSprite()).frames, std::vector<std::string>{c.standing})
            << c.type;
        EXPECT_EQ(unit->getSprite()->position(), unit->getIsoLocation()) << c.type;
    }
}

TEST_F(UnitTest, TownsfolkWalkOnFramesTwoToNine) {
    eng::RefPtr<Unit> citizen = make();
    citizen->init();
    // Frames 2 to 9 make the eight pictures of one direction; frame 1 is the standing picture.
    const std::vector<std::string> walk = unittests::walkFrames(*citizen, 2);
    ASSERT_EQ(walk.size(), 8u);
    EXPECT_EQ(walk.front(), "citizen-2-2.png");
    EXPECT_EQ(walk.back(), "citizen-2-9.png");
}

TEST_F(UnitTest, CancellingAHireOrAnUpgradeGivesBackHalfThePrice) {
    // The table takes new text only when empty. Prices are all that a refund reads, so the entries
    // carry nothing else.
    UnitManager::resetUnitsInfo();
    ASSERT_TRUE(UnitManager::setUnitsInfoText(
        R"({"male": {"upgrades": {"1": {"cost": 75}, "2": {"cost": 150}, "3": {"cost": 301}}}})"));
    FundManager::reset();
    FundManager::setupFunds(1000, 100000, 1000);

    // A unit at level 0 with id -1 is a hire that has not finished. Its price is that of level 1.
    eng::RefPtr<Unit> hire(new Unit(world, -1, "male", "", 0, eng::Vec2(10, 10)));
    hire->release();
    eng::RefPtr<Unit> other(new Unit(world, 3, "male", "", 2, eng::Vec2(10, 10)));
    other->release();
    UnitManager::units = {other.get(), hire.get()};

    // Half of 75 is 37.5, cut to 37, so 1000 becomes 1037. The hire also leaves the list, and only
    // the hire.
    hire->onBuildCancelled();
    EXPECT_EQ(FundManager::funds, 1037);
    EXPECT_EQ(UnitManager::units, std::vector<Unit*>{other.get()});

    // The refund follows the level aimed at, not the present one: 2 goes to 3, whose price is 301,
    // and half of it is cut to 150.
    other->onUpgradeCancelled();
    EXPECT_EQ(FundManager::funds, 1037 + 150) << "half the level-3 price, truncated";
    EXPECT_EQ(UnitManager::units.size(), 1u) << "an upgraded unit stays";
    other->onUpgradeComplete();
    EXPECT_EQ(other->level, 3);

    // The funds and the table are static and this fixture's TearDown does not touch them, so the
    // test puts them back itself.
    FundManager::reset();
    UnitManager::resetUnitsInfo();
}

TEST_F(UnitTest, ADestroyedTownsmanFadesLeavesTheWorldAndIsReleased) {
    // Held by a plain pointer on purpose: a RefPtr here would keep the unit alive and the release
    // could not be seen.
    Unit* unit = new Unit(world, 5, "citizen", "", 1, eng::Vec2(3, 4));
    unit->init();
    ASSERT_TRUE(unit->attach());
    world->units.push_back(unit);  // the world takes the creator's reference
    // Does not keep the unit alive and reads as null once it is gone, so it can still be asked
    // after the plain pointer has become useless.
    eng::WeakRef<Unit> watch(unit);
    eng::Sprite* sprite = unit->getSprite();
    // One step runs and one waits, so the hit has to end a walk in progress. The unit stays in
    // tile 3 meanwhile, since half-tile 7 still belongs to it.
    unit->Move(2);
    unit->Move(2);

    unit->Hit(500);
    EXPECT_TRUE(unit->destroyed);
    EXPECT_FALSE(unit->walking) << "a dead unit walks no further";
    EXPECT_TRUE(unit->directionQueue.empty());
    // The world's list is emptied within the hit itself, but the object lives on for a while; the
    // second hit below still reaches it.
    EXPECT_TRUE(world->units.empty());
    EXPECT_FALSE(sprite->isVisible());
    unit->Hit(10);  // nothing more happens to a destroyed unit

    // Gives the removal that follows the hit time to finish, after which the cell must no longer
    // list the unit.
    harness.stepSeconds(0.6);
    const SceneManager::Cell& cell = world->grid[3][4];
    EXPECT_EQ(std::find(cell.begin(), cell.end(), static_cast<IGameObj*>(unit)), cell.end())
        << "off the grid";
    // One more frame lets the last reference go before the weak one is asked.
    harness.stepFrames(1);
    EXPECT_EQ(watch.get(), nullptr) << "the world's reference was given up";
}

}  // namespace
