#include "core/PathFinder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/SceneManager.h"
#include "support/PathSweepOracle.h"

namespace {

using eng::Vec2;
using Map = PathFinder::Map;
using Path = PathFinder::Path;
using Step = PathFinder::Step;

constexpr int kN = PathFinder::kMapSize;

Map emptyMap() {
    Map map{};
    return map;
}

// Blocks the half-tiles a building of w x h tiles at tile (x, y) blocks: its
// inner ones, leaving a half-tile margin walkable.
void blockBuilding(Map& map, int x, int y, int w, int h) {
    for (int hx = 2 * x + 1; hx <= 2 * (x + w - 1); ++hx)
        for (int hy = 2 * y + 1; hy <= 2 * (y + h - 1); ++hy) map[hx][hy] = PathFinder::kBlocked;
}

std::string describe(const Path& path) {
    std::ostringstream out;
    for (const Step& step : path)
        out << "(" << step.first.x << "," << step.first.y << ";" << step.second << ")";
    return out.str();
}

// Every entry is one step from the next toward the goal, its code names that
// step, and no step enters a blocked cell other than the start.
void expectWalkable(const Map& map, const Path& path, int gx, int gy) {
    int toX = gx, toY = gy;
    for (const Step& step : path) {
        const int x = static_cast<int>(step.first.x), y = static_cast<int>(step.first.y);
        ASSERT_EQ(PathFinder::directionCode(toX - x, toY - y), step.second) << describe(path);
        ASSERT_NE(map[toX][toY], PathFinder::kBlocked) << describe(path);
        toX = x;
        toY = y;
    }
}

// ---- The walk itself ----------------------------------------------------------

TEST(PathFindingTest, AStraightWalkOnAnEmptyMap) {
    const Path path = PathFinder::findPath(emptyMap(), {10, 10}, {12, 10});
    const Path expected = {{{23, 20}, 2}, {{22, 20}, 2}, {{21, 20}, 2}, {{20, 20}, 2}};
    EXPECT_EQ(path, expected) << describe(path);
}

TEST(PathFindingTest, DirectionCodesRunClockwiseFromUp) {
    const struct {
        int dx, dy, code;
    } steps[] = {{1, 1, 1},  {1, 0, 2},  {1, -1, 3}, {0, -1, 4}, {-1, -1, 5},
                 {-1, 0, 6}, {-1, 1, 7}, {0, 1, 8},  {0, 0, 0},  {2, 0, 0}};
    for (const auto& s : steps)
        EXPECT_EQ(PathFinder::directionCode(s.dx, s.dy), s.code) << s.dx << "," << s.dy;
}

TEST(PathFindingTest, EqualFirstStepsPreferStraightOnes) {
    // From (20, 20) to (22, 21): the last step into the goal could come from
    // (21, 20) diagonally or from (21, 21) straight; the straight one wins.
    EXPECT_EQ(PathFinder::findPath(emptyMap(), {10, 10}, {11, 10.5f}), (Path{{{21, 21}, 2}, {{20, 20}, 1}}));
}

TEST(PathFindingTest, TheWalkBackRanksTheNeighboursOfACell) {
    // The goal (20, 20) holds 2; the candidates around it hold 1. Taking the
    // winner away each time shows the whole ranking, best first.
    const struct {
        int dx, dy, code;
    } ranking[] = {{0, 1, 4},   {-1, 0, 2}, {0, -1, 8}, {1, 0, 6},
                   {-1, -1, 1}, {-1, 1, 3}, {1, -1, 7}, {1, 1, 5}};
    Map work = emptyMap();
    work[20][20] = 2;
    for (const auto& r : ranking) work[20 + r.dx][20 + r.dy] = 1;
    for (const auto& r : ranking) {
        const Vec2 winner{20.0f + r.dx, 20.0f + r.dy};
        EXPECT_EQ(PathFinder::walkBack(work, winner, {20, 20}), (Path{{winner, r.code}}))
            << r.dx << "," << r.dy;
        work[20 + r.dx][20 + r.dy] = 0;
    }
}

TEST(PathFindingTest, AGoalInsideABuildingIsUnreachable) {
    Map map = emptyMap();
    blockBuilding(map, 10, 10, 3, 3);  // half-tiles 21..24 in both axes
    // All four tries of tile (11, 11) lie inside: (22,22), (22,23), (23,23), (23,24).
    EXPECT_TRUE(PathFinder::findPath(map, {2, 2}, {11, 11}).empty());
    // Tile (11, 12): (22, 24) is blocked, (22, 25) is free and taken.
    const Path path = PathFinder::findPath(map, {11, 20}, {11, 12});
    ASSERT_FALSE(path.empty());
    expectWalkable(map, path, 22, 25);
    EXPECT_EQ(path.back().first, (Vec2{22, 40}));
    EXPECT_EQ(path.size(), 15u);
}

TEST(PathFindingTest, TheOwnTileLeadsToAnotherOfItsHalfTiles) {
    // Standing on the first try's half-tile, the second one is taken.
    EXPECT_EQ(PathFinder::findPath(emptyMap(), {10, 10}, {10, 10}), (Path{{{20, 20}, 8}}));
    // Standing on another of the tile's half-tiles, the first one is taken.
    EXPECT_EQ(PathFinder::findPath(emptyMap(), {10, 10.5f}, {10, 10}), (Path{{{20, 21}, 4}}));
}

TEST(PathFindingTest, AUnitWalksOutOfABlockedStart) {
    Map map = emptyMap();
    blockBuilding(map, 10, 10, 3, 3);
    // (24, 24) is the building's last blocked half-tile; the unit steps out of it.
    const Path path = PathFinder::findPath(map, {12, 12}, {11, 14});
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.back().first, (Vec2{24, 24}));
    // From the middle of the building there is no free neighbour to step to.
    EXPECT_TRUE(PathFinder::findPath(map, {11, 11}, {11, 14}).empty());
    expectWalkable(map, path, 22, 28);
}

TEST(PathFindingTest, TheFourthTryPastTheLastRowIsUnreachable) {
    Map map = emptyMap();
    map[82][82] = map[82][83] = map[83][83] = PathFinder::kBlocked;
    EXPECT_TRUE(PathFinder::findPath(map, {20, 20}, {41, 41}).empty());
    EXPECT_TRUE(oracle::findPath(map, {20, 20}, {41, 41}).empty());
}

TEST(PathFindingTest, StartsAndTargetsOffTheMapFindNothing) {
    EXPECT_TRUE(PathFinder::findPath(emptyMap(), {-3, 4}, {5, 5}).empty());
    EXPECT_TRUE(PathFinder::findPath(emptyMap(), {4, std::nanf("")}, {5, 5}).empty());
    EXPECT_TRUE(PathFinder::findPath(emptyMap(), {4, 4}, {60, 5}).empty());
    EXPECT_TRUE(PathFinder::findPath(emptyMap(), {4, 4}, {1e30f, 5}).empty());
}

TEST(PathFindingTest, TheStoredMapIsNeverWritten) {
    Map map = emptyMap();
    blockBuilding(map, 10, 10, 3, 3);
    const Map before = map;
    PathFinder::findPath(map, {2, 2}, {30, 30});
    EXPECT_EQ(map, before);
}

// ---- The same answer as the layer-by-layer sweep, on random maps --------------

struct RandomWorld {
    Map map{};
    std::vector<std::pair<Vec2, Vec2>> queries;  // (location, target) in tiles
};

// Buildings of 2..4 tiles, some walls that close off pockets (so that many
// goals cannot be reached), and starts and targets anywhere, blocked or not.
RandomWorld makeWorld(std::mt19937& random, int buildings, int walls, int queries) {
    auto uniform = [&random](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    RandomWorld world;
    for (int b = 0; b < buildings; ++b) {
        const int w = uniform(2, 4), h = uniform(2, 4);
        blockBuilding(world.map, uniform(1, 42 - w), uniform(1, 42 - h), w, h);
    }
    for (int k = 0; k < walls; ++k) {
        // A closed ring of half-tiles around a random rectangle.
        const int x0 = uniform(0, 70), y0 = uniform(0, 70);
        const int x1 = std::min(x0 + uniform(3, 14), kN - 1), y1 = std::min(y0 + uniform(3, 14), kN - 1);
        for (int x = x0; x <= x1; ++x) world.map[x][y0] = world.map[x][y1] = PathFinder::kBlocked;
        for (int y = y0; y <= y1; ++y) world.map[x0][y] = world.map[x1][y] = PathFinder::kBlocked;
    }
    for (int q = 0; q < queries; ++q) {
        // Whole and half tiles, as units stand and are sent.
        const Vec2 from{uniform(0, 83) * 0.5f, uniform(0, 83) * 0.5f};
        const Vec2 to{static_cast<float>(uniform(0, 41)), static_cast<float>(uniform(0, 41))};
        world.queries.emplace_back(from, to);
    }
    return world;
}

TEST(PathFindingTest, TheFastSearchReturnsExactlyTheSweepsPath) {
    std::mt19937 random(20240611u);
    int reached = 0, unreached = 0, laterTry = 0;
    const struct {
        int buildings, walls, queries;
    } layouts[] = {{0, 0, 20}, {60, 0, 40}, {60, 6, 40}, {120, 10, 40}, {30, 25, 40}, {200, 0, 30}};
    for (const auto& layout : layouts)
        for (int round = 0; round < 2; ++round) {
            const RandomWorld world = makeWorld(random, layout.buildings, layout.walls, layout.queries);
            for (const auto& [from, to] : world.queries) {
                const Path fast = PathFinder::findPath(world.map, from, to);
                const Path literal = oracle::findPath(world.map, from, to);
                ASSERT_EQ(fast, literal)
                    << "from " << from.x << "," << from.y << " to " << to.x << "," << to.y << "\nfast    "
                    << describe(fast) << "\nliteral " << describe(literal);
                (literal.empty() ? unreached : reached) += 1;
                const int gx = static_cast<int>(2 * to.x), gy = static_cast<int>(2 * to.y);
                if (!literal.empty() && world.map[gx][gy] == PathFinder::kBlocked) ++laterTry;
            }
        }
    // The table must exercise both outcomes in earnest.
    EXPECT_GT(reached, 250) << unreached;
    EXPECT_GT(unreached, 60) << reached;
    EXPECT_GT(laterTry, 10);  // answers found only by one of the nearby half-tiles
}

TEST(PathFindingTest, TheWavefrontStepAndTheWalkBackMatchTheSweepToo) {
    std::mt19937 random(7u);
    for (int round = 0; round < 4; ++round) {
        const RandomWorld world = makeWorld(random, 60, 8, 25);
        for (const auto& [from, to] : world.queries) {
            const int sx = static_cast<int>(from.x * 2), sy = static_cast<int>(from.y * 2);
            const Vec2 goal = to * 2.0f;
            Map fast = world.map, literal = world.map;
            fast[sx][sy] = literal[sx][sy] = 1;
            SceneManager::findPath_expandMap(fast, 1, goal);
            oracle::expand(literal, 1, goal.x, goal.y);
            const Vec2 start{static_cast<float>(sx), static_cast<float>(sy)};
            EXPECT_EQ(SceneManager::findPathShortest(fast, start, goal),
                      oracle::shortest(literal, sx, sy, static_cast<int>(goal.x), static_cast<int>(goal.y)));
        }
    }
}

TEST(PathFindingTest, AChangedMapIsSearchedAfreshBetweenTwoQueries) {
    // The search keeps what it learnt of the last map it saw; a building
    // placed, or destroyed, in between must show in the very next answer.
    Map map = emptyMap();
    const Path open = PathFinder::findPath(map, {2, 20}, {30, 20});
    EXPECT_EQ(open, oracle::findPath(map, {2, 20}, {30, 20}));
    for (int y = 0; y < kN; ++y) map[30][y] = PathFinder::kBlocked;  // a wall across the whole map
    EXPECT_TRUE(PathFinder::findPath(map, {2, 20}, {30, 20}).empty());
    map[30][70] = PathFinder::kFree;  // one gap
    const Path around = PathFinder::findPath(map, {2, 20}, {30, 20});
    ASSERT_FALSE(around.empty());
    EXPECT_EQ(around, oracle::findPath(map, {2, 20}, {30, 20})) << describe(around);
    EXPECT_GT(around.size(), open.size());
}

TEST(PathFindingTest, AWindingCorridorFarLongerThanTheStraightLineIsFollowed) {
    // Walls every fourth column, open at alternate ends: the only way is
    // hundreds of steps long though the goal lies a few dozen cells away.
    Map map = emptyMap();
    for (int x = 3; x < kN; x += 4)
        for (int y = 0; y < kN; ++y)
            if ((x / 4) % 2 == 0 ? y < kN - 2 : y > 1) map[x][y] = PathFinder::kBlocked;
    const Path path = PathFinder::findPath(map, {0, 20}, {41, 10});
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path, oracle::findPath(map, {0, 20}, {41, 10}));
    EXPECT_GT(path.size(), 1000u);
    expectWalkable(map, path, 82, 20);
}

// ---- The searches nothing calls --------------------------------------------------

TEST(PathFindingTest, TheEarlierWalkBackPrefersItsLastNeighbourAndStaysBelowForty) {
    Map work = emptyMap();
    work[20][20] = 1;
    PathFinder::expandMap(work, 1, {22, 20});
    EXPECT_EQ(SceneManager::findPathStupid(work, {20, 20}, {22, 20}), (Path{{{21, 19}, 1}, {{20, 20}, 3}}));

    // Walking back toward a start at x = 41, the lower cells lie at x = 40,
    // which the earlier walk back never looks at.
    Map edge = emptyMap();
    edge[41][20] = 1;
    PathFinder::expandMap(edge, 1, {39, 20});
    EXPECT_TRUE(SceneManager::findPathStupid(edge, {41, 20}, {39, 20}).empty());
    EXPECT_FALSE(SceneManager::findPathShortest(edge, {41, 20}, {39, 20}).empty());
}

TEST(PathFindingTest, AStarWalksAroundAWallAndReportsSteps) {
    Map map = emptyMap();
    EXPECT_EQ(SceneManager::findPathAStar(map, 0, 0, 3, 0), (Path{{{2, 0}, 2}, {{1, 0}, 2}, {{0, 0}, 2}}));
    EXPECT_EQ(SceneManager::findPathAStar(map, 0, 0, 2, 2), (Path{{{1, 1}, 1}, {{0, 0}, 1}}));
    EXPECT_TRUE(SceneManager::findPathAStar(map, 5, 5, 5, 5).empty());
    EXPECT_TRUE(SceneManager::findPathAStar(map, -1, 5, 5, 5).empty());
    EXPECT_TRUE(SceneManager::findPathAStar(map, 5, 5, 84, 5).empty());

    for (int y = 0; y <= 30; ++y) map[20][y] = PathFinder::kBlocked;
    const Path around = SceneManager::findPathAStar(map, 10, 10, 30, 10);
    ASSERT_FALSE(around.empty());
    EXPECT_EQ(around.back().first, (Vec2{10, 10}));
    expectWalkable(map, around, 30, 10);

    map[30][10] = PathFinder::kBlocked;
    EXPECT_TRUE(SceneManager::findPathAStar(map, 10, 10, 30, 10).empty());
}

TEST(PathFindingTest, AStarFindsAWayExactlyWhenTheWavefrontDoes) {
    std::mt19937 random(99u);
    for (int round = 0; round < 3; ++round) {
        const RandomWorld world = makeWorld(random, 80, 10, 30);
        for (const auto& [from, to] : world.queries) {
            const int ax = static_cast<int>(from.x * 2), ay = static_cast<int>(from.y * 2);
            const int bx = static_cast<int>(to.x * 2), by = static_cast<int>(to.y * 2);
            Map work = world.map;
            work[ax][ay] = 1;
            oracle::expand(work, 1, static_cast<float>(bx), static_cast<float>(by));
            const bool reachable = work[bx][by] > 1;
            const Path path = SceneManager::findPathAStar(world.map, ax, ay, bx, by);
            EXPECT_EQ(!path.empty(), reachable) << ax << "," << ay << " -> " << bx << "," << by;
            if (path.empty()) continue;
            EXPECT_EQ(path.back().first, (Vec2{static_cast<float>(ax), static_cast<float>(ay)}));
            expectWalkable(world.map, path, bx, by);
        }
    }
}

}  // namespace
