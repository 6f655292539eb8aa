// Achievements: the stars each measure gains on the events that move it,
// the badge, and the claim, which pays only once the server has agreed.

#include <gtest/gtest.h>

#include "base/Building.h"
#include "base/BuildingFactory.h"
#include "base/FundManager.h"
#include "base/GemManager.h"
#include "base/StructureManager.h"
#include "base/UserManager.h"
#include "competitive/AchievementManager.h"
#include "competitive/AchievementTable.h"
#include "core/EventManager.h"
#include "core/IArg.h"
#include "core/Lang.h"
#include "core/ModalLayer.h"
#include "engine/Json.h"
#include "engine/MissingAssets.h"
#include "engine/ParticleSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/UiInjection.h"
#include "support/GemWorld.h"
#include "village/PageServices.h"

namespace {

using gemtests::GemWorld;

// One row of the threshold table. `name` becomes the end of the generated test's name, so it must
// be unique in the table and hold nothing but letters, digits and underscores. `stars` points to
// one of the wrappers below.
struct StarCase {
    const char* name;
    int (*stars)(long long);
    long long measure;
    int expected;
};

// The wrappers give the measures one signature, so that a plain function pointer in StarCase can
// hold any of them. The total goes on uncast; the others narrow to int, so their rows must stay
// within int's range.
int total(long long m) {
    return AchievementManager::starsForTotal(m);
}
int bank(long long m) {
    return AchievementManager::starsForBankLevel(static_cast<int>(m));
}
int office(long long m) {
    return AchievementManager::starsForOfficeLevel(static_cast<int>(m));
}
int roads(long long m) {
    return AchievementManager::starsForRoads(static_cast<int>(m));
}
int respect(long long m) {
    return AchievementManager::starsForRespect(static_cast<int>(m));
}
int wins(long long m) {
    return AchievementManager::starsForWins(static_cast<int>(m));
}

class StarsTest : public ::testing::TestWithParam<StarCase> {};

// Runs once for each row: Money10000 calls total(10000) and expects 1, one star more than
// total(9999).
TEST_P(StarsTest, ThresholdsGiveTheirStars) {
    EXPECT_EQ(GetParam().stars(GetParam().measure), GetParam().expected);
}

// Several rows stand in pairs around a threshold, so a `>` in place of a `>=` shows up: 19 roads
// give 0 stars and 20 give 1. A new row needs a name of its own, which the lambda at the end
// passes to the test runner.
INSTANTIATE_TEST_SUITE_P(
    Measures, StarsTest,
    ::testing::Values(StarCase{"MoneyJustUnder", total, 9999, 0}, StarCase{"Money10000", total, 10000, 1},
                      StarCase{"MoneyUnder50000", total, 49999, 1}, StarCase{"Money500000", total, 500000, 3},
                      StarCase{"Bank1", bank, 1, 0}, StarCase{"Bank3", bank, 3, 1},
                      StarCase{"Bank4", bank, 4, 2}, StarCase{"Bank7", bank, 7, 3},
                      StarCase{"Office2", office, 2, 0}, StarCase{"Office3", office, 3, 1},
                      StarCase{"Office10", office, 10, 3}, StarCase{"Roads19", roads, 19, 0},
                      StarCase{"Roads20", roads, 20, 1}, StarCase{"Respect399", respect, 399, 2},
                      StarCase{"Wins100", wins, 100, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// Builds the game state the measures read. That state sits in static managers, so a test sets its
// figures first, calls setUp() and then raises events or claims.
class AchievementsTest : public GemWorld {
protected:
    // The order matters: StructureManager is reset while the fixture still holds the buildings, so
    // its list is not left pointing at released ones. The world below goes last.
    void TearDown() override {
        StructureManager::reset();
        buildings.clear();
        GemWorld::TearDown();
    }

    // Makes a building from a JSON record, as the game would, and registers it. It is appended to
    // StructureManager's list, so the order of calls is the order of the list, and tests rely on
    // that.
    Building* building(const std::string& type, int level) {
        rapidjson::Document record;
        eng::parseJson(record, ("{\"type\": \"" + type + "\", \"id\": " + std::to_string(++nextId) +
                                ", \"level\": " + std::to_string(level) + ", \"loc_x\": 5, \"loc_y\": 5}"));
        Building* b = BuildingFactory::newBuilding(world, record);
        // `buildings` must take its reference before release() gives up the one that came with the
        // new building. The other way round, the building could be gone before the fixture held
        // it.
        buildings.emplace_back(b);
        b->release();
        StructureManager::buildings.push_back(b);
        return b;
    }

    // `claimed` is a JSON object giving the stars already used, by achievement name. Figures put
    // into the managers before this call count as gained at once.
    void setUp(const char* claimed) {
        rapidjson::Document record;
        eng::parseJson(record, claimed);
        PageServices::achievementSetUp(record);
        // The listeners are added after set-up, so a badge event raised during set-up goes unseen
        // and `badge` stays false until a later one.
        EventManager::Listen(EventManager::AddNewAchievement, [this](IArg*) { badge = true; });
        EventManager::Listen(EventManager::RemoveNewAchievementSign, [this](IArg*) { badge = false; });
    }

    // The strip in its 850 x 500 window, as the achievements button shows it.
    void showWindow() {
        ModalLayer* window = world->createModalLayer(false);
        window->setSize(850, 500);
        eng::Node* list = PageServices::achievementDisplay(eng::Size(830, 380), 2, 5, 8);
        // A failed ASSERT in a helper leaves the helper alone; the calling test goes on with its
        // next line.
        ASSERT_NE(list, nullptr);
        list->setAnchor(eng::Vec2(0, 0));
        list->setPosition(10, 10);
        window->addItem(list);
        harness.stepSeconds(2);
        // The tiles' claim buttons must be where a finger can reach them.
        ASSERT_GT(eng::ui::worldCenterOf(AchievementManager::_item01->GetButton()).x, 0);
    }

    // Keeps a building alive even while a test has taken it out of StructureManager's list.
    std::vector<eng::RefPtr<Building>> buildings;
    // Raised before use, so the first building gets id 101.
    int nextId = 100;
    // Follows the last of the two badge events heard since setUp().
    bool badge = false;
};

// The tile finds its widgets by name, so renaming one in the layout would leave the tile without
// it. EXPECT in the loop lets one run report all the missing names.
TEST_F(AchievementsTest, LayoutHoldsEveryNameTheTileLooksUp) {
    eng::ui::Widget* root = eng::ui::LayoutReader::read(TileItemAchievement::kLayout);
    ASSERT_NE(root, nullptr);
    for (const char* name : {"_titleLabel", "_descriptionLabel", "_priceLabel", "_star01", "_star02",
                             "_star03", "_diamondImage", "_button", "_bgSprite"})
        EXPECT_NE(eng::ui::LayoutReader::find(root, name), nullptr) << name;
}

TEST_F(AchievementsTest, SetUpCountsStarsFromTheGamesOwnState) {
    FundManager::totalFunds = 10000;
    building("office", 6);
    // The order of the two banks is the point. Level 5 alone would give at least 2 stars, since
    // level 4 already does; the 1 star expected below can come only from the level 2 bank, listed
    // last.
    building("bank", 5);
    building("bank", 2);
    UserManager::Respect = 10;
    // Must come before setUp(): the count is stored and read when the tiles are made. 120 wins
    // give 2 stars, as 100 do.
    PageServices::achievementSetTotalWinCount(120);
    // "the_boss" claims 3 stars though an office of level 6 has gained 2. The used count is kept
    // as recorded and not cut down to the gained one.
    setUp(R"({"rockefeller": 1, "the_boss": 3})");
    // An ASSERT, because the lines below follow pointers to the items.
    ASSERT_EQ(AchievementManager::_itemsList.size(), 7u);
    EXPECT_EQ(AchievementManager::_item01->GetGainedStar(), 1);
    EXPECT_EQ(AchievementManager::_item01->GetUsedStar(), 1);
    EXPECT_EQ(AchievementManager::_item02->GetGainedStar(), 1) << "the last bank of level 2 or more decides";
    EXPECT_EQ(AchievementManager::_item04->GetGainedStar(), 2);
    EXPECT_EQ(AchievementManager::_item04->GetUsedStar(), 3);
    // With all 3 stars used there is no fourth level to show, so the reward stays that of level 3.
    EXPECT_EQ(AchievementManager::_item04->GetReward(),
              achievementtable::reward(AchievementManager::getAchievementInfo("the_boss"), 3));
    EXPECT_EQ(AchievementManager::_item06->GetGainedStar(), 0);
    EXPECT_EQ(AchievementManager::_item07->GetGainedStar(), 2) << "the wins stored before set-up";
}

// Goes through the measures one by one, changing the figure first and then raising its event. The
// stars move with the event, not with the figure.
TEST_F(AchievementsTest, EventsMoveTheirMeasures) {
    setUp("{}");
    EXPECT_FALSE(badge);
    FundManager::totalFunds = 50000;
    // Both arguments are 0, so the 2 stars can come only from FundManager::totalFunds: 50000
    // reaches the second threshold, where 49999 gives 1.
    EventManager::onFundChangeListeners.notifyEach(0, 0);
    EXPECT_EQ(AchievementManager::_item01->GetGainedStar(), 2);
    EXPECT_TRUE(badge);

    // 19 roads here and one below make 20, the first threshold. The twentieth and the cafe are
    // built, then taken off the end of the list, last added first, which leaves 19 registered.
    for (int i = 0; i < 19; ++i) building("road", 1);
    Building* twentieth = building("road", 1);
    Building* cafe = building("cafe", 1);
    StructureManager::buildings.pop_back();  // the cafe is not built yet
    StructureManager::buildings.pop_back();  // nor the twentieth road
    // A road's completion makes the roads be counted again, and the list holds 19, so still no
    // star.
    EventManager::Raise(EventManager::BuildingCreationComplete, new IGameObjectArg(buildings[0].get()));
    EXPECT_EQ(AchievementManager::_item05->GetGainedStar(), 0);
    StructureManager::buildings.push_back(twentieth);
    // The list now holds 20 roads, but the finished building is a cafe, so the old count stands
    // until a road is reported.
    EventManager::Raise(EventManager::BuildingCreationComplete, new IGameObjectArg(cafe));
    EXPECT_EQ(AchievementManager::_item05->GetGainedStar(), 0) << "another kind does not recount the roads";
    EventManager::Raise(EventManager::BuildingCreationComplete, new IGameObjectArg(twentieth));
    EXPECT_EQ(AchievementManager::_item05->GetGainedStar(), 1);

    Building* boss = building("office", 2);
    EventManager::Raise(EventManager::BuildingUpgradeComplete, new IGameObjectArg(boss));
    EXPECT_EQ(AchievementManager::_item04->GetGainedStar(), 0);
    // The level is changed on the same object: level 2 gave no star, level 10 gives all 3 at once.
    boss->level = 10;
    EventManager::Raise(EventManager::BuildingUpgradeComplete, new IGameObjectArg(boss));
    EXPECT_EQ(AchievementManager::_item04->GetGainedStar(), 3);

    UserManager::Respect = 60;
    EventManager::Raise(EventManager::RespectChanged, new Int2Arg(1, 1));
    EXPECT_EQ(AchievementManager::_item06->GetGainedStar(), 0) << "only an Int1Arg payload counts";
    // The payload and UserManager::Respect are both 60, so this settles which event moves the
    // stars and not which of the two figures is read.
    EventManager::Raise(EventManager::RespectChanged, new Int1Arg(60));
    EXPECT_EQ(AchievementManager::_item06->GetGainedStar(), 1);
}

// 60000 gains 2 stars and none is used, so two claims can follow each other: tap, request, reply,
// credit, next level.
TEST_F(AchievementsTest, ClaimPaysFromTheReplyStarByStar) {
    FundManager::totalFunds = 60000;
    setUp(R"({"rockefeller": 0})");
    showWindow();
    TileItemAchievement* tile = AchievementManager::_item01;
    const rapidjson::Value* entry = AchievementManager::getAchievementInfo("rockefeller");
    ASSERT_EQ(tile->GetGainedStar(), 2);
    GemManager::gems = 100;

    ASSERT_TRUE(eng::ui::tapWidget(tile->GetButton()));
    // A frame must pass before the request can be read from the transport.
    frame();
    // What follows "&t=" is cut off before comparing. The level asked for is the used stars plus
    // one, here 0 + 1.
    EXPECT_EQ(lastBody().substr(0, lastBody().find("&t=")),
              "ns=AchievementManager&m=obtainAchievement&achievement=rockefeller&level=1");
    EXPECT_EQ(GemManager::gems, 100) << "nothing before the server agrees";
    EXPECT_FALSE(tile->GetButton()->isEnabled()) << "one claim at a time";
    EXPECT_FALSE(eng::ui::tapWidget(tile->GetButton()));

    answerNext(R"({"success": true, "gem": 10})");
    EXPECT_EQ(GemManager::gems, 110);
    EXPECT_EQ(tile->GetUsedStar(), 1);
    EXPECT_EQ(tile->GetReward(), achievementtable::reward(entry, 2));
    EXPECT_EQ(tile->GetDescription(), achievementtable::description(entry, 2, Lang::langKey));
    EXPECT_TRUE(tile->GetButton()->isEnabled());
    // One of the 2 gained stars is still unclaimed, so the badge stays.
    EXPECT_TRUE(badge);

    ASSERT_TRUE(eng::ui::tapWidget(tile->GetButton()));
    frame();
    EXPECT_EQ(lastBody().substr(0, lastBody().find("&t=")),
              "ns=AchievementManager&m=obtainAchievement&achievement=rockefeller&level=2");
    // The credit follows the reply: 110 + 77 = 187.
    answerNext(R"({"success": true, "gem": 77})");
    EXPECT_EQ(GemManager::gems, 187) << "the server's figure";
    EXPECT_EQ(tile->GetUsedStar(), 2);
    // Used now equals gained, 2 of 2, which turns off both the button and the badge.
    EXPECT_FALSE(tile->GetButton()->isEnabled());
    EXPECT_FALSE(badge);

    // Paid once: the tile is done.
    tile->Claim();
    frames(3);
    // The two claims are the only requests, so showing the window sends none of its own.
    EXPECT_EQ(transport->requestCount(), 2u);
}

// The reply carries a gem figure together with success false, and the figure must be ignored. The
// tile also leaves its claiming state, and the refusal is counted as one consistency failure.
TEST_F(AchievementsTest, RefusedClaimCreditsNothing) {
    FundManager::totalFunds = 10000;
    setUp("{}");
    TileItemAchievement* tile = AchievementManager::_item01;
    tile->Claim();
    answerNext(R"({"success": false, "gem": 10})");
    EXPECT_EQ(GemManager::gems, 0);
    EXPECT_EQ(tile->GetUsedStar(), 0);
    EXPECT_EQ(consistencyFailures, 1);
    EXPECT_FALSE(tile->IsClaiming());
}

// The request goes out, the tiles are cleaned up and then the reply comes. The test keeps no
// pointer to the tile, for none may be used after the clean-up; the gems are what is left to
// check.
TEST_F(AchievementsTest, ReplyAfterTheTilesWentStillCounts) {
    FundManager::totalFunds = 10000;
    setUp("{}");
    AchievementManager::_item01->Claim();
    frame();
    PageServices::achievementCleanUp();
    answerNext(R"({"success": true, "gem": 10})");
    EXPECT_EQ(GemManager::gems, 10);
}

// 600000 is past the 500000 of the third star, and all 3 are used, so the tile must fall back to
// level 3 instead of looking for a fourth.
TEST_F(AchievementsTest, FullyClaimedTileShowsTheLastLevelDisabled) {
    FundManager::totalFunds = 600000;
    setUp(R"({"rockefeller": 3})");
    showWindow();
    TileItemAchievement* tile = AchievementManager::_item01;
    EXPECT_EQ(tile->GetReward(),
              achievementtable::reward(AchievementManager::getAchievementInfo("rockefeller"), 3));
    EXPECT_TRUE(tile->IsDone());
    EXPECT_FALSE(tile->GetButton()->isEnabled());
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(eng::MissingAssets::names().empty()) << eng::MissingAssets::names().front();
}

// 60000 gives 2 stars, one for each half: a claim with no tree above the tile, then a claim of the
// same tile inside a window.
TEST_F(AchievementsTest, ParticleGoesFiveLevelsUpOrAsFarAsTheTreeGoes) {
    FundManager::totalFunds = 60000;
    setUp("{}");
    // A tile built outside any window: its display has no parent at all.
    TileItemAchievement* loose = AchievementManager::_item01;
    ASSERT_TRUE(loose->MakeDisplayObjects(eng::Size(), 1));
    loose->Claim();
    answerNext(R"({"success": true, "gem": 10})");
    EXPECT_EQ(loose->GetUsedStar(), 1) << "no tree above it, no particle, no crash";

    showWindow();
    loose->Claim();
    answerNext(R"({"success": true, "gem": 25})");
    eng::Node* holder = loose->Display();
    // Climbs from the tile's display by at most kParticleParentLevels parents and stops early at
    // the root. The particle is expected among the direct children of the node reached.
    for (int i = 0; i < TileItemAchievement::kParticleParentLevels && holder->parent(); ++i)
        holder = holder->parent();
    int particles = 0;
    for (eng::Node* child : holder->children())
        if (dynamic_cast<eng::ParticleSystem*>(child)) ++particles;
    EXPECT_EQ(particles, 1);
}

TEST_F(AchievementsTest, ClaimedStarsOfTheRecordAreTrustedOnlyAsNumbers) {
    FundManager::totalFunds = 10000;
    // A string reads as 0 even when it holds a digit; -9 becomes 9 and is cut to 3; 7 is cut to 3.
    setUp(R"({"rockefeller": "2", "banker": -9, "mayor": 7})");
    EXPECT_EQ(AchievementManager::_item01->GetUsedStar(), 0);
    EXPECT_EQ(AchievementManager::_item02->GetUsedStar(), 3) << "absolute value, at most 3";
    EXPECT_EQ(AchievementManager::_item05->GetUsedStar(), 3);
}

// Needs no world, as the table functions work on a parsed document alone. A wrong type gives the
// empty value of what was asked for: "" for texts, 0 for rewards, null for an entry that is not an
// object.
TEST(AchievementTableTest, WrongTypesReadAsNothing) {
    rapidjson::Document table;
    achievementtable::parse(table, R"({"a": {"title_en": 5, "items": {"1": {"reward": "9", "desc_en": []},
                                         "2": {"reward": -4}, "3": 7}}, "b": []})");
    const rapidjson::Value* a = achievementtable::entry(table, "a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(achievementtable::title(a, "en"), "");
    EXPECT_EQ(achievementtable::reward(a, 1), 0);
    // A negative reward also reads as 0, so -4 cannot take gems away.
    EXPECT_EQ(achievementtable::reward(a, 2), 0);
    EXPECT_EQ(achievementtable::reward(a, 3), 0);
    EXPECT_EQ(achievementtable::description(a, 1, "en"), "");
    EXPECT_EQ(achievementtable::entry(table, "b"), nullptr);
    // Parsing again refills the document, so `a` must not be used from here on. Text that breaks
    // off leaves an object in the table, and later lookups still have something to search.
    achievementtable::parse(table, "[1, 2");
    EXPECT_TRUE(table.IsObject());
}

}  // namespace
