/*
 * Checks placement on the tile grid, drawing order, walkability, road activation and screen
 * queries of a SceneManager, using fake objects. WorldTest builds a world over real layers for
 * each test; its helpers create an object with a sprite, list it and put it on the grid, and the
 * tests then read the grid, path map and object flags directly. Object lists, grid cells and an
 * object's own location are separate state: put and move change cells but neither the lists nor
 * the location. Road activation follows puts and removes, while the path map follows moves,
 * removes, the destruction event and explicit rebuilds. The iso transform and ObjectList are
 * tested without a world.
 */
#include "core/SceneManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/EventManager.h"
#include "core/SceneHelper.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/testing/Harness.h"
#include "support/FakeWorldObjects.h"

namespace {

using eng::RefPtr;
using eng::Vec2;
using fakes::FakeBridge;
using fakes::FakeBuilding;
using fakes::FakeObject;
using fakes::FakeRoad;
using fakes::FakeSoldier;
using fakes::FakeUnit;

// Holds the layers and the world through manual reference counts, so a test that releases the
// world itself must set the pointer to null.
class WorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Listeners are shared by the whole process. The clear must precede the world's creation,
        // because its constructor starts listening for BuildingDestroyed and a later clear would
        // cut it off.
        EventManager::clearAll();
        // Iterating over the addresses of the members lets the loop fill them in. The retain gives
        // the fixture its own reference, which TearDown gives back.
        for (eng::Layer** layer : {&loading, &worldLayer, &menu, &popup}) {
            *layer = eng::Layer::create();
            (*layer)->retain();
        }
        world = new SceneManager(loading, worldLayer, nullptr, menu, popup, nullptr);
    }
    void TearDown() override {
        // Null when a test has already released the world. It goes before the layers it draws on.
        if (world) world->release();
        for (eng::Layer* layer : {loading, worldLayer, menu, popup}) layer->release();
        EventManager::clearAll();
    }

    // A building with a sprite, standing at `at` as a loaded home would place it.
    template <class T = FakeBuilding, class... Args>
    RefPtr<T> building(Vec2 at, Args&&... args) {
        // The object is neither listed nor put here, so a test can ask about a candidate that the
        // grid does not know yet.
        RefPtr<T> b = fakes::make<T>(std::forward<Args>(args)...);
        giveSprite(b.get());
        b->location = at;
        return b;
    }
    // Names the sprite twice, as the object's main sprite and as the first entry of its attached
    // nodes; the reorder test adds further nodes to that second list.
    void giveSprite(IGameObj* obj) {
        eng::Sprite* sprite = eng::Sprite::create();
        sprites.push_back(sprite);  // the handle keeps the pooled sprite alive
        obj->sprite = sprite;
        obj->attached.push_back(sprite);
    }
    // Places and lists a building the way the building code does.
    template <class T = FakeBuilding, class... Args>
    RefPtr<T> placed(Vec2 at, Args&&... args) {
        RefPtr<T> b = building<T>(at, std::forward<Args>(args)...);
        // Listed before the put, so the building is already in the list when the put runs the road
        // activation.
        world->buildings.push_back(b.get());
        // A refusal here fails the test but still returns the object, so the printed position
        // tells which placement went wrong.
        EXPECT_TRUE(world->put(b.get(), at)) << at.x << "," << at.y;
        return b;
    }
    // Returns a copy, so a result kept by a test does not follow later changes. The indices are
    // not checked here and must lie within 0 to 41.
    std::vector<IGameObj*> cell(int x, int y) { return world->grid[x][y]; }
    // Gives a table-driven test an empty grid and empty lists for its next case, while the layers
    // stay the same.
    void freshWorld() {
        world->release();
        world = new SceneManager(loading, worldLayer, nullptr, menu, popup, nullptr);
    }

    // Declared first and therefore destroyed last, after the sprite handles below have let go.
    eng::testing::Harness harness;
    eng::Layer *loading = nullptr, *worldLayer = nullptr, *menu = nullptr, *popup = nullptr;
    SceneManager* world = nullptr;
    std::vector<RefPtr<eng::Sprite>> sprites;
};

// ---- The iso transform ------------------------------------------------------

TEST(SceneHelperTest, TwoDToIsoKeepsItsStatedPrecision) {
    // Each expected value differs from what the same formula gives with a
    // double-precision sum or a single-precision product.
    const struct {
        Vec2 grid, iso;
    } cases[] = {
        {{42, 0}, {29.698484420776367f, 22.070276260375977f}},
        {{420, 840}, {-296.98486328125f, 662.1082763671875f}},
        {{30000000.0f, 1.0f}, {21213204.0f, 15764482.0f}},
        {{1234567.5f, 1.0f}, {872970.375f, 648744.4375f}},
    };
    // The values fit x = (gx - gy) * 0.7071 and y = (gx + gy) * 0.5255. In the third case the
    // single-precision difference 30000000 - 1 rounds back to 30000000, which gives x = 21213204;
    // a double-precision difference would give 21213202.
    for (const auto& c : cases) {
        const Vec2 iso = SceneHelper::twoDToIso(c.grid);
        // Compared exactly, because a change of precision may show only in the last bits.
        EXPECT_EQ(iso.x, c.iso.x) << c.grid.x << "," << c.grid.y;
        EXPECT_EQ(iso.y, c.iso.y) << c.grid.x << "," << c.grid.y;
    }
}

TEST(SceneHelperTest, IsoToTwoDKeepsItsStatedPrecision) {
    const struct {
        Vec2 iso, grid;
    } cases[] = {
        {{12345.677734375f, 98765.4296875f}, {102705.6171875f, 85246.1875f}},
        {{872970.375f, 648744.4375f}, {1234567.5f, 0.9710344672203064f}},
    };
    // The second case feeds back the picture point of (1234567.5, 1) from the test above. Floats
    // of that size are 0.0625 apart, so the small coordinate returns as 0.971 and not as 1.
    for (const auto& c : cases) {
        const Vec2 grid = SceneHelper::isoToTwoD(c.iso);
        EXPECT_EQ(grid.x, c.grid.x);
        EXPECT_EQ(grid.y, c.grid.y);
    }
}

TEST(SceneHelperTest, EveryTileCornerComesBackFromThePicture) {
    // Runs to 42 inclusive: the far edge of the last tile is a corner too, although no tile starts
    // there.
    for (int x = 0; x <= 42; ++x)
        for (int y = 0; y <= 42; ++y) {
            const Vec2 p{x * SceneHelper::kTileEdge, y * SceneHelper::kTileEdge};
            const Vec2 back = SceneHelper::isoToTwoD(SceneHelper::twoDToIso(p));
            EXPECT_NEAR(back.x, p.x, 1e-3) << x << "," << y;
            EXPECT_NEAR(back.y, p.y, 1e-3) << x << "," << y;
            // A touch on a tile's corner rounds back to that tile.
            const Vec2 tile = back / SceneHelper::kTileEdge;
            // Adding a half before truncating rounds to the nearest tile. Truncation alone would
            // turn a corner that came back as 6.9999 into tile 6 where 7 was meant.
            EXPECT_EQ(static_cast<int>(tile.x + 0.5f), x);
            EXPECT_EQ(static_cast<int>(tile.y + 0.5f), y);
        }
}

TEST(SceneHelperTest, TheScreenStartsAt1024By600) {
    EXPECT_EQ(SceneHelper::CAMERA_WIDTH, 1024);
    EXPECT_EQ(SceneHelper::CAMERA_HEIGHT, 600);
}

// ---- The object lists -----------------------------------------------------------

TEST(ObjectListTest, HandsOutTheKindInInsertionOrder) {
    auto a = fakes::make<FakeBuilding>();
    auto b = fakes::make<FakeRoad>();
    auto c = fakes::make<FakeBuilding>();
    ObjectList<Building> list;
    list.push_back(a.get());
    list.push_back(b.get());
    list.push_back(c.get());
    list.push_back(b.get());

    std::vector<Building*> walked;
    for (Building* item : list) walked.push_back(item);
    // Duplicates are kept: the road was pushed twice and is walked twice, each time at its own
    // place.
    EXPECT_EQ(walked, (std::vector<Building*>{a.get(), b.get(), c.get(), b.get()}));
    EXPECT_EQ(list.snapshot(), walked);
    // The list stores base pointers and hands out the derived kind while walking, hence the cast
    // for this comparison.
    EXPECT_EQ(list.objects().front(), static_cast<IGameObj*>(a.get()));

    EXPECT_TRUE(list.remove(b.get()));  // every entry of it, the others keep their order
    EXPECT_FALSE(list.remove(b.get()));
    EXPECT_EQ(list.snapshot(), (std::vector<Building*>{a.get(), c.get()}));
    EXPECT_TRUE(list.contains(c.get()));
    // Erasing through an iterator drops one entry, whereas remove drops every entry of the object.
    list.erase(list.begin());
    EXPECT_EQ(list.front(), c.get());
    EXPECT_EQ(list.size(), 1u);
}

// ---- Placement: bounds, barred edge, collision -------------------------------

TEST_F(WorldTest, PutOnAnEmptyMapFollowsTheBoundsAndTheBarredEdge) {
    // The corner is truncated to a tile, the whole footprint must lie within 0 to 41, and a
    // building may not start on column 0 or row 0. A 3x3 building at 39 covers 39 to 41 and fits;
    // at 40 it would need column 42. A 2x2 building at 39.9 counts as standing at 39.
    const struct {
        const char* what;
        bool isBuilding;
        Vec2 size, tile;
        bool placed;
    } cases[] = {
        {"3x3 building inside", true, {3, 3}, {1, 1}, true},
        {"3x3 building on the outermost column", true, {3, 3}, {0, 5}, false},
        {"3x3 building on the outermost row", true, {3, 3}, {5, 0}, false},
        {"unit on the outermost column", false, {1, 1}, {0, 5}, true},
        {"3x3 building past the far edge", true, {3, 3}, {40, 40}, false},
        {"3x3 building touching the far edge", true, {3, 3}, {39, 39}, true},
        {"1x1 unit on the last tile", false, {1, 1}, {41, 41}, true},
        {"unit off the grid", false, {1, 1}, {42, 3}, false},
        {"unit at a negative tile", false, {1, 1}, {-1, 3}, false},
        {"fractions truncate toward zero", true, {2, 2}, {39.9f, 39.9f}, true},
        {"no number at all", true, {2, 2}, {std::nanf(""), 3}, false},
    };
    for (const auto& c : cases) {
        RefPtr<FakeObject> obj;
        if (c.isBuilding) {
            // The temporary handle lives to the end of the statement, so obj takes its own
            // reference before the temporary drops the first one.
            obj = fakes::make<FakeBuilding>(c.size).get();
        } else {
            obj = fakes::make<FakeUnit>().get();
        }
        obj->location = c.tile;  // as the object code sets it before placing
        // The bounds are tested for the whole footprint even by doesCollide: the corner (40, 40)
        // is on the grid, yet the 3x3 building collides there.
        EXPECT_EQ(world->doesCollide(obj.get(), c.tile), !c.placed) << c.what;
        EXPECT_EQ(world->put(obj.get(), c.tile), c.placed) << c.what;
        // Empties the map for the next case. It also matters for lifetime: cells hold plain
        // pointers, and obj is freed when the round ends.
        world->remove(obj.get());
    }
}

TEST_F(WorldTest, TheCornerDecidesDoesCollideWhileTheFootprintTestSeesEveryTile) {
    // One 3x3 building stands at (10, 10), covering 10..12 by 10..12.
    auto home = placed(Vec2{10, 10}, Vec2{3, 3});
    // At (9, 9) a 3x3 candidate covers 9 to 11 and overlaps the building on 10 to 11, but its
    // corner tile is free, so only the footprint test reports it. The 2x2 one there shares the
    // single tile (10, 10).
    const struct {
        const char* what;
        Vec2 size, tile;
        bool corner, footprint;
    } cases[] = {
        {"corner on the building", {3, 3}, {11, 11}, true, true},
        {"corner free, rest overlapping", {3, 3}, {9, 9}, false, true},
        {"corner free, one far tile overlapping", {2, 2}, {9, 9}, false, true},
        {"beside it, sharing no tile", {2, 2}, {13, 10}, false, false},
        {"corner on its last tile", {1, 1}, {12, 12}, true, true},
        {"just past its last tile", {1, 1}, {13, 13}, false, false},
    };
    for (const auto& c : cases) {
        // The candidate is never put, so every case is judged against the one building above.
        auto candidate = building(c.tile, c.size);
        EXPECT_EQ(world->doesCollide(candidate.get(), c.tile), c.corner) << c.what;
        EXPECT_EQ(world->doesFootprintCollide(candidate.get(), c.tile), c.footprint) << c.what;
    }
}

TEST_F(WorldTest, BothTestsShareTheBoundsAndTheBarredEdge) {
    auto b = building(Vec2{0, 0}, Vec2{2, 2});
    auto unit = fakes::make<FakeUnit>();
    EXPECT_TRUE(world->doesFootprintCollide(b.get(), {0, 7}));
    // Column 41 exists, but a 2x2 building there would also need column 42.
    EXPECT_TRUE(world->doesFootprintCollide(b.get(), {41, 7}));
    EXPECT_FALSE(world->doesFootprintCollide(unit.get(), {0, 7}));
    eng::LogCapture log;
    // No object counts as a collision, so a caller that places only on a false answer refuses null
    // as well.
    EXPECT_TRUE(world->doesCollide(nullptr, {5, 5}));
    EXPECT_TRUE(log.contains("no object given"));
}

TEST_F(WorldTest, UnitsWalkOverGroundPiecesThatBuildingsCannotStandOn) {
    auto road = placed<FakeRoad>(Vec2{5, 5});
    auto unit = fakes::make<FakeUnit>();
    auto house = building(Vec2{5, 5}, Vec2{2, 2});
    EXPECT_FALSE(world->doesCollide(unit.get(), {5, 5}));
    EXPECT_FALSE(world->doesFootprintCollide(unit.get(), {6, 6}));
    EXPECT_TRUE(world->doesCollide(house.get(), {5, 5}));
    // From (4, 4) the 2x2 house covers 4 to 5 and meets the road on (5, 5) alone.
    EXPECT_TRUE(world->doesFootprintCollide(house.get(), {4, 4}));
    // A bridge never collides: a building may stand over it.
    auto bridge = placed<FakeBridge>(Vec2{20, 20});
    EXPECT_FALSE(world->doesFootprintCollide(house.get(), {20, 20}));
}

TEST_F(WorldTest, PutAnswersWhatThePlacementDid) {
    auto first = placed(Vec2{10, 10}, Vec2{2, 2});
    auto second = building(Vec2{10, 10}, Vec2{2, 2});
    EXPECT_FALSE(world->put(second.get(), {10, 10}));
    // A refused put must leave no trace, neither an entry in a cell nor a sprite on the layer.
    EXPECT_EQ(cell(10, 10), (std::vector<IGameObj*>{first.get()}));
    EXPECT_EQ(second->getSprite()->parent(), nullptr);
}

TEST_F(WorldTest, AForcedPutStacksOnOccupiedTilesButNotOffTheGrid) {
    auto first = placed(Vec2{10, 10}, Vec2{2, 2});
    auto second = building(Vec2{11, 10}, Vec2{2, 2});
    EXPECT_TRUE(world->put(second.get(), {11, 10}, 7, true));
    // The second building covers columns 11 to 12, so the two share column 11. A shared cell lists
    // its objects in order of arrival.
    EXPECT_EQ(cell(11, 11), (std::vector<IGameObj*>{first.get(), second.get()}));
    EXPECT_EQ(cell(12, 10), (std::vector<IGameObj*>{second.get()}));
    auto third = building(Vec2{0, 3}, Vec2{2, 2});
    EXPECT_TRUE(world->put(third.get(), {0, 3}, 7, true));  // the barred edge yields to force
    auto fourth = building(Vec2{41, 3}, Vec2{2, 2});
    // Force overrides collisions and the barred edge but not the grid itself: column 42 has no
    // cells to write to.
    EXPECT_FALSE(world->put(fourth.get(), {41, 3}, 7, true));
}

TEST_F(WorldTest, PutListsTheFootprintDrawsTheSpriteAndLeavesTheLists) {
    auto b = building(Vec2{3, 4}, Vec2{2, 3});
    ASSERT_TRUE(world->put(b.get(), {3, 4}, 900));
    for (int x = 2; x <= 5; ++x)
        for (int y = 3; y <= 7; ++y) {
            // A 2x3 footprint at (3, 4) covers columns 3 to 4 and rows 4 to 6. The loops also scan
            // a ring one tile wide around it to catch a cell filled by mistake.
            const bool inside = x >= 3 && x <= 4 && y >= 4 && y <= 6;
            EXPECT_EQ(cell(x, y).size(), inside ? 1u : 0u) << x << "," << y;
        }
    EXPECT_EQ(b->getSprite()->parent(), worldLayer);
    // The sprite is drawn one step above the order that was passed in.
    EXPECT_EQ(b->getSprite()->localZ(), 901);
    EXPECT_TRUE(world->buildings.empty());
    EXPECT_TRUE(world->units.empty());
    // put leaves the path map alone: the building blocks walking only after a refresh.
    EXPECT_EQ(world->pathMap[7][9], 0);
}

// ---- Move and remove ----------------------------------------------------------

TEST_F(WorldTest, MoveOverlappingItsOwnFootprintIsAllowed) {
    auto b = placed(Vec2{10, 10}, Vec2{3, 3});
    // The new footprint covers columns 11 to 13 and shares 11 to 12 with the old one, so the
    // object's own entries must not count as a collision.
    ASSERT_TRUE(world->move(b.get(), {11, 10}));
    EXPECT_TRUE(cell(10, 10).empty());
    EXPECT_TRUE(cell(10, 12).empty());
    EXPECT_EQ(cell(13, 12), (std::vector<IGameObj*>{b.get()}));
    // A tile covered before and after the move lists the object once, not twice.
    EXPECT_EQ(cell(11, 11), (std::vector<IGameObj*>{b.get()}));
    EXPECT_EQ(b->getLocation(), (Vec2{10, 10}));  // the caller sets it
}

TEST_F(WorldTest, MoveRefusalsChangeNothing) {
    auto b = placed(Vec2{10, 10}, Vec2{2, 2});
    auto other = placed(Vec2{20, 20}, Vec2{2, 2});
    const struct {
        const char* what;
        Vec2 tile;
        bool force;
    } refused[] = {
        {"onto another building", {20, 20}, false}, {"onto the outermost column", {0, 10}, false},
        {"past the far edge", {41, 10}, false},     {"past the far edge, forced", {41, 10}, true},
        {"off the grid, forced", {-3, 10}, true},
    };
    // Both buildings are checked after every refusal: a move that cleared the old cells before
    // testing the new ones would lose the object from the grid.
    for (const auto& c : refused) {
        EXPECT_FALSE(world->move(b.get(), c.tile, c.force)) << c.what;
        EXPECT_EQ(cell(10, 10), (std::vector<IGameObj*>{b.get()})) << c.what;
        EXPECT_EQ(cell(20, 20), (std::vector<IGameObj*>{other.get()})) << c.what;
    }
    EXPECT_TRUE(world->move(b.get(), {20, 20}, true));  // a drag goes anywhere on the grid
    EXPECT_EQ(cell(20, 20), (std::vector<IGameObj*>{other.get(), b.get()}));
}

TEST_F(WorldTest, MoveRefreshesThePathMapUnderBothFootprints) {
    auto b = placed(Vec2{10, 10}, Vec2{2, 2});
    world->findPathCreateMap();
    // A 2x2 building blocks its one inner half-tile row and column: (21, 21), (21, 22), (22, 21), (22, 22).
    EXPECT_EQ(world->pathMap[21][21], -1);
    // Tile 10 spans half-tiles 20 and 21. The outer half-tiles of a footprint stay free, so
    // walkers can pass along the edge of a building.
    EXPECT_EQ(world->pathMap[20][20], 0);

    b->location = {10, 10};
    ASSERT_TRUE(world->move(b.get(), {30, 30}));
    b->location = {30, 30};
    // The old half-tiles are open again straight after the move, without a full rebuild.
    EXPECT_EQ(world->pathMap[21][21], 0);
    EXPECT_EQ(world->pathMap[22][22], 0);
    // The new footprint was refreshed while the object's location was still the
    // old one, as a drag does it; the next local refresh or rebuild catches up.
    world->findPathCreateMap();
    // The inner half-tile of the new corner is 2 * 30 + 1 = 61.
    EXPECT_EQ(world->pathMap[61][61], -1);
    EXPECT_EQ(world->pathMap[21][21], 0);
}

TEST_F(WorldTest, RemoveFreesTheCellsHidesTheNodesAndDropsTheSelection) {
    auto b = placed(Vec2{10, 10}, Vec2{2, 2});
    // Shares an edge with the first building, so a removal that cleared too wide an area would
    // show. Its inner half-tiles start at 2 * 12 + 1 = 25.
    auto neighbour = placed(Vec2{12, 10}, Vec2{2, 2});
    world->findPathCreateMap();
    world->selectedObject = b.get();

    EXPECT_TRUE(world->remove(b.get()));

    EXPECT_TRUE(cell(10, 10).empty());
    EXPECT_TRUE(cell(11, 11).empty());
    EXPECT_EQ(cell(12, 10), (std::vector<IGameObj*>{neighbour.get()}));
    EXPECT_EQ(world->pathMap[21][21], 0);
    EXPECT_EQ(world->pathMap[25][21], -1);  // the neighbour still blocks its own
    // The selection must not go on pointing at an object that has left the map.
    EXPECT_EQ(world->selectedObject, nullptr);
    EXPECT_EQ(b->menusHidden, 1);
    EXPECT_FALSE(b->getSprite()->isVisible());
    EXPECT_EQ(b->getSprite()->parent(), worldLayer);  // hidden, not deleted
    EXPECT_TRUE(world->buildings.contains(b.get()));  // the lists belong to the object code
}

TEST_F(WorldTest, ABuildingPutBackAfterRemoveIsNotAddedTwice) {
    auto b = placed(Vec2{10, 10}, Vec2{2, 2});
    world->remove(b.get());
    eng::LogCapture log;
    // Removal only hides the sprite and leaves it on the layer, so put has to notice the existing
    // parent instead of adding the sprite again.
    EXPECT_TRUE(world->put(b.get(), {10, 10}));
    EXPECT_FALSE(log.contains("already has a parent"));
    EXPECT_EQ(worldLayer->childCount(), 1u);
}

TEST_F(WorldTest, MissingObjectsAreRefusedWithALogLine) {
    eng::LogCapture log;
    EXPECT_FALSE(world->put(nullptr, {3, 3}));
    EXPECT_FALSE(world->move(nullptr, {3, 3}));
    // Unlike put and move, remove answers true when there is no object.
    EXPECT_TRUE(world->remove(nullptr));
    EXPECT_TRUE(world->findPath(nullptr, {3, 3}).empty());
    EXPECT_TRUE(log.contains("no object given"));
    // A negative or NaN size covers no tile at all. Put has to refuse it, and says so in a log
    // line different from the one for a missing object.
    auto shapeless = building(Vec2{5, 5}, Vec2{-2, std::nanf("")});
    EXPECT_FALSE(world->put(shapeless.get(), {5, 5}));
    EXPECT_TRUE(log.contains("no footprint"));
    EXPECT_TRUE(cell(5, 5).empty());
}

// ---- Drawing order ----------------------------------------------------------------

TEST_F(WorldTest, TileIdsFollowTheDrawingOrderRules) {
    auto b = building(Vec2{10, 20}, Vec2{2, 2});
    auto wide = building(Vec2{10, 20}, Vec2{4, 1});
    auto road = building<FakeRoad>(Vec2{10, 20});
    auto unit = fakes::make<FakeUnit>();
    unit->location = {10.7f, 20.2f};
    // The values fit (84 - x - y) * 100, less 100 for each tile of a building's width beyond the
    // first. At (10, 20) that is 5400 for the unit, 5300 for width 2 and 5100 for width 4.
    EXPECT_EQ(world->getTileId(b.get(), 10, 20), 5300);
    EXPECT_EQ(world->getTileId(wide.get(), 10, 20), 5100);  // only the width counts
    EXPECT_EQ(world->getTileId(unit.get(), 10, 20), 5400);
    // Without an explicit tile the object's own location is used, with (10.7, 20.2) truncated to
    // (10, 20).
    EXPECT_EQ(world->getTileId(unit.get()), 5400);
    // Roads get 0 wherever they lie, which keeps them beneath everything that stands on the map.
    EXPECT_EQ(world->getTileId(road.get(), 10, 20), 0);
    EXPECT_EQ(world->getTileId(road.get(), 30, 3), 0);
    EXPECT_EQ(world->getTileId(nullptr, 1, 2), 8100);
}

TEST_F(WorldTest, ReorderLiftsTaggedNodesAndKeepsGroundAndShadowAtZero) {
    auto b = building(Vec2{10, 10}, Vec2{2, 2});
    eng::Sprite* ground = eng::Sprite::create();
    ground->setTag(0);
    eng::Sprite* marker = eng::Sprite::create();
    marker->setTag(5);
    b->attached.push_back(ground);
    // An empty entry among the attached nodes has to be skipped.
    b->attached.push_back(nullptr);
    b->attached.push_back(marker);
    world->reorder(b.get(), 4200);
    // Nodes go to the given order plus one, except those tagged 0, which stay at 0.
    EXPECT_EQ(b->getSprite()->localZ(), 4201);
    EXPECT_EQ(ground->localZ(), 0);
    EXPECT_EQ(marker->localZ(), 4201);
}

TEST_F(WorldTest, ObjectsNearerTheTopOfThePictureAreDrawnFirst) {
    auto road = placed<FakeRoad>(Vec2{30, 30});
    auto far = placed(Vec2{30, 30 + 2}, Vec2{2, 2});
    auto near = placed(Vec2{5, 5}, Vec2{2, 2});
    auto middle = placed(Vec2{20, 10}, Vec2{2, 2});
    auto unit = fakes::make<FakeUnit>();
    giveSprite(unit.get());
    ASSERT_TRUE(world->put(unit.get(), {20, 9}));

    std::vector<eng::Node*> order = worldLayer->childrenInDrawOrder();
    // The order agrees with the tile ids: road 0, far 8400 - 6200 - 100 = 2100, middle 5300, unit
    // 5500 and near 7300.
    const std::vector<eng::Node*> expected = {road->getSprite(), far->getSprite(), middle->getSprite(),
                                              unit->getSprite(), near->getSprite()};
    EXPECT_EQ(order, expected);
}

// ---- Half-tiles and the path map ---------------------------------------------------

TEST_F(WorldTest, OnlyTheInnerHalfTilesOfIntactBuildingsBlockWalking) {
    auto b = placed(Vec2{10, 10}, Vec2{3, 3});
    auto road = placed<FakeRoad>(Vec2{20, 20});
    auto unit = fakes::make<FakeUnit>();
    ASSERT_TRUE(world->put(unit.get(), {30, 30}));
    const struct {
        Vec2 half;
        bool blocked;
    } cases[] = {
        {{20, 20}, false}, {{21, 21}, true},  {{24, 24}, true},  {{25, 24}, false},
        {{24, 21}, true},  {{41, 41}, false}, {{61, 61}, false}, {{-1, 4}, false},
        {{-2, 4}, true},   {{84, 4}, true},   {{4, 83}, false},
    };
    // The 3x3 building spans half-tiles 20 to 25, of which 21 to 24 block. The edge cases fit
    // halving with truncation toward zero: -1 becomes tile 0, which is on the grid, while -2
    // becomes tile -1 and 84 becomes tile 42, both off it and therefore blocked.
    for (const auto& c : cases)
        EXPECT_EQ(world->doesCollideAccurate(c.half), c.blocked) << c.half.x << "," << c.half.y;

    b->Destruct();
    // This query looks at the building's present state, so the destruction counts at once, without
    // a rebuild.
    EXPECT_FALSE(world->doesCollideAccurate({22, 22}));
    auto other = building(Vec2{11, 11}, Vec2{1, 1});
    EXPECT_TRUE(world->doesCollide(other.get(), {11, 11}));  // its ruin still takes the tile
}

TEST_F(WorldTest, ADestroyedBuildingIsWalkableOnceTheEventIsRaised) {
    auto b = placed(Vec2{10, 10}, Vec2{3, 3});
    world->findPathCreateMap();
    // The grid's 42 tiles give 84 half-tiles a side. The stored map has to agree with the direct
    // query on each of them; the assertion stops at the first difference rather than printing
    // thousands.
    for (int x = 0; x < 84; ++x)
        for (int y = 0; y < 84; ++y)
            ASSERT_EQ(world->pathMap[x][y] == -1, world->doesCollideAccurate({float(x), float(y)}))
                << x << "," << y;
    b->Destruct();
    // The path map is a stored result, so it still shows the building until the event makes the
    // world refresh it.
    EXPECT_EQ(world->pathMap[22][22], -1);
    EventManager::Raise(EventManager::BuildingDestroyed, new IGameObjectArg(b.get()));
    EXPECT_EQ(world->pathMap[22][22], 0);
}

// A world whose memory is kept after its destruction, filled with a mark, so
// that a listener still reaching it shows without a sanitizer: it would
// rebuild the dead world's path map over the mark (or crash on it).
class MarkedWorld : public SceneManager {
public:
    using SceneManager::SceneManager;
    // The pattern the kept block must still show after the event; a write of any other value
    // breaks it.
    static constexpr unsigned char kMark = 0xDD;

    static void* operator new(std::size_t size) { return ::operator new(size); }
    // Runs after the destructor and keeps the block instead of freeing it. There is room for one
    // block, so a use has to end with freeKeptMemory before another MarkedWorld is deleted.
    static void operator delete(void* memory, std::size_t size) {
        std::memset(memory, kMark, size);
        kept() = {memory, size};
    }
    static bool keptMemoryIsMarked() {
        const auto [memory, size] = kept();
        const auto* bytes = static_cast<const unsigned char*>(memory);
        // The null test comes first, so the answer is false when no world has been deleted yet.
        return memory && std::all_of(bytes, bytes + size, [](unsigned char b) { return b == kMark; });
    }
    static void freeKeptMemory() {
        ::operator delete(kept().first);
        kept() = {nullptr, 0};
    }

private:
    // Handing out a reference to a function-local static lets the delete operator, the check and
    // the release share one record.
    static std::pair<void*, std::size_t>& kept() {
        static std::pair<void*, std::size_t> memory{nullptr, 0};
        return memory;
    }
};

TEST_F(WorldTest, AWorldThatIsGoneIgnoresALateBuildingDestroyed) {
    auto* doomed = new MarkedWorld(loading, worldLayer, nullptr, menu, popup, nullptr);
    doomed->release();
    // Confirms that the release really destroyed the world; with a reference left over, the rest
    // of the test would prove nothing.
    ASSERT_TRUE(MarkedWorld::keptMemoryIsMarked());
    // A planted wrong value: only a rebuild by the living world can turn it back into 0.
    world->pathMap[5][5] = 7;
    // Raised without an argument, so the world has to cope with an event that names no building.
    EventManager::Raise(EventManager::BuildingDestroyed);
    EXPECT_TRUE(MarkedWorld::keptMemoryIsMarked()) << "the event reached the destroyed world";
    EXPECT_EQ(world->pathMap[5][5], 0) << "the living world rebuilt its map";
    MarkedWorld::freeKeptMemory();
}

TEST_F(WorldTest, FindPathUsesTheWorldsMapAndTheObjectsLocation) {
    auto unit = fakes::make<FakeUnit>();
    unit->location = {10, 10};
    const SceneManager::Path path = world->findPath(unit.get(), {12, 10});
    // Tiles double into half-tiles, so the walk goes from (20, 20) towards (24, 20). The path is
    // stored with its far end first and the start last, and it stops one short of the target: 23,
    // 22, 21, 20.
    ASSERT_EQ(path.size(), 4u);
    EXPECT_EQ(path.front().first, (Vec2{23, 20}));
    EXPECT_EQ(path.back().first, (Vec2{20, 20}));
}

TEST_F(WorldTest, IsBlockedReadsTheBlockingFlagOfTheTilesObjects) {
    auto b = placed(Vec2{10, 10}, Vec2{2, 2});
    auto bridge = placed<FakeBridge>(Vec2{20, 20});
    auto unit = fakes::make<FakeUnit>();
    ASSERT_TRUE(world->put(unit.get(), {30, 30}));
    // Takes whole tiles, not half-tiles, and (11, 11) is the last one of the 2x2 building. A point
    // off the grid counts as blocked, as the final check shows.
    EXPECT_TRUE(world->isBlocked({11, 11}));
    EXPECT_FALSE(world->isBlocked({12, 11}));
    EXPECT_FALSE(world->isBlocked({20, 20}));
    EXPECT_FALSE(world->isBlocked({30, 30}));
    EXPECT_TRUE(world->isBlocked({42, 0}));
}

// ---- Roads -----------------------------------------------------------------------------

TEST_F(WorldTest, ABuildingIsActiveWhenARoadTouchesOneOfItsSides) {
    const struct {
        const char* what;
        Vec2 road;
        bool active;
    } cases[] = {
        {"road below", {10, 8}, true},      {"road above", {11, 12}, true}, {"road left", {8, 11}, true},
        {"road right", {12, 9}, true},      {"corner only", {8, 8}, false}, {"far corner", {12, 12}, false},
        {"a gap between", {10, 13}, false},
    };
    // Building and road are both 2x2, so the building covers 10 to 11 each way. A road at (8, 11)
    // covers columns 8 to 9 and rows 11 to 12 and touches it along row 11; one at (8, 8) meets it
    // only diagonally.
    for (const auto& c : cases) {
        // A road left from the previous case could touch this building and give a false result.
        freshWorld();
        auto b = placed(Vec2{10, 10}, Vec2{2, 2});
        auto road = placed<FakeRoad>(c.road);
        EXPECT_EQ(b->active, c.active) << c.what;
        // A road is active whether or not it touches a building.
        EXPECT_TRUE(road->active) << c.what;
        freshWorld();  // before the objects go
    }
}

TEST_F(WorldTest, RoadActivationFollowsPutsAndRemoves) {
    auto b = placed(Vec2{10, 10}, Vec2{2, 2});
    EXPECT_FALSE(b->active);
    auto road = placed<FakeRoad>(Vec2{12, 10});
    EXPECT_TRUE(b->active);
    world->remove(road.get());
    EXPECT_FALSE(b->active);
    // A move alone does not re-run it.
    ASSERT_TRUE(world->put(road.get(), {12, 10}));
    EXPECT_TRUE(b->active);
    ASSERT_TRUE(world->move(b.get(), {20, 20}));
    // The building now stands far from the road, so the flag is only what the last put left
    // behind; the next put or remove would work it out anew.
    EXPECT_TRUE(b->active);
}

TEST_F(WorldTest, ABuildingAtTheEdgeLooksAtClampedCells) {
    // Forced onto column 0, its left side clamps onto its own column; only a
    // road counts there, and it is not one.
    auto b = building(Vec2{0, 10}, Vec2{2, 2});
    world->buildings.push_back(b.get());
    // Force is needed because a building may not otherwise stand on column 0.
    ASSERT_TRUE(world->put(b.get(), {0, 10}, 0, true));
    EXPECT_FALSE(b->active);
    auto road = placed<FakeRoad>(Vec2{40, 40});
    auto farRight = building(Vec2{39, 38}, Vec2{3, 2});
    world->buildings.push_back(farRight.get());
    ASSERT_TRUE(world->put(farRight.get(), {39, 38}, 0, true));
    // The building covers columns 39 to 41 and rows 38 to 39, so its right side would be the
    // missing column 42 and is clamped. The road at (40, 40) touches it from above.
    EXPECT_TRUE(farRight->active);
}

TEST_F(WorldTest, TheOfficeRootedVariantFollowsConnectedRoads) {
    auto office = placed(Vec2{10, 10}, Vec2{2, 2}, "office");
    auto road1 = placed<FakeRoad>(Vec2{12, 10});
    auto road2 = placed<FakeRoad>(Vec2{14, 10});
    auto served = placed(Vec2{16, 10}, Vec2{2, 2}, "bank");
    auto strayRoad = placed<FakeRoad>(Vec2{30, 30});
    auto cutOff = placed(Vec2{32, 30}, Vec2{2, 2}, "bank");
    // The chain runs without a gap along columns 10 to 17: office, two roads, then the served
    // bank. The second bank has a road beside it, but one that leads to no office.
    world->activateBuildings2();
    EXPECT_TRUE(office->active);
    EXPECT_TRUE(road1->active && road2->active && strayRoad->active);
    EXPECT_TRUE(served->active);
    // The ordinary activation run by the puts accepts any neighbouring road, so this call also has
    // to switch buildings off.
    EXPECT_FALSE(cutOff->active);
}

TEST_F(WorldTest, UpdateRoadsAsksOnlyRoadsForTheirPicture) {
    auto road = placed<FakeRoad>(Vec2{5, 5});
    auto house = placed(Vec2{10, 10}, Vec2{2, 2});
    world->updateRoads();
    // One update in total shows that the put itself did not pick a picture.
    EXPECT_EQ(road->spriteUpdates, 1);
    EXPECT_FALSE(road->lastNotify);
    EXPECT_EQ(house->spriteUpdates, 0);
}

TEST_F(WorldTest, ABatchOfPlacementsActivatesAndPicksRoadPicturesOnceAtItsEnd) {
    // One run of the activation activates a house by a road twice: every
    // building first, then again once a road is found beside it.
    constexpr int kPerRun = 2;
    std::vector<RefPtr<FakeBuilding>> houses;
    std::vector<RefPtr<FakeRoad>> roads;
    {
        // Work asked for inside a batch is held back until the outermost batch is destroyed, so
        // the braces decide when it runs.
        SceneManager::PlacementBatch outer(world);
        {
            SceneManager::PlacementBatch inner(world);
            for (int i = 0; i < 10; ++i) {
                // Each house covers rows 10 to 11 and its road starts on row 12 in the same
                // columns, so every pair touches. A step of 3 leaves a free column between pairs.
                houses.push_back(placed(Vec2{static_cast<float>(2 + 3 * i), 10}, Vec2{2, 2}));
                roads.push_back(placed<FakeRoad>(Vec2{static_cast<float>(2 + 3 * i), 12}));
            }
            world->updateRoads();
        }
        // The inner batch has ended here, but the outer one is still open, so nothing may have
        // run.
        EXPECT_EQ(houses[0]->activations, 0) << "the outermost batch decides";
        EXPECT_EQ(roads[0]->spriteUpdates, 0);
    }
    for (const auto& house : houses) {
        // Twenty placements lead to one activation run.
        EXPECT_EQ(house->activations, kPerRun);
        EXPECT_TRUE(house->active) << "a road touches every house";
    }
    for (const auto& road : roads) EXPECT_EQ(road->spriteUpdates, 1);

    // Outside a batch each placement runs the activation again.
    auto late = placed(Vec2{30, 30}, Vec2{2, 2});
    EXPECT_EQ(houses[0]->activations, 2 * kPerRun);
}

TEST_F(WorldTest, ABatchWithNothingAskedRunsNothing) {
    auto house = placed(Vec2{10, 10}, Vec2{2, 2});
    // The placement above has already run the activation, so the count is compared with this value
    // and not with 0.
    const int before = house->activations;
    { SceneManager::PlacementBatch batch(world); }
    EXPECT_EQ(house->activations, before);
}

// ---- Circle queries ----------------------------------------------------------------

TEST_F(WorldTest, CircleQueriesListOnGridCellsColumnByColumn) {
    auto b = placed(Vec2{1, 1}, Vec2{1, 1});
    const std::vector<SceneManager::Cell*> cells = world->GetTilesInCircleArea({1, 1}, 1);
    // The diagonal neighbours are about 1.41 away and fall outside a radius of 1. The order is by
    // column first, then by row.
    const std::vector<std::pair<int, int>> expected = {{0, 1}, {1, 0}, {1, 1}, {1, 2}, {2, 1}};
    ASSERT_EQ(cells.size(), expected.size());
    for (std::size_t k = 0; k < cells.size(); ++k)
        EXPECT_EQ(cells[k], &world->grid[expected[k].first][expected[k].second]) << k;

    const std::vector<SceneManager::Cell> objects = world->GetObjectsOfTilesInCircleArea({1, 1}, 1);
    ASSERT_EQ(objects.size(), 5u);
    // Index 2 is the centre tile (1, 1) in the order above.
    EXPECT_EQ(objects[2], (SceneManager::Cell{b.get()}));
    EXPECT_TRUE(objects[0].empty());
}

TEST_F(WorldTest, CircleQueriesOnTheEdgeAndBeyond) {
    // Of the five tiles around the corner, the two with a negative index are left out.
    EXPECT_EQ(world->GetTilesInCircleArea({0, 0}, 1).size(), 3u);
    // The centre is not truncated here: from (41.5, 41.5) tile (41, 41) is 0.71 away, while (40,
    // 41) is 1.58 away and out of reach.
    EXPECT_EQ(world->GetTilesInCircleArea({41.5f, 41.5f}, 1).size(), 1u);
    EXPECT_EQ(world->GetTilesInCircleArea({10, 10}, 0).size(), 1u);
    EXPECT_TRUE(world->GetTilesInCircleArea({10, 10}, -1).empty());
    // A huge radius yields each tile once and no more than the grid holds.
    EXPECT_EQ(world->GetTilesInCircleArea({20, 20}, 1000000).size(), 42u * 42u);
    EXPECT_TRUE(world->GetTilesInCircleArea({std::nanf(""), 3}, 3).empty());
}

TEST_F(WorldTest, GetObjectsAtCopiesOneCellAndRefusesPointsOffTheGrid) {
    auto b = placed(Vec2{10, 10}, Vec2{2, 2});
    // The point (11.6, 10.2) truncates to tile (11, 10), the second column of the building.
    EXPECT_EQ(world->getObjectsAt({11.6f, 10.2f}), (SceneManager::Cell{b.get()}));
    eng::LogCapture log;
    EXPECT_TRUE(world->getObjectsAt({42, 0}).empty());
    EXPECT_TRUE(log.contains("off the grid"));
}

// ---- The screen centre -----------------------------------------------------------------

TEST_F(WorldTest, TheScreenCentreIsTheTileUnderItKeptOnTheGrid) {
    // The harness's 1280 x 720 view gives a 1024 x 576 design area.
    const Vec2 centre{512, 288};
    // Shifts the layer so that the given tile lands on the middle of the screen. A layer point p
    // is drawn at position + p * scale, so the position is the centre minus the scaled point.
    auto layerAt = [&](Vec2 tile, float scale) {
        worldLayer->setScale(scale);
        worldLayer->setPosition(centre - SceneHelper::twoDToIso(tile * SceneHelper::kTileEdge) * scale);
    };
    const struct {
        Vec2 tileUnderCentre;
        float scale;
        Vec2 expected;
    } cases[] = {
        {{10, 20}, 1, {10, 20}}, {{10.4f, 19.6f}, 0.5f, {10, 20}}, {{41.6f, 3}, 1, {41, 3}},
        {{60, 80}, 2, {41, 41}}, {{-5, 12}, 1, {0, 12}},           {{3, -0.6f}, 1, {3, 0}},
    };
    // The result is rounded to the nearest tile and then kept within 0 to 41: (10.4, 19.6) gives
    // (10, 20), and 41.6 rounds to 42 and is pulled back to 41. The scales 0.5 and 2 must cancel
    // out.
    for (const auto& c : cases) {
        layerAt(c.tileUnderCentre, c.scale);
        EXPECT_EQ(world->getRelativeScreenCenter(), c.expected)
            << c.tileUnderCentre.x << "," << c.tileUnderCentre.y;
    }
    worldLayer->setScale(0);  // a collapsed layer yields a tile on the grid, not NaN
    const Vec2 collapsed = world->getRelativeScreenCenter();
    // Which tile comes out is left open. A comparison with NaN is false, so these bounds rule it
    // out as well.
    EXPECT_GE(collapsed.x, 0);
    EXPECT_LE(collapsed.x, 41);
    EXPECT_GE(collapsed.y, 0);
    EXPECT_LE(collapsed.y, 41);
}

// ---- Ownership -------------------------------------------------------------------------

TEST_F(WorldTest, TheWorldReleasesItsTownsfolkAndBridgesButNotSoldiersOrBuildings) {
    // The counters are shared by all tests, so only the difference from the starting values means
    // anything.
    const int unitsBefore = FakeUnit::live;
    const int bridgesBefore = FakeBridge::live;
    // Created with plain new, so the first reference belongs to nobody here: listing the object
    // hands it to the world, which gives it up on destruction.
    auto* townsman = new FakeUnit();
    auto* bridge = new FakeBridge();
    auto soldier = fakes::make<FakeSoldier>();
    auto house = placed(Vec2{10, 10}, Vec2{2, 2});
    world->units.push_back(townsman);
    world->units.push_back(soldier.get());
    world->bridges.push_back(bridge);
    // The soldier is counted as a unit too, hence two more than before.
    EXPECT_EQ(FakeUnit::live, unitsBefore + 2);

    world->release();
    // Tells TearDown that the world is already gone.
    world = nullptr;

    EXPECT_EQ(FakeUnit::live, unitsBefore + 1);  // the soldier stays with the battle code
    EXPECT_EQ(FakeBridge::live, bridgesBefore);
    // Only the test's own handle is left: the world neither dropped a reference it did not own nor
    // kept one back.
    EXPECT_EQ(soldier->referenceCount(), 1u);
    EXPECT_EQ(house->referenceCount(), 1u);
}

}  // namespace
