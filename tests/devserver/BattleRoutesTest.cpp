// The stand-in server's raids, visits and replays on their own, without
// HTTP: the opponent and its snapshot, the checks of a raid's start and end,
// the stored replay, and the decoder of the uploaded replay.

#include "devserver/BattleRoutes.h"
#include "devserver/RaidResult.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <string>

#include "devserver/AccountRoutes.h"
#include "devserver/BaseRoutes.h"
#include "devserver/DevServer.h"
#include "devserver/FormFields.h"
#include "devserver/VillageRoutes.h"
#include "devserver/support/ReplayUpload.h"
#include "devserver/support/ReplyText.h"

namespace devserver {
namespace {

using testing::parse;
using testing::succeeded;

// Calls the answer functions directly on three in-memory books. The battle book carries a raid
// from one request to the next, so the tests keep the order setup, start, finish, replay.
// GoogleTest builds a new fixture for each test, so no raid or loot leaks from one into another.
class BattleRoutesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Gives the office a money storage of 2000 at level 1, which is the ceiling the settling
        // test counts on for the raider's money.
        bases.table = parseStructureTable(R"({"office": {"upgrades": {"1": {"fundStorage": 2000}}}})");
        // The order of creation matters: the accounts become player1, player2 and player3, and the
        // tests use 2 and 3 as the enemy ids of Rival and Other.
        for (const char* name : {"Attacker", "Rival", "Other"}) {
            Account& account = accounts.createAccount();
            account.name = name;
            bases.account(account.username);
        }
        // player2 ("Rival") has a second building.
        BaseAccount& rival = bases.account("player2");
        // Taking the id with ++ also moves the base's counter on, so a later building can't get
        // the same id.
        rival.buildings.push_back({rival.nextStructureId++, "turret", 1, 5, 6});
    }

    static DevRequest request(const std::string& body) {
        DevRequest r;
        r.body = body;
        r.form = FormFields::parse(r.body);
        return r;
    }
    std::string setup(const std::string& user = "player1") {
        return answerSetupForAttack(accounts, bases, battles,
                                    request("ns=UserManager&m=setupHomeForAttack&u=" + user), 0);
    }
    // The result text is pasted in as it stands, so it must be empty or begin with "&". The replay
    // isn't escaped either, so it must hold no character that has a meaning in a form.
    std::string finish(int enemyId, const std::string& replay, const std::string& user = "player1",
                       const std::string& result = "") {
        return answerFinishAttack(
            accounts, bases, battles,
            request("ns=AttackManager&m=finishAttack&enemyId=" + std::to_string(enemyId) + result +
                    "&replayInfo=" + replay + "&u=" + user),
            0);
    }

    AccountBook accounts;
    BaseBook bases;
    BattleBook battles;
};

TEST_F(BattleRoutesTest, TheSetupIsASnapshotOfAnotherAccountAndNextMovesOn) {
    const rapidjson::Document first = parse(setup());
    ASSERT_TRUE(first["success"].GetBool());
    EXPECT_EQ(first["victim"]["enemyId"].GetInt(), 2);
    EXPECT_STREQ(first["victim"]["name"].GetString(), "Rival");
    EXPECT_EQ(first["structures"]["structures"].Size(), 2u);
    EXPECT_TRUE(first["units"]["units"].IsArray());
    EXPECT_TRUE(first["weapons"]["weapons"].IsArray());
    // Each setup picks anew. For player1 the picks run 2, 3, 2: after the last account the search
    // wraps round and passes over the raider's own id 1.
    EXPECT_EQ(parse(setup())["victim"]["enemyId"].GetInt(), 3);
    EXPECT_EQ(parse(setup())["victim"]["enemyId"].GetInt(), 2);

    // Separate books with the raider as the only account: with nobody else to pick, the setup has
    // to fail instead of offering the player's own base.
    AccountBook alone;
    BaseBook oneBase;
    alone.createAccount();
    oneBase.account("player1");
    EXPECT_FALSE(succeeded(answerSetupForAttack(
        alone, oneBase, battles, request("ns=UserManager&m=setupHomeForAttack&u=player1"), 0)));
}

TEST_F(BattleRoutesTest, ARaidStartsOnceOnItsEnemyAndItsReplayIsKeptWithTheSnapshot) {
    // The raw reply is kept so that the end of the test can compare it with the replay. This setup
    // also makes player2 the opponent that the start has to name.
    const std::string snapshot = setup();
    auto start = [this](int enemyId) {
        return answerStartAttack(
            battles,
            request("ns=AttackManager&m=startAttack&enemyId=" + std::to_string(enemyId) + "&u=player1"));
    };
    EXPECT_FALSE(succeeded(finish(2, "W10.")));  // not started
    // A start against anyone but the opponent from the setup is refused, and the refusal leaves
    // the setup usable: the next start, on 2, succeeds.
    EXPECT_FALSE(succeeded(start(3)));
    EXPECT_TRUE(succeeded(start(2)));
    EXPECT_FALSE(succeeded(start(2)));
    // Neither a wrong enemy nor an unreadable replay ends the raid. It stays open, which is why
    // the proper finish below still goes through.
    EXPECT_FALSE(succeeded(finish(3, "W10.")));
    EXPECT_FALSE(succeeded(finish(2, "not*base64")));
    // [{"e":"4","t":"3","dt":"0"}]
    const std::string replay = "W3siZSI6IjQiLCJ0IjoiMyIsImR0IjoiMCJ9XQ..";
    // No result fields are sent here, so this also shows that a finish without them is accepted.
    const rapidjson::Document done = parse(finish(2, replay));
    ASSERT_TRUE(done["success"].GetBool());
    const int logId = done["logId"].GetInt();
    // Finishing closes the raid. If the same finish could be repeated, its loot and respect would
    // be settled again.
    EXPECT_FALSE(succeeded(finish(2, replay)));  // the raid is over

    // Even after the victim's base changed, the replay shows the base fought on.
    bases.account("player2").buildings.clear();
    // The replay is answered from the battle book alone, with no access to the bases. What it
    // shows must therefore have been stored with the raid.
    auto replayOf = [this, logId](const std::string& user) {
        return answerSetupForReplay(
            battles,
            request("ns=UserManager&m=setupHomeForReplay&logid=" + std::to_string(logId) + "&u=" + user));
    };
    const rapidjson::Document watched = parse(replayOf("player1"));
    ASSERT_TRUE(watched["success"].GetBool());
    EXPECT_EQ(watched["structures"]["structures"].Size(), 2u);
    ASSERT_TRUE(watched["replayInfo"].IsArray());
    EXPECT_STREQ(watched["replayInfo"][0]["e"].GetString(), "4");
    // Both sides of the raid may watch it; player3 took no part and is refused.
    EXPECT_TRUE(succeeded(replayOf("player2")));
    EXPECT_FALSE(succeeded(replayOf("player3")));
    // Compares the whole structures value, not just the count, so a building changed between setup
    // and replay would show up as well.
    EXPECT_EQ(parse(snapshot)["structures"], watched["structures"]);
}

TEST_F(BattleRoutesTest, AVisitShowsTheBaseOfThatPlayerWithoutAnArmy) {
    const rapidjson::Document visit = parse(answerSetupForVisit(
        accounts, bases, request("ns=UserManager&m=setupHomeForVisit&id=2&u=player1"), 0));
    ASSERT_TRUE(visit["success"].GetBool());
    EXPECT_STREQ(visit["victim"]["name"].GetString(), "Rival");
    EXPECT_FALSE(visit.HasMember("units"));
    // An id that no account has and an id that isn't a number both give a failed reply.
    EXPECT_FALSE(succeeded(answerSetupForVisit(
        accounts, bases, request("ns=UserManager&m=setupHomeForVisit&id=99&u=player1"), 0)));
    EXPECT_FALSE(succeeded(answerSetupForVisit(
        accounts, bases, request("ns=UserManager&m=setupHomeForVisit&id=x&u=player1"), 0)));
}

// What the client reports, what the server credits.
struct SettleCase {
    // Becomes the suffix of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    // Form fields passed on to finish() unescaped, each beginning with "&".
    const char* result;
    // Whether the replay deploys a soldier of the raider's army.
    bool armyDeployed;
    int stars;
    int percent;
    // The amount that really changes hands, after the report has been limited to what the victim
    // owns.
    int money;
    int oil;
    // The raider's change, negative after a loss; the victim's respect moves by the same amount
    // the other way.
    int respect;
};

// The fixture already derives from ::testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class FinishSettlesTest : public BattleRoutesTest, public ::testing::WithParamInterface<SettleCase> {};

// Plays one whole raid per case. The funds are set before the setup, whose snapshot reports them,
// and the two references are read again after the finish to see what was booked. For a win with
// 300 money and 8 respect the victim goes from 800 to 500 and from 40 to 32, and the raider's
// respect from 50 to 58.
TEST_P(FinishSettlesTest, TheResultIsCheckedCreditedAndLoggedOnBothSides) {
    const SettleCase& c = GetParam();
    BaseAccount& raider = bases.account("player1");
    raider.units.push_back(BaseUnit{41, "male", "Rocco", 2});
    raider.money = 100;
    raider.respect = 50;
    BaseAccount& victim = bases.account("player2");
    victim.money = 800;
    victim.oil = 600;
    victim.respect = 40;
    const rapidjson::Document snapshot = parse(setup());
    ASSERT_EQ(snapshot["funds"]["funds"].GetInt(), 800);
    ASSERT_TRUE(
        succeeded(answerStartAttack(battles, request("ns=AttackManager&m=startAttack&enemyId=2&u=player1"))));
    // 41 is the id of the soldier given to the raider above; 99 belongs to no unit of that army.
    const std::string deployed = c.armyDeployed ? "41" : "99";
    const std::string replay =
        testsupport::replayUpload(R"([{"e":"2","t":"120","u":")" + deployed +
                                  R"(","p":"3,20","dt":"0.0166667"},{"e":"4","t":"400","dt":"0.0166667"}])");
    const rapidjson::Document reply = parse(finish(2, replay, "player1", c.result));
    ASSERT_TRUE(reply["success"].GetBool());
    EXPECT_EQ(reply["stars"].GetInt(), c.stars);
    EXPECT_EQ(reply["destructionPercent"].GetInt(), c.percent);
    EXPECT_EQ(reply["moneyGained"].GetInt(), c.money);
    EXPECT_EQ(reply["oilGained"].GetInt(), c.oil);
    EXPECT_EQ(reply["respect"].GetInt(), c.respect);

    // The office alone holds 2000: the raider's money stays within it.
    EXPECT_EQ(raider.money, std::min(2000, 100 + c.money));
    EXPECT_EQ(victim.money, 800 - c.money);
    EXPECT_EQ(victim.oil, 600 - c.oil);
    EXPECT_EQ(raider.respect, 50 + c.respect);
    EXPECT_EQ(victim.respect, 40 - c.respect);

    // Each side sees the raid in its log, with the replay.
    const rapidjson::Document raiderHome = parse(answerSetupHome(bases, "player1", 0));
    const rapidjson::Document victimHome = parse(answerSetupHome(bases, "player2", 0));
    // An ASSERT, because the entries at index 0 are read below and an empty log would make that
    // access invalid.
    ASSERT_EQ(raiderHome["attacksLog"]["log"].Size(), 1u);
    ASSERT_EQ(victimHome["defendsLog"]["log"].Size(), 1u);
    EXPECT_TRUE(victimHome["attacksLog"]["log"].Empty());
    const rapidjson::Value& defense = victimHome["defendsLog"]["log"][0];
    // The log entry carries the id returned by the finish, so the victim can ask for the replay of
    // this very raid.
    EXPECT_EQ(defense["logId"].GetInt(), reply["logId"].GetInt());
    EXPECT_STREQ(defense["enemy"].GetString(), "Attacker");
    EXPECT_EQ(defense["fund"].GetInt(), c.money);
    EXPECT_EQ(defense["stars"].GetInt(), c.stars);
    EXPECT_TRUE(defense["has_replay"].GetBool());
    EXPECT_TRUE(defense["new"].GetBool());
    EXPECT_TRUE(defense["has_revenge"].GetBool()) << "a plain raid's defense may be avenged";
    // Rocco carries no weapon of his own: a pistol, when he fought at all.
    const char* weapons = c.armyDeployed ? "pistol-1-male" : "";
    EXPECT_STREQ(defense["weapons"].GetString(), weapons);
    EXPECT_STREQ(raiderHome["attacksLog"]["log"][0]["weapons"].GetString(), weapons);
    EXPECT_STREQ(raiderHome["attacksLog"]["log"][0]["enemy"].GetString(), "Rival");
}

// Fractions are cut off, not rounded: 80.5 gives 80, and 49.99 gives 49 and stays a loss without
// stars. Loot is held between zero and the victim's funds, so 5000 becomes 800 and -7 becomes 0. A
// percentage above 100 or one that isn't a number counts as 0, as does a claimed 100 when the
// replay deploys none of the raider's soldiers. Each loss costs 6 respect and brings no loot.
INSTANTIATE_TEST_SUITE_P(
    Cases, FinishSettlesTest,
    ::testing::Values(
        SettleCase{"AWinAsReported", "&destructionPercent=80.5&moneyGained=300&oilGained=200", true, 2, 80,
                   300, 200, 8},
        SettleCase{"LootHeldToThePools", "&destructionPercent=100&moneyGained=5000&oilGained=-7", true, 3,
                   100, 800, 0, 12},
        SettleCase{"ALossTakesNothing", "&destructionPercent=49.99&moneyGained=300&oilGained=200", true, 0,
                   49, 0, 0, -6},
        SettleCase{"AboveAHundredIsALoss", "&destructionPercent=250&moneyGained=300", true, 0, 0, 0, 0, -6},
        SettleCase{"NotANumberIsALoss", "&destructionPercent=nan&moneyGained=300", true, 0, 0, 0, 0, -6},
        SettleCase{"NoSoldierOfTheArmyDestroysNothing", "&destructionPercent=100&moneyGained=300", false, 0,
                   0, 0, 0, -6}),
    [](const ::testing::TestParamInfo<SettleCase>& info) { return std::string(info.param.name); });

struct UploadCase {
    const char* upload;
    bool accepted;
    const char* json;
};

class UploadedReplayTest : public ::testing::TestWithParam<UploadCase> {};

TEST_P(UploadedReplayTest, DecodesOnlyAListOfObjects) {
    std::string json, why;
    // The decoder's reason is printed on a mismatch. The JSON is compared only for accepted
    // uploads, so the cases promise nothing about its content after a refusal.
    EXPECT_EQ(decodeUploadedReplay(GetParam().upload, json, why), GetParam().accepted) << why;
    if (GetParam().accepted) EXPECT_EQ(json, GetParam().json);
}

// The dot stands where base64 normally has "=", and may be left out: "W10." and "W10" both give
// []. Text after the padding is refused, and so is an empty upload. The last two decode properly
// but have the wrong shape: "e30." is {}, an object, and "WzFd" is [1], a list whose item is no
// object.
INSTANTIATE_TEST_SUITE_P(Uploads, UploadedReplayTest,
                         ::testing::Values(UploadCase{"W10.", true, "[]"}, UploadCase{"W10", true, "[]"},
                                           UploadCase{"W3t9XQ..", true, "[{}]"},
                                           UploadCase{"W10.x", false, ""}, UploadCase{"W1+0", false, ""},
                                           UploadCase{"", false, ""}, UploadCase{"e30.", false, ""},
                                           UploadCase{"WzFd", false, ""}));

TEST(UploadedReplayLimitsTest, TooLongOrTooManyEventsAreRefused) {
    std::string json, why;
    EXPECT_FALSE(decodeUploadedReplay(std::string(kMaxReplayUploadBytes + 4, 'A'), json, why));
    std::string list = "[";
    // The <= makes one object more than the limit, with a comma before each but the first.
    for (std::size_t i = 0; i <= kMaxReplayEvents; ++i) list += i ? ",{}" : "{}";
    list += "]";
    const std::string encoded = testsupport::replayUpload(list);
    EXPECT_FALSE(decodeUploadedReplay(encoded, json, why));
    // The reason is checked too, since a refusal for the upload's length would otherwise pass as
    // the event limit at work.
    EXPECT_EQ(why, "the replay has too many events");
}

// Weapon ids are looked up in the snapshot's weapons list, and each result joins the type, a 1 and
// the soldier's gender. In the first case Ana gives a rifle and a pistol, Bo's two deployments
// give one rifle, and Cy falls back to a pistol. Id 77 adds nothing. The names come out sorted and
// without duplicates.
TEST(RaidFactsTest, TheWeaponsUsedAreWhatTheDeployedSoldiersCarried) {
    // Ana (female) carries a rifle and a pistol, Bo (male) a rifle, Cy
    // (male) nothing of his own, Di (female) stays out of the fight; Bo is
    // deployed twice; 77 is no soldier of the army.
    const std::string snapshot =
        R"({"weapons": {"weapons": [{"id": 1, "type": "rifle"}, {"id": 2, "type": "pistol"},
                                                            {"id": 3, "type": "rifle"}]},
        "units": {"units": [{"id": 10, "type": "female", "weapons": [1, 2]}, {"id": 11, "type": "male", "weapons": [3]},
                            {"id": 12, "type": "male", "weapons": []}, {"id": 13, "type": "female", "weapons": [1]}]}})";
    const auto deploy = [](std::initializer_list<int> ids) {
        std::string list = "[";
        // A list longer than its opening bracket already has an event, so a comma is due. Ids are
        // written as strings: deploy({11}) gives [{"e":"2","u":"11"},{"e":"4"}].
        for (int id : ids)
            list +=
                std::string(list.size() > 1 ? "," : "") + R"({"e":"2","u":")" + std::to_string(id) + R"("})";
        return list + R"(,{"e":"4"}])";
    };
    const struct {
        std::string replay;
        const char* weapons;
    } cases[] = {
        {deploy({10, 11, 11, 12, 77}), "pistol-1-female,pistol-1-male,rifle-1-female,rifle-1-male"},
        {deploy({11}), "rifle-1-male"},
        {deploy({}), ""},
        {"not a list", ""},
    };
    for (const auto& c : cases) {
        // Fresh facts for each case, so weapons from an earlier replay can't carry over.
        RaidFacts facts;
        // Reading must succeed even for the replay that is not a list: that one counts as no
        // weapons used, not as an error.
        ASSERT_TRUE(readRaidFacts(snapshot, c.replay, facts));
        EXPECT_EQ(facts.weaponsUsed, c.weapons) << c.replay;
    }
}

}  // namespace
}  // namespace devserver
