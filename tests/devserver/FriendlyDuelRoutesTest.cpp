// The stand-in server's friendly duels on their own, without HTTP: a duel
// from invitation to result with its stakes, the denied, blocked and expired
// paths, and the checks only the two parties pass.

#include "devserver/FriendlyDuelRoutes.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>
#include <tuple>

#include "devserver/AccountRoutes.h"
#include "devserver/BaseRoutes.h"
#include "devserver/ChatRoutes.h"
#include "devserver/DevServer.h"
#include "engine/Clock.h"

namespace devserver {
namespace {

// Parse() copies strings into the document, so the reply text may be a temporary. A Document can
// only be moved, and it takes its memory along on return.
rapidjson::Document parse(const std::string& text) {
    rapidjson::Document doc;
    doc.Parse(text.c_str());
    return doc;
}

// Each test gets a fresh DevServer that is never started: as() hands a form body straight to
// answerFriendlyDuelAs for a named user. gems(), invite() and attack() take the state lock
// themselves, so the tests close their own lockState() scope before calling them.
class FriendlyDuelRoutesTest : public ::testing::Test {
protected:
    static constexpr int kStartGems = BaseAccount::kStartGems;

    // Each user needs two records under the same key: the AccountBook entry carries the name and
    // the numeric id that requests use (11, 12, 13), the BaseBook entry the gems and the office.
    void SetUp() override {
        // A clock that moves only by advance() lets finish_date be compared to the exact second.
        eng::Clock::setManual(1'000'000);
        auto state = server.lockState();
        for (const auto& [user, name, id] : {std::tuple{"amir", "Amir", 11}, std::tuple{"sara", "Sara", 12},
                                             std::tuple{"reza", "Reza", 13}}) {
            Account account;
            account.username = user;
            account.name = name;
            account.userId = id;
            state.get<AccountBook>().accounts[user] = account;
            BaseAccount& base = state.get<BaseBook>().account(user);
            // Offices above level 5 may invite.
            for (BaseBuilding& building : base.buildings)
                if (building.type == "office") building.level = 6;
        }
    }
    // The manual clock is global, so without this it would stay in force for later tests in the
    // same process.
    void TearDown() override { eng::Clock::useSystem(); }

    rapidjson::Document as(const std::string& user, const std::string& body) {
        return parse(answerFriendlyDuelAs(server, user, body));
    }
    // False both for a refusal ("success" false) and for an answer that declined ("done" false).
    // HasMember comes first because rapidjson's operator[] asserts on a missing key. Tests that
    // must tell the two apart read the fields themselves.
    static bool done(const rapidjson::Document& reply) {
        return reply.IsObject() && reply["success"].GetBool() && reply.HasMember("done") &&
               reply["done"].GetBool();
    }
    int gems(const std::string& user) {
        auto state = server.lockState();
        return state.get<BaseBook>().account(user).gems;
    }
    // Amir invites Sara for 40 gems; the duel's id.
    int invite(int prize = 40) {
        // EXPECT, not ASSERT: a fatal assertion needs a void function, and this one returns the
        // id.
        EXPECT_TRUE(done(as("amir", "ns=DuelManager&m=createDuel&userId=12&prize=" + std::to_string(prize))));
        auto state = server.lockState();
        // The duels are ordered by id, so the last key is the invitation just made.
        return state.get<FriendlyDuelBook>().duels.rbegin()->first;
    }
    rapidjson::Document duelSeenBy(const std::string& user, int id) {
        return as(user, "ns=DuelManager&m=getDuel&duelId=" + std::to_string(id));
    }
    // Enters a finished attack directly in the books, with logId standing for its battle log. It
    // expects acceptance, so a refused attack has to be tried with recordDuelAttack itself.
    void attack(const std::string& user, int id, int logId, int stars) {
        auto state = server.lockState();
        EXPECT_TRUE(recordDuelAttack(state.get<FriendlyDuelBook>(), state.get<BaseBook>(), user, id, logId, stars,
                                     eng::Clock::nowSeconds()));
    }

    DevServer server;
};

TEST_F(FriendlyDuelRoutesTest, ADuelFromInvitationToResultMovesBothStakesToTheWinner) {
    const int id = invite(40);
    // The inviter's stake leaves at the invitation, before any answer; the invited side pays only
    // on accepting.
    EXPECT_EQ(gems("amir"), kStartGems - 40);
    EXPECT_EQ(duelSeenBy("sara", id)["state"].GetInt(), FriendlyDuelBook::Waiting);

    // ASSERT, since everything below needs a running duel.
    ASSERT_TRUE(done(as("sara", "ns=DuelManager&m=acceptDuel&duelId=" + std::to_string(id))));
    EXPECT_EQ(gems("sara"), kStartGems - 40);
    rapidjson::Document running = duelSeenBy("amir", id);
    EXPECT_EQ(running["state"].GetInt(), FriendlyDuelBook::Running);
    // "my" and "enemy" follow the asking user, so the same duel reads the other way round for
    // Sara.
    EXPECT_STREQ(running["myTitle"].GetString(), "Amir");
    EXPECT_STREQ(running["enemyTitle"].GetString(), "Sara");
    EXPECT_EQ(running["enemyId"].GetInt(), 12);
    EXPECT_EQ(running["prize"].GetInt(), 40);
    EXPECT_EQ(running["finish_date"].GetInt64(), 1'000'000 + FriendlyDuelBook::kDuelSeconds);

    attack("sara", id, 77, 2);
    {
        auto state = server.lockState();
        // A second attack of the same side is refused.
        EXPECT_FALSE(
            recordDuelAttack(state.get<FriendlyDuelBook>(), state.get<BaseBook>(), "sara", id, 78, 3, 1'000'000));
    }
    // Still log 77: the refused attack 78 did not replace the first.
    EXPECT_EQ(duelSeenBy("amir", id)["enemyAttackId"].GetInt(), 77);
    // With both sides' attacks in, the duel is decided without waiting for finish_date.
    attack("amir", id, 79, 1);

    // Sara's two stars beat Amir's one: each sees the result from its side.
    EXPECT_EQ(duelSeenBy("sara", id)["state"].GetInt(), FriendlyDuelBook::Won);
    rapidjson::Document lost = duelSeenBy("amir", id);
    EXPECT_EQ(lost["state"].GetInt(), FriendlyDuelBook::Lost);
    EXPECT_EQ(lost["homeStars"].GetInt(), 1);
    EXPECT_EQ(lost["enemyStars"].GetInt(), 2);
    EXPECT_EQ(lost["myAttackId"].GetInt(), 79);
    // The winner gets both stakes: 40 paid, 80 received, so 40 above the start. The loser is not
    // charged again and stays 40 below.
    EXPECT_EQ(gems("sara"), kStartGems + 40);
    EXPECT_EQ(gems("amir"), kStartGems - 40);
}

// Three ways an invitation ends without a duel, one after another on the same server. The balances
// are checked against the start each time, so a stake returned twice or not at all shows up at
// once.
TEST_F(FriendlyDuelRoutesTest, DeniedBlockedAndUnansweredInvitationsGiveTheStakeBack) {
    const int denied = invite();
    ASSERT_TRUE(done(as("sara", "ns=DuelManager&m=rejectDuel&duelId=" + std::to_string(denied))));
    EXPECT_EQ(duelSeenBy("amir", denied)["state"].GetInt(), FriendlyDuelBook::Denied);
    EXPECT_EQ(gems("amir"), kStartGems);
    // Answered once: a second answer does nothing.
    EXPECT_FALSE(done(as("sara", "ns=DuelManager&m=acceptDuel&duelId=" + std::to_string(denied))));
    // The late accept must not take Sara's stake either.
    EXPECT_EQ(gems("sara"), kStartGems);

    // The denied duel is closed, so the same pair may start another.
    const int blocked = invite();
    // Blocking names a user, not a duel, yet it also ends the invitation waiting from that user
    // and returns its stake.
    ASSERT_TRUE(done(as("sara", "ns=DuelManager&m=blockUser&userId=11")));
    EXPECT_EQ(duelSeenBy("sara", blocked)["state"].GetInt(), FriendlyDuelBook::Blocked);
    EXPECT_EQ(gems("amir"), kStartGems);
    rapidjson::Document again = as("amir", "ns=DuelManager&m=createDuel&userId=12&prize=40");
    EXPECT_FALSE(done(again));
    // The same error_id comes back when the inviter is short of gems, so the number alone does not
    // tell a block from an empty purse.
    EXPECT_EQ(again["error_id"].GetInt(), 2);

    // Reza never answers Sara's invitation: after a day it is denied.
    ASSERT_TRUE(done(as("sara", "ns=DuelManager&m=createDuel&userId=13&prize=20")));
    EXPECT_EQ(gems("sara"), kStartGems - 20);
    // The full term exactly is already enough; no extra second is needed.
    eng::Clock::advance(FriendlyDuelBook::kDuelSeconds);
    // Only lends its allocator: the values duelLogOf returns live in it, so it has to outlast
    // them.
    rapidjson::Document log(rapidjson::kObjectType);
    {
        auto state = server.lockState();
        // No request touches the duel between the clock step and this call, so the log must show
        // an overdue invitation as denied without anyone having answered it.
        rapidjson::Value duels =
            duelLogOf(state.get<FriendlyDuelBook>(), state.get<AccountBook>(), state.get<BaseBook>(),
                      state.get<ChatBook>(), "sara", eng::Clock::nowSeconds(), log.GetAllocator());
        // Amir's two invitations and Sara's own to Reza. Row 0 is the latest, so the newest duel
        // comes first.
        ASSERT_EQ(duels["duels"].Size(), 3u);
        EXPECT_EQ(duels["duels"][0]["state"].GetInt(), FriendlyDuelBook::Denied);
        EXPECT_FALSE(duels["duels"][0]["pending"].GetBool());
    }
    EXPECT_EQ(gems("sara"), kStartGems);
}

// Roles are refused with "success" false, unlike the declined invitations, which succeed with
// "done" false and an error_id.
TEST_F(FriendlyDuelRoutesTest, OnlyTheInvitedAnswersAndOnlyThePartiesSeeTheDuel) {
    const int id = invite();
    for (const char* m : {"acceptDuel", "rejectDuel"}) {
        const std::string body = std::string("ns=DuelManager&m=") + m + "&duelId=" + std::to_string(id);
        EXPECT_FALSE(as("amir", body)["success"].GetBool()) << m << " by the inviter";
        EXPECT_FALSE(as("reza", body)["success"].GetBool()) << m << " by a stranger";
    }
    EXPECT_FALSE(duelSeenBy("reza", id)["success"].GetBool());
    // Four refused answers have left the invitation open.
    EXPECT_EQ(duelSeenBy("sara", id)["state"].GetInt(), FriendlyDuelBook::Waiting);

    rapidjson::Document log(rapidjson::kObjectType);
    // Held to the end of the test, so no helper that locks may be called below.
    auto state = server.lockState();
    rapidjson::Value amirs = duelLogOf(state.get<FriendlyDuelBook>(), state.get<AccountBook>(), state.get<BaseBook>(),
                                       state.get<ChatBook>(), "amir", 1'000'000, log.GetAllocator());
    rapidjson::Value saras = duelLogOf(state.get<FriendlyDuelBook>(), state.get<AccountBook>(), state.get<BaseBook>(),
                                       state.get<ChatBook>(), "sara", 1'000'000, log.GetAllocator());
    // The inviter's row waits for the answer; the invited one's is to answer.
    EXPECT_TRUE(amirs["duels"][0]["pending"].GetBool());
    // "pending" is not the same as the Waiting state: the duel waits for both, but only the
    // inviter's row is pending.
    EXPECT_FALSE(saras["duels"][0]["pending"].GetBool());
    // The row names the other party, not the reader.
    EXPECT_STREQ(saras["duels"][0]["user_title"].GetString(), "Amir");
}

TEST_F(FriendlyDuelRoutesTest, InvitationsTheServerRefuses) {
    {
        auto state = server.lockState();
        // Makes Reza a user who can't be invited (error 4). He may still invite others, as the
        // last part shows.
        state.get<AccountBook>().accounts["reza"].hasDuel = false;
        // Level 5 is one short of what inviting takes (error 3). Being invited has no such bound:
        // invite() below still reaches Sara.
        for (BaseBuilding& building : state.get<BaseBook>().account("sara").buildings)
            if (building.type == "office") building.level = 5;
    }
    // Leaves one invitation open between Amir and Sara, which the first case runs into (error 1).
    invite();
    // errorId counts only where success is true; the other rows carry 0 as a filler. Those four
    // are an invitation to oneself, an unknown id, and prizes just outside the range: 19 and 101
    // fail, while 20 is accepted in the test above.
    const struct {
        const char* user;
        const char* body;
        bool success;
        int errorId;
    } cases[] = {
        {"amir", "ns=DuelManager&m=createDuel&userId=12&prize=40", true, 1},
        {"amir", "ns=DuelManager&m=createDuel&userId=13&prize=40", true, 4},
        {"sara", "ns=DuelManager&m=createDuel&userId=13&prize=40", true, 3},
        {"amir", "ns=DuelManager&m=createDuel&userId=11&prize=40", false, 0},
        {"amir", "ns=DuelManager&m=createDuel&userId=99&prize=40", false, 0},
        {"reza", "ns=DuelManager&m=createDuel&userId=11&prize=19", false, 0},
        {"reza", "ns=DuelManager&m=createDuel&userId=11&prize=101", false, 0},
    };
    for (const auto& c : cases) {
        rapidjson::Document reply = as(c.user, c.body);
        EXPECT_EQ(reply["success"].GetBool(), c.success) << c.user << ": " << c.body;
        if (c.success) {
            EXPECT_FALSE(reply["done"].GetBool()) << c.body;
            EXPECT_EQ(reply["error_id"].GetInt(), c.errorId) << c.body;
        }
    }
    // Nothing refused took gems: only the first invitation's stake is out.
    EXPECT_EQ(gems("amir"), kStartGems - 40);
    EXPECT_EQ(gems("sara"), kStartGems);
    EXPECT_EQ(gems("reza"), kStartGems);

    // An inviter short of the prize is refused without losing a gem.
    {
        auto state = server.lockState();
        // 30 lies below the prize of 40 but above the smallest prize allowed, so it is the balance
        // that refuses and not the range check.
        state.get<BaseBook>().account("reza").gems = 30;
    }
    rapidjson::Document poor = as("reza", "ns=DuelManager&m=createDuel&userId=11&prize=40");
    EXPECT_FALSE(poor["done"].GetBool());
    EXPECT_EQ(poor["error_id"].GetInt(), 2);
    EXPECT_EQ(gems("reza"), 30);
}

}  // namespace
}  // namespace devserver
