// The office's side of the gang requests: the waiting time between
// requests, the one request on its way, and what each answer does.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/Office.h"
#include "core/IArg.h"
#include "engine/Clock.h"
#include "engine/Node.h"
#include "support/BuildingWorld.h"

namespace {

// A whole number that a double holds exactly, so the casts to int64 in the comparisons below lose
// nothing.
constexpr double kNow = 1'800'000'000;

// Puts one office into the building world and records what it sends out: error texts, chat packs
// and consistency failures. The tests play the server themselves by handing a parsed answer to
// onRequestReply after beginRequest.
class OfficeRequestsTest : public buildingtests::BuildingWorld {
protected:
    void SetUp() override {
        BuildingWorld::SetUp();
        // With a manual clock, time moves only through advance(), so a test can stand exactly on
        // the last second of the wait.
        eng::Clock::setManual(kNow);
        office = static_cast<Office*>(placed("office", 3, eng::Vec2(10, 10), 5));
        // Must not be 0: beginRequest refuses a player whose clan id is 0.
        UserManager::_clanId = 44;
        UserManager::userId = 901;
        Comm::name = "Vesna";
        EventManager::onErrorListeners.push_back([this](const std::string& text) { toasts.push_back(text); });
        EventManager::onConsistencyFailedListeners.push_back([this] { ++consistencyFailures; });
        EventManager::Listen(EventManager::SendChatMessage, [this](IArg* arg) {
            auto* pack = dynamic_cast<ChatPackArg*>(arg);
            // A failed ASSERT leaves only this lambda, which is enough to keep the null pointer
            // from being read.
            ASSERT_NE(pack, nullptr);
            chats.push_back(*pack);
        });
    }
    void TearDown() override {
        // The manual time is global and would otherwise leak into the tests that run next.
        eng::Clock::useSystem();
        BuildingWorld::TearDown();
    }

    static rapidjson::Document reply(const char* text) {
        rapidjson::Document document;
        document.Parse(text);
        return document;
    }

    Office* office = nullptr;
    std::vector<std::string> toasts;
    std::vector<ChatPackArg> chats;
    int consistencyFailures = 0;
};

TEST_F(OfficeRequestsTest, AnAcceptedRequestGoesToTheGangChatAndStartsTheWait) {
    struct Case {
        Office::RequestKind kind;
        const char* chatType;
    };
    for (const Case& c :
         {Case{Office::RequestKind::Troops, "donate"}, Case{Office::RequestKind::Money, "donate_money"},
          Case{Office::RequestKind::Oil, "donate_oil"}}) {
        SCOPED_TRACE(c.chatType);
        chats.clear();
        // The previous round stamped kNow, so without this reset the 1200 s wait would refuse the
        // second and third kinds.
        office->lastRequestTime = 0;
        // Only the oil round runs as admin, so the table covers both ranks: "member" for troops
        // and money, "leader" for oil.
        UserManager::_isAdminOfClan = c.kind == Office::RequestKind::Oil;
        ASSERT_TRUE(office->beginRequest());
        EXPECT_FALSE(office->requestReady);
        // The RefPtr keeps its own reference, so the node outlives its removal from the layer and
        // parent() can still be read.
        eng::RefPtr<eng::Node> dialog(eng::Node::create());
        worldLayer->addChild(dialog.get());
        const rapidjson::Document answer =
            reply(R"({"success": true, "accept": true, "val": 7, "id": 3301})");
        office->onRequestReply(c.kind, &answer, dialog.get(), "need help");
        EXPECT_TRUE(office->requestReady);
        EXPECT_EQ(dialog->parent(), nullptr);
        // The stamp comes from the accepted answer and not from beginRequest: a refused answer
        // leaves the time at 0.
        EXPECT_EQ(office->lastRequestTime, static_cast<std::int64_t>(kNow));
        ASSERT_EQ(chats.size(), 1u);
        const ChatPackArg& chat = chats[0];
        EXPECT_EQ(chat.msgId, 3301);
        EXPECT_EQ(chat.userId, 901);
        EXPECT_EQ(chat.username, "Vesna");
        EXPECT_EQ(chat.msg, "need help");
        EXPECT_EQ(chat.type, c.chatType);
        EXPECT_EQ(chat.scope, "clan");
        // The one number "val" fills both maxEnergy and cost, while currentEnergy starts at 0.
        EXPECT_EQ(chat.maxEnergy, 7);
        EXPECT_EQ(chat.cost, 7);
        EXPECT_EQ(chat.currentEnergy, 0);
        EXPECT_EQ(chat.rank, UserManager::_isAdminOfClan ? "leader" : "member");
        EXPECT_EQ(chat.time, static_cast<std::int64_t>(kNow));
        EXPECT_EQ(toasts.back(), Lang::getString("request_received"));
    }
}

TEST_F(OfficeRequestsTest, OneAcceptedRequestBlocksAllKindsForTwentyMinutes) {
    ASSERT_TRUE(office->beginRequest());
    const rapidjson::Document answer = reply(R"({"success": true, "accept": true, "val": 500, "id": 1})");
    // An answer may come without a dialog: null only means there is nothing to take off the
    // screen.
    office->onRequestReply(Office::RequestKind::Money, &answer, nullptr, "money please");
    // Twenty minutes are 20 * 60 = 1200 s. At exactly 1200 s the office still refuses and at 1201
    // s it accepts, so the elapsed time must be greater than the limit.
    eng::Clock::advance(1200);
    EXPECT_FALSE(office->beginRequest());
    EXPECT_EQ(toasts.back(), Lang::getString("last_troop_req_smaller_20_min"));
    eng::Clock::advance(1);
    EXPECT_TRUE(office->beginRequest());
}

TEST_F(OfficeRequestsTest, ARequestWaitsForTheLastAnswerAndNeedsAGang) {
    ASSERT_TRUE(office->beginRequest());
    EXPECT_FALSE(office->beginRequest());
    EXPECT_EQ(toasts.back(), Lang::getString("troop_request_please_wait"));
    // Frees the office by hand. No answer has stamped the time, so the missing gang is the only
    // reason left to refuse.
    office->requestReady = true;
    UserManager::_clanId = 0;
    EXPECT_FALSE(office->beginRequest());
    // A refusal must not mark a request as under way, since no answer would come to free the
    // office again.
    EXPECT_TRUE(office->requestReady);
}

TEST_F(OfficeRequestsTest, RefusedAndFailedAnswersFreeTheOfficeButKeepTheClock) {
    eng::RefPtr<eng::Node> dialog(eng::Node::create());
    worldLayer->addChild(dialog.get());

    ASSERT_TRUE(office->beginRequest());
    const rapidjson::Document failed = reply(R"({"success": false})");
    office->onRequestReply(Office::RequestKind::Troops, &failed, dialog.get(), "x");
    EXPECT_TRUE(office->requestReady);
    EXPECT_EQ(consistencyFailures, 1);
    // A failed answer leaves the dialog open, which is why the same node can serve the next two
    // answers.
    EXPECT_NE(dialog->parent(), nullptr);

    ASSERT_TRUE(office->beginRequest());
    // A null answer is handled like "success": false: it counts as a consistency failure and frees
    // the office.
    office->onRequestReply(Office::RequestKind::Troops, nullptr, dialog.get(), "x");
    EXPECT_EQ(consistencyFailures, 2);
    EXPECT_TRUE(office->requestReady);

    ASSERT_TRUE(office->beginRequest());
    const rapidjson::Document refused = reply(R"({"success": true, "accept": false})");
    office->onRequestReply(Office::RequestKind::Oil, &refused, dialog.get(), "x");
    EXPECT_EQ(dialog->parent(), nullptr);
    EXPECT_EQ(toasts.back(), Lang::getString("troop_request_invalid"));
    // With the time still at 0, the next beginRequest passes although the clock has not moved.
    EXPECT_EQ(office->lastRequestTime, 0);
    EXPECT_TRUE(chats.empty());
    EXPECT_TRUE(office->beginRequest());
}

}  // namespace
