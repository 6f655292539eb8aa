// The stand-in server's home record on its own, without HTTP: a new account's
// home, the funds and capacities it reports, the buildings and running jobs
// it lists, and the members the game's reader expects to find.

#include "devserver/VillageRoutes.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>

#include "devserver/BaseRoutes.h"
#include "devserver/DevServer.h"
#include "devserver/FormFields.h"

namespace devserver {
namespace {

// Checks the home record that answerSetupHome builds from a BaseBook for a given user and time. A
// test changes the account in the book where it needs to, asks for the home and reads the parsed
// answer. Asking is more than reading: it creates the account of a new user and settles jobs that
// are due at the given time, so the order of calls and the times matter. This small table supplies
// the storage and upgrade numbers, so the expected sums can be worked out by hand.
constexpr const char* kTable = R"({
  "office": {"maxLevel": 3, "upgrades": {
     "1": {"fundStorage": 2000, "oilStorage": 1500},
     "2": {"cost": 1000, "time": 600, "office_level": 1, "fundStorage": 4000, "oilStorage": 2500}}},
  "bank": {"maxLevel": 1, "upgrades": {"1": {"fundStorage": 5000}}}
})";

// A text that does not parse leaves the document null, which the IsObject check in the first test
// would catch.
rapidjson::Document parse(const std::string& text) {
    rapidjson::Document doc;
    doc.Parse(text.c_str());
    return doc;
}

class VillageRoutesTest : public ::testing::Test {
protected:
    void SetUp() override {
        book.table = parseStructureTable(kTable);
        // Stopping here keeps a broken table from showing up as puzzling failures in the tests,
        // since gtest skips the test body after a fatal failure in SetUp.
        ASSERT_TRUE(book.table);
    }

    // Time is passed in as seconds instead of being read from a clock, so a test moves it by
    // choosing a number. The default of 1000 is also when the jobs in these tests start.
    rapidjson::Document home(const std::string& user = "amir", double now = 1000) {
        return parse(answerSetupHome(book, user, now));
    }

    BaseBook book;
};

TEST_F(VillageRoutesTest, ANewAccountsHomeIsTheStartingOfficeAndFunds) {
    rapidjson::Document record = home();
    ASSERT_TRUE(record.IsObject());
    ASSERT_TRUE(record["success"].IsTrue());

    const rapidjson::Value& funds = record["funds"];
    EXPECT_EQ(funds["funds"].GetInt(), BaseAccount::kStartMoney);
    EXPECT_EQ(funds["oil"].GetInt(), BaseAccount::kStartOil);
    EXPECT_EQ(funds["gems"].GetInt(), BaseAccount::kStartGems);
    // Despite the similar names, total_storage is the capacity and total_funds the amount held. A
    // level 1 office gives room for 2000 money and 1500 oil in the table.
    EXPECT_EQ(funds["total_storage"].GetInt(), 2000);
    EXPECT_EQ(funds["total_oil_storage"].GetInt(), 1500);
    EXPECT_EQ(funds["total_funds"].GetInt(), BaseAccount::kStartMoney);
    EXPECT_EQ(funds["total_oil"].GetInt(), BaseAccount::kStartOil);

    const rapidjson::Value& buildings = record["structures"]["structures"];
    ASSERT_TRUE(buildings.IsArray());
    ASSERT_EQ(buildings.Size(), 1u);
    EXPECT_STREQ(buildings[0]["type"].GetString(), "office");
    EXPECT_EQ(buildings[0]["level"].GetInt(), 1);
    EXPECT_EQ(buildings[0]["id"].GetInt(), 1);
    EXPECT_TRUE(buildings[0]["loc_x"].IsInt());
    EXPECT_TRUE(buildings[0]["loc_y"].IsInt());
    // The account was never asked for before home ran, so this shows that answering the home
    // created it.
    EXPECT_TRUE(book.hasAccount("amir"));
}

TEST_F(VillageRoutesTest, EveryMemberTheReaderTakesIsThereWithItsKind) {
    rapidjson::Document record = home();
    // Each pair is an outer object and the array inside it. The inner name often differs from the
    // outer one, and hostpitalQueue is spelled as the record has it.
    const std::pair<const char*, const char*> lists[] = {
        {"attacksLog", "log"}, {"defendsLog", "log"},          {"duels", "duels"},
        {"messages", "log"},   {"structures", "structures"},   {"weapons", "weapons"},
        {"units", "units"},    {"hostpitalQueue", "healings"}, {"activeJobs", "jobs"},
    };
    for (const auto& [outer, inner] : lists) {
        SCOPED_TRACE(outer);
        ASSERT_TRUE(record.HasMember(outer));
        ASSERT_TRUE(record[outer].IsObject());
        ASSERT_TRUE(record[outer].HasMember(inner));
        EXPECT_TRUE(record[outer][inner].IsArray());
    }
    EXPECT_TRUE(record["tips"].IsArray());
    for (const char* counter : {"respect", "level", "fights_win"})
        EXPECT_TRUE(record["levelAndRespect"][counter].IsInt()) << counter;
    EXPECT_TRUE(record["lastSendTroopRequestTime"].IsInt());
    EXPECT_TRUE(record["achievements"]["achievements"].IsObject());
}

TEST_F(VillageRoutesTest, TheHomeShowsWhatTheAccountHasNowAndItsRunningJobs) {
    // This is a reference into the book, so the changes below are what the next home reports.
    BaseAccount& account = book.account("amir");
    account.money = 300;
    account.gems = 7;
    BaseBuilding bank;
    // Ids come from the account's own counter, so the bank cannot take the id 1 that the starting
    // office already has.
    bank.id = account.nextStructureId++;
    bank.type = "bank";
    bank.level = 1;
    bank.x = 12;
    bank.y = 14;
    account.buildings.push_back(bank);
    // The job works on structure 1, the office. It starts at 1000 and lasts 600 seconds, so it is
    // due at 1600.
    BaseJob upgrade;
    upgrade.jid = 41;
    upgrade.clientJid = 3;
    upgrade.structureId = 1;
    upgrade.op = "upgradeStatic";
    upgrade.startedAtSeconds = 1000;
    upgrade.totalSeconds = 600;
    account.jobs.push_back(upgrade);

    rapidjson::Document record = home("amir", 1100.5);
    EXPECT_EQ(record["funds"]["funds"].GetInt(), 300);
    EXPECT_EQ(record["funds"]["gems"].GetInt(), 7);
    // Capacities add up over the buildings: 2000 from the office at level 1 and 5000 from the
    // bank.
    EXPECT_EQ(record["funds"]["total_storage"].GetInt(), 7000);
    const rapidjson::Value& buildings = record["structures"]["structures"];
    ASSERT_EQ(buildings.Size(), 2u);
    EXPECT_STREQ(buildings[1]["type"].GetString(), "bank");
    EXPECT_EQ(buildings[1]["loc_x"].GetInt(), 12);
    EXPECT_EQ(buildings[1]["loc_y"].GetInt(), 14);

    const rapidjson::Value& jobs = record["activeJobs"]["jobs"];
    ASSERT_EQ(jobs.Size(), 1u);
    EXPECT_EQ(jobs[0]["total_seconds"].GetInt(), 600);
    // At 1100.5 there are 499.5 seconds left of the 600.
    EXPECT_EQ(jobs[0]["remaining_seconds"].GetInt(), 500) << "rounded up, never shown done too early";
    EXPECT_EQ(jobs[0]["structure_id"].GetInt(), 1);
    // A job on a building names that building as its own parent and leaves the unit and weapon ids
    // at 0.
    EXPECT_EQ(jobs[0]["parent_structure"].GetInt(), 1);
    EXPECT_EQ(jobs[0]["unit_id"].GetInt(), 0);
    EXPECT_EQ(jobs[0]["weapon_id"].GetInt(), 0);
    EXPECT_EQ(jobs[0]["client_jid"].GetInt(), 3);
    EXPECT_STREQ(jobs[0]["op"].GetString(), "upgradeStatic");
    // The server's job id travels as a string, while client_jid is a number.
    EXPECT_STREQ(jobs[0]["id"].GetString(), "41");

    // Once due, the job is settled before the home is answered.
    rapidjson::Document later = home("amir", 1601);
    // At 1601 the job is one second past due, so it has left the list and its effect shows: the
    // office is at level 2.
    EXPECT_EQ(later["activeJobs"]["jobs"].Size(), 0u);
    EXPECT_EQ(later["structures"]["structures"][0]["level"].GetInt(), 2);
}

TEST_F(VillageRoutesTest, ANewAccountsSoldierCarriesItsPistolAndAWelcomeWaits) {
    rapidjson::Document record = home();
    const rapidjson::Value& units = record["units"]["units"];
    ASSERT_EQ(units.Size(), 1u);
    const rapidjson::Value& soldier = units[0];
    EXPECT_STREQ(soldier["type"].GetString(), "male");
    EXPECT_EQ(soldier["level"].GetInt(), 1);
    for (const char* factor : {"health", "shootingAccuracy", "speed"})
        EXPECT_DOUBLE_EQ(soldier[factor].GetDouble(), 1.0) << factor;
    EXPECT_GT(soldier["currentHealth"].GetInt(), 0);
    const rapidjson::Value& weapons = record["weapons"]["weapons"];
    ASSERT_EQ(weapons.Size(), 1u);
    EXPECT_STREQ(weapons[0]["type"].GetString(), "pistol");
    ASSERT_EQ(soldier["weapons"].Size(), 1u);
    // A soldier lists its weapons by id only; the details are in the record's separate weapons
    // list, so the two ids must agree.
    EXPECT_EQ(soldier["weapons"][0].GetInt(), weapons[0]["id"].GetInt());

    const rapidjson::Value& messages = record["messages"]["log"];
    ASSERT_EQ(messages.Size(), 1u);
    EXPECT_TRUE(messages[0]["new"].IsTrue());
    EXPECT_STREQ(messages[0]["type"].GetString(), "system");
    EXPECT_GT(record["tips"].Size(), 0u);
}

TEST_F(VillageRoutesTest, TheGameTablesTravelAsTextThatParses) {
    rapidjson::Document record = home();
    for (const char* table : {"structuresInfo", "unitsInfo"}) {
        SCOPED_TRACE(table);
        // These tables are JSON held inside a JSON string, so they need a second parse after the
        // record's own.
        ASSERT_TRUE(record[table].IsString());
        rapidjson::Document parsed;
        parsed.Parse(record[table].GetString());
        EXPECT_TRUE(parsed.IsObject());
    }
    EXPECT_TRUE(record["weaponsInfo"].IsString());
}

TEST_F(VillageRoutesTest, UnitWeaponAndHealingStateIsShownAsTheAccountKeepsIt) {
    BaseAccount& account = book.account("amir");
    // The record reports this value under the name level, not as experience.
    account.experience = 1234;
    account.respect = 56;
    account.fightsWin = 7;
    account.lastTroopRequestTime = 1699999000;
    BaseBuilding gym;
    gym.id = account.nextStructureId++;
    gym.type = "gym";
    gym.level = 2;
    account.buildings.push_back(gym);
    BaseUnit recruit;
    recruit.id = account.nextUnitId++;
    recruit.type = "female";
    // The recruit stays at level 0 while its hire runs; finishing the job is what raises it to 1.
    recruit.level = 0;
    account.units.push_back(recruit);
    // A unit job sets unitId and parentStructure and leaves structureId alone, so structure_id is
    // expected as 0 below. It is due at 1000 + 300 = 1300.
    BaseJob hire;
    hire.jid = 42;
    hire.clientJid = 4;
    hire.unitId = recruit.id;
    hire.parentStructure = gym.id;
    hire.op = "buildUnitFinalize";
    hire.startedAtSeconds = 1000;
    hire.totalSeconds = 300;
    account.jobs.push_back(hire);
    BaseHealing healing;
    // No building with this id was added; the healing is listed from the account's own entry all
    // the same.
    healing.hospitalId = 9;
    healing.queue = {1, recruit.id};
    healing.endsAtSeconds = 1050.2;
    account.healings.push_back(healing);

    rapidjson::Document record = home("amir", 1000);
    EXPECT_EQ(record["levelAndRespect"]["level"].GetInt(), 1234);
    EXPECT_EQ(record["levelAndRespect"]["respect"].GetInt(), 56);
    EXPECT_EQ(record["levelAndRespect"]["fights_win"].GetInt(), 7);
    EXPECT_EQ(record["lastSendTroopRequestTime"].GetInt64(), 1699999000);
    const rapidjson::Value& jobs = record["activeJobs"]["jobs"];
    ASSERT_EQ(jobs.Size(), 1u);
    EXPECT_EQ(jobs[0]["structure_id"].GetInt(), 0);
    EXPECT_EQ(jobs[0]["unit_id"].GetInt(), recruit.id);
    EXPECT_EQ(jobs[0]["parent_structure"].GetInt(), gym.id) << "a unit job names the gym";
    const rapidjson::Value& healings = record["hostpitalQueue"]["healings"];
    ASSERT_EQ(healings.Size(), 1u);
    EXPECT_EQ(healings[0]["id"].GetInt(), 9);
    // The end at 1050.2 is 50.2 seconds away at time 1000, and the rest is rounded up to 51.
    EXPECT_EQ(healings[0]["remainingSeconds"].GetInt(), 51);
    EXPECT_EQ(healings[0]["queue"].Size(), 2u);

    // The hire ends on the server's clock: the recruit reaches level 1.
    rapidjson::Document later = home("amir", 1400);
    EXPECT_EQ(later["activeJobs"]["jobs"].Size(), 0u);
    // Index 1 is the recruit, because it was added after the starting soldier.
    EXPECT_EQ(later["units"]["units"][1]["level"].GetInt(), 1);
}

TEST_F(VillageRoutesTest, EachUserHasTheirOwnHome) {
    book.account("amir").money = 5;
    EXPECT_EQ(home("amir")["funds"]["funds"].GetInt(), 5);
    // Sara's account is created by this very request, so it has the starting money whatever was
    // done to Amir's.
    EXPECT_EQ(home("sara")["funds"]["funds"].GetInt(), BaseAccount::kStartMoney);
}

}  // namespace
}  // namespace devserver
