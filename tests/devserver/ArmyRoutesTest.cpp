// The stand-in server's army on its own, without HTTP: hiring, training,
// weapons and their assignment, healing queues, with what each charges and
// refuses, from the packaged units and weapons tables.

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>

#include "devserver/ArmyRoutes.h"
#include "devserver/BaseRoutes.h"
#include "devserver/DevServer.h"
#include "devserver/FormFields.h"
#include "devserver/support/Replies.h"

namespace devserver {
namespace {

// The test clock's starting second. Times are handed to the routes and to settleJobs as numbers,
// so a job of twenty minutes is tested without waiting.
constexpr double kStart = 5000;

using testsupport::parse;
using testsupport::succeeded;

// Requests go through answerBaseRequest with a time chosen by the test, and the account is then
// read straight from the book. Time passes only through the numbers given: a job is finished by
// calling settleJobs, or by asking with a later time.
class ArmyRoutesTest : public ::testing::Test {
protected:
    // The buildings are put in directly at level 1, without cost, build time or building jobs, so
    // the round 5000 is untouched when a test starts and each later amount can be worked out from
    // it.
    void SetUp() override {
        account().money = 5000;
        account().oil = 5000;
        for (const char* type : {"gym", "weaponry", "hospital", "bank"}) {
            BaseBuilding building;
            // Ids come from the account's own counter, so they can't collide with the office that
            // a new account already has.
            building.id = account().nextStructureId++;
            building.type = type;
            building.level = 1;
            account().buildings.push_back(building);
        }
    }
    // Looks the account up on each call, and the first call creates it. The tests thereby read the
    // current state and not a copy.
    BaseAccount& account() { return book.account("amir"); }
    // Gives the first building of the type, or -1 when there is none; a request carrying -1 names
    // no building made here.
    int idOf(const char* type) {
        for (const BaseBuilding& b : account().buildings)
            if (b.type == type) return b.id;
        return -1;
    }
    rapidjson::Document ask(const std::string& body, double now = kStart) {
        DevRequest request;
        request.body = body + "&u=amir";
        request.form = FormFields::parse(request.body);
        request.ns = request.form.get("ns");
        request.m = request.form.get("m");
        return parse(answerBaseRequest(book, request, now));
    }
    // Soldiers are hired at the office, so its id goes along as structureId. The default client
    // job id 7 is the one the cancel test names later.
    rapidjson::Document hire(const std::string& type, int clientJid = 7, double now = kStart) {
        return ask("ns=StructureManager&m=execCommandOnStructure&op=buildUnit&clientjid=" +
                       std::to_string(clientJid) + "&unitType=" + type +
                       "&structureId=" + std::to_string(account().office()->id),
                   now);
    }
    // The same request shape as a hire, but sent to the weaponry and with its own default client
    // job id, 8.
    rapidjson::Document buildWeapon(const std::string& type, int clientJid = 8, double now = kStart) {
        return ask("ns=StructureManager&m=execCommandOnStructure&op=buildWeapon&clientjid=" +
                       std::to_string(clientJid) + "&weaponType=" + type +
                       "&structureId=" + std::to_string(idOf("weaponry")),
                   now);
    }
    // op comes last on purpose: a caller can append the fields the operation needs, as in
    // "addToHealingQueue&unitId=3".
    rapidjson::Document hospital(const std::string& op, double now = kStart) {
        return ask("ns=StructureManager&m=execCommandOnStructure&structureId=" +
                       std::to_string(idOf("hospital")) + "&op=" + op,
                   now);
    }
    BaseBook book;
};

TEST_F(ArmyRoutesTest, AHireIsPaidInMoneyOneAtATimeAndEndsAtLevelOne) {
    const rapidjson::Document reply = hire("male");
    ASSERT_TRUE(succeeded(reply));
    EXPECT_TRUE(reply["jid"].IsString());
    EXPECT_TRUE(reply["unitid"].IsString());
    EXPECT_TRUE(reply["name"].IsString());
    EXPECT_TRUE(reply["health"].IsNumber());
    EXPECT_EQ(account().money, 5000 - 75);
    // The refusal has to leave the money at 4925, so the amount is checked again after it.
    EXPECT_FALSE(succeeded(hire("male", 9)));  // one hire at a time
    EXPECT_EQ(account().money, 5000 - 75);
    const int id = std::stoi(reply["unitid"].GetString());
    // The soldier is in the list from the moment of hiring but stays at level 0 until the job
    // ends. Level 0 is how a recruit is told from a soldier who can be used.
    EXPECT_EQ(account().findUnit(id)->level, 0);
    settleJobs(account(), *book.table, kStart + 60);
    EXPECT_EQ(account().findUnit(id)->level, 1);
    EXPECT_EQ(account().findUnit(id)->currentHealth, 120);
    // Level 1 allows two men: the rookie and this one.
    EXPECT_FALSE(succeeded(hire("male", 10, kStart + 61)));
    // A woman needs a level-2 office.
    EXPECT_FALSE(succeeded(hire("female", 11, kStart + 61)));
}

TEST_F(ArmyRoutesTest, ACancelledHireGivesHalfTheMoneyBackAndNoSoldier) {
    const rapidjson::Document reply = hire("male");
    // Counted after the hire, so the recruit is included and the cancel must bring the number down
    // by one.
    const std::size_t units = account().units.size();
    ASSERT_TRUE(
        succeeded(ask("ns=JobManager&m=cancelJob&clientjid=7&jid=" + std::string(reply["jid"].GetString()))));
    // Half of 75 is 37.5, cut to 37, which leaves 4962. The refund goes back to money, where the
    // price came from, so the oil must stay as it was.
    EXPECT_EQ(account().money, 5000 - 75 + 37);
    EXPECT_EQ(account().units.size(), units - 1);
    EXPECT_EQ(account().oil, 5000);
}

TEST_F(ArmyRoutesTest, TrainingNeedsAHiredSoldierAFreeGymAndItsLevel) {
    // The first unit is the soldier a new account starts with. It is already level 1, so it can be
    // trained without hiring anyone first.
    const int rookie = account().units.front().id;
    const std::string train = "ns=UnitManager&m=upgradeUnit&clientjid=21&unitId=";
    ASSERT_TRUE(succeeded(ask(train + std::to_string(rookie))));
    EXPECT_EQ(account().money, 4000);
    EXPECT_FALSE(succeeded(ask(train + std::to_string(rookie))));  // one at the gym
    // The training takes 1200 s and ends in level 2 with that level's full health, 140 where level
    // 1 had 120.
    settleJobs(account(), *book.table, kStart + 1200);
    EXPECT_EQ(account().findUnit(rookie)->level, 2);
    EXPECT_EQ(account().findUnit(rookie)->currentHealth, 140);
    // Level 3 asks for a level-2 gym.
    EXPECT_FALSE(succeeded(ask(train + std::to_string(rookie), kStart + 1201)));
    EXPECT_EQ(account().money, 4000);
    // A soldier still being hired cannot train.
    const rapidjson::Document hired = hire("male", 7, kStart + 1201);
    // The hire takes 60 s and only one has passed, so the recruit is still at level 0. The gym is
    // free by now, which leaves the unfinished hire as the reason.
    EXPECT_FALSE(succeeded(ask(train + hired["unitid"].GetString(), kStart + 1202)));
}

TEST_F(ArmyRoutesTest, WeaponsAreBuiltOneAtATimeAndHandedOnlyToWhoMayCarryThem) {
    const rapidjson::Document reply = buildWeapon("rifle");
    ASSERT_TRUE(succeeded(reply));
    // A rifle costs 300. The two refused orders after this must not find their way into the jobs,
    // or the settling below would deliver more than the rifle.
    EXPECT_EQ(account().money, 4700);
    EXPECT_FALSE(succeeded(buildWeapon("rifle", 9)));
    EXPECT_FALSE(succeeded(buildWeapon("uzi", 10)));  // weaponry level 2
    const std::string rifle = reply["weaponid"].GetString();
    const int rookie = account().units.front().id;
    const std::string assign =
        "ns=WeaponManager&m=assignWeaponToUnit&unitId=" + std::to_string(rookie) + "&weaponId=";
    // Not built yet.
    EXPECT_FALSE(succeeded(ask(assign + rifle)));
    settleJobs(account(), *book.table, kStart + 300);
    ASSERT_TRUE(succeeded(ask(assign + rifle, kStart + 301)));
    // The whole list is compared: the rifle takes the place of whatever the soldier carried before
    // and is not added to it.
    EXPECT_EQ(account().findUnit(rookie)->weapons, std::vector<int>{std::stoi(rifle)});
    // A weapon id of -1 means no weapon and empties the soldier's hands.
    ASSERT_TRUE(succeeded(ask(assign + "-1", kStart + 302)));
    EXPECT_TRUE(account().findUnit(rookie)->weapons.empty());
}

TEST_F(ArmyRoutesTest, ACancelledWeaponBuildGivesHalfBackAndNoWeapon) {
    const rapidjson::Document reply = buildWeapon("rifle");
    // Taken after the order, since the unfinished rifle is already in the list and must leave it
    // when the build is cancelled.
    const std::size_t weapons = account().weapons.size();
    ASSERT_TRUE(
        succeeded(ask("ns=JobManager&m=cancelJob&clientjid=8&jid=" + std::string(reply["jid"].GetString()))));
    EXPECT_EQ(account().money, 4700 + 150);
    EXPECT_EQ(account().weapons.size(), weapons - 1);
}

TEST_F(ArmyRoutesTest, HealingIsPaidQueuedAndEndsOnTheServersClock) {
    BaseUnit& rookie = account().units.front();
    rookie.currentHealth = 60;  // 120 - 60: 3 money, (9 + 30) x 0.95 = 37 s
    const std::string id = std::to_string(rookie.id);
    ASSERT_TRUE(succeeded(hospital("addToHealingQueue&unitId=" + id)));
    EXPECT_EQ(account().money, 4997);
    EXPECT_FALSE(succeeded(hospital("addToHealingQueue&unitId=" + id)));  // queued already
    // Seven seconds before the end the health is still 60. Healing is applied in one step when the
    // time is up, not bit by bit.
    settleJobs(account(), *book.table, kStart + 30);
    EXPECT_EQ(account().units.front().currentHealth, 60);
    settleJobs(account(), *book.table, kStart + 37);
    EXPECT_EQ(account().units.front().currentHealth, 120);
    EXPECT_FALSE(succeeded(hospital("addToHealingQueue&unitId=" + id, kStart + 40)));  // not wounded
}

TEST_F(ArmyRoutesTest, AWaitingUnitLeavesWithItsPriceAndGemsMustCoverTheTime) {
    BaseUnit& rookie = account().units.front();
    // Twice the wound of the test above costs twice the money: 120 missing points for 6, against
    // 60 for 3.
    rookie.currentHealth = 0;  // 6 money
    ASSERT_TRUE(succeeded(hospital("addToHealingQueue&unitId=" + std::to_string(rookie.id))));
    EXPECT_EQ(account().money, 4994);
    ASSERT_TRUE(succeeded(hospital("removeFromHealingQueue&unitId=" + std::to_string(rookie.id))));
    // Leaving the queue gives back the full 6, unlike a cancelled hire or weapon, which returns
    // half.
    EXPECT_EQ(account().money, 5000);
    ASSERT_TRUE(succeeded(hospital("addToHealingQueueAll&ids=" + std::to_string(rookie.id))));
    account().gems = 100;
    EXPECT_FALSE(succeeded(hospital("healUsingGem&gemAmount=0")));
    EXPECT_EQ(account().gems, 100);
    // The amount is worked out by the server's own price function and not written as a number, so
    // the test follows a change of the gem formula.
    ASSERT_TRUE(succeeded(hospital("healAllUsingGem&gemAmount=" + std::to_string(gemsForSeconds(44)))));
    EXPECT_EQ(account().units.front().currentHealth, 120);
    EXPECT_LT(account().gems, 100);
    // A list with an empty entry is refused, so a malformed list is not read as the ids that
    // happen to be valid.
    EXPECT_FALSE(succeeded(hospital("addToHealingQueueAll&ids=1,,2")));
}

}  // namespace
}  // namespace devserver
