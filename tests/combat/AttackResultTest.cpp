// The score of a raid from the victim's buildings as the battle left them:
// the destruction percent over the footprints, the stars, the loot as the
// office and the stores share it out by list order, and the report of the
// deployed soldiers.

#include "combat/AttackResult.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "combat/support/BattleWorld.h"

namespace {

using combattests::BattleWorld;

// The test table gives every bank 5000 of money storage and every oil
// storage 3000 of oil; the victim's pools are 1000 money and 900 oil in
// 4000 and 3000 of total storage.
constexpr LootPools kPools{1000, 4000, 900, 3000};

class AttackResultTest : public BattleWorld {
protected:
    // Buildings in list order, "x" after the type marking it destroyed.
    std::vector<Building*> base(const std::vector<std::string>& plan) {
        std::vector<Building*> list;
        int column = 2;
        int id = 100;
        for (const std::string& entry : plan) {
            const bool down = entry.back() == 'x';
            const std::string type = down ? entry.substr(0, entry.size() - 1) : entry;
            Building* b = enemy(type, eng::Vec2(static_cast<float>(column), 30), id++);
            column += 7;
            if (down) b->Destruct();
            list.push_back(b);
        }
        return list;
    }
};

TEST_F(AttackResultTest, DestructionCountsFootprintsOfEverythingButGround) {
    // 50 tiles that count: turret 9, fountain 4, bank 16, circus 9, two
    // monuments 6 each; the road does not count.
    const std::vector<Building*> buildings =
        base({"turretx", "fountainx", "bank", "circus", "monument_ww2", "roadx"});
    Building* monument = enemy("monument_ww2", eng::Vec2(2, 36), 300);
    std::vector<Building*> all = buildings;
    all.push_back(monument);
    EXPECT_FLOAT_EQ(AttackResult::destructionPercent(all), 26);
    EXPECT_FLOAT_EQ(AttackResult::destructionPercent({}), 0);
    EXPECT_FLOAT_EQ(AttackResult::destructionPercent(base({"roadx"})), 0) << "never 0/0";
}

TEST(AttackStars, FollowThePercent) {
    const struct {
        float percent;
        int stars;
    } cases[] = {{0, 0}, {49.99f, 0}, {50, 1}, {74.9f, 1}, {75, 2}, {99.9f, 2}, {100, 3}, {100.5f, 0}};
    for (const auto& c : cases) EXPECT_EQ(AttackResult::starsOf(c.percent), c.stars) << c.percent;
}

struct LootCase {
    const char* name;
    std::vector<std::string> plan;
    int money;
    int oil;
};

class LootTest : public AttackResultTest, public ::testing::WithParamInterface<LootCase> {};

TEST_P(LootTest, TheOfficeAndTheStoresShareThePoolsByListOrder) {
    const AttackScore score = AttackResult::score(base(GetParam().plan), {}, kPools);
    EXPECT_EQ(score.money, GetParam().money);
    EXPECT_EQ(score.oil, GetParam().oil);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LootTest,
    ::testing::Values(
        // 1000 x 4000 / (4000 + 5000).
        LootCase{"OfficeFirstDestroyedNoBank", {"officex", "bank"}, 444, 900},
        // 1000 x 5000 / (4000 + 10000).
        LootCase{"OfficeFirstStandingOneOfTwoBanks", {"office", "bankx", "bank"}, 357, 0},
        LootCase{"OfficeAfterTheBanksDestroyed", {"bank", "bank", "officex"}, 1000, 900},
        // Taken 5000 of a capacity the office reset to 4000: held to the pool.
        LootCase{"OfficeAfterTheBanksStandingABankDown", {"bankx", "bank", "office"}, 1000, 0},
        LootCase{"NoBankNoOffice", {"turretx", "fountainx"}, 0, 0},
        // 900 x 3000 / (3000 + 3000).
        LootCase{"OilStorageAfterTheOffice", {"office", "oil_storagex"}, 0, 450}),
    [](const ::testing::TestParamInfo<LootCase>& info) { return std::string(info.param.name); });

TEST(AttackLoot, IsWorkedOutInDoubleAndNeverLeavesThePool) {
    EXPECT_EQ(AttackResult::lootOf(INT_MAX, 3e9, 4e9), static_cast<int>(INT_MAX * 0.75));
    EXPECT_EQ(AttackResult::lootOf(INT_MAX, 9e9, 4e9), INT_MAX);
    EXPECT_EQ(AttackResult::lootOf(10, 1, 4), 2) << "2.5 rounds down, as the game rounds";
    EXPECT_EQ(AttackResult::lootOf(10, 1.04, 4), 3);
    EXPECT_EQ(AttackResult::lootOf(1000, 5, 0), 0);
    EXPECT_EQ(AttackResult::lootOf(-5, 1, 1), 0);
}

TEST_F(AttackResultTest, DeployedSoldiersAreReportedWithTheirRoundedHealth) {
    ISoldier* first = soldier(eng::Vec2(3, 3), 2, 41);
    ISoldier* second = soldier(eng::Vec2(5, 3), 2, 42);
    ISoldier* waiting = soldier(eng::Vec2(7, 3), 2, 43);
    waiting->deployed = false;
    first->SetCurrentHealth(37.6f);
    second->SetCurrentHealth(37.5f);
    EXPECT_EQ(AttackResult::unitsStats({first, waiting, second}), "41-38,42-37");
    EXPECT_EQ(AttackResult::unitsStats({waiting}), "");

    AttackScore score;
    score.percent = 87.5f;
    score.money = 12;
    score.oil = 3;
    EXPECT_EQ(AttackResult::finishBody(7, score, "W10."),
              "ns=AttackManager&m=finishAttack&enemyId=7&destructionPercent=87.5&moneyGained=12&oilGained=3"
              "&unitsStats=&replayInfo=W10.");
}

}  // namespace
