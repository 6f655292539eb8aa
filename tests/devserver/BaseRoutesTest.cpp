// The stand-in server's base accounting on its own, without HTTP: what each
// build, upgrade, cancel, gem finish and move charges and changes, what it
// refuses (and that a refusal charges nothing), how due jobs settle on the
// server's clock, and what the ping reports.

#include "devserver/BaseRoutes.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>
#include <utility>
#include <vector>

#include "devserver/DevServer.h"
#include "devserver/FormFields.h"
#include "devserver/support/Replies.h"

namespace devserver {
namespace {

// Small on purpose: every number a test checks is visible here.
constexpr const char* kTable = R"({
  "office": {"maxLevel": 3, "number_allowed": {"1": 1, "2": 1, "3": 1}, "upgrades": {
     "0": {},
     "1": {"fundStorage": 2000, "oilStorage": 1500},
     "2": {"cost": 1000, "time": 600, "office_level": 1, "fundStorage": 4000, "oilStorage": 1500},
     "3": {"cost": 2000, "time": 1200, "office_level": 3, "fundStorage": 8000, "oilStorage": 1500}}},
  "oil_storage": {"maxLevel": 2, "number_allowed": {"1": 1, "2": 2, "3": 2}, "upgrades": {
     "0": {"oilStorage": 0},
     "1": {"cost": 301, "time": 60, "office_level": 1, "oilStorage": 3000},
     "2": {"cost": 900, "time": 120, "office_level": 2, "oilStorage": 6000}}},
  "road": {"maxLevel": 1, "number_allowed": {"1": 3}, "upgrades": {"1": {"cost": 10, "office_level": 1}}},
  "cafe": {"maxLevel": 1, "number_allowed": {"1": 1, "2": 1}, "upgrades": {
     "1": {"cost": 100, "time": 60, "office_level": 2}}},
  "gasstation": {"maxLevel": 2, "number_allowed": {"1": 2}, "upgrades": {
     "1": {"cost": 200, "time": 60, "office_level": 1, "experience": 8, "moneyRate": 0.5, "moneyLimit": 300},
     "2": {"cost": 400, "time": 60, "office_level": 1, "experience": 12, "moneyRate": 1, "moneyLimit": 600}}},
  "oil_pump": {"maxLevel": 1, "number_allowed": {"1": 1}, "upgrades": {
     "1": {"cost": 150, "time": 60, "office_level": 1, "moneyRate": 0.25, "moneyLimit": 100}}}
})";

// The test clock's zero point, in seconds. It is well above 0 so that a fixture can also start
// jobs before it, as ReleaseFundsTest does at kStart - 60.
constexpr double kStart = 1000;

using testsupport::parse;
using testsupport::succeeded;

// Sends form bodies to answerBaseRequest at a time the test chooses and reads the result from the
// book. Many tests set the account's oil by hand first, often above what the office can store;
// spending works from the amount as it stands, and the storage limit matters when something is
// paid in.
class BaseRoutesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The small table replaces the book's own before the first account is made, so costs,
        // times and limits in the tests come from kTable.
        book.table = parseStructureTable(kTable);
        // A slip in the table's JSON ends the test here, before anything uses the table pointer.
        ASSERT_TRUE(book.table);
    }

    // The user is added here, so the bodies in the tests leave it out. A later now is all it takes
    // to let time pass between two requests.
    rapidjson::Document ask(const std::string& body, double now = kStart) {
        DevRequest request;
        request.body = body + "&u=amir";
        request.form = FormFields::parse(request.body);
        request.ns = request.form.get("ns");
        request.m = request.form.get("m");
        return parse(answerBaseRequest(book, request, now));
    }
    // structureId=1 is the office, which a build order must name; another id is refused, as a
    // later test shows. The tile is passed as text so that a test can choose its exact form,
    // fractions included.
    rapidjson::Document build(const std::string& type, int clientJid = 1, double now = kStart,
                              const std::string& tile = "&x=4&y=5") {
        return ask("ns=StructureManager&m=execCommandOnStructure&op=buildStructure&clientjid=" +
                       std::to_string(clientJid) + "&structureType=" + type + "&structureId=1" + tile,
                   now);
    }
    // Its default client job id is 2 where build has 1, so one of each can be sent without the ids
    // meeting.
    rapidjson::Document upgrade(int structureId, int clientJid = 2, double now = kStart) {
        return ask("ns=StructureManager&m=upgradeStructure&clientjid=" + std::to_string(clientJid) +
                       "&structureId=" + std::to_string(structureId),
                   now);
    }
    // Creates the account on first use, so a test that needs an unknown account must check that
    // before calling this.
    BaseAccount& account() { return book.account("amir"); }

    BaseBook book;
};

TEST_F(BaseRoutesTest, ANewAccountHasAnOfficeAndTheStartingResources) {
    // Must come first: the next line creates the account it says is missing.
    EXPECT_FALSE(book.hasAccount("amir"));
    const BaseAccount& a = account();
    ASSERT_EQ(a.buildings.size(), 1u);
    EXPECT_EQ(a.buildings[0].type, "office");
    EXPECT_EQ(a.buildings[0].id, 1);
    EXPECT_EQ(a.buildings[0].level, 1);
    EXPECT_EQ(a.oil, BaseAccount::kStartOil);
    EXPECT_EQ(a.money, BaseAccount::kStartMoney);
    EXPECT_EQ(a.gems, BaseAccount::kStartGems);
    // Both limits are those of the office's level 1 row in kTable, the only building there is.
    EXPECT_EQ(oilCapacity(a, *book.table), 1500);
    EXPECT_EQ(moneyCapacity(a, *book.table), 2000);
    // One soldier of level 1 carrying the account's pistol.
    ASSERT_EQ(a.units.size(), 1u);
    EXPECT_EQ(a.units[0].type, "male");
    EXPECT_EQ(a.units[0].level, 1);
    EXPECT_GT(a.units[0].currentHealth, 0) << "full health from the units table";
    ASSERT_EQ(a.weapons.size(), 1u);
    EXPECT_EQ(a.weapons[0].type, "pistol");
    // The soldier refers to the weapon by its id, so the id in his list has to be the one in the
    // account's weapon list.
    EXPECT_EQ(a.units[0].weapons, std::vector<int>{a.weapons[0].id});
    EXPECT_EQ(a.experience, 0);
}

// ---- Small businesses' takings -------------------------------------------------

class ReleaseFundsTest : public BaseRoutesTest {
protected:
    // A gas station finished at kStart (money at 0.5 a second up to 300) and
    // an oil pump (oil at 0.25 a second up to 100).
    void SetUp() override {
        // Has to run first: it puts in the table that the builds below are priced and timed by.
        BaseRoutesTest::SetUp();
        // Enough for the 200 of the gas station and the 150 of the oil pump, which are both paid
        // in oil.
        account().oil = 2000;
        ASSERT_TRUE(succeeded(build("gasstation", 1, kStart - 60, "&x=4&y=5")));
        // Settling between the two builds is needed because an account can have only one building
        // under construction. The pump is then ordered at kStart - 60 as well, so both 60 s builds
        // end at kStart and both begin earning there.
        settleJobs(account(), *book.table, kStart);
        ASSERT_TRUE(succeeded(build("oil_pump", 2, kStart - 60, "&x=8&y=5")));
        settleJobs(account(), *book.table, kStart);
        // Position 0 is the office; new buildings are added behind it in the order they were
        // ordered.
        gasStation = account().buildings[1].id;
        oilPump = account().buildings[2].id;
        // Set after the builds, so their cost plays no part and each payout can be read as the
        // difference from 100.
        account().money = 100;
        account().oil = 100;
    }
    // The amount is text, so that an empty or negative claim can be sent just like a valid one.
    rapidjson::Document release(int id, const std::string& type, const std::string& fund, double now) {
        return ask("ns=StructureManager&m=execCommandOnStructure&op=releaseFunds&fund=" + fund +
                       "&structureType=" + type + "&structureId=" + std::to_string(id),
                   now);
    }
    int gasStation = 0;
    int oilPump = 0;
};

TEST_F(ReleaseFundsTest, TakingsUpToWhatTheBusinessMadeArePaidOnce) {
    // 100 s at 0.5 a second: 50 made.
    EXPECT_TRUE(succeeded(release(gasStation, "gasstation", "50", kStart + 100)));
    EXPECT_EQ(account().money, 150);
    // Collected: the next 10 s make 5, not 55.
    EXPECT_FALSE(succeeded(release(gasStation, "gasstation", "50", kStart + 110)));
    EXPECT_EQ(account().money, 150);
    // Ten seconds at 0.5 make the 5 claimed here. That it is still paid shows that the refused
    // claim of 50 just before neither used up the takings nor restarted their clock.
    EXPECT_TRUE(succeeded(release(gasStation, "gasstation", "5", kStart + 110)));
    EXPECT_EQ(account().money, 155);
    // The oil pump pays oil.
    EXPECT_TRUE(succeeded(release(oilPump, "oil_pump", "25", kStart + 100)));
    // 100 s at 0.25 make 25. The time given is earlier than that of the last gas station claim,
    // which does no harm, since each business counts from its own last collection.
    EXPECT_EQ(account().oil, 125);
    EXPECT_EQ(account().money, 155);
}

TEST_F(ReleaseFundsTest, RefusedClaimsPayNothing) {
    struct Case {
        const char* what;
        int id;
        const char* type;
        const char* fund;
        double at;
    };
    // At 100 s the station has made 50, so 60 is too much. At 100000 s the rate alone would give
    // 50000, but the station stops at its limit of 300, so 301 is too much as well.
    const Case cases[] = {
        {"more than it made", gasStation, "gasstation", "60", kStart + 100},
        {"beyond its limit", gasStation, "gasstation", "301", kStart + 100000},
        {"a negative amount", gasStation, "gasstation", "-5", kStart + 100},
        {"no amount", gasStation, "gasstation", "", kStart + 100},
        {"the wrong type", gasStation, "circus", "10", kStart + 100},
        {"not a business", 1, "office", "10", kStart + 100},
        {"an unknown building", 99, "gasstation", "10", kStart + 100},
    };
    // The account isn't reset between cases: a claim that is refused must leave everything as it
    // was, so each case starts from the same 100.
    for (const Case& c : cases) {
        EXPECT_FALSE(succeeded(release(c.id, c.type, c.fund, c.at))) << c.what;
        EXPECT_EQ(account().money, 100) << c.what;
    }
    // The limit itself is paid, within the storage.
    account().money = 1900;
    // The claim is valid, so it succeeds although only 100 of the 300 fit: 1900 + 300 would be
    // 2200, and the office stores 2000. What doesn't fit is lost.
    EXPECT_TRUE(succeeded(release(gasStation, "gasstation", "300", kStart + 100000)));
    EXPECT_EQ(account().money, 2000) << "the office stores 2000";
}

TEST_F(ReleaseFundsTest, AFinishedBuildingEarnsTheExperienceOfItsLevel) {
    // The oil pump adds nothing, as its row has no experience entry and a missing value counts as
    // 0.
    EXPECT_EQ(account().experience, 8) << "the gas station's level 1";
    // The fixture left 100 oil, and the station's level 2 costs 400.
    account().oil = 1000;
    ASSERT_TRUE(succeeded(upgrade(gasStation, 3, kStart)));
    settleJobs(account(), *book.table, kStart + 60);
    // The 12 points of level 2 are added to the 8 already earned. They come when the job ends, not
    // when it is paid for.
    EXPECT_EQ(account().experience, 20);
}

TEST_F(BaseRoutesTest, ABuildIsChargedAndAnswersItsIdsAsStrings) {
    account().oil = 1000;
    // The half tile shows that a building's position is kept as a fraction and not cut to a whole
    // number.
    const rapidjson::Document reply = build("oil_storage", 7, kStart, "&x=4.5&y=5");
    ASSERT_TRUE(succeeded(reply));
    ASSERT_TRUE(reply["jid"].IsString());
    ASSERT_TRUE(reply["structureid"].IsString());
    // The job and the building have separate counters: this is the account's first job, while
    // building id 1 already belongs to the office.
    EXPECT_STREQ(reply["jid"].GetString(), "1");
    EXPECT_STREQ(reply["structureid"].GetString(), "2");

    EXPECT_EQ(account().oil, 1000 - 301);
    const BaseBuilding* building = account().findBuilding(2);
    ASSERT_NE(building, nullptr);
    EXPECT_EQ(building->type, "oil_storage");
    // The building exists from the order on, at level 0, and reaches level 1 only when the job
    // settles.
    EXPECT_EQ(building->level, 0);
    EXPECT_FLOAT_EQ(building->x, 4.5f);
    EXPECT_FLOAT_EQ(building->y, 5);
    ASSERT_EQ(account().jobs.size(), 1u);
    // The client's own number is kept on the job, so that a later cancel or gem finish can name
    // the job by it.
    EXPECT_EQ(account().jobs[0].clientJid, 7);
    EXPECT_EQ(account().jobs[0].op, "buildStructureFinalize");
    EXPECT_DOUBLE_EQ(account().jobs[0].totalSeconds, 60);
}

TEST_F(BaseRoutesTest, RefusedBuildsChargeNothing) {
    const struct {
        const char* what;
        std::string body;
        int oil;
    } cases[] = {
        {"unknown type", "&structureType=villa&structureId=1&x=1&y=1", 5000},
        {"not the office", "&structureType=road&structureId=9&x=1&y=1", 5000},
        {"no tile", "&structureType=road&structureId=1&x=&y=1", 5000},
        {"a tile that is not a number", "&structureType=road&structureId=1&x=1a&y=1", 5000},
        {"office too low", "&structureType=cafe&structureId=1&x=1&y=1", 5000},
        {"not enough oil", "&structureType=oil_storage&structureId=1&x=1&y=1", 300},
    };
    // The account is thrown away and made anew for each case, so one that wrongly builds something
    // can't spoil the ones after it. The oil is set high enough that it is the reason only in the
    // last case, where 300 is one short of the 301 needed.
    for (const auto& c : cases) {
        book.accounts.clear();
        account().oil = c.oil;
        const rapidjson::Document reply =
            ask(std::string("ns=StructureManager&m=execCommandOnStructure&op=buildStructure&clientjid=1") +
                c.body);
        EXPECT_FALSE(succeeded(reply)) << c.what;
        EXPECT_EQ(account().oil, c.oil) << c.what;
        EXPECT_EQ(account().buildings.size(), 1u) << c.what;
        EXPECT_TRUE(account().jobs.empty()) << c.what;
    }
}

TEST_F(BaseRoutesTest, OneBuildingJobAtATimeAndTheAllowedCount) {
    account().oil = 5000;
    // Takes 60 s, so it is still running at the next request, ten seconds later.
    ASSERT_TRUE(succeeded(build("oil_storage", 1, kStart)));
    EXPECT_FALSE(succeeded(build("road", 2, kStart + 10))) << "the storage is still being built";
    // The game completes a job on its own tick, a little before the server
    // hears of it: a job within the grace of its end counts as done.
    EXPECT_TRUE(succeeded(build("road", 3, kStart + 60 - kSettleGraceSeconds)));
    // By now nothing is being built, which leaves the count as the reason: with the office at
    // level 1 the table allows one oil storage, and that one stands.
    EXPECT_FALSE(succeeded(build("oil_storage", 4, kStart + 100))) << "office level 1 allows one";
    // 4689: only the storage and the road were paid for, and the two refusals cost nothing.
    EXPECT_EQ(account().oil, 5000 - 301 - 10);
}

TEST_F(BaseRoutesTest, DueJobsRaiseTheLevelOnTheServersClock) {
    account().oil = 5000;
    ASSERT_TRUE(succeeded(build("oil_storage", 1, kStart)));
    settleJobs(account(), *book.table, kStart + 50);
    EXPECT_EQ(account().findBuilding(2)->level, 0);
    // At level 0 the storage row gives 0, so a building still under way adds no room for oil.
    EXPECT_EQ(oilCapacity(account(), *book.table), 1500);
    // The time handed in decides, not the real clock. At exactly 60 s the job counts as due.
    settleJobs(account(), *book.table, kStart + 60);
    EXPECT_EQ(account().findBuilding(2)->level, 1);
    EXPECT_TRUE(account().jobs.empty());
    EXPECT_EQ(oilCapacity(account(), *book.table), 1500 + 3000);
}

TEST_F(BaseRoutesTest, AZeroLengthBuildIsDoneAtOnce) {
    // The road's row has no time entry, which reads as 0, so the job is due at the very second it
    // was ordered.
    ASSERT_TRUE(succeeded(build("road", 1, kStart)));
    settleJobs(account(), *book.table, kStart);
    EXPECT_EQ(account().findBuilding(2)->level, 1);
}

TEST_F(BaseRoutesTest, AnUpgradeIsChargedByTheNextLevel) {
    account().oil = 1200;
    const rapidjson::Document reply = upgrade(1, 5);
    // The office is at level 1, so the price and the 600 s come from the level 2 row: 1200 - 1000
    // leaves 200.
    ASSERT_TRUE(succeeded(reply));
    ASSERT_TRUE(reply["jid"].IsString());
    EXPECT_STREQ(reply["jid"].GetString(), "1");
    EXPECT_EQ(account().oil, 200);
    ASSERT_EQ(account().jobs.size(), 1u);
    // An upgrade carries a different op from a new build, whose job is a buildStructureFinalize.
    // Cancelling treats the two differently: a build takes its building with it, an upgrade leaves
    // the old level standing.
    EXPECT_EQ(account().jobs[0].op, "upgradeStatic");
    EXPECT_EQ(account().jobs[0].cost, 1000);
    settleJobs(account(), *book.table, kStart + 600);
    EXPECT_EQ(account().office()->level, 2);
}

TEST_F(BaseRoutesTest, RefusedUpgradesChargeNothing) {
    // Far more than any price in the table, so the refusals in this first part can't come from a
    // lack of oil.
    account().oil = 50000;
    account().buildings[0].level = 2;  // the office's next level needs office level 3
    // Put in by hand with an id of its own choosing, without a build job. Level 1 is the road's
    // highest level in kTable.
    BaseBuilding top;
    top.id = 5;
    top.type = "road";
    top.level = 1;
    account().buildings.push_back(top);
    EXPECT_FALSE(succeeded(upgrade(1))) << "office too low for its own next level";
    EXPECT_FALSE(succeeded(upgrade(5))) << "at the top level";
    EXPECT_FALSE(succeeded(upgrade(42))) << "unknown structure";
    EXPECT_FALSE(succeeded(ask("ns=StructureManager&m=upgradeStructure&structureId=5"))) << "no clientjid";
    EXPECT_EQ(account().oil, 50000);

    // Back at level 1, the office meets the requirement of its next level again, so the oil alone
    // decides: 999 is one short of 1000.
    account().buildings[0].level = 1;
    account().oil = 999;
    EXPECT_FALSE(succeeded(upgrade(1))) << "not enough oil";
    EXPECT_EQ(account().oil, 999);
    EXPECT_TRUE(account().jobs.empty());
}

TEST_F(BaseRoutesTest, CancelGivesHalfTheCostBackWithinTheStorage) {
    account().oil = 1000;
    ASSERT_TRUE(succeeded(build("oil_storage", 3)));
    // 1000 - 301. The refund below is reckoned from the 301 that was paid.
    EXPECT_EQ(account().oil, 699);
    // Named by its server id.
    ASSERT_TRUE(succeeded(ask("ns=JobManager&m=cancelJob&clientjid=3&jid=1")));
    EXPECT_EQ(account().oil, 699 + 150) << "half of 301, rounded toward zero";
    EXPECT_EQ(account().findBuilding(2), nullptr) << "a cancelled build leaves no building";
    EXPECT_TRUE(account().jobs.empty());

    // Named by its client id: the game had not heard the server id yet.
    account().oil = 1000;
    ASSERT_TRUE(succeeded(upgrade(1, 4)));
    // A server id of 0 stands for one not known yet, so the job is found by its client id 4.
    ASSERT_TRUE(succeeded(ask("ns=JobManager&m=cancelJob&clientjid=4&jid=0")));
    // Cancelling an upgrade keeps the building at the level it had, while the cancelled build
    // above was removed altogether.
    EXPECT_EQ(account().office()->level, 1);

    EXPECT_FALSE(succeeded(ask("ns=JobManager&m=cancelJob&clientjid=4&jid=0"))) << "already gone";
}

TEST_F(BaseRoutesTest, ARefundNeverLowersOilAboveTheStorage) {
    // 1400 pays for the 1000 of the upgrade and stays below the office's storage of 1500, which is
    // the limit the refund meets.
    account().oil = 1400;
    ASSERT_TRUE(succeeded(upgrade(1, 1)));  // 400 left of 1500
    account().oil = 1400;                   // grown meanwhile
    ASSERT_TRUE(succeeded(ask("ns=JobManager&m=cancelJob&clientjid=1&jid=1")));
    EXPECT_EQ(account().oil, 1500) << "500 offered, 100 fit";

    // The 1500 left by the first part pays for this one too. Its server id is 2, as ids go on
    // counting after a job has been cancelled.
    ASSERT_TRUE(succeeded(upgrade(1, 2)));
    account().oil = 1700;  // above the storage (say, forced by a reward)
    ASSERT_TRUE(succeeded(ask("ns=JobManager&m=cancelJob&clientjid=2&jid=2")));
    // Nothing of the 500 fits, but the amount isn't cut to 1500 either. The limit holds back what
    // is paid in and doesn't take away what is already there.
    EXPECT_EQ(account().oil, 1700);
}

TEST_F(BaseRoutesTest, AGemFinishIsChargedAndCompletesTheJob) {
    account().oil = 1000;
    ASSERT_TRUE(succeeded(upgrade(1, 6)));
    const int gems = account().gems;
    // One gem more than the account owns, then a negative amount, then a job that doesn't exist:
    // each must be refused with the job still running.
    EXPECT_FALSE(
        succeeded(ask("ns=JobManager&m=finishJob&clientjid=6&gemAmount=" + std::to_string(gems + 1))));
    EXPECT_FALSE(succeeded(ask("ns=JobManager&m=finishJob&clientjid=6&gemAmount=-3")));
    EXPECT_FALSE(succeeded(ask("ns=JobManager&m=finishJob&clientjid=99&gemAmount=1")));
    // 600 s cost 4 gems; no price of the minute around it is below 3.
    for (const char* tooLittle : {"0", "2"})
        EXPECT_FALSE(
            succeeded(ask(std::string("ns=JobManager&m=finishJob&clientjid=6&gemAmount=") + tooLittle)))
            << tooLittle;
    // Checked once after all the refusals, so a charge by any one of them would show here.
    EXPECT_EQ(account().gems, gems);
    ASSERT_TRUE(succeeded(ask("ns=JobManager&m=finishJob&clientjid=6&gemAmount=4")));
    EXPECT_EQ(account().gems, gems - 4);
    // The level is there without a call to settleJobs, as paying completes the job within the same
    // request.
    EXPECT_EQ(account().office()->level, 2);
    EXPECT_TRUE(account().jobs.empty());
}

TEST_F(BaseRoutesTest, AGemPriceReadAMomentEarlierOrLaterStillPays) {
    account().oil = 1000;
    ASSERT_TRUE(succeeded(upgrade(1, 6)));
    // 30 s into the 600 s upgrade the price is 4; 3 is the price of 540 s,
    // within the minute the game may have read its clock at.
    ASSERT_TRUE(succeeded(ask("ns=JobManager&m=finishJob&clientjid=6&gemAmount=3", kStart + 30)));
    EXPECT_EQ(account().office()->level, 2);
}

TEST_F(BaseRoutesTest, BuildsAndUpgradesGiveTheirExperienceAndTheOfficeNeedsTheLevel) {
    // This table has prices and times of 0, so oil and waiting play no part and only the
    // experience can hold the office back. It goes in before the first request creates the
    // account.
    book.table = parseStructureTable(R"({
      "office": {"maxLevel": 3, "upgrades": {
         "1": {"fundStorage": 2000},
         "2": {"cost": 0, "time": 0, "office_level": 1, "experience_required": 3, "experience": 30}}},
      "road": {"maxLevel": 1, "number_allowed": {"1": 9}, "upgrades": {
         "1": {"cost": 0, "time": 0, "office_level": 1, "experience": 25}}}
    })");
    // Level 1 (0 points): the office's next level needs level 3 (50 points).
    EXPECT_FALSE(succeeded(upgrade(1, 2)));
    // Two roads at 25 points each make exactly the 50 that level 3 needs. The second is ordered a
    // second later, when the first, which takes no time, is already done.
    ASSERT_TRUE(succeeded(build("road", 3, kStart, "&x=4&y=5")));
    ASSERT_TRUE(succeeded(build("road", 4, kStart + 1, "&x=8&y=5")));
    // The answer is of no interest and so isn't checked.
    ask("ns=settle", kStart + 2);  // any request settles the due jobs first
    EXPECT_EQ(account().experience, 50);
    EXPECT_EQ(playerLevelForExperience(account().experience), 3);
    ASSERT_TRUE(succeeded(upgrade(1, 5, kStart + 3)));
    ask("ns=settle", kStart + 4);
    // The office's own 30 points come on top of the 50, once its upgrade has settled.
    EXPECT_EQ(account().experience, 80);
}

TEST_F(BaseRoutesTest, ThePlayerLevelFollowsTheGamesThresholds) {
    // Pairs of points and level. 19 and 20 lie on either side of a threshold, 20, 50 and 66899 are
    // points at which levels 2, 3 and 40 hold, and 90000 shows that the level stays at 40 however
    // far the points go beyond.
    const std::vector<std::pair<int, int>> cases = {{0, 1},  {19, 1},     {20, 2},
                                                    {50, 3}, {66899, 40}, {90000, 40}};
    for (const auto& [points, level] : cases) EXPECT_EQ(playerLevelForExperience(points), level) << points;
}

TEST_F(BaseRoutesTest, MovesStayOnTheMapAndOffOtherBuildings) {
    ASSERT_TRUE(succeeded(build("road", 3, kStart, "&x=4&y=5")));
    // Returns only whether the move was taken, so each line below is one attempt. Accepted moves
    // stay in force, which makes the order of the lines matter.
    const auto move = [this](int id, const std::string& tile) {
        return succeeded(ask("ns=StructureManager&m=execCommandOnStructure&op=changeLocation&structureId=" +
                             std::to_string(id) + tile));
    };
    // The office is 6 x 6 and stands at (18, 18); the road 2 x 2 at (4, 5).
    EXPECT_FALSE(move(1, "&x=0&y=10"));  // the first column, which the game keeps free
    EXPECT_FALSE(move(1, "&x=10&y=0"));
    EXPECT_FALSE(move(1, "&x=37&y=10"));  // 37 + 6 runs off the grid
    // This has to succeed before the road is tried: the next lines are laid out around an office
    // that covers 35 to 40 across and 10 to 15 down.
    EXPECT_TRUE(move(1, "&x=35&y=10"));
    // The road would cover 34 to 35 and 12 to 13, and so share column 35 with the office.
    EXPECT_FALSE(move(2, "&x=34&y=12"));  // onto the office's corner
    EXPECT_FALSE(move(2, "&x=3.5&y=5"));  // not a whole tile
    // From 33 the road covers 33 and 34 and ends where the office begins at 35.
    EXPECT_TRUE(move(2, "&x=33&y=10"));   // edge to edge is no overlap
    EXPECT_FLOAT_EQ(account().findBuilding(2)->x, 33);
    EXPECT_FLOAT_EQ(account().office()->x, 35);
}

TEST_F(BaseRoutesTest, MissingMoneyAndOilAreBoughtForOneGemPerStartedThousand) {
    const int gems = account().gems;
    const int money = account().money;
    // 1001 is one over a full thousand and so costs a second gem, while the 1000 bought below
    // costs just one. Together that makes the 3 gems checked at the end.
    ASSERT_TRUE(succeeded(ask("ns=UserManager&m=buyMissingAmount&amount=1001")));
    EXPECT_EQ(account().gems, gems - 2);
    EXPECT_EQ(account().money, money + 1001);
    const int oil = account().oil;
    ASSERT_TRUE(succeeded(ask("ns=UserManager&m=buyMissingOil&amount=1000")));
    EXPECT_EQ(account().gems, gems - 3);
    EXPECT_EQ(account().oil, oil + 1000);
    EXPECT_FALSE(succeeded(ask("ns=UserManager&m=buyMissingOil&amount=0")));
    // Would cost a million gems, far beyond what the account has.
    EXPECT_FALSE(succeeded(ask("ns=UserManager&m=buyMissingOil&amount=999999999")));
    EXPECT_EQ(account().gems, gems - 3);
}

TEST_F(BaseRoutesTest, MovesChangeTheTileOfAKnownBuilding) {
    // The 6 x 6 office fits at (12, 30) and no other building is there, so the move is allowed by
    // the map rules tested above.
    ASSERT_TRUE(succeeded(
        ask("ns=StructureManager&m=execCommandOnStructure&op=changeLocation&structureId=1&x=12&y=30")));
    EXPECT_FLOAT_EQ(account().office()->x, 12);
    EXPECT_FLOAT_EQ(account().office()->y, 30);
    EXPECT_FALSE(succeeded(
        ask("ns=StructureManager&m=execCommandOnStructure&op=changeLocation&structureId=8&x=1&y=1")));
    EXPECT_FALSE(succeeded(
        ask("ns=StructureManager&m=execCommandOnStructure&op=changeLocation&structureId=1&x=a&y=1")));
    // After an unknown building and a tile that isn't a number, the office must still stand where
    // the accepted move put it.
    EXPECT_FLOAT_EQ(account().office()->x, 12);
    // An op the server doesn't know is answered with a failure, even though the building exists.
    EXPECT_FALSE(succeeded(ask("ns=StructureManager&m=execCommandOnStructure&op=demolish&structureId=1")));
}

TEST_F(BaseRoutesTest, ThePingReportsTheAccountsMoneyAndOilOnly) {
    // Asked before anything touches account(), which would create the account and spoil the check.
    const rapidjson::Document unknown = basePingReply(book, "amir", kStart);
    EXPECT_TRUE(succeeded(unknown));
    EXPECT_FALSE(unknown.HasMember("fund")) << "an unknown account's amounts are unknown, not 0";
    EXPECT_FALSE(unknown.HasMember("oil"));
    EXPECT_FALSE(book.hasAccount("amir")) << "a ping makes no account";

    account().oil = 1000;
    ASSERT_TRUE(succeeded(build("oil_storage")));
    const rapidjson::Document known = basePingReply(book, "amir", kStart + 1);
    ASSERT_TRUE(known["oil"].IsInt());
    // 1000 - 301. The ping must show the amount after the build, or the game would take the old
    // one over and hand the player the spent oil back.
    EXPECT_EQ(known["oil"].GetInt(), 699) << "the spending stays spent";
    // Money is called fund in the ping, as in the releaseFunds requests, while the account calls
    // it money.
    EXPECT_EQ(known["fund"].GetInt(), BaseAccount::kStartMoney);
    EXPECT_TRUE(known["messages"].IsArray());
}

TEST_F(BaseRoutesTest, AccountsAreKeptApart) {
    account().oil = 1000;
    ASSERT_TRUE(succeeded(build("oil_storage")));
    // This first mention of "sara" creates her account, so it must show the starting oil and a
    // lone office, untouched by the build made for "amir".
    EXPECT_EQ(book.account("sara").oil, BaseAccount::kStartOil);
    EXPECT_EQ(book.account("sara").buildings.size(), 1u);
}

// A plain TEST without the fixture, because it reads the packaged table where the fixture would
// put in the small one.
TEST(BaseTableTest, ThePackagedTableIsReadAndBadTextIsRefused) {
    const auto table = packagedStructureTable();
    ASSERT_TRUE(table);
    EXPECT_TRUE(table->IsObject());
    // Only lower bounds are checked for the packaged table, so its numbers can be rebalanced
    // without breaking this test.
    EXPECT_GE(tableMaxLevel(*table, "office"), 2);
    EXPECT_GT(tableLevelValue(*table, "office", 2, "cost"), 0);
    // A missing key or type reads as 0 and is not an error. The small tables above rely on this
    // when they leave out time or experience.
    EXPECT_EQ(tableLevelValue(*table, "office", 2, "no_such_key"), 0);
    EXPECT_EQ(tableLevelValue(*table, "no_such_type", 1, "cost"), 0);
    // Valid JSON is not enough: the table has to be an object, so a list is refused just like the
    // cut-off text below.
    EXPECT_EQ(parseStructureTable("[1, 2]"), nullptr);
    EXPECT_EQ(parseStructureTable("{\"office\": "), nullptr);
}

}  // namespace
}  // namespace devserver
