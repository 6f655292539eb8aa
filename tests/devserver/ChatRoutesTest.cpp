// The stand-in server's chat checks: who may post and read where, what a
// report must name, how much a fetch returns, and that a ping never repeats
// what a fetch or an earlier ping already gave.

#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "devserver/AccountRoutes.h"
#include "devserver/ChatRoutes.h"
#include "devserver/DevServer.h"
#include "devserver/FormFields.h"
#include "engine/Json.h"

namespace {

using namespace devserver;

// Holds its own account and chat books and hands requests straight to the chat handler, so no
// server or lock is needed until the ping test. Message ids count up within one test's book, since
// gtest builds a fresh fixture for each test.
class ChatRoutesTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* user : {"lead", "mate", "rival"}) {
            Account account;
            account.username = user;
            account.name = std::string("The ") + user;
            // The size is read before the insertion below, so the ids follow the order of the
            // list: lead 1, mate 2, rival 3.
            account.userId = static_cast<int>(accounts.accounts.size()) + 1;
            accounts.accounts[user] = account;
        }
        // Lead and mate share gang 1 and coffeeshop 1, while rival sits alone in gang 2 and
        // coffeeshop 3; the refusals below rest on this split.
        placeInGang(chat, "lead", 1, true);
        placeInGang(chat, "mate", 1);
        placeInCoffeeshop(chat, "lead", 1);
        placeInCoffeeshop(chat, "mate", 1);
        placeInGang(chat, "rival", 2, true);
        placeInCoffeeshop(chat, "rival", 3);
    }

    // The sender travels as the form's u field, appended here, so the body must be form-encoded
    // already. The routing fields ns and m are copied out of the parsed form because the handler
    // is called directly with a hand-built request.
    rapidjson::Document ask(const std::string& user, const std::string& body) {
        DevRequest request;
        request.body = body + "&u=" + user;
        request.form = FormFields::parse(request.body);
        request.ns = request.form.get("ns");
        request.m = request.form.get("m");
        rapidjson::Document reply;
        eng::parseJson(reply, answerChatRequest(chat, accounts, request, 1'700'000'000));
        return reply;
    }
    // A reply that is no object counts as a refusal. An object must carry a boolean success, as
    // RapidJSON asserts on a missing member.
    bool ok(const std::string& user, const std::string& body) {
        rapidjson::Document reply = ask(user, body);
        return reply.IsObject() && reply["success"].GetBool();
    }
    // Keeps the reply's order. A null text becomes "(null)", since GetString may not be called on
    // a null value.
    std::vector<std::string> texts(const std::string& user, const std::string& body) {
        rapidjson::Document reply = ask(user, body);
        std::vector<std::string> out;
        for (const auto& m : reply["messages"].GetArray())
            out.push_back(m["msg"].IsNull() ? "(null)" : m["msg"].GetString());
        return out;
    }

    AccountBook accounts;
    ChatBook chat;
};

TEST_F(ChatRoutesTest, PostsAreCheckedAgainstTheSendersChannels) {
    struct Case {
        const char* user;
        const char* body;
        bool accepted;
    };
    // The rows run in order on one book. A "+" decodes to a space, so the third row posts a blank
    // text, refused like the empty one. Coffeeshop posts have their own route: the gang route
    // refuses that scope even to a member. Id 0 may be fetched by a player who is refused room 1.
    const std::vector<Case> cases = {
        {"mate", "ns=ClanManager&m=sendMessage&msg=hi&scope=global", true},
        {"mate", "ns=ClanManager&m=sendMessage&msg=hi&scope=clan", true},
        {"mate", "ns=ClanManager&m=sendMessage&msg=+&scope=clan", false},
        {"mate", "ns=ClanManager&m=sendMessage&msg=&scope=global", false},
        {"mate", "ns=ClanManager&m=sendMessage&msg=hi&scope=coffeeshop", false},
        {"mate", "ns=CoffeeshopManager&m=sendMessage&msg=hi&coffeeshop_id=1", true},
        {"mate", "ns=CoffeeshopManager&m=sendMessage&msg=hi&coffeeshop_id=3", false},
        {"rival", "ns=CoffeeshopManager&m=getMessages&coffeeshop_id=1", false},
        {"rival", "ns=CoffeeshopManager&m=getMessages&coffeeshop_id=0", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(ok(c.user, c.body), c.accepted);
    }
    // Gang 0 means no gang. The post refused next is the one the second row had accepted.
    placeInGang(chat, "mate", 0);
    EXPECT_FALSE(ok("mate", "ns=ClanManager&m=sendMessage&msg=hi&scope=clan")) << "not in a gang any more";
}

TEST_F(ChatRoutesTest, ANewAccountIsInNoGangAndNoCoffeeshop) {
    Account account;
    account.username = "newcomer";
    account.name = "The newcomer";
    account.userId = 9;
    accounts.accounts["newcomer"] = account;
    // Both channels need a message before the newcomer looks, or his empty fetch would prove
    // nothing. Nothing is posted globally until later, so the fetch has to be empty.
    ASSERT_TRUE(ok("lead", "ns=ClanManager&m=sendMessage&msg=gang+only&scope=clan"));
    ASSERT_TRUE(ok("lead", "ns=CoffeeshopManager&m=sendMessage&msg=cafe+only&coffeeshop_id=1"));

    EXPECT_EQ(chat.member("newcomer").gangId, 0);
    EXPECT_TRUE(chat.member("newcomer").coffeeshopIds.empty());
    EXPECT_TRUE(texts("newcomer", "ns=ClanManager&m=getMessages").empty()) << "no gang channel to read";
    EXPECT_FALSE(ok("newcomer", "ns=ClanManager&m=sendMessage&msg=hi&scope=clan"));
    EXPECT_FALSE(ok("newcomer", "ns=CoffeeshopManager&m=getMessages&coffeeshop_id=1"));
    EXPECT_TRUE(ok("newcomer", "ns=ClanManager&m=sendMessage&msg=hi&scope=global"));
    // Neither the lookups nor the refused post may have entered the newcomer in gang 1's roster.
    EXPECT_EQ(chat.findGang(1)->members.count("newcomer"), 0u);
}

TEST_F(ChatRoutesTest, EachGangReadsOnlyItsOwnChannelAndTheLeaderIsRankedSo) {
    // Unencoded, the "&" and "=" would split the text into further form fields.
    ASSERT_TRUE(ok("lead", "ns=ClanManager&m=sendMessage&msg=" + formEncode("a & b = c") + "&scope=clan"));
    ASSERT_TRUE(ok("rival", "ns=ClanManager&m=sendMessage&msg=ours&scope=clan"));
    ASSERT_TRUE(ok("rival", "ns=ClanManager&m=sendMessage&msg=everyone&scope=global"));
    // A fetch mixes the reader's gang channel with the global one in posting order.
    EXPECT_EQ(texts("mate", "ns=ClanManager&m=getMessages"),
              (std::vector<std::string>{"a & b = c", "everyone"}));
    EXPECT_EQ(texts("rival", "ns=ClanManager&m=getMessages"), (std::vector<std::string>{"ours", "everyone"}));
    rapidjson::Document reply = ask("mate", "ns=ClanManager&m=getMessages");
    // Message 0 is lead's gang post. Its username field carries the account's display name, not
    // the login.
    EXPECT_STREQ(reply["messages"][0]["rank"].GetString(), "leader");
    EXPECT_STREQ(reply["messages"][0]["username"].GetString(), "The lead");
}

TEST_F(ChatRoutesTest, AReportNamesAnotherPlayersMessageTheReporterCanRead) {
    ASSERT_TRUE(ok("mate", "ns=ClanManager&m=sendMessage&msg=m&scope=clan"));   // id 1
    ASSERT_TRUE(ok("rival", "ns=ClanManager&m=sendMessage&msg=r&scope=clan"));  // id 2
    EXPECT_FALSE(ok("lead", "ns=ClanManager&m=reportChat&id=77")) << "no such message";
    EXPECT_FALSE(ok("lead", "ns=ClanManager&m=reportChat&id=2")) << "another gang's channel";
    EXPECT_FALSE(ok("mate", "ns=ClanManager&m=reportChat&id=1")) << "own message";
    EXPECT_TRUE(ok("lead", "ns=ClanManager&m=reportChat&id=1"));
    ASSERT_EQ(chat.reports.size(), 1u);
    // The three refused reports left no entry; the accepted one is kept as the reporter's login
    // and the message id.
    EXPECT_EQ(chat.reports[0], std::make_pair(std::string("lead"), 1));
}

TEST_F(ChatRoutesTest, AFetchReturnsTheLastFiftyAndPingsBringOnlyWhatCameAfter) {
    // Of 55 posts a fetch gives the newest 50, so g1 to g5 drop out and g6 comes first.
    for (int i = 1; i <= 55; ++i)
        ASSERT_TRUE(ok("mate", "ns=ClanManager&m=sendMessage&msg=g" + std::to_string(i) + "&scope=global"));
    const std::vector<std::string> fetched = texts("lead", "ns=ClanManager&m=getMessages");
    ASSERT_EQ(fetched.size(), 50u);
    EXPECT_EQ(fetched.front(), "g6");
    EXPECT_EQ(fetched.back(), "g55");

    ASSERT_TRUE(ok("mate", "ns=ClanManager&m=sendMessage&msg=late&scope=global"));
    DevServer server;
    // The ping's half of the book, through the same state a live server keeps.
    {
        // The books are copied after lead's fetch and the late post, so the server continues from
        // there with one unread message. The block gives the lock back before the pings.
        auto state = server.lockState();
        state.get<AccountBook>() = accounts;
        state.get<ChatBook>() = chat;
    }
    // Each call is a real ping that uses up what it returns, so calling it twice tests for
    // repeats. It gives the new texts and the ids of withdrawn messages.
    const auto pushed = [&](const std::string& user) {
        rapidjson::Document reply;
        eng::parseJson(reply, answerAs(server, user, "ns=ping"));
        std::vector<std::string> out;
        for (const auto& m : reply["messages"].GetArray()) out.push_back(m["msg"].GetString());
        std::vector<int> updates;
        for (const auto& id : reply["donationUpdates"].GetArray()) updates.push_back(id.GetInt());
        return std::make_pair(out, updates);
    };
    EXPECT_EQ(pushed("lead").first, std::vector<std::string>{"late"});
    EXPECT_TRUE(pushed("lead").first.empty()) << "nothing twice";
    {
        auto state = server.lockState();
        // Fifty-five numbered posts came first, so "late" has id 56.
        withdrawMessage(state.get<ChatBook>(), 56);
    }
    EXPECT_EQ(pushed("lead").second, std::vector<int>{56});
    EXPECT_TRUE(pushed("lead").second.empty());
}

}  // namespace
