// The stand-in server's logs and profiles on their own, without HTTP: a raid
// one account makes on another reaches both logs and its replay, a profile
// counts what really happened, and a private message passes the server's
// checks before it reaches the other account's messages.

#include "devserver/LogRoutes.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>

#include "devserver/AccountRoutes.h"
#include "devserver/BaseRoutes.h"
#include "devserver/DevServer.h"
#include "devserver/FormFields.h"
#include "devserver/VillageRoutes.h"
#include "devserver/support/ReplayUpload.h"
#include "engine/Clock.h"

namespace devserver {
namespace {

// Exercises the log, profile and message handlers by direct calls on a DevServer that is never
// started, with the clock held still. SetUp enters two accounts; requests then go through
// answerLogAs as one user or the other, and homeOf reads back a home record with that user's logs
// merged in. All state lives in the server, so what Amir does can be checked from Sara's side. A
// raid needs three requests in order: setupHomeForAttack, startAttack, finishAttack.
rapidjson::Document parse(const std::string& text) {
    rapidjson::Document doc;
    doc.Parse(text.c_str());
    return doc;
}

class LogRoutesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A clock set by hand makes times exact: the raid's log entry must carry this very number.
        // The setting is global, so TearDown has to give the system clock back to later tests.
        eng::Clock::setManual(2'000'000);
        auto state = server.lockState();
        const struct {
            const char* user;
            const char* name;
            int id;
        } people[] = {{"amir", "Amir", 21}, {"sara", "Sara", 22}};
        // Each user needs an entry in both books under the same username: the AccountBook holds
        // the name and id, while asking the BaseBook for an account is enough to create its base.
        for (const auto& person : people) {
            Account account;
            account.username = person.user;
            account.name = person.name;
            account.userId = person.id;
            state.get<AccountBook>().accounts[person.user] = account;
            state.get<BaseBook>().account(person.user);
        }
    }
    void TearDown() override { eng::Clock::useSystem(); }

    rapidjson::Document as(const std::string& user, const std::string& body) {
        return parse(answerLogAs(server, user, body));
    }

    // Amir raids Sara (his only opponent) with his starting soldier.
    int raid(const std::string& percent) {
        // The set-up comes first because its reply lists the raider's units, and the first unit's
        // id is needed for the loss report and the replay sent at the end.
        rapidjson::Document setup = as("amir", "ns=UserManager&m=setupHomeForAttack");
        EXPECT_EQ(setup["victim"]["enemyId"].GetInt(), 22);
        const int soldier = setup["units"]["units"][0]["id"].GetInt();
        EXPECT_TRUE(as("amir", "ns=AttackManager&m=startAttack&enemyId=22")["success"].GetBool());
        // unitsStats joins the unit id and a number with a dash, so soldier 1 would be sent as
        // 1-40. The percentage is passed as text so that a test can send a fraction.
        rapidjson::Document finished =
            as("amir",
               "ns=AttackManager&m=finishAttack&enemyId=22&destructionPercent=" + percent +
                   "&moneyGained=120&oilGained=30&unitsStats=" + std::to_string(soldier) +
                   "-40&replayInfo=" + testsupport::replayUpload(testsupport::oneSoldierReplay(soldier)));
        // Kept so that the test can rebuild the same replay from this id and compare it with what
        // the server returns.
        lastSoldier = soldier;
        EXPECT_TRUE(finished["success"].GetBool());
        return finished["logId"].GetInt();
    }

    // Works in two steps on one state: the plain record is made as text from the base book, then
    // withLogs adds the logs to that text.
    rapidjson::Document homeOf(const std::string& user) {
        auto state = server.lockState();
        const std::string record =
            answerSetupHome(state.get<BaseBook>(), user, eng::Clock::nowSecondsPrecise());
        return parse(withLogs(record, state, user, eng::Clock::nowSeconds()));
    }

    DevServer server;
    int lastSoldier = 0;
};

TEST_F(LogRoutesTest, ARaidReachesBothLogsAndItsVictimCanReplayIt) {
    const int logId = raid("80.5");

    rapidjson::Document victim = homeOf("sara");
    ASSERT_EQ(victim["defendsLog"]["log"].Size(), 1u);
    const rapidjson::Value& defense = victim["defendsLog"]["log"][0];
    EXPECT_EQ(defense["logId"].GetInt(), logId);
    EXPECT_EQ(defense["enemy_id"].GetInt(), 21);
    EXPECT_STREQ(defense["enemy"].GetString(), "Amir");
    EXPECT_EQ(defense["stars"].GetInt(), 2);
    // The raid reported 80.5 percent; the log entry carries it as the whole number 80.
    EXPECT_EQ(defense["destruction"].GetInt(), 80);
    EXPECT_EQ(defense["fund"].GetInt(), 120);
    EXPECT_EQ(defense["oil"].GetInt(), 30);
    EXPECT_EQ(defense["respect"].GetInt(), 8);
    EXPECT_EQ(defense["timestamp"].GetInt64(), 2'000'000);
    EXPECT_TRUE(defense["has_replay"].GetBool());
    EXPECT_TRUE(defense["new"].GetBool());
    EXPECT_TRUE(victim["attacksLog"]["log"].Empty());

    rapidjson::Document attacker = homeOf("amir");
    ASSERT_EQ(attacker["attacksLog"]["log"].Size(), 1u);
    EXPECT_STREQ(attacker["attacksLog"]["log"][0]["enemy"].GetString(), "Sara");
    // An attack entry leaves this member out altogether, so a reader must test for its presence
    // rather than its value.
    EXPECT_FALSE(attacker["attacksLog"]["log"][0].HasMember("has_revenge"));

    // The victim's replay is the raid as it was uploaded.
    rapidjson::Document replay =
        as("sara", "ns=UserManager&m=setupHomeForReplay&logid=" + std::to_string(logId));
    ASSERT_TRUE(replay["success"].GetBool());
    // Both sides are compared as parsed JSON, so spacing and the order of members make no
    // difference.
    EXPECT_EQ(replay["replayInfo"], parse(testsupport::oneSoldierReplay(lastSoldier)));
}

TEST_F(LogRoutesTest, AProfileCountsTheRaidsAndTheTroops) {
    // One raid at 100 percent and one at 10 give each side a single success: the first is Amir's
    // one attack won, the second is Sara's one defense won.
    raid("100");
    raid("10");
    rapidjson::Document amir = as("sara", "ns=UserManager&m=getProfile&userId=21");
    ASSERT_TRUE(amir["success"].GetBool());
    EXPECT_STREQ(amir["name"].GetString(), "Amir");
    EXPECT_EQ(amir["attacks_won"].GetInt(), 1);
    EXPECT_EQ(amir["defenses_won"].GetInt(), 0);
    ASSERT_EQ(amir["available_troops"].Size(), 1u);
    EXPECT_STREQ(amir["available_troops"][0].GetString(), "mpistol");
    EXPECT_TRUE(amir["achievements"].IsObject());
    EXPECT_TRUE(amir["challenges"].IsObject());
    EXPECT_EQ(as("amir", "ns=UserManager&m=getProfile&userId=22")["defenses_won"].GetInt(), 1);
    // No account has id 99, so the request is refused instead of answered with an empty profile.
    EXPECT_FALSE(as("amir", "ns=UserManager&m=getProfile&userId=99")["success"].GetBool());
}

TEST_F(LogRoutesTest, APrivateMessagePassesTheServersChecks) {
    // Writes the level straight into the stored base, so the office condition can be tested
    // without running upgrades.
    auto officeOf = [this](const std::string& user, int level) {
        auto state = server.lockState();
        for (BaseBuilding& building : state.get<BaseBook>().account(user).buildings)
            if (building.type == "office") building.level = level;
    };
    // The text must be form-encoded: a bare & in it would end the msg field early and cut the
    // message short.
    auto send = [this](const std::string& text, int userId = 22) {
        return as("amir", "ns=UserManager&m=sendPrivateMessage&userId=" + std::to_string(userId) +
                              "&msg=" + formEncode(text));
    };
    officeOf("amir", 4);
    EXPECT_FALSE(send("hello there, Sara")["done"].GetBool());
    officeOf("amir", 5);
    // This is 13 characters long but only 5 without the outer spaces, so padding does not lift a
    // short text over the minimum.
    EXPECT_FALSE(send("   hello     ")["done"].GetBool());
    EXPECT_FALSE(send(std::string(kMaxPrivateMessageBytes + 1, 'x'))["done"].GetBool());
    // Id 21 is the sender's own. This refusal is read from success, whereas the earlier ones are
    // read from done.
    EXPECT_FALSE(send("hello there, me", 21)["success"].GetBool());
    ASSERT_TRUE(send("  hello there, Sara & co  ")["done"].GetBool());

    const rapidjson::Document home = homeOf("sara");
    const rapidjson::Value& messages = home["messages"]["log"];
    // A home can already hold other messages, such as a welcome, so the new one is looked for at
    // the end of the list.
    const rapidjson::Value& last = messages[messages.Size() - 1];
    EXPECT_STREQ(last["type"].GetString(), "user");
    EXPECT_STREQ(last["msg"].GetString(), "hello there, Sara & co");
    EXPECT_STREQ(last["sender"].GetString(), "Amir");
    EXPECT_EQ(last["senderid"].GetInt(), 21);
}

}  // namespace
}  // namespace devserver
