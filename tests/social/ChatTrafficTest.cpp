// The chat's replies on a scripted link: what a fetch keeps by its filter,
// what a failed or malformed reply does (the consistency failure, nothing
// changed), that only the newest coffeeshop fetch counts, and how the gang
// reply sets the membership.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/UserManager.h"
#include "core/Comm.h"
#include "core/EventManager.h"
#include "core/IArg.h"
#include "engine/HttpClient.h"
#include "engine/HttpScriptedTransport.h"
#include "engine/Json.h"
#include "engine/MainThread.h"
#include "engine/TextMetrics.h"
#include "social/ChatReplies.h"
#include "social/ClanChatManager.h"
#include "social/ClanMembership.h"
#include "social/support/ScriptedChatScene.h"

namespace {

using Chat = ClanChatManager;

// The text is spliced in as raw JSON, so the caller brings its own quotes: "\"g\"" makes a string
// and "null" a JSON null. A coffeeshop of 0 leaves that field out of the message.
std::string message(int id, const char* scope, const char* text, int coffeeshop = 0) {
    std::string out = R"({"msg_id":)" + std::to_string(id) + R"(,"user_id":2,"username":"u","msg":)" + text +
                      R"(,"date":"d","time":1,"type":"msg","scope":")" + scope + R"(","rank":"member")";
    if (coffeeshop) out += R"(,"coffeeshop_id":)" + std::to_string(coffeeshop);
    return out + "}";
}

class ChatTrafficTest : public chattests::ScriptedChatScene {
protected:
    void SetUp() override {
        ScriptedChatScene::SetUp();
        EventManager::onConsistencyFailedListeners.push_back([this] { ++consistencyFailures; });
    }

    // Sends the next queued request and answers it with `body`.
    void answerNext(const std::string& body) {
        // Requests are numbered from zero, so the count taken beforehand is also the index of the
        // next one: with three already sent, the new request is number 3.
        const std::size_t before = transport->requestCount();
        for (int i = 0; i < 5 && transport->requestCount() == before; ++i) {
            Comm::tick(0.1f);
            harness.stepFrames(1);
        }
        // A failed ASSERT leaves this helper and not the calling test, so no missing request is
        // read here, but the caller's own checks still run.
        ASSERT_GT(transport->requestCount(), before) << "nothing was sent";
        // The body is kept for the caller, who checks afterwards which call was answered.
        lastBody = transport->request(before).body;
        ASSERT_TRUE(transport->deliver(before, 200, body));
        harness.stepFrames(2);
    }

    // The page's coffeeshop room asks for both its lists first; here they
    // are empty.
    void answerRoomLists() {
        // The order of the names is the order of sending. A search with rfind from position 0 can
        // match only at the start, so a result of 0 means the body begins with this call, whatever
        // fields follow it.
        for (const char* list : {"getCoffeeshops", "getMyCoffeeshops"}) {
            answerNext(R"({"success":true,"coffeeshops":[]})");
            EXPECT_EQ(lastBody.rfind(std::string("ns=CoffeeshopManager&m=") + list, 0), 0u) << lastBody;
        }
    }

    std::string lastBody;
    int consistencyFailures = 0;
};

TEST_F(ChatTrafficTest, TheFirstFetchKeepsGlobalAndGangMessagesAndSkipsWithdrawnOnes) {
    Chat::SetUp(ChatScopeFilter::All, world);
    // These two requests are queued ahead of the message fetch. Without answering them first, the
    // messages below would go to the wrong call.
    answerRoomLists();
    listen(EventManager::RefreshChatScreenItems);
    listen(EventManager::RemoveNewChatSign);
    // Six entries go in and two stay. Message 1 is global and 3 is a gang message; 2 has a null
    // text, 4 belongs to a coffeeshop, and 7 and "x" are not objects at all. The odd entries are
    // skipped without refusing the whole reply.
    answerNext(R"({"success":true,"messages":[)" + message(1, "global", "\"g\"") + "," +
               message(2, "clan", "null") + "," + message(3, "clan", "\"c\"") + "," +
               message(4, "coffeeshop", "\"elsewhere\"", 9) + "," + R"(7, "x"]})");
    EXPECT_EQ(lastBody.rfind("ns=ClanManager&m=getMessages", 0), 0u);
    ASSERT_EQ(Chat::sGlobalsChatList.size(), 1u);
    ASSERT_EQ(Chat::sClansChatList.size(), 1u);
    EXPECT_EQ(Chat::sClansChatList[0].msg, "c");
    EXPECT_TRUE(Chat::sCafeChatList.empty());
    // The comparison covers order and number: two refreshes, then one removal of the sign, and
    // nothing else.
    EXPECT_EQ(heard, (std::vector<std::string>{"RefreshChatScreenItems 1,1", "RefreshChatScreenItems 2,1",
                                               "RemoveNewChatSign"}));

    heard.clear();
    // With the filter All the set-up also queues a coffeeshop fetch behind the first one, and this
    // answers it.
    answerNext(R"({"success":true,"messages":[]})");
    EXPECT_EQ(lastBody.rfind("ns=CoffeeshopManager&m=getMessages&coffeeshop_id=0", 0), 0u)
        << "before any coffeeshop is chosen";
    EXPECT_TRUE(heard.empty()) << "an empty reply announces nothing";
    EXPECT_EQ(consistencyFailures, 0);
}

TEST_F(ChatTrafficTest, AFailedOrMalformedFetchChangesNothing) {
    Chat::SetUp(ChatScopeFilter::Global, world);
    answerRoomLists();
    // A message already in the list gives the bad replies something to lose; an empty list would
    // look the same whether it was kept or cleared.
    Chat::PushMessage(5, 2, "u", "kept", "d", 1, "msg", "global", 0, 0, 0, 0, "member", 0, false, false);
    // In turn: a refusal, a success without messages, messages as an object instead of an array,
    // an array as the root, and an object with no success field.
    const std::vector<std::string> replies = {R"({"success":false})", R"({"success":true})",
                                              R"({"success":true,"messages":{}})", R"([1,2])", R"({})"};
    for (const std::string& reply : replies) {
        SCOPED_TRACE(reply);
        // The count is taken anew for every reply, so each must raise the failure exactly once.
        const int before = consistencyFailures;
        Chat::RefreshAllMessages(ChatScopeFilter::Global);
        answerNext(reply);
        EXPECT_EQ(consistencyFailures, before + 1);
        ASSERT_EQ(Chat::sGlobalsChatList.size(), 1u);
        EXPECT_EQ(Chat::sGlobalsChatList[0].msg, "kept");
    }
}

TEST_F(ChatTrafficTest, OnlyTheNewestCoffeeshopFetchCounts) {
    Chat::SetUp(ChatScopeFilter::Coffeeshop, world);
    answerRoomLists();
    // This uses up the fetch that the set-up itself made, so the next two answers go to the two
    // refreshes below.
    answerNext(R"({"success":true,"messages":[]})");
    Chat::selectedCoffeeshopId = 3;
    // Both refreshes are made before either is answered. The first reply is therefore well formed
    // and fits its own request, but is already out of date when it comes.
    Chat::RefreshCafeMessages();
    Chat::selectedCoffeeshopId = 5;
    Chat::RefreshCafeMessages();
    answerNext(R"({"success":true,"messages":[)" + message(1, "coffeeshop", "\"from 3\"", 3) + "]}");
    EXPECT_TRUE(Chat::sCafeChatList.empty()) << "the reply for 3 came after the choice of 5";
    answerNext(R"({"success":true,"messages":[)" + message(2, "coffeeshop", "\"from 5\"", 5) + "]}");
    EXPECT_EQ(lastBody.rfind("ns=CoffeeshopManager&m=getMessages&coffeeshop_id=5", 0), 0u);
    ASSERT_EQ(Chat::sCafeChatList.size(), 1u);
    EXPECT_EQ(Chat::sCafeChatList[0].coffeeshop_id, 5);
}

TEST_F(ChatTrafficTest, TheGangReplySetsTheMembershipOrIsRefused) {
    listen(EventManager::JoinClan);
    listen(EventManager::LeaveClan);
    struct Case {
        const char* reply;
        int clanId;
        const char* event;
    };
    // The order matters. The first case joins gang 4 and the second brings the id back to 0, so a
    // refused reply that was wrongly taken would show as an id other than 0. A null event marks a
    // reply that must be refused.
    const std::vector<Case> cases = {
        {R"({"success":true,"hasClan":true,"clan":{"id":4,"title":"Eels","desc":"d","isAdmin":true,"isPrivate":true,"warReady":false}})",
         4, "JoinClan"},
        {R"({"success":true,"hasClan":false})", 0, "LeaveClan"},
        {R"({"success":true,"hasClan":true,"clan":{"id":"4"}})", 0, nullptr},
        {R"({"success":true,"hasClan":true})", 0, nullptr},
        {R"({"success":false,"hasClan":true,"clan":{"id":9}})", 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        heard.clear();
        const int before = consistencyFailures;
        ClanMembership::FetchCurrentClan();
        answerNext(c.reply);
        EXPECT_EQ(lastBody.rfind("ns=ClanManager&m=getCurrentClan", 0), 0u);
        EXPECT_EQ(UserManager::_clanId, c.clanId);
        if (c.event) {
            EXPECT_EQ(heard, std::vector<std::string>{c.event});
        } else {
            EXPECT_TRUE(heard.empty());
            EXPECT_EQ(consistencyFailures, before + 1);
        }
    }
}

TEST(ChatRepliesTest, EveryReadableFieldOfAMessageIsTakenAndBadOnesBecomeDefaults) {
    rapidjson::Document reply;
    eng::parseJson(reply, R"({"success":true,"messages":[
        {"msg_id":1,"user_id":2,"username":"a","msg":"m","date":"d","time":17000000000,"type":"donate_money",
         "scope":"clan","currentEnergy":5,"maxEnergy":9,"cost":3,"donation_per_click":1,"rank":"leader"},
        {"msg_id":"x","msg":"bad fields","scope":"coffeeshop","type":"donate","maxEnergy":9}]})");
    const auto messages = social::readChatFetchReply(&reply);
    ASSERT_TRUE(messages);
    ASSERT_EQ(messages->size(), 2u);
    const ChatMessageFields& first = (*messages)[0];
    // 17000000000 is above 2147483647, the largest 32-bit signed value, so the field has to be
    // read and kept in 64 bits.
    EXPECT_EQ(first.time, 17000000000);
    EXPECT_EQ(first.maxEnergy, 9);
    EXPECT_EQ(first.donationPerClick, 1);
    EXPECT_EQ(first.rank, "leader");
    const ChatMessageFields& second = (*messages)[1];
    // The id is the string "x", which is no number, so it becomes 0 while the message itself stays
    // in the result.
    EXPECT_EQ(second.msgId, 0);
    EXPECT_EQ(second.maxEnergy, 0) << "coffeeshop chats carry no requests";
    EXPECT_FALSE(social::readChatFetchReply(nullptr));
}

TEST(ChatRepliesTest, GangAndMemberTextsThatAreNotUtf8AreMadeValid) {
    // A title whose second letter lost a byte, as a broken reply may carry it.
    const std::string broken = "\xd8\xb3\xd8.\xd8\xb1";
    rapidjson::Document reply;
    eng::parseJson(reply, R"({"success":true,"hasClan":true,"clan":{"id":3,"title":")" + broken +
                              R"(","desc":"d","members":[{"id":8,"title":")" + broken + R"(","level":5}]}})");
    const auto clan = social::readCurrentClanReply(&reply);
    ASSERT_TRUE(clan);
    ASSERT_EQ(clan->members.size(), 1u);
    for (const std::string& text : {clan->title, clan->members[0].title}) {
        // Valid text passes through the conversion unchanged, so being equal to its own converted
        // form shows that the title was already made valid.
        EXPECT_EQ(text, eng::toValidUtf8(text)) << "no invalid byte is kept";
        EXPECT_NE(text, broken);
        EXPECT_EQ(text.rfind("\xd8\xb3", 0), 0u) << "the valid letters stay";
    }
}

}  // namespace
