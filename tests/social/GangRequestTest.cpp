// The office's gang requests on a scripted link: the interval between
// requests, the texts that are refused, the player without a gang, the
// body with its text form-encoded, and the office re-armed after every
// kind of answer, including none at all when the link gives the request up.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/BuildingLinks.h"
#include "base/Office.h"
#include "base/UserManager.h"
#include "core/Comm.h"
#include "core/EventManager.h"
#include "core/HHelper.h"
#include "core/IArg.h"
#include "core/ModalLayer.h"
#include "engine/Clock.h"
#include "engine/Label.h"
#include "engine/ui/EditBox.h"
#include "social/ClanChatManager.h"
#include "social/GangRequests.h"
#include "social/support/ScriptedChatScene.h"

namespace {

using Kind = GangRequests::Kind;
// Sends the office's requests for troops, money and oil over a transport that answers only when a
// test tells it to, with the clock held at this moment. A call to send passes the office's checks
// and queues a request; sent pumps the link until it goes out, and answer delivers a reply. The
// listeners set up by the fixture collect the error texts, consistency failures and chat packs
// that follow, and the tests compare those with the office's requestReady and lastRequestTime.
constexpr double kNow = 1'800'000'000;

// Requests are addressed by their index, counted from 0 over the whole test, and a retry takes an
// index of its own.
class GangRequestTest : public chattests::ScriptedChatScene {
protected:
    void SetUp() override {
        // The base goes first, because the office is built in its world.
        ScriptedChatScene::SetUp();
        // A fixed clock lets the interval be tested to the second.
        eng::Clock::setManual(kNow);
        office = new Office(world, 1, 1, eng::Vec2(10, 10));
        // Any gang other than 0 passes the membership check, so the tests start with a player who
        // may ask.
        UserManager::_clanId = 3;
        EventManager::onErrorListeners.push_back([this](const std::string& text) { errors.push_back(text); });
        EventManager::onConsistencyFailedListeners.push_back([this] { ++consistencyFailures; });
        EventManager::Listen(EventManager::SendChatMessage, [this](IArg* arg) {
            // Other arguments are passed over. The pack is copied, so it can be read after the
            // event is over.
            if (auto* pack = dynamic_cast<ChatPackArg*>(arg)) packs.push_back(*pack);
        });
    }

    void TearDown() override {
        // Undoes SetUp in reverse: the office is released before the base takes its world down.
        // The null check covers a SetUp that stopped early.
        if (office) office->release();
        office = nullptr;
        eng::Clock::useSystem();
        ScriptedChatScene::TearDown();
    }

    // Pumps the link until the request `index` went out.
    bool sent(std::size_t index) {
        // At most five rounds of 0.1 seconds. The bound also lets tests expect false, meaning that
        // nothing went out in that time.
        for (int i = 0; i < 5 && transport->requestCount() <= index; ++i) {
            Comm::tick(0.1f);
            harness.stepFrames(1);
        }
        return transport->requestCount() > index;
    }

    void answer(std::size_t index, const std::string& body) {
        ASSERT_TRUE(sent(index));
        ASSERT_TRUE(transport->deliver(index, 200, body));
        harness.stepFrames(2);
    }

    // No error gives an empty string, so a case that expects silence can compare with "".
    std::string lastError() const { return errors.empty() ? std::string() : errors.back(); }

    Office* office = nullptr;
    std::vector<std::string> errors;
    std::vector<ChatPackArg> packs;
    int consistencyFailures = 0;
};

TEST_F(GangRequestTest, TheBodiesKeepTheirWireFormAndEncodeTheText) {
    // The doubled "&&" is part of the expected body. In the text a space becomes "+", so a real
    // plus has to become "%2B".
    EXPECT_EQ(GangRequests::body(Kind::Troop, "need 5 & more = +"),
              "ns=ClanManager&&m=troopRequest&msg=need+5+%26+more+%3D+%2B");
    EXPECT_EQ(GangRequests::body(Kind::Money, "x"), "ns=ClanManager&&m=moneyRequest&msg=x");
    EXPECT_EQ(GangRequests::body(Kind::Oil, ""), "ns=ClanManager&&m=oilRequest&msg=");
}

TEST_F(GangRequestTest, ResourceWindowsOpenWithTheirTitleAndTheTroopWindowEmpty) {
    for (Kind kind : {Kind::Oil, Kind::Money, Kind::Troop}) {
        ModalLayer* window = GangRequests::open(office, kind);
        ASSERT_NE(window, nullptr);
        auto* box = dynamic_cast<eng::ui::EditBox*>(window->findDescendant(GangRequests::kTextBoxName));
        ASSERT_NE(box, nullptr);
        const std::string title = Lang::getString(GangRequests::titleKey(kind));
        // Oil and money start with their title as the text; a troop request starts blank.
        EXPECT_EQ(box->text(), kind == Kind::Troop ? "" : title);
        EXPECT_EQ(window->getTitleLabel()->string(), title);
        EXPECT_NE(window->findDescendant(GangRequests::kSendButtonName), nullptr);
    }
}

TEST_F(GangRequestTest, TheOfficeOpensItsWindowsThroughTheInstalledSlots) {
    GangRequests::install();
    // Counted beforehand, since only the increase shows that the office opened a window.
    const std::size_t before = popupsOpened().size();
    office->showTroopRequest();
    EXPECT_GT(popupsOpened().size(), before);
    // The slots are shared beyond this test, so they are reset and the next one starts without
    // them.
    BuildingLinks::reset();
}

TEST_F(GangRequestTest, AnAcceptedRequestGoesToTheGangChatAndStartsTheInterval) {
    // This is what makes the pack's rank "leader" below.
    UserManager::_isAdminOfClan = true;
    ModalLayer* window = GangRequests::open(office, Kind::Troop);
    eng::WeakRef<ModalLayer> weak(window);
    GangRequests::send(office, Kind::Troop, window, "  ");
    ASSERT_TRUE(sent(0)) << "two spaces are a text";
    // A search backwards from position 0 can match only at the start, so this tests the prefix.
    // The two spaces travel as "++".
    EXPECT_EQ(transport->request(0).body.rfind("ns=ClanManager&&m=troopRequest&msg=++", 0), 0u);
    // The office is blocked while its request waits for an answer.
    EXPECT_FALSE(office->requestReady);
    // The val of 10 becomes both maxEnergy and cost in the pack, and the id of 77 becomes its
    // msgId.
    answer(0, R"({"success":true,"accept":true,"val":10,"id":77})");
    EXPECT_TRUE(office->requestReady);
    EXPECT_EQ(office->lastRequestTime, static_cast<std::int64_t>(kNow));
    ASSERT_EQ(packs.size(), 1u);
    EXPECT_EQ(packs[0].msgId, 77);
    EXPECT_EQ(packs[0].type, "donate");
    EXPECT_EQ(packs[0].scope, "clan");
    EXPECT_EQ(packs[0].maxEnergy, 10);
    EXPECT_EQ(packs[0].cost, 10);
    EXPECT_EQ(packs[0].currentEnergy, 0);
    EXPECT_EQ(packs[0].rank, "leader");
    EXPECT_EQ(packs[0].msg, "  ");
    EXPECT_EQ(lastError(), Lang::getString("request_received"));
    harness.stepFrames(3);
    // Holds when the window is destroyed and also when it is merely detached from its parent.
    EXPECT_FALSE(weak.get() && weak.get()->parent()) << "the window closes";
}

TEST_F(GangRequestTest, TheIntervalCountsAcrossKindsAndEndsAfterTwelveHundredSeconds) {
    // Exactly 1200 seconds ago is still refused; 1201 passes. The office keeps one time for all
    // kinds, so oil and troops meet the same limit.
    office->lastRequestTime = static_cast<std::int64_t>(kNow) - 1200;
    GangRequests::send(office, Kind::Oil, nullptr, "oil please");
    EXPECT_EQ(lastError(), Lang::getString("last_troop_req_smaller_20_min"));
    EXPECT_FALSE(sent(0));
    office->lastRequestTime = static_cast<std::int64_t>(kNow) - 1201;
    GangRequests::send(office, Kind::Troop, nullptr, "troops please");
    EXPECT_TRUE(sent(0));
}

TEST_F(GangRequestTest, RefusedTextsAndPlayersSendNothing) {
    // A single space counts as empty, while the two spaces in the test above were accepted.
    const struct {
        const char* text;
        int gang;
        bool waiting;
        const char* error;
    } cases[] = {
        {"", 3, false, "please_fill_desc"},
        {" ", 3, false, "please_fill_desc"},
        {"help", 0, false, "request_needs_gang"},
        {"help", 3, true, "troop_request_please_wait"},
    };
    for (const auto& c : cases) {
        UserManager::_clanId = c.gang;
        office->requestReady = !c.waiting;
        GangRequests::send(office, Kind::Money, nullptr, c.text);
        EXPECT_EQ(lastError(), Lang::getString(c.error)) << "\"" << c.text << "\"";
    }
    // One check covers all the cases, since index 0 would be taken by the first request to slip
    // through.
    EXPECT_FALSE(sent(0));
}

TEST_F(GangRequestTest, EveryAnswerReArmsTheOfficeAndOnlyAnAcceptanceStartsTheInterval) {
    // A failed answer counts as a consistency failure and shows no text; a refusal shows a text
    // and counts none. In the last case val is a string and not a number, so the acceptance is
    // treated as a refusal.
    const struct {
        const char* reply;
        int consistencyFailures;
        const char* error;
    } cases[] = {
        {R"({"success":false})", 1, ""},
        {R"({"success":true,"accept":false})", 0, "troop_request_invalid"},
        // Accepted without the amount or the id: nothing to show, so refused.
        {R"({"success":true,"accept":true,"val":"10","id":77})", 0, "troop_request_invalid"},
    };
    // Runs on across the cases, because the transport does not start its count again.
    std::size_t index = 0;
    for (const auto& c : cases) {
        errors.clear();
        consistencyFailures = 0;
        GangRequests::send(office, Kind::Troop, nullptr, "troops");
        answer(index++, c.reply);
        EXPECT_TRUE(office->requestReady) << c.reply;
        EXPECT_EQ(consistencyFailures, c.consistencyFailures) << c.reply;
        EXPECT_EQ(lastError(), *c.error ? Lang::getString(c.error) : "") << c.reply;
        // The time staying 0 is also what lets the next case send without meeting the interval.
        EXPECT_EQ(office->lastRequestTime, 0) << c.reply;
    }
    EXPECT_TRUE(packs.empty());
}

TEST_F(GangRequestTest, ARequestTheLinkGivesUpDoesNotBlockTheNextOne) {
    GangRequests::send(office, Kind::Troop, nullptr, "troops");
    // The first attempt plus kMaxRetries retries all fail. With a limit of 3 those would be
    // indexes 0 to 3, and the new request below would get index 4.
    for (std::size_t i = 0; i <= static_cast<std::size_t>(Comm::kMaxRetries); ++i) {
        ASSERT_TRUE(sent(i));
        ASSERT_TRUE(transport->fail(i, "unreachable"));
        harness.stepFrames(2);
    }
    EXPECT_TRUE(office->requestReady);
    GangRequests::send(office, Kind::Troop, nullptr, "troops again");
    EXPECT_TRUE(sent(Comm::kMaxRetries + 1));
}

// The answer arrives after its window was closed, and the pack must still reach the chat.
TEST_F(GangRequestTest, ALateAnswerAfterTheWindowClosedTouchesNoWindow) {
    ModalLayer* window = GangRequests::open(office, Kind::Money);
    GangRequests::send(office, Kind::Money, window, "money");
    window->close();
    // These frames let the closed window go before the answer is delivered.
    harness.stepFrames(3);
    answer(0, R"({"success":true,"accept":true,"val":500,"id":8})");
    ASSERT_EQ(packs.size(), 1u);
    EXPECT_EQ(packs[0].type, "donate_money");
}

}  // namespace
