// The stand-in server's raid variants on their own, without HTTP: wars
// between two gangs, challenges with their fee, rankings and logs, the
// raids of an accepted friendly duel and revenges on defense logs; each variant's start and result are
// checked like a raid's.

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "devserver/AccountRoutes.h"
#include "devserver/BaseRoutes.h"
#include "devserver/BattleRoutes.h"
#include "devserver/ChallengeRoutes.h"
#include "devserver/ChatRoutes.h"
#include "devserver/DevServer.h"
#include "devserver/DuelRoutes.h"
#include "devserver/FormFields.h"
#include "devserver/FriendlyDuelRoutes.h"
#include "devserver/RaidResult.h"
#include "devserver/SharedState.h"
#include "devserver/WarRoutes.h"
#include "devserver/support/ArmedPlayers.h"
#include "devserver/support/ReplayUpload.h"
#include "devserver/support/ReplyText.h"

namespace devserver {
namespace {

// A replay that deploys every player's soldier, so any of them fought.
const std::string kArmyReplay = testsupport::replayUpload(testsupport::soldiersReplay({41, 42, 43, 44}));

using testing::parse;
using testing::request;
using testing::succeeded;

// Four armed players in two gangs share one state, and each helper calls one variant's handler
// under its own short lock. A raid in any variant goes through set-up, start and finish in that
// order. The tests check that each step refuses what the step before did not prepare.
class CompeteRoutesTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto lock = state.lock();
        // player1 and player2 in gang 1, player3 and player4 in gang 2.
        testsupport::addArmedPlayers(lock, {"Ana", "Ben", "Cid", "Dee"});
        ChatBook& chat = lock.get<ChatBook>();
        chat.gang(1).title = "Wolves";
        chat.gang(2).title = "Crows";
        placeInGang(chat, "player1", 1, true);
        placeInGang(chat, "player2", 1);
        placeInGang(chat, "player3", 2, true);
        placeInGang(chat, "player4", 2);
    }

    // The body begins with the value of m and may carry further fields. The time can be moved so
    // that a war can be asked about after its end; each call takes and drops the lock.
    std::string war(const std::string& body, const std::string& user, double now = 1000) {
        auto lock = state.lock();
        return answerWarRequest(lock, request("ns=WarManager&m=" + body + "&u=" + user), now);
    }
    std::string challenge(const std::string& body, const std::string& user, double now = 1000) {
        auto lock = state.lock();
        return answerChallengeRequest(lock, request("ns=ChallengeManager&m=" + body + "&u=" + user), now);
    }
    std::string duel(const std::string& body, const std::string& user) {
        auto lock = state.lock();
        return answerDuelRequest(lock, request("ns=DuelManager&m=" + body + "&u=" + user), 1000);
    }
    // Begins with the method name, since the helpers put it right after "m=". The percentage is
    // written with six decimals, so 64.7 is sent as 64.700000. Callers append their variant's own
    // fields at the end.
    static std::string result(int enemyId, double percent) {
        return "finishAttack&enemyId=" + std::to_string(enemyId) +
               "&destructionPercent=" + std::to_string(percent) +
               "&moneyGained=0&oilGained=0&unitsStats=&replayInfo=" + kArmyReplay;
    }
    // Invitations use the same DuelManager namespace as the raids but have a handler of their own,
    // which takes its books one by one.
    std::string friendly(const std::string& body, const std::string& user) {
        auto lock = state.lock();
        return answerFriendlyDuelRequest(lock.get<FriendlyDuelBook>(), lock.get<AccountBook>(),
                                         lock.get<BaseBook>(), lock.get<ChatBook>(),
                                         request("ns=DuelManager&m=" + body + "&u=" + user), 1000);
    }
    // player1 may invite to a friendly duel.
    void raiseInvitersOffice() {
        auto lock = state.lock();
        for (BaseBuilding& building : lock.get<BaseBook>().account("player1").buildings)
            if (building.type == "office") building.level = FriendlyDuelBook::kInviterOfficeLevel + 1;
    }
    int money(const std::string& user) {
        auto lock = state.lock();
        return lock.get<BaseBook>().account(user).money;
    }

    SharedState state;
};

TEST_F(CompeteRoutesTest, AWarAttackCountsItsStarsForTheAttackersGang) {
    {
        auto lock = state.lock();
        // The war runs from 1000 for 3600 seconds and so ends at 4600. Declaring it again with the
        // gangs swapped gives 0 in place of a war id, so one war binds both sides.
        ASSERT_EQ(declareWar(lock.get<WarBook>(), lock.get<ChatBook>(), 1, 2, 1000, 3600), 1);
        EXPECT_EQ(declareWar(lock.get<WarBook>(), lock.get<ChatBook>(), 2, 1, 1000, 3600), 0)
            << "already at war";
    }
    rapidjson::Document current = parse(war("getCurrentWar", "player1"));
    ASSERT_TRUE(current["success"].GetBool());
    EXPECT_TRUE(current["available"].GetBool());
    EXPECT_EQ(current["war_id"].GetInt(), 1);
    EXPECT_STREQ(current["home_clan_title"].GetString(), "Wolves");
    // Two members a side with at most three stars each make six.
    EXPECT_EQ(current["home_total_stars"].GetInt(), 6);
    EXPECT_EQ(current["home"].Size(), 2u);
    EXPECT_EQ(current["finish_time"].GetInt64(), 4600);

    // A gang mate is no war target.
    EXPECT_FALSE(succeeded(war("setupHome&id=2", "player1")));
    const rapidjson::Document base = parse(war("setupHome&id=3", "player1"));
    ASSERT_TRUE(base["success"].GetBool());
    EXPECT_EQ(base["victim"]["enemyId"].GetInt(), 3);
    // The set-up fixed player3 as the target, so starting on player4 is refused and the set-up
    // stays usable for the next line.
    EXPECT_FALSE(succeeded(war("startAttack&enemyId=4", "player1")));
    ASSERT_TRUE(succeeded(war("startAttack&enemyId=3", "player1")));
    EXPECT_FALSE(succeeded(war("startAttack&enemyId=3", "player1"))) << "once";
    // The plain raid's routes do not end a war raid.
    {
        auto lock = state.lock();
        // The refusal must also leave the raid open, or the war's own finish below would have
        // nothing to end.
        EXPECT_FALSE(succeeded(
            answerFinishAttack(lock.get<AccountBook>(), lock.get<BaseBook>(), lock.get<BattleBook>(),
                               request("ns=AttackManager&" + result(3, 100) + "&u=player1"), 1000)));
    }
    ASSERT_TRUE(succeeded(war(result(3, 100), "player1")));

    // Full destruction is worth three stars, and they count for the attacker's gang alone.
    current = parse(war("getCurrentWar", "player1"));
    EXPECT_EQ(current["home_stars"].GetInt(), 3);
    EXPECT_EQ(current["away_stars"].GetInt(), 0);
    EXPECT_EQ(current["home"][0]["attack_1_id"].GetInt(), 3);
    EXPECT_EQ(current["home"][0]["attack_1_stars"].GetInt(), 3);
    // The other gang sees who attacked its member.
    const rapidjson::Document theirs = parse(war("getCurrentWar", "player3"));
    EXPECT_STREQ(theirs["home"][0]["attacked_by_title"].GetString(), "Ana");
    EXPECT_EQ(theirs["away_stars"].GetInt(), 3);

    // A second attack, then no third.
    ASSERT_TRUE(succeeded(war("setupHome&id=4", "player1")));
    ASSERT_TRUE(succeeded(war("startAttack&enemyId=4", "player1")));
    ASSERT_TRUE(succeeded(war(result(4, 60), "player1")));
    EXPECT_FALSE(succeeded(war("setupHome&id=3", "player1")));
    EXPECT_EQ(parse(war("getCurrentWar", "player1"))["home_stars"].GetInt(), 4);

    // After the end: the last war, no attacks.
    current = parse(war("getCurrentWar", "player2", 5000));
    EXPECT_FALSE(current["available"].GetBool());
    EXPECT_EQ(current["start_time"].GetInt64(), 1000);
    EXPECT_FALSE(succeeded(war("setupHome&id=3", "player2", 5000)));
}

TEST_F(CompeteRoutesTest, AGangWithoutAWarHasNoneAndReadyGangsAreOffered) {
    rapidjson::Document current = parse(war("getCurrentWar", "player1"));
    ASSERT_TRUE(current["success"].GetBool());
    EXPECT_EQ(current["war_id"].GetInt(), 0);
    EXPECT_FALSE(current["available"].GetBool());
    EXPECT_EQ(parse(war("getReadyClans", "player1"))["clans"].Size(), 0u);
    {
        auto lock = state.lock();
        // Being ready is a flag on the gang. Gang 1 stays unflagged, and before this line the list
        // was empty.
        lock.get<ChatBook>().gang(2).warReady = true;
        lock.get<BaseBook>().account("player3").respect = 40;
        lock.get<BaseBook>().account("player4").respect = 2;
    }
    const rapidjson::Document ready = parse(war("getReadyClans", "player1"));
    ASSERT_EQ(ready["clans"].Size(), 1u);
    EXPECT_EQ(ready["clans"][0]["id"].GetInt(), 2);
    EXPECT_EQ(ready["clans"][0]["member_count"].GetInt(), 2);
    EXPECT_EQ(ready["clans"][0]["respect"].GetInt(), 42) << "the members' respect together";
}

TEST_F(CompeteRoutesTest, AChallengeTakesItsFeeOnlyWhenItsBaseIsGiven) {
    const rapidjson::Document list = parse(challenge("getChallenges", "player1"));
    // Challenges 1, 2 and 3 start out in the book; row 1 is challenge 2, whose state 1 marks it as
    // finished.
    ASSERT_EQ(list["challenges"].Size(), 3u);
    EXPECT_EQ(list["challenges"][1]["state"].GetInt(), 1);

    const int before = money("player1");
    // Finished, unknown or unaffordable: refused, nothing taken.
    EXPECT_FALSE(succeeded(challenge("setupHome&id=2", "player1")));
    EXPECT_FALSE(succeeded(challenge("setupHome&id=9", "player1")));
    {
        // A hundred is less than the fee of 500. The exact balance is checked afterwards, so a
        // partial charge would show as well.
        auto lock = state.lock();
        lock.get<BaseBook>().account("player1").money = 100;
    }
    EXPECT_FALSE(succeeded(challenge("setupHome&id=1", "player1")));
    EXPECT_EQ(money("player1"), 100);
    {
        auto lock = state.lock();
        lock.get<BaseBook>().account("player1").money = before;
    }
    const rapidjson::Document base = parse(challenge("setupHome&id=1", "player1"));
    ASSERT_TRUE(base["success"].GetBool());
    EXPECT_EQ(base["best_destruction"].GetInt(), 0);
    // The fee goes at set-up, when the base is handed out, not at the start or the result.
    EXPECT_EQ(money("player1"), before - 500);

    // Challenge 3 was not the one set up. The refusal keeps the paid set-up for challenge 1 alive.
    EXPECT_FALSE(succeeded(challenge("startAttack&challengeid=3", "player1")));
    ASSERT_TRUE(succeeded(challenge("startAttack&challengeid=1", "player1")));
    // A challenge base belongs to no player, so the enemy id is 0 and challengeid says what was
    // raided. Of 64.7 percent, 64 is kept.
    const rapidjson::Document done = parse(challenge(result(0, 64.7) + "&challengeid=1&time=150", "player1"));
    ASSERT_TRUE(done["success"].GetBool());
    EXPECT_EQ(done["msg_type"].GetInt(), 2);
    EXPECT_EQ(done["rank"].GetInt(), 1);
    const int logId = done["logId"].GetInt();

    // The next set-up names the best so far; the ranking and the log have it.
    EXPECT_EQ(parse(challenge("setupHome&id=1", "player1"))["best_destruction"].GetInt(), 64);
    const rapidjson::Document ranking = parse(challenge("getRanking&challenge_id=1", "player1"));
    ASSERT_EQ(ranking["ranking"].Size(), 1u);
    EXPECT_TRUE(ranking["ranking"][0]["highlight"].GetBool());
    EXPECT_EQ(ranking["ranking"][0]["destruction"].GetInt(), 64);
    const rapidjson::Document logs = parse(challenge("getAttacksLog&challenge_id=1", "player1"));
    ASSERT_EQ(logs["logs"].Size(), 1u);
    // Sixty-four percent is worth one star.
    EXPECT_EQ(logs["logs"][0]["stars"].GetInt(), 1);
    EXPECT_TRUE(logs["logs"][0]["has_replay"].GetBool());
    // The log is per player: player2 has raided nothing and sees no rows for the same challenge.
    EXPECT_EQ(parse(challenge("getAttacksLog&challenge_id=1", "player2"))["logs"].Size(), 0u);
    const rapidjson::Document info = parse(challenge("getChallenge&id=1", "player1"));
    // Two set-ups were made by now but one raid finished, so attacks are counted by results.
    EXPECT_EQ(info["your_attacks"].GetInt(), 1);
    EXPECT_EQ(info["cost"].GetInt(), 500);

    // Its replay is the attacker's (or an admin's) to check.
    EXPECT_TRUE(parse(challenge("validateLog&id=" + std::to_string(logId), "player1"))["accept"].GetBool());
    EXPECT_FALSE(parse(challenge("validateLog&id=" + std::to_string(logId), "player2"))["accept"].GetBool());
}

TEST_F(CompeteRoutesTest, AChallengeResultBeyondTheBaseCountsForNothing) {
    ASSERT_TRUE(succeeded(challenge("setupHome&id=1", "player1")));
    ASSERT_TRUE(succeeded(challenge("startAttack&challengeid=1", "player1")));
    // A result for challenge 2 is turned away without closing the raid on challenge 1, which the
    // next line still ends.
    EXPECT_FALSE(succeeded(challenge(result(0, 100) + "&challengeid=2&time=150", "player1")))
        << "another challenge";
    // An impossible percentage and a negative time do not refuse the result. The raid is over and
    // logged, but with no destruction and no stars.
    ASSERT_TRUE(succeeded(challenge(result(0, 250) + "&challengeid=1&time=-4", "player1")));
    const rapidjson::Document logs = parse(challenge("getAttacksLog&challenge_id=1", "player1"));
    ASSERT_EQ(logs["logs"].Size(), 1u);
    EXPECT_EQ(logs["logs"][0]["destruction"].GetInt(), 0);
    EXPECT_EQ(logs["logs"][0]["stars"].GetInt(), 0);
}

TEST_F(CompeteRoutesTest, AChallengeRaidsReplayIsTheRaidFoughtAndOnlyItsAttackerWatchesIt) {
    {
        auto lock = state.lock();
        // A plain raid of player1's own, stored beside the challenge raids.
        lock.get<BattleBook>().replays[90] = {"player1", "player2", "{}", "[]", ""};
    }
    // Each raids the open challenge once; the set-up's base and the upload
    // are what the replay must show.
    std::string bases[2];
    int logIds[2] = {0, 0};
    const std::string record = testsupport::oneSoldierReplay(41);
    for (int i = 0; i < 2; ++i) {
        const std::string user = i == 0 ? "player1" : "player2";
        bases[i] = challenge("setupHome&id=1", user);
        ASSERT_TRUE(succeeded(bases[i]));
        ASSERT_TRUE(succeeded(challenge("startAttack&challengeid=1", user)));
        // Written out instead of using result() because each player uploads his own replay, with
        // soldier 41 or 42. Two equal uploads could not show whose raid a replay belongs to.
        const rapidjson::Document done = parse(
            challenge("finishAttack&enemyId=0&destructionPercent=80&moneyGained=0&oilGained=0&unitsStats="
                      "&challengeid=1&time=90&replayInfo=" +
                          testsupport::replayUpload(testsupport::oneSoldierReplay(i == 0 ? 41 : 42)),
                      user));
        ASSERT_TRUE(done["success"].GetBool()) << user;
        logIds[i] = done["logId"].GetInt();
    }
    const rapidjson::Document logs = parse(challenge("getAttacksLog&challenge_id=1", "player1"));
    ASSERT_EQ(logs["logs"].Size(), 1u);
    EXPECT_EQ(logs["logs"][0]["id"].GetInt(), logIds[0]);
    EXPECT_TRUE(logs["logs"][0]["has_replay"].GetBool());

    const auto replay = [this](int logId, const std::string& user) {
        return challenge("setupHomeForReplay&logid=" + std::to_string(logId), user);
    };
    const rapidjson::Document watched = parse(replay(logIds[0], "player1"));
    ASSERT_TRUE(watched["success"].GetBool());
    rapidjson::Document uploaded = parse(record);
    // The values are compared as parsed JSON, so spacing and the order of members do not matter.
    EXPECT_EQ(watched["replayInfo"], uploaded) << "the replay is the uploaded raid";
    const rapidjson::Document fought = parse(bases[0]);
    EXPECT_EQ(watched["structures"], fought["structures"]) << "on the base the raid was fought on";
    EXPECT_EQ(watched["units"], fought["units"]);
    EXPECT_EQ(watched["victim"]["enemyId"], fought["victim"]["enemyId"]);

    // Another player's challenge raid, a plain raid of the player's own and
    // ids nobody raided are refused.
    EXPECT_FALSE(succeeded(replay(logIds[1], "player1")));
    // Refused to player1 just above, the second replay opens for its own attacker, so the refusal
    // was about who asked.
    EXPECT_TRUE(succeeded(replay(logIds[1], "player2")));
    for (int logId : {90, 0, -1, 999}) EXPECT_FALSE(succeeded(replay(logId, "player1"))) << logId;
    // An id that is no number is refused as well.
    EXPECT_FALSE(succeeded(challenge("setupHomeForReplay&logid=x", "player1")));
}

TEST_F(CompeteRoutesTest, AnAcceptedFriendlyDuelIsRaidedOnceBySideAndDecidedByItsRaids) {
    raiseInvitersOffice();
    // Player1 invites player3 for a stake of 50. The first duel in a fresh book has id 1, which
    // the requests below use.
    ASSERT_TRUE(succeeded(friendly("createDuel&userId=3&prize=50", "player1")));
    const std::string duelId = "&duelId=1";
    EXPECT_FALSE(succeeded(duel("setupHome" + duelId, "player1"))) << "not accepted yet";
    ASSERT_TRUE(succeeded(friendly("acceptDuel" + duelId, "player3")));

    // Being in the inviter's gang gives player2 no part in the duel.
    EXPECT_FALSE(succeeded(duel("setupHome" + duelId, "player2"))) << "not a side";
    EXPECT_FALSE(succeeded(duel("setupHome&duelId=99", "player1")));
    const rapidjson::Document base = parse(duel("setupHome" + duelId, "player1"));
    ASSERT_TRUE(base["success"].GetBool());
    EXPECT_EQ(base["victim"]["enemyId"].GetInt(), 3);
    ASSERT_TRUE(succeeded(duel("startAttack" + duelId, "player1")));
    EXPECT_FALSE(succeeded(duel("startAttack" + duelId, "player1")));
    // Eighty percent is worth two stars. The duel stays open after this, as player3 still has his
    // raid.
    const rapidjson::Document first = parse(duel(result(3, 80) + duelId, "player1"));
    ASSERT_TRUE(first["success"].GetBool());
    EXPECT_FALSE(succeeded(duel("setupHome" + duelId, "player1"))) << "one attack a side";

    ASSERT_TRUE(succeeded(duel("setupHome" + duelId, "player3")));
    ASSERT_TRUE(succeeded(duel("startAttack" + duelId, "player3")));
    // Player3 raids back, so the enemy id is now player1's. Forty percent earns no star, and with
    // both raids in, the duel is decided.
    const rapidjson::Document second = parse(duel(result(1, 40) + duelId, "player3"));
    ASSERT_TRUE(second["success"].GetBool());
    const rapidjson::Document seen = parse(friendly("getDuel" + duelId, "player3"));
    EXPECT_EQ(seen["state"].GetInt(), FriendlyDuelBook::Lost) << "two stars beat none";
    // The reply is turned towards the asker: player3 finds his own raid under myAttackId and
    // player1's under enemyAttackId.
    EXPECT_EQ(seen["myAttackId"].GetInt(), second["logId"].GetInt());
    EXPECT_EQ(seen["enemyAttackId"].GetInt(), first["logId"].GetInt());
    {
        auto lock = state.lock();
        // The balance ends 50 above the start: his own stake is back and the loser's 50 comes on
        // top.
        EXPECT_EQ(lock.get<BaseBook>().account("player1").gems, BaseAccount::kStartGems + 50)
            << "the winner takes both stakes";
    }
    // Each raid's replay is the duel's, for its two parties only.
    const auto replay = [this](int logId, const std::string& user) {
        return duel("setupHomeForReplay&logid=" + std::to_string(logId), user);
    };
    EXPECT_TRUE(succeeded(replay(first["logId"].GetInt(), "player3")));
    EXPECT_TRUE(succeeded(replay(second["logId"].GetInt(), "player1")));
    EXPECT_FALSE(succeeded(replay(first["logId"].GetInt(), "player2")));
}

TEST_F(CompeteRoutesTest, ARevengeAnswersARaidOnThePlayerOnceAndRunsWithItsFlag) {
    {
        auto lock = state.lock();
        BattleBook& battles = lock.get<BattleBook>();
        // Both replays are raids by player2 on player1 and differ in the last field, which marks
        // the second as a war attack. Only raid 5 also gets a defense log that offers a revenge.
        battles.replays[5] = {"player2", "player1", "{}", "[]", ""};
        battles.replays[6] = {"player2", "player1", "{}", "[]", "war"};
        FightLog defense;
        defense.logId = 5;
        defense.hasRevenge = true;
        lock.get<BaseBook>().account("player1").defenseLogs.push_back(defense);
    }
    // Builds the rows of the defense log afresh on each call, so it shows the state of the moment.
    // The document owns the memory behind the rows and is therefore declared first.
    const auto hasRevenge = [this] {
        auto lock = state.lock();
        rapidjson::Document d(rapidjson::kObjectType);
        const rapidjson::Value rows =
            fightLogsOf(lock.get<BaseBook>().account("player1").defenseLogs, true, d.GetAllocator());
        return rows["log"][0]["has_revenge"].GetBool();
    };
    EXPECT_TRUE(hasRevenge());
    const auto revenge = [this](int logId, const std::string& user) {
        auto lock = state.lock();
        return answerSetupForRevenge(
            lock,
            request("ns=UserManager&m=setupHomeForRevenge&logid=" + std::to_string(logId) + "&u=" + user),
            1000);
    };
    // Revenges use the plain raid's start and finish handlers; the method in the body picks
    // between them.
    const auto attack = [this](const std::string& body) {
        auto lock = state.lock();
        BattleBook& battles = lock.get<BattleBook>();
        const DevRequest r = request("ns=AttackManager&m=" + body + "&u=player1");
        return r.m == "startAttack"
                   ? answerStartAttack(battles, r)
                   : answerFinishAttack(lock.get<AccountBook>(), lock.get<BaseBook>(), battles, r, 1000);
    };
    EXPECT_FALSE(succeeded(revenge(5, "player2"))) << "the attacker cannot avenge his own raid";
    EXPECT_FALSE(succeeded(revenge(6, "player1"))) << "a war attack is no defense log";
    // The base handed out is that of player2, who made the raid being avenged.
    const rapidjson::Document base = parse(revenge(5, "player1"));
    ASSERT_TRUE(base["success"].GetBool());
    EXPECT_EQ(base["victim"]["enemyId"].GetInt(), 2);
    EXPECT_FALSE(succeeded(attack("startAttack&enemyId=2"))) << "a revenge starts with its flag";
    ASSERT_TRUE(succeeded(attack("startAttack&revenge=1&enemyId=2")));
    // The finish needs the flag just as the start did. Neither refusal may use up the prepared
    // raid, since the flagged request right after each has to succeed.
    EXPECT_FALSE(succeeded(attack(result(2, 90))));
    ASSERT_TRUE(succeeded(attack(result(2, 90) + "&revenge=1")));
    // The finished revenge uses up log 5, so a second set-up on it is refused and the row stops
    // offering one.
    EXPECT_FALSE(succeeded(revenge(5, "player1"))) << "once";
    EXPECT_FALSE(hasRevenge()) << "the row no longer offers it";
    // The revenge's own defense row (on player2's base) offers none.
    auto lock = state.lock();
    const std::vector<FightLog>& theirs = lock.get<BaseBook>().account("player2").defenseLogs;
    ASSERT_EQ(theirs.size(), 1u);
    // Without this the two players could answer each other's revenges in turn without end.
    EXPECT_FALSE(theirs[0].hasRevenge);
}

// Every variant's result is scored as a plain raid's would be: player1
// raids player3 (or the open challenge's base) in that variant and reports
// a result.
enum class Variant { War, Duel, Challenge, Revenge };

// The percentage is kept as text so that a case can send what no number type could, such as "90x".
struct ScoreCase {
    const char* name;
    const char* percent;
    // Whether the replay deploys player1's soldier (else a unit of nobody's).
    bool soldierDeployed;
    int stars;
    int destruction;
};

// The array follows the order of the enum, and a new variant needs its name at the same place.
// GoogleTest finds this overload by itself, and variantCaseName builds the test names from it.
void PrintTo(Variant variant, std::ostream* out) {
    static const char* const names[] = {"War", "Duel", "Challenge", "Revenge"};
    *out << names[static_cast<int>(variant)];
}
void PrintTo(const ScoreCase& c, std::ostream* out) {
    *out << c.name;
}

// Reuses the route helpers above and runs every pairing of a variant with a score case as a test
// of its own.
class VariantScoreTest : public CompeteRoutesTest,
                         public ::testing::WithParamInterface<std::tuple<Variant, ScoreCase>> {
protected:
    // The -1 means that no result was found, which keeps a lost result apart from one scored with
    // zero stars.
    struct Counted {
        int stars = -1;
        // A duel keeps only the stars.
        int destruction = -1;
    };

    // Takes player1 through set-up, start and finish in the given variant and returns what was
    // counted. The reported part must begin with "&", because it is joined to a body that already
    // has its method and target.
    Counted raidIn(Variant variant, const std::string& reported) {
        Counted counted;
        if (variant == Variant::War) {
            {
                auto lock = state.lock();
                declareWar(lock.get<WarBook>(), lock.get<ChatBook>(), 1, 2, 1000, 3600);
            }
            EXPECT_TRUE(succeeded(war("setupHome&id=3", "player1")));
            EXPECT_TRUE(succeeded(war("startAttack&enemyId=3", "player1")));
            EXPECT_TRUE(succeeded(war("finishAttack&enemyId=3" + reported, "player1")));
            auto lock = state.lock();
            const std::vector<StoredWar::Attack>& attacks = lock.get<WarBook>().wars.at(1).attacks;
            // Anything but exactly one stored attack returns the -1 marks, so a result stored
            // twice fails like a missing one.
            if (attacks.size() != 1) return counted;
            counted.stars = attacks[0].stars;
            counted.destruction = attacks[0].destruction;
        } else if (variant == Variant::Duel) {
            raiseInvitersOffice();
            EXPECT_TRUE(succeeded(friendly("createDuel&userId=3&prize=50", "player1")));
            EXPECT_TRUE(succeeded(friendly("acceptDuel&duelId=1", "player3")));
            EXPECT_TRUE(succeeded(duel("setupHome&duelId=1", "player1")));
            EXPECT_TRUE(succeeded(duel("startAttack&duelId=1", "player1")));
            EXPECT_TRUE(succeeded(duel("finishAttack&enemyId=3&duelId=1" + reported, "player1")));
            auto lock = state.lock();
            const FriendlyDuelBook::Duel& fought = lock.get<FriendlyDuelBook>().duels.at(1);
            // An attack id above 0 shows that the inviter's raid was recorded. Without it his
            // stars would say nothing.
            if (fought.inviterAttackId > 0) counted.stars = fought.inviterStars;
        } else if (variant == Variant::Challenge) {
            EXPECT_TRUE(succeeded(challenge("setupHome&id=1", "player1")));
            EXPECT_TRUE(succeeded(challenge("startAttack&challengeid=1", "player1")));
            EXPECT_TRUE(
                succeeded(challenge("finishAttack&enemyId=0&challengeid=1&time=90" + reported, "player1")));
            auto lock = state.lock();
            const auto& attacks = lock.get<ChallengeBook>().challenges.at(1).attacks;
            if (attacks.size() != 1) return counted;
            counted.stars = attacks[0].stars;
            counted.destruction = attacks[0].destruction;
        } else {
            {
                // A revenge needs a raid to answer, so player3's raid on player1 and its defense
                // log are written by hand first.
                auto lock = state.lock();
                lock.get<BattleBook>().replays[5] = {"player3", "player1", "{}", "[]", ""};
                FightLog defense;
                defense.logId = 5;
                defense.hasRevenge = true;
                lock.get<BaseBook>().account("player1").defenseLogs.push_back(defense);
            }
            // One lock spans all three steps, since the handlers are called with it directly
            // instead of through the locking helpers.
            auto lock = state.lock();
            BattleBook& battles = lock.get<BattleBook>();
            EXPECT_TRUE(succeeded(answerSetupForRevenge(
                lock, request("ns=UserManager&m=setupHomeForRevenge&logid=5&u=player1"), 1000)));
            EXPECT_TRUE(succeeded(answerStartAttack(
                battles, request("ns=AttackManager&m=startAttack&revenge=1&enemyId=3&u=player1"))));
            const rapidjson::Document reply = parse(answerFinishAttack(
                lock.get<AccountBook>(), lock.get<BaseBook>(), battles,
                request("ns=AttackManager&m=finishAttack&enemyId=3&revenge=1" + reported + "&u=player1"),
                1000));
            // The revenge is judged by its reply, where the other variants are read from their
            // books.
            if (!reply.IsObject() || !reply["success"].GetBool()) return counted;
            counted.stars = reply["stars"].GetInt();
            counted.destruction = reply["destructionPercent"].GetInt();
        }
        return counted;
    }
};

// Joins both parts, as in "War_AsReported". GoogleTest accepts only letters, digits and
// underscores in such a name, which is why the score cases are named without spaces.
std::string variantCaseName(const ::testing::TestParamInfo<std::tuple<Variant, ScoreCase>>& info) {
    return ::testing::PrintToString(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
}

TEST_P(VariantScoreTest, TheResultIsScoredByThePlainRaidsChecks) {
    const auto& [variant, c] = GetParam();
    // Soldier 41 is player1's own. The same text goes to each variant, so a difference in the
    // outcome can only come from that variant's handling.
    const std::string reported =
        std::string("&destructionPercent=") + c.percent +
        "&moneyGained=0&oilGained=0&unitsStats=&replayInfo=" +
        testsupport::replayUpload(testsupport::oneSoldierReplay(c.soldierDeployed ? 41 : 99));
    const Counted counted = raidIn(variant, reported);
    EXPECT_EQ(counted.stars, c.stars);
    if (variant != Variant::Duel) {
        EXPECT_EQ(counted.destruction, c.destruction);
    }
}

// Four variants times six cases give 24 tests. In the first, 80.5 is cut to 80 and earns two
// stars. The other five must be accepted as finished raids and yet score zero, even the one that
// reports 100 without a soldier of the army.
INSTANTIATE_TEST_SUITE_P(
    Cases, VariantScoreTest,
    ::testing::Combine(::testing::Values(Variant::War, Variant::Duel, Variant::Challenge, Variant::Revenge),
                       ::testing::Values(ScoreCase{"AsReported", "80.5", true, 2, 80},
                                         ScoreCase{"NoSoldierOfTheArmyDestroysNothing", "100", false, 0, 0},
                                         ScoreCase{"AboveAHundredIsNothing", "250", true, 0, 0},
                                         ScoreCase{"BelowZeroIsNothing", "-5", true, 0, 0},
                                         ScoreCase{"NotANumberIsNothing", "nan", true, 0, 0},
                                         ScoreCase{"TextAfterTheNumberIsNothing", "90x", true, 0, 0})),
    variantCaseName);

}  // namespace
}  // namespace devserver
