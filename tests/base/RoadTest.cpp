/*
 * Places roads, bridges and grass and checks the picture, size, scale and blocking state each one
 * ends up with. A road's picture comes from a sum of four neighbour bits that is worked out again
 * when the world updates its roads or when a piece gets its location. The road tests therefore
 * place the pieces first, trigger that step, and only then read the picture's name from the
 * sprite. Grass runs without the building world, under a harness of its own and with seeded random
 * numbers.
 */
#include "base/Road.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Bridge.h"
#include "base/Grass.h"
#include "core/SceneManager.h"
#include "engine/Random.h"
#include "engine/Sprite.h"
#include "support/BuildingWorld.h"

namespace {

using buildingtests::addFrame;
using eng::Vec2;

class RoadTest : public buildingtests::BuildingWorld {
protected:
    void SetUp() override {
        BuildingWorld::SetUp();
        // Sums 0 and 10 share road-13.png, so that name is registered twice, both times with the
        // same size.
        for (int sum = 0; sum <= 15; ++sum) addFrame(Road::frameForNeighbours(sum), 120, 70);
        addFrame("bridge-1.png", 60, 35);
    }

    // A building without a sprite gives "none", so a missing picture shows up as a readable
    // mismatch and not as a null access.
    std::string picture(Building* b) { return b->getSprite() ? b->getSprite()->pictureName() : "none"; }

    // Roads placed one after the other, as the home record lays them.
    std::vector<Building*> roads(const std::vector<Vec2>& tiles) {
        // The result keeps the order of the tiles, so back() is the road on the last tile. The
        // update runs once after all are placed, which lets the first road see the last one too.
        std::vector<Building*> made;
        for (Vec2 at : tiles) made.push_back(placed("road", 1, at, 0));
        world->updateRoads();
        return made;
    }
};

TEST_F(RoadTest, EveryNeighbourSumHasItsPicture) {
    // The index is the neighbour sum: 1 for y + 2, 2 for x + 2, 4 for y - 1 and 8 for x - 1. Sum 6
    // is 4 + 2 and gives road-23; sum 10 is 8 + 2, a straight piece along x, which is also the
    // picture for a road alone.
    const char* expected[16] = {"road-13.png", "road-4.png",   "road-3.png",   "road-34.png",
                                "road-2.png",  "road-24.png",  "road-23.png",  "road-234.png",
                                "road-1.png",  "road-41.png",  "road-13.png",  "road-341.png",
                                "road-12.png", "road-412.png", "road-123.png", "road-block.png"};
    for (int sum = 0; sum < 16; ++sum) EXPECT_STREQ(Road::frameForNeighbours(sum), expected[sum]) << sum;
    EXPECT_STREQ(Road::frameForNeighbours(16), "road-13.png");
    // 23 is 16 + 7. If only the low four bits were used it would give road-234, so this pins that
    // a sum out of range falls back as a whole.
    EXPECT_STREQ(Road::frameForNeighbours(23), "road-13.png");
}

TEST_F(RoadTest, ARoadPicksItsPictureFromTheRoadsBesideIt) {
    struct Case {
        const char* what;
        std::vector<Vec2> others;
        const char* picture;
    };
    // A road covers two tiles each way, so from (10, 10) the neighbour cells are 9 on the low side
    // and 12 on the high side. That is why the others stand at 8 and at 12. The road at (8, 8)
    // touches only the corner and adds no bit.
    const Case cases[] = {
        {"alone", {}, "road-13.png"},
        {"x - 1 only", {Vec2(8, 10)}, "road-1.png"},
        {"y - 1 only", {Vec2(10, 8)}, "road-2.png"},
        {"x + 2 only", {Vec2(12, 10)}, "road-3.png"},
        {"y + 2 only", {Vec2(10, 12)}, "road-4.png"},
        {"straight along x", {Vec2(8, 10), Vec2(12, 10)}, "road-13.png"},
        {"all four", {Vec2(8, 10), Vec2(10, 8), Vec2(12, 10), Vec2(10, 12)}, "road-block.png"},
        {"a corner only", {Vec2(8, 8)}, "road-13.png"},
    };
    for (const Case& c : cases) {
        // Each case needs an empty grid. Tearing down first keeps the calls in pairs with the
        // SetUp before the test and the TearDown after it.
        TearDown();
        SetUp();
        std::vector<Vec2> tiles = c.others;
        tiles.push_back(Vec2(10, 10));
        Building* road = roads(tiles).back();
        EXPECT_EQ(picture(road), c.picture) << c.what;
        EXPECT_EQ(road->getSize(), Vec2(2, 2));
        // 120 units over a 120-wide frame.
        EXPECT_FLOAT_EQ(road->getScale(), 1.0f);
    }
}

TEST_F(RoadTest, AtTheGridEdgesARoadFindsItselfInTheClampedCell) {
    // At x = 0 the x - 1 cell is the road's own first column: bit 8.
    EXPECT_EQ(picture(roads({Vec2(0, 10)}).back()), "road-1.png");
    // At x = 38 the x + 2 cell (40) is held to 39, its own second column: bit 2.
    EXPECT_EQ(picture(roads({Vec2(38, 20)}).back()), "road-3.png");
}

TEST_F(RoadTest, PlacingARoadRepicksEveryRoadOnce) {
    Building* west = placed("road", 1, Vec2(8, 10), 0);
    Building* east = placed("road", 1, Vec2(12, 10), 0);
    world->updateRoads();
    // West covers x 8 and 9, east covers 12 and 13. The gap of two tiles leaves both without a
    // neighbour.
    EXPECT_EQ(picture(west), "road-13.png");

    // The middle piece goes down last: setLocation asks every road again.
    Building* middle = make("road", 1, Vec2(30, 30), 0);
    // The piece is listed by hand and updateRoads is not called again, so the changed pictures
    // below come from placing it.
    world->buildings.push_back(middle);
    ASSERT_TRUE(world->put(middle, Vec2(10, 10)));
    middle->setLocation(Vec2(10, 10));
    // West now has a road at x + 2 (bit 2), east one at x - 1 (bit 8), and the middle has both: 2
    // + 8 = 10.
    EXPECT_EQ(picture(west), "road-3.png");
    EXPECT_EQ(picture(east), "road-1.png");
    EXPECT_EQ(picture(middle), "road-13.png");
}

TEST_F(RoadTest, ARoadIsAGroundPieceThatBlocksItsTiles) {
    Building* road = make("road", 1);
    EXPECT_TRUE(road->isGround());
    EXPECT_TRUE(road->blocksTile);
    EXPECT_FALSE(road->isBridge());
}

TEST_F(RoadTest, ABridgeNeverFillsNeverCollidesAndDoesNotBlock) {
    // Both pieces stand on the same tile, so the two would overlap if the bridge took part in
    // collisions.
    Building* bridge = make("bridge", 1, Vec2(5, 5));
    Building* bank = make("bank", 1, Vec2(5, 5));
    EXPECT_FALSE(bridge->isFilled(Vec2(5, 5)));
    EXPECT_FALSE(bridge->collide(bank, Vec2(5, 5)));
    EXPECT_FALSE(bridge->blocksTile);
    EXPECT_TRUE(bridge->isGround());
    EXPECT_TRUE(bridge->isBridge());
    EXPECT_EQ(bridge->getSize(), Vec2(1, 1));
    EXPECT_EQ(picture(bridge), "bridge-1.png");
    EXPECT_FLOAT_EQ(bridge->getScale(), 1.0f);

    // Put on the grid, it leaves the tile free for deployment.
    ASSERT_TRUE(world->put(bridge, Vec2(5, 5), 0, true));
    EXPECT_FALSE(world->isBlocked(Vec2(5, 5)));
}

TEST_F(RoadTest, ABridgeMadeByTheBattleMapDoesNotBlockEither) {
    // Built through the constructor and not through make(), so the flag must already be right
    // without the helper's steps.
    eng::RefPtr<Bridge> bridge(new Bridge(world, 0, 1, Vec2(6, 6)));
    bridge->release();
    EXPECT_FALSE(bridge->blocksTile);
}

TEST_F(RoadTest, ABridgeBlinksForEverAndANewPictureDoesNotStackBlinks) {
    Building* bridge = make("bridge", 1, Vec2(5, 5));
    // This asks for the picture again on a bridge that make() has already set up. A count of 1
    // afterwards shows that the earlier blink was not left running beside a new one.
    bridge->updateSprite(false);
    eng::Sprite* sprite = bridge->getSprite();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->runningActionCount(), 1u);
    harness.stepSeconds(1.0);
    EXPECT_EQ(sprite->opacity(), 255);
    harness.stepSeconds(1.0);
    EXPECT_EQ(sprite->opacity(), 0);
}

TEST(GrassTest, AboutOneTileIn31GetsALeafAndNothingEverCollides) {
    eng::testing::Harness harness;
    // A fixed seed makes the number of leaves the same on each run, so the band below cannot fail
    // by chance.
    eng::Random::useSeededSequences(1234);
    int leaves = 0;
    constexpr int kTiles = 3100;
    for (int i = 0; i < kTiles; ++i) {
        eng::RefPtr<Grass> grass(new Grass(nullptr, i, Vec2(3, 4)));
        grass->release();
        EXPECT_FALSE(grass->isFilled(Vec2(3, 4)));
        EXPECT_FALSE(grass->collide(grass.get(), Vec2(3, 4)));
        EXPECT_FALSE(grass->collideAccurate(Vec2(6, 8)));
        EXPECT_TRUE(grass->attach());
        // Only a tile that drew a leaf has a sprite; the others attach with success and show
        // nothing.
        if (grass->getSprite()) {
            ++leaves;
            EXPECT_EQ(grass->attached.size(), 1u);
            const float width = grass->getSprite()->contentSize().width;
            // The scale follows from the frame's width so that the leaf is 30 wide: a frame of 60
            // would be scaled by 0.5.
            EXPECT_FLOAT_EQ(grass->getSprite()->scale() * width, 30);
            EXPECT_EQ(grass->getSprite()->position(), grass->getIsoLocation());
        }
    }
    // 100 expected; a seeded run stays well inside this band.
    EXPECT_GT(leaves, 60);
    EXPECT_LT(leaves, 140);
    eng::RefPtr<Grass> one(new Grass(nullptr, 0, Vec2()));
    one->release();
    EXPECT_EQ(one->getIconAddress(), "grass.png");
    // The seeding is not tied to this test object, so it is undone here for the tests that run
    // later.
    eng::Random::useSystemSources();
}

}  // namespace
