// The stand-in server's raids, visits and replays on their own, without
// HTTP: the opponent and its snapshot, the checks of a raid's start and end,
// the stored replay, and the decoder of the uploaded replay.

#include "devserver/BattleRoutes.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>

#include "devserver/AccountRoutes.h"
#include "devserver/BaseRoutes.h"
#include "devserver/DevServer.h"
#include "devserver/FormFields.h"

namespace devserver {
namespace {

rapidjson::Document parse(const std::string& text) {
    rapidjson::Document doc;
    doc.Parse(text.c_str());
    return doc;
}

bool succeeded(const std::string& text) {
    const rapidjson::Document reply = parse(text);
    return reply.IsObject() && reply.HasMember("success") && reply["success"].IsBool() &&
           reply["success"].GetBool();
}

class BattleRoutesTest : public ::testing::Test {
protected:
    void SetUp() override {
        bases.table = parseStructureTable(R"({"office": {"upgrades": {"1": {"fundStorage": 2000}}}})");
        for (const char* name : {"Attacker", "Rival", "Other"}) {
            Account& account = accounts.createAccount();
            account.name = name;
            bases.account(account.username);
        }
        // player2 ("Rival") has a second building.
        BaseAccount& rival = bases.account("player2");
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
    std::string finish(int enemyId, const std::string& replay, const std::string& user = "player1",
                       const std::string& result = "") {
        return answerFinishAttack(accounts, bases, battles,
                                  request("ns=AttackManager&m=finishAttack&enemyId=" + std::to_string(enemyId) +
                                          result + "&replayInfo=" + replay + "&u=" + user),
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
    EXPECT_EQ(parse(setup())["victim"]["enemyId"].GetInt(), 3);
    EXPECT_EQ(parse(setup())["victim"]["enemyId"].GetInt(), 2);

    AccountBook alone;
    BaseBook oneBase;
    alone.createAccount();
    oneBase.account("player1");
    EXPECT_FALSE(succeeded(answerSetupForAttack(
        alone, oneBase, battles, request("ns=UserManager&m=setupHomeForAttack&u=player1"), 0)));
}

TEST_F(BattleRoutesTest, ARaidStartsOnceOnItsEnemyAndItsReplayIsKeptWithTheSnapshot) {
    const std::string snapshot = setup();
    auto start = [this](int enemyId) {
        return answerStartAttack(
            battles,
            request("ns=AttackManager&m=startAttack&enemyId=" + std::to_string(enemyId) + "&u=player1"));
    };
    EXPECT_FALSE(succeeded(finish(2, "W10.")));  // not started
    EXPECT_FALSE(succeeded(start(3)));
    EXPECT_TRUE(succeeded(start(2)));
    EXPECT_FALSE(succeeded(start(2)));
    EXPECT_FALSE(succeeded(finish(3, "W10.")));
    EXPECT_FALSE(succeeded(finish(2, "not*base64")));
    // [{"e":"4","t":"3","dt":"0"}]
    const std::string replay = "W3siZSI6IjQiLCJ0IjoiMyIsImR0IjoiMCJ9XQ..";
    const rapidjson::Document done = parse(finish(2, replay));
    ASSERT_TRUE(done["success"].GetBool());
    const int logId = done["logId"].GetInt();
    EXPECT_FALSE(succeeded(finish(2, replay)));  // the raid is over

    // Even after the victim's base changed, the replay shows the base fought on.
    bases.account("player2").buildings.clear();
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
    EXPECT_TRUE(succeeded(replayOf("player2")));
    EXPECT_FALSE(succeeded(replayOf("player3")));
    EXPECT_EQ(parse(snapshot)["structures"], watched["structures"]);
}

TEST_F(BattleRoutesTest, AVisitShowsTheBaseOfThatPlayerWithoutAnArmy) {
    const rapidjson::Document visit = parse(answerSetupForVisit(
        accounts, bases, request("ns=UserManager&m=setupHomeForVisit&id=2&u=player1"), 0));
    ASSERT_TRUE(visit["success"].GetBool());
    EXPECT_STREQ(visit["victim"]["name"].GetString(), "Rival");
    EXPECT_FALSE(visit.HasMember("units"));
    EXPECT_FALSE(succeeded(answerSetupForVisit(
        accounts, bases, request("ns=UserManager&m=setupHomeForVisit&id=99&u=player1"), 0)));
    EXPECT_FALSE(succeeded(answerSetupForVisit(
        accounts, bases, request("ns=UserManager&m=setupHomeForVisit&id=x&u=player1"), 0)));
}

struct UploadCase {
    const char* upload;
    bool accepted;
    const char* json;
};

class UploadedReplayTest : public ::testing::TestWithParam<UploadCase> {};

TEST_P(UploadedReplayTest, DecodesOnlyAListOfObjects) {
    std::string json, why;
    EXPECT_EQ(decodeUploadedReplay(GetParam().upload, json, why), GetParam().accepted) << why;
    if (GetParam().accepted) EXPECT_EQ(json, GetParam().json);
}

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
    for (std::size_t i = 0; i <= kMaxReplayEvents; ++i) list += i ? ",{}" : "{}";
    list += "]";
    // base64url of the list, written here by hand.
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string encoded;
    unsigned buffer = 0;
    int bits = 0;
    for (unsigned char c : list) {
        buffer = (buffer << 8) | c;
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            encoded += alphabet[(buffer >> bits) & 63];
        }
    }
    if (bits > 0) encoded += alphabet[(buffer << (6 - bits)) & 63];
    EXPECT_FALSE(decodeUploadedReplay(encoded, json, why));
    EXPECT_EQ(why, "the replay has too many events");
}

}  // namespace
}  // namespace devserver
