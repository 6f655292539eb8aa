// The cells of a defense's range: which cells, their order (the game's own
// quicksort decides between equally near cells), and the queries that walk
// them over the grid's current contents.

#include "combat/Attack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "combat/ISoldier.h"
#include "combat/Townsfolk.h"
#include "support/BattleWorld.h"

namespace {

using eng::Vec2;

class AttackTest : public combattests::BattleWorld {
protected:
    std::vector<Vec2> cellsOf(const Attack& attack) const {
        std::vector<Vec2> cells;
        for (const Attack::TileInfoPack& pack : attack.GetTileInfoList()) cells.push_back(cellOf(pack.cell));
        return cells;
    }
};

TEST_F(AttackTest, ACellBelongsByItsRoundedDistanceAndSortsByItsTruncatedOne) {
    Attack attack(world);
    attack.UpdateInfo(10, 10, 3, 3, 2);  // centre (11, 11)
    const std::vector<Vec2> cells = cellsOf(attack);
    EXPECT_EQ(cells.size(), 21u);  // 5 x 5 without the corners, whose 2.83 rounds to 3
    for (const Vec2 corner : {Vec2(9, 9), Vec2(13, 9), Vec2(9, 13), Vec2(13, 13)})
        EXPECT_EQ(std::count(cells.begin(), cells.end(), corner), 0) << corner.x << "," << corner.y;
    int previous = 0;
    for (const Attack::TileInfoPack& pack : attack.GetTileInfoList()) {
        const Vec2 at = cellOf(pack.cell);
        if (at == Vec2(12, 12)) {
            EXPECT_EQ(pack.distance, 1);  // 1.414 truncated
        }
        EXPECT_GE(pack.distance, previous);
        previous = pack.distance;
    }
    EXPECT_EQ(cells.front(), Vec2(11, 11));
}

TEST_F(AttackTest, EquallyNearCellsComeInTheQuicksortsOrder) {
    const struct {
        int x, y, w, h, range;
        std::vector<Vec2> firstCells;
    } cases[] = {
        // Range 1 is the 3 x 3 block (1.414 rounds to 1), found row by row
        // from (4, 4); the unstable partition moves the last cell to the
        // front at every level, which gives this order.
        {5, 5, 1, 1, 1, {{5, 5}, {6, 4}, {4, 5}, {5, 4}, {6, 5}}},
        // At the left edge only cells with x >= 0 are kept.
        {0, 5, 1, 1, 1, {{0, 5}, {1, 4}, {1, 5}, {0, 6}}},
    };
    for (const auto& c : cases) {
        Attack attack(world);
        attack.UpdateInfo(c.x, c.y, c.w, c.h, c.range);
        const std::vector<Vec2> cells = cellsOf(attack);
        ASSERT_GE(cells.size(), c.firstCells.size());
        EXPECT_EQ(std::vector<Vec2>(cells.begin(), cells.begin() + static_cast<long>(c.firstCells.size())),
                  c.firstCells)
            << c.x << "," << c.y;
        for (const Vec2 cell : cells) EXPECT_GE(cell.x, 0);
    }
}

TEST_F(AttackTest, OfTwoEquallyNearEnemiesTheSortsFirstIsChosen) {
    Attack attack(world);
    attack.UpdateInfo(5, 5, 1, 1, 1);
    // Row-major order would give (5, 4); the game's order gives (4, 5).
    soldier({5, 4}, 2, 11);
    ISoldier* west = soldier({4, 5}, 2, 12);
    EXPECT_EQ(attack.GetNearestTarget(1, true), west);
    EXPECT_EQ(attack.GetNearestSoldier(1, true), west);
    EXPECT_EQ(attack.GetNearestTarget(2, true), nullptr);  // friends are passed over
}

TEST_F(AttackTest, ATeamZeroUnitHidesTheRestOfItsCell) {
    Attack attack(world);
    attack.UpdateInfo(10, 10, 1, 1, 4);
    ISoldier* disguised = soldier({11, 10}, 0, 21);  // a townsperson or a suit wearer
    ISoldier* behind = soldier({11, 10}, 2, 22);
    ISoldier* farther = soldier({13, 10}, 2, 23);
    EXPECT_EQ(attack.GetNearestTarget(1, true), farther);
    EXPECT_EQ(attack.GetNearestTarget(1, false), disguised);
    EXPECT_EQ(attack.GetAllObjectsAround(1, true), (std::vector<IGameObj*>{behind, farther}));
    EXPECT_EQ(attack.GetAllObjectsAround(1, false), (std::vector<IGameObj*>{disguised, behind, farther}));
    behind->destroyed = farther->destroyed = true;
    EXPECT_EQ(attack.GetNearestTarget(1, true), nullptr);
}

TEST_F(AttackTest, WithoutASceneThereAreNoCellsAndAMovedDefenseRecomputesThem) {
    Attack lonely;
    lonely.UpdateInfo(10, 10, 3, 3, 5);
    EXPECT_TRUE(lonely.GetTileInfoList().empty());
    Attack attack(world);
    attack.UpdateInfo(10, 10, 3, 3, 2);
    attack.UpdateInfo(30, 30, 3, 3, 2);
    EXPECT_EQ(attack.GetTileInfoList().size(), 21u);
    EXPECT_EQ(cellsOf(attack).front(), Vec2(31, 31));
}

}  // namespace
