// The stand-in server's gangs and leaderboards: a gang is founded, found by
// another account, joined, its member promoted and kicked; the admin's
// tools are refused to everyone else; joining is refused for a full, a
// private or a banning gang; rankings follow the accounts' respect.

#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "devserver/AccountRoutes.h"
#include "devserver/BaseRoutes.h"
#include "devserver/ChatRoutes.h"
#include "devserver/ClanRoutes.h"
#include "devserver/DevServer.h"
#include "devserver/FormFields.h"
#include "devserver/GangRoutes.h"
#include "devserver/RankingRoutes.h"
#include "devserver/support/FormRequest.h"
#include "engine/Json.h"

namespace {

using namespace devserver;

// Works on the state inside a DevServer but calls the route handlers directly, choosing among the
// ranking, clan and gang handlers itself. The helpers each take the state lock for one step, so a
// test that edits the books by hand closes its own lock block before using them again.
class ClanRoutesTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto state = server.lockState();
        for (const char* user : {"boss", "mate", "third", "loner"}) {
            Account account;
            account.username = user;
            account.name = std::string("The ") + user;
            // Ids follow the list: boss 11, mate 12, third 13, loner 14. The ranking test relies
            // on boss being the older account of the two with equal respect.
            account.userId = static_cast<int>(state.get<AccountBook>().accounts.size()) + 11;
            state.get<AccountBook>().accounts[user] = account;
        }
    }

    // A gang leaderboard is asked for under ClanManager, like the clan routes, so the ranking
    // check runs before the clan check. What neither claims goes to the gang handler, which alone
    // gets the fixed time.
    rapidjson::Document ask(const std::string& user, const std::string& body) {
        const DevRequest request = devservertests::formRequest(user, body);
        auto state = server.lockState();
        std::string text;
        if (isRankingRoute(request))
            text = answerRankingRequest(state, request);
        else if (isClanRoute(request))
            text = answerClanRequest(state, request);
        else
            text = answerGangRequest(state, request, 1'700'000'000);
        rapidjson::Document reply;
        eng::parseJson(reply, text);
        return reply;
    }
    // Gives false for a missing or non-boolean field and for a reply that is no object, so an
    // EXPECT_FALSE on it also holds when the field is absent.
    static bool flag(const rapidjson::Document& reply, const char* name) {
        return reply.IsObject() && reply.HasMember(name) && reply[name].IsBool() && reply[name].GetBool();
    }
    // The user must be in the account book, because the lookup's result is dereferenced unchecked.
    int userId(const std::string& user) {
        auto state = server.lockState();
        return state.get<AccountBook>().find(user)->userId;
    }
    int gangOf(const std::string& user) {
        auto state = server.lockState();
        return state.get<ChatBook>().member(user).gangId;
    }
    // The fixed description holds "&", "=" and "%" so that every founding also exercises the form
    // encoding. A failed founding is recorded without ending the test, and a founder who had no
    // gang then gets 0 back.
    int found(const std::string& user, const std::string& title, bool isPrivate = false) {
        EXPECT_TRUE(flag(ask(user, "ns=ClanManager&m=createClan&title=" + formEncode(title) + "&desc=" +
                                       formEncode("we & you = 100%") + "&private=" + (isPrivate ? "1" : "0")),
                         "success"));
        return gangOf(user);
    }

    DevServer server;
};

TEST_F(ClanRoutesTest, AFoundedGangIsFoundJoinedAndItsMemberPromotedAndKicked) {
    const int gang = found("boss", "Harbour Rats & Co");
    ASSERT_NE(gang, 0);
    rapidjson::Document current = ask("boss", "ns=ClanManager&m=getCurrentClan");
    ASSERT_TRUE(flag(current, "hasClan"));
    EXPECT_STREQ(current["clan"]["title"].GetString(), "Harbour Rats & Co");
    EXPECT_STREQ(current["clan"]["desc"].GetString(), "we & you = 100%");
    // The founder is the gang's admin from the start.
    EXPECT_TRUE(current["clan"]["isAdmin"].GetBool());

    // The search matches part of the title without case; other gangs stay out.
    found("loner", "Lonely Wolves");
    rapidjson::Document search = ask("mate", "ns=ClanManager&m=getClans&s=rats");
    ASSERT_EQ(search["clans"].Size(), 1u);
    EXPECT_EQ(search["clans"][0]["id"].GetInt(), gang);
    // In a search row "members" is a number, while getClanInfo below gives an array of members
    // under the same name.
    EXPECT_EQ(search["clans"][0]["members"].GetInt(), 1);
    EXPECT_EQ(ask("mate", "ns=ClanManager&m=getClans&s=")["clans"].Size(), 2u)
        << "both; a gang nobody is in is not listed";

    rapidjson::Document joined = ask("mate", "ns=ClanManager&m=joinClan&clanId=" + std::to_string(gang));
    EXPECT_TRUE(flag(joined, "done"));
    EXPECT_EQ(gangOf("mate"), gang);
    rapidjson::Document info = ask("third", "ns=ClanManager&m=getClanInfo&id=" + std::to_string(gang));
    ASSERT_EQ(info["clan"]["members"].Size(), 2u);
    EXPECT_STREQ(info["clan"]["members"][1]["title"].GetString(), "The mate");

    // Only the admin promotes; a promoted member may then act as an admin.
    const std::string mateId = std::to_string(userId("mate"));
    EXPECT_FALSE(
        flag(ask("mate", "ns=ClanManager&m=promote&user_id=" + std::to_string(userId("boss"))), "done"));
    EXPECT_TRUE(flag(ask("boss", "ns=ClanManager&m=promote&user_id=" + mateId), "done"));
    // Mate asks this himself, which shows that the promotion is kept with the gang and not just
    // reported to boss.
    EXPECT_TRUE(ask("mate", "ns=ClanManager&m=getCurrentClan")["clan"]["isAdmin"].GetBool());

    ASSERT_TRUE(flag(ask("third", "ns=ClanManager&m=joinClan&clanId=" + std::to_string(gang)), "done"));
    EXPECT_FALSE(flag(ask("third", "ns=ClanManager&m=kick&user_id=" + mateId), "success")) << "not an admin";
    EXPECT_TRUE(
        flag(ask("boss", "ns=ClanManager&m=kick&user_id=" + std::to_string(userId("third"))), "success"));
    // A kick has to clear both views: the member's gang id goes back to 0 and his own query finds
    // no gang.
    EXPECT_EQ(gangOf("third"), 0);
    EXPECT_FALSE(flag(ask("third", "ns=ClanManager&m=getCurrentClan"), "hasClan"));
}

TEST_F(ClanRoutesTest, EditingIsTheAdminsAndChecksTheTexts) {
    const int gang = found("boss", "Harbour Rats");
    // With mate as a plain member the cases cover all three positions: member, outsider and admin.
    ask("mate", "ns=ClanManager&m=joinClan&clanId=" + std::to_string(gang));
    // The two flags are separate answers. A plain member's edit gives success without done, while
    // an outsider's edit or a bad text gives neither.
    struct Case {
        const char* user;
        std::string body;
        bool success;
        bool done;
    };
    const std::string longTitle(31, 'x');
    // Only the last row may change the gang. The title "+" decodes to a lone space, and the
    // 31-letter title is refused for its length, as its other fields are fine.
    const std::vector<Case> cases = {
        {"mate", "ns=ClanManager&m=editClan&title=Mine&desc=taken&private=0", true, false},
        {"loner", "ns=ClanManager&m=editClan&title=Mine&desc=taken&private=0", false, false},
        {"boss", "ns=ClanManager&m=editClan&title=+&desc=blank&private=0", false, false},
        {"boss", "ns=ClanManager&m=editClan&title=" + longTitle + "&desc=long&private=0", false, false},
        {"boss",
         "ns=ClanManager&m=editClan&title=" + formEncode("موش‌های بندر") + "&desc=new&private=1",
         true, true},
    };
    for (const Case& c : cases) {
        rapidjson::Document reply = ask(c.user, c.body);
        EXPECT_EQ(flag(reply, "success"), c.success) << c.user << ": " << c.body;
        EXPECT_EQ(flag(reply, "done"), c.done) << c.user << ": " << c.body;
    }
    // Read back by mate rather than by the editor, so the new title and the private flag must come
    // from the stored gang.
    rapidjson::Document current = ask("mate", "ns=ClanManager&m=getCurrentClan");
    EXPECT_STREQ(current["clan"]["title"].GetString(), "موش‌های بندر");
    EXPECT_TRUE(current["clan"]["isPrivate"].GetBool());
}

TEST_F(ClanRoutesTest, JoiningIsRefusedWithItsReason) {
    const int open = found("boss", "Open Door");
    const int closed = found("loner", "Closed Door", true);
    EXPECT_FALSE(flag(ask("boss", "ns=ClanManager&m=createClan&title=Again&desc=again&private=0"), "success"))
        << "a player in a gang founds none";
    struct Case {
        const char* user;
        int gang;
        int reason;
    };
    {
        auto state = server.lockState();
        state.get<ChatBook>().gang(open).banned.insert("third");
    }
    // The refusal's id tells why: 2 for a private gang, 3 for a banned player, 0 for one who is in
    // a gang already. Boss asks for the private gang and still gets 0, so his own membership is
    // reported ahead of the gang's privacy.
    for (const Case& c : {Case{"mate", closed, 2}, Case{"third", open, 3}, Case{"boss", closed, 0}}) {
        rapidjson::Document reply = ask(c.user, "ns=ClanManager&m=joinClan&clanId=" + std::to_string(c.gang));
        // A refused join is still an answered request: success stays true and only done is false.
        EXPECT_TRUE(flag(reply, "success"));
        EXPECT_FALSE(flag(reply, "done")) << c.user;
        EXPECT_EQ(reply["id"].GetInt(), c.reason) << c.user;
    }
    {
        auto state = server.lockState();
        auto& gang = state.get<ChatBook>().gang(open);
        // The size drives the loop and i merely makes the names unique. Boss is a member already,
        // so one filler fewer than the capacity goes in, and none of them needs an account.
        for (int i = 0; gang.members.size() < static_cast<std::size_t>(kGangCapacity); ++i)
            gang.members["filler" + std::to_string(i)] = false;
    }
    // Mate's earlier refusal left him without a gang, so the only obstacle now is the full roster,
    // reason 1.
    rapidjson::Document full = ask("mate", "ns=ClanManager&m=joinClan&clanId=" + std::to_string(open));
    EXPECT_FALSE(flag(full, "done"));
    EXPECT_EQ(full["id"].GetInt(), 1);
    // A gang that does not exist fails outright, unlike the refusals above, which keep success
    // true.
    EXPECT_FALSE(flag(ask("mate", "ns=ClanManager&m=joinClan&clanId=999"), "success"));
}

TEST_F(ClanRoutesTest, TheLastAdminOutHandsTheGangOnAndAnEmptyGangIsNoLongerShown) {
    const int gang = found("boss", "Passing On");
    ask("mate", "ns=ClanManager&m=joinClan&clanId=" + std::to_string(gang));
    EXPECT_TRUE(flag(ask("boss", "ns=ClanManager&m=leaveClan"), "success"));
    // Nobody promoted mate: boss was the only admin, and his leaving passed the role on.
    EXPECT_TRUE(ask("mate", "ns=ClanManager&m=getCurrentClan")["clan"]["isAdmin"].GetBool());
    EXPECT_TRUE(flag(ask("mate", "ns=ClanManager&m=leaveClan"), "success"));
    // Once the last member is out the gang's id no longer answers, even though it was valid a
    // moment ago.
    EXPECT_FALSE(flag(ask("third", "ns=ClanManager&m=getClanInfo&id=" + std::to_string(gang)), "success"));
    EXPECT_FALSE(flag(ask("mate", "ns=ClanManager&m=leaveClan"), "success")) << "no gang to leave";
}

TEST_F(ClanRoutesTest, RankingsFollowTheAccountsRespect) {
    {
        auto state = server.lockState();
        // The expected order is mate with 90, boss and third with 40 each, then loner with 5.
        auto& bases = state.get<BaseBook>();
        // Equal respect ranks the older account first.
        for (auto [user, respect] :
             {std::pair{"boss", 40}, std::pair{"mate", 90}, std::pair{"third", 40}, std::pair{"loner", 5}})
            bases.account(user).respect = respect;
    }
    // Big holds mate and boss, which makes 90 + 40 = 130 respect; Small has third's 40 alone.
    const int big = found("mate", "Big");
    ask("boss", "ns=ClanManager&m=joinClan&clanId=" + std::to_string(big));
    found("third", "Small");

    rapidjson::Document players = ask("third", "ns=UserManager&m=getRanking");
    ASSERT_TRUE(flag(players, "success"));
    std::vector<std::string> order;
    for (const auto& entry : players["ranking"].GetArray()) order.push_back(entry["title"].GetString());
    EXPECT_EQ(order, (std::vector<std::string>{"The mate", "The boss", "The third", "The loner"}));
    // Equal respect does not share a rank: third is 3, behind boss at 2, though both have 40.
    EXPECT_EQ(players["ranking"][2]["rank"].GetInt(), 3);
    EXPECT_TRUE(players["ranking"][2]["highlight"].GetBool());
    EXPECT_FALSE(players["ranking"][0]["highlight"].GetBool());
    EXPECT_EQ(players["ranking_me"].Size(), 0u) << "the player is among the top";

    rapidjson::Document gangs = ask("boss", "ns=ClanManager&m=getRanking");
    ASSERT_GE(gangs["ranking"].Size(), 2u);
    EXPECT_STREQ(gangs["ranking"][0]["title"].GetString(), "Big");
    EXPECT_EQ(gangs["ranking"][0]["respect"].GetInt(), 130);
    EXPECT_EQ(gangs["ranking"][0]["member_count"].GetInt(), 2);
    EXPECT_TRUE(gangs["ranking"][0]["highlight"].GetBool());
}

TEST_F(ClanRoutesTest, APlayerBelowTheTopSeesHisOwnNeighbourhood) {
    {
        auto state = server.lockState();
        auto& accounts = state.get<AccountBook>().accounts;
        auto& bases = state.get<BaseBook>();
        // Ten more accounts than the top list holds, with falling respect, push loner out of it.
        // Their ids from 1000 up stay clear of the fixture's 11 to 14.
        for (int i = 0; i < kRankingTop + 10; ++i) {
            Account account;
            account.username = "p" + std::to_string(i);
            account.userId = 1000 + i;
            accounts[account.username] = account;
            bases.account(account.username).respect = 1000 - i;
        }
        // Loner still needs rows beneath him to stand in the middle. While the p accounts keep
        // more than 1 respect, those rows can come only from the fixture's other three accounts.
        bases.account("loner").respect = 1;
    }
    rapidjson::Document players = ask("loner", "ns=UserManager&m=getRanking");
    EXPECT_EQ(players["ranking"].Size(), static_cast<rapidjson::SizeType>(kRankingTop));
    const auto& mine = players["ranking_me"];
    // His own row sits in the middle with kRankingAround rows on either side, which gives twice
    // that number plus one.
    ASSERT_EQ(mine.Size(), static_cast<rapidjson::SizeType>(2 * kRankingAround + 1));
    EXPECT_STREQ(mine[kRankingAround]["title"].GetString(), "The loner");
    EXPECT_TRUE(mine[kRankingAround]["highlight"].GetBool());
    // Ranks run on without gaps, so the first row stands exactly kRankingAround places above his.
    EXPECT_EQ(mine[0]["rank"].GetInt() + kRankingAround, mine[kRankingAround]["rank"].GetInt());
}

}  // namespace
