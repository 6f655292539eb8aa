// The stand-in server's war invitations, war logs and war replays on their
// own, without HTTP: who may start a war against whom, the logs as each
// gang reads them, and who may watch a war raid.

#include "devserver/WarLogRoutes.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>

#include "devserver/AccountRoutes.h"
#include "devserver/BaseRoutes.h"
#include "devserver/BattleRoutes.h"
#include "devserver/ChatRoutes.h"
#include "devserver/SharedState.h"
#include "devserver/WarRoutes.h"
#include "devserver/support/ArmedPlayers.h"
#include "devserver/support/ReplayUpload.h"
#include "devserver/support/ReplyText.h"

namespace devserver {
namespace {

// A replay that deploys every player's soldier, so any of them fought.
const std::string kRecord = testsupport::soldiersReplay({41, 42, 43, 44, 45});
// Built from kRecord, which works because variables at namespace scope in one source file are
// initialised from top to bottom; swapping the two would encode an empty string.
const std::string kReplay = testsupport::replayUpload(kRecord);

using testing::parse;
using testing::request;
using testing::succeeded;

// GoogleTest builds a new fixture for each test, so each starts with its own SharedState and the
// first war it creates has id 1.
class WarLogRoutesTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto lock = state.lock();
        // player1 leads gang 1 with player2; player3 leads gang 2 with
        // player4; player5 leads gang 3.
        testsupport::addArmedPlayers(lock, {"Ana", "Ben", "Cid", "Dee", "Eve"});
        ChatBook& chat = lock.get<ChatBook>();
        chat.gang(1).title = "Wolves";
        chat.gang(2).title = "Crows";
        chat.gang(3).title = "Eels";
        // The trailing true makes the player an admin of the gang; without it he is a plain
        // member. Gang 0 further down takes a player out of his gang.
        placeInGang(chat, "player1", 1, true);
        placeInGang(chat, "player2", 1);
        placeInGang(chat, "player3", 2, true);
        placeInGang(chat, "player4", 2);
        placeInGang(chat, "player5", 3, true);
        for (int gang : {1, 2, 3}) chat.gang(gang).warReady = true;
    }

    // The body starts with the method name, followed by its fields: "createWar&clanId=2" asked by
    // player1 becomes "ns=WarManager&m=createWar&clanId=2&u=player1". The time is passed in, so a
    // test can jump past the end of a war without waiting.
    std::string ask(const std::string& body, const std::string& user, double now = 1000) {
        auto lock = state.lock();
        const DevRequest r = request("ns=WarManager&m=" + body + "&u=" + user);
        // These four methods belong to the war log routes and the rest go to the war routes. A new
        // log method must be added here, or its request reaches the wrong answer function.
        if (r.m == "createWar" || r.m == "getWarsLog" || r.m == "getAttacksLog" ||
            r.m == "setupHomeForReplay")
            return answerWarLogRequest(lock, r, now);
        return answerWarRequest(lock, r, now);
    }
    // Stricter than succeeded(): a request can be answered with success true and still have done
    // false. Both fields are read unchecked, so use it on createWar replies.
    static bool done(const std::string& reply) {
        const rapidjson::Document d = parse(reply);
        return d.IsObject() && d["success"].GetBool() && d["done"].GetBool();
    }
    // A war raid of `attacker` on user `targetId`; its log id.
    int raid(const std::string& attacker, int targetId, int percent, double now = 1000) {
        // Runs the three requests of a raid in their order: set up the home, start, finish. It
        // returns a value, so it can't use ASSERT; a failed finish yields 0, which callers rule
        // out with a check of their own.
        const std::string enemy = "&enemyId=" + std::to_string(targetId);
        EXPECT_TRUE(succeeded(ask("setupHome&id=" + std::to_string(targetId), attacker, now)));
        EXPECT_TRUE(succeeded(ask("startAttack" + enemy, attacker, now)));
        const rapidjson::Document end =
            parse(ask("finishAttack" + enemy + "&destructionPercent=" + std::to_string(percent) +
                          "&moneyGained=0&oilGained=0&unitsStats=&replayInfo=" + kReplay,
                      attacker, now));
        return end.IsObject() && end.HasMember("logId") ? end["logId"].GetInt() : 0;
    }
    int warsOf(int gang) {
        auto lock = state.lock();
        int count = 0;
        // Counts a gang's wars on either side, without looking at the time, so finished wars count
        // too.
        for (const auto& [id, war] : lock.get<WarBook>().wars) count += war.involves(gang) ? 1 : 0;
        return count;
    }

    SharedState state;
};

TEST_F(WarLogRoutesTest, OnlyAGangAdminStartsAWarAgainstAReadyGangAtPeace) {
    {
        // The inner block gives the lock back before ask() takes it for itself.
        auto lock = state.lock();
        lock.get<ChatBook>().gang(3).warReady = false;
    }
    const struct {
        const char* user;
        const char* body;
        bool done;
        const char* why;
    } refusals[] = {
        {"player2", "createWar&clanId=2", false, "a member who is no admin"},
        {"player1", "createWar&clanId=1", false, "the own gang"},
        {"player1", "createWar&clanId=3", false, "a gang not ready for war"},
        {"player1", "createWar&clanId=77", false, "an unknown gang"},
    };
    for (const auto& r : refusals) {
        const std::string reply = ask(r.body, r.user);
        // A refused invitation is a valid request: success is true and done is false. A missing or
        // malformed clanId below fails the request itself.
        EXPECT_TRUE(succeeded(reply)) << r.why;
        EXPECT_FALSE(done(reply)) << r.why;
    }
    EXPECT_FALSE(succeeded(ask("createWar", "player1"))) << "no gang named";
    EXPECT_FALSE(succeeded(ask("createWar&clanId=x", "player1")));
    EXPECT_EQ(warsOf(1), 0);

    ASSERT_TRUE(done(ask("createWar&clanId=2", "player1")));
    // player4 belongs to the invited gang, so from his side the away gang is the inviting one.
    const rapidjson::Document current = parse(ask("getCurrentWar", "player4"));
    EXPECT_TRUE(current["available"].GetBool()) << "the invited gang is at war at once";
    EXPECT_STREQ(current["away_clan_title"].GetString(), "Wolves");
    EXPECT_EQ(current["finish_time"].GetInt64(), 1000 + WarBook::kWarSeconds);

    // Both gangs are at war now: neither invites nor is invited.
    {
        auto lock = state.lock();
        // With gang 3 ready again, readiness can't explain the next refusals; the running war
        // between gangs 1 and 2 must.
        lock.get<ChatBook>().gang(3).warReady = true;
    }
    EXPECT_FALSE(done(ask("createWar&clanId=3", "player1")));
    EXPECT_FALSE(done(ask("createWar&clanId=2", "player5")));
    // Gangs 1 and 2 are at war and gang 3 is the asker's own, so nobody is left to invite.
    EXPECT_EQ(parse(ask("getReadyClans", "player5"))["clans"].Size(), 0u);
    // Once it is over the admin may invite again.
    EXPECT_TRUE(done(ask("createWar&clanId=3", "player1", 1000 + WarBook::kWarSeconds)));
}

TEST_F(WarLogRoutesTest, TheLogsShowTheWarsAndAttacksAsEachGangFoughtThem) {
    ASSERT_TRUE(done(ask("createWar&clanId=2", "player1")));
    // Full destruction earns three stars, and the 60 percent raid after it earns one. The star
    // totals checked later come from these two raids.
    const int first = raid("player1", 3, 100, 1100);
    const int second = raid("player3", 2, 60, 1200);
    ASSERT_GT(first, 0);
    ASSERT_GT(second, first);
    // A member who leaves afterwards keeps his stars for his gang.
    {
        auto lock = state.lock();
        placeInGang(lock.get<ChatBook>(), "player3", 0);
    }
    const double later = 1000 + WarBook::kWarSeconds + 10;
    ASSERT_TRUE(done(ask("createWar&clanId=3", "player1", later)));

    // Here war_id carries a gang's id: player4 reads one row under 2, although the second war is
    // between gangs 1 and 3. In getAttacksLog the same field names a war.
    rapidjson::Document wars = parse(ask("getWarsLog&war_id=1", "player1", later));
    ASSERT_TRUE(wars["success"].GetBool());
    ASSERT_EQ(wars["logs"].Size(), 2u);
    const rapidjson::Value& older = wars["logs"][1];
    EXPECT_EQ(wars["logs"][0]["enemy_id"].GetInt(), 3) << "newest first";
    EXPECT_EQ(older["home_id"].GetInt(), 1);
    EXPECT_STREQ(older["home_title"].GetString(), "Wolves");
    EXPECT_EQ(older["home_stars"].GetInt(), 3);
    EXPECT_STREQ(older["enemy_title"].GetString(), "Crows");
    EXPECT_EQ(older["enemy_stars"].GetInt(), 1);
    EXPECT_EQ(older["timestamp"].GetInt64(), 1000);
    // Only the gang's own members read it.
    EXPECT_FALSE(succeeded(ask("getWarsLog&war_id=1", "player3", later)));
    EXPECT_FALSE(succeeded(ask("getWarsLog&war_id=0", "player1", later)));
    EXPECT_EQ(parse(ask("getWarsLog&war_id=2", "player4", later))["logs"].Size(), 1u);

    const rapidjson::Document attacks = parse(ask("getAttacksLog&war_id=1", "player4", later));
    ASSERT_TRUE(attacks["success"].GetBool());
    ASSERT_EQ(attacks["log"].Size(), 2u);
    // Attacks are listed oldest first, the reverse of the wars log, so row 0 is the raid at 1100.
    const rapidjson::Value& row = attacks["log"][0];
    EXPECT_EQ(row["logId"].GetInt(), first);
    EXPECT_STREQ(row["attacker"].GetString(), "Ana");
    EXPECT_EQ(row["attacker_id"].GetInt(), 1);
    EXPECT_STREQ(row["defender"].GetString(), "Cid");
    EXPECT_EQ(row["stars"].GetInt(), 3);
    EXPECT_EQ(row["destruction"].GetInt(), 100);
    EXPECT_TRUE(row["has_replay"].GetBool());
    EXPECT_EQ(row["timestamp"].GetInt64(), 1100);
    // Read by the defenders' gang: the first was against them, the second theirs.
    EXPECT_FALSE(row["is_attack"].GetBool());
    EXPECT_TRUE(attacks["log"][1]["is_attack"].GetBool());
    EXPECT_FALSE(succeeded(ask("getAttacksLog&war_id=1", "player5", later))) << "another gang's war";
    EXPECT_FALSE(succeeded(ask("getAttacksLog&war_id=9", "player1", later)));
}

TEST_F(WarLogRoutesTest, AWarRaidsReplayIsServedToTheTwoGangsOnly) {
    ASSERT_TRUE(done(ask("createWar&clanId=2", "player1")));
    const int logId = raid("player1", 3, 80);
    // The attacker, a member of his gang and a member of the victim's gang: having fought in the
    // raid isn't required.
    for (const char* user : {"player1", "player2", "player4"}) {
        const rapidjson::Document replay =
            parse(ask("setupHomeForReplay&logid=" + std::to_string(logId), user));
        ASSERT_TRUE(replay.IsObject() && replay["success"].GetBool()) << user;
        ASSERT_TRUE(replay["replayInfo"].IsArray());
        // Both sides are compared as parsed JSON, so the upload must survive its decoding, but
        // spacing and the like don't matter.
        EXPECT_EQ(replay["replayInfo"], parse(kRecord)) << "the uploaded raid";
        EXPECT_EQ(replay["victim"]["enemyId"].GetInt(), 3);
    }
    EXPECT_FALSE(succeeded(ask("setupHomeForReplay&logid=" + std::to_string(logId), "player5")));

    // A plain raid's replay is no war replay, even for its own attacker.
    int plainLog = 0;
    {
        auto lock = state.lock();
        BattleBook& battles = lock.get<BattleBook>();
        // Takes a real id and stores a replay under it, so the refusal below is due to the raid
        // being no war raid and not to an unknown id.
        plainLog = battles.nextLogId++;
        battles.replays[plainLog] = {"player1", "player5", "{}", "[]", ""};
    }
    EXPECT_FALSE(succeeded(ask("setupHomeForReplay&logid=" + std::to_string(plainLog), "player1")));
    EXPECT_FALSE(succeeded(ask("setupHomeForReplay&logid=0", "player1")));
}

}  // namespace
}  // namespace devserver
