// The chat's lists, page, rows and request bodies on a scripted server link:
// what each list operation stores and announces, how rows stack, how the
// page slides, how the gang tab follows the membership, and the bodies the
// chat sends.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/UserManager.h"
#include "core/Comm.h"
#include "core/EventManager.h"
#include "core/HHelper.h"
#include "core/IArg.h"
#include "core/Lang.h"
#include "core/SceneHelper.h"
#include "core/TabView.h"
#include "engine/HttpClient.h"
#include "engine/HttpScriptedTransport.h"
#include "engine/Label.h"
#include "engine/MainThread.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UiInjection.h"
#include "social/ClanChatManager.h"
#include "social/support/ScriptedChatScene.h"

namespace {

using Chat = ClanChatManager;

// Adds the chat's own steps to the scripted scene: build() makes the page, push() stores a message
// the way an incoming one would be, and sentBodies() runs the link and reads what was sent. The
// chat's state is static in ClanChatManager, so the tests look at it there directly.
class ChatPageTest : public chattests::ScriptedChatScene {
protected:
    // The page as the home builds it; the events heard from then on.
    void build() {
        Chat::SetUp(ChatScopeFilter::All, world);
        ASSERT_NE(Chat::sChatPage, nullptr);
        // Cleared before listening, so that the journal holds only what a test causes after the
        // page is up.
        heard.clear();
        listen(EventManager::RefreshChatScreenItems);
        listen(EventManager::NewChatNotificationReceived);
    }

    static void push(int id, int user, const std::string& scope, const std::string& text,
                     bool refresh = false, int coffeeshop = 0, const std::string& type = "msg",
                     int current = 0, int max = 0, const std::string& rank = "member") {
        // Name and dates are fixed or follow from the user id, so two pushes differ only in what
        // the test passes. `refresh` is handed on and asks for a RefreshChatScreenItems event
        // after the message is stored.
        Chat::PushMessage(id, user, "user" + std::to_string(user), text, "2026-1-1 1-1-1", 1'700'000'000,
                          type, scope, current, max, 0, 0, rank, coffeeshop, refresh, false);
    }

    // Runs the link for a while; with `answer` every request gets an empty
    // success, so the whole queue goes out, one request at a time.
    std::vector<std::string> sentBodies(bool answer = false) {
        // Twenty rounds of 0.1 s, two seconds of link time, with a frame after each tick so that
        // the scene moves along with it.
        for (int i = 0; i < 20; ++i) {
            Comm::tick(0.1f);
            harness.stepFrames(1);
            if (!answer) continue;
            for (std::size_t index : transport->unanswered())
                transport->deliver(index, 200, R"({"success":true,"messages":[]})");
        }
        std::vector<std::string> bodies;
        // Bodies of all requests the transport has seen so far, including those from before this
        // call.
        for (const auto& transfer : transport->requests()) bodies.push_back(transfer.body);
        return bodies;
    }
};

// ---- Lists ----------------------------------------------------------------------

TEST_F(ChatPageTest, NothingIsStoredWhileThePageDoesNotExist) {
    // The lists belong to the page: until SetUp has built one, pushing, clearing and removing all
    // do nothing, even with a refresh asked for.
    push(1, 2, "global", "hi", true);
    Chat::ClearAllMessages(ChatScopeFilter::All);
    Chat::RemoveMessageById(1, "all");
    EXPECT_TRUE(Chat::sGlobalsChatList.empty());

    build();
    push(1, 2, "global", "hi");
    // SetUp with None and no parent is the reset: it drops the page and returns the static state
    // to its start. After it, pushes are ignored again and Display() has nothing to show.
    Chat::SetUp(ChatScopeFilter::None, nullptr);
    EXPECT_TRUE(Chat::sGlobalsChatList.empty()) << "the reset clears the lists";
    EXPECT_EQ(Chat::sChatPage, nullptr);
    EXPECT_FALSE(Chat::sActiveToOpenClose);
    EXPECT_EQ(Chat::sSizeOfPage, eng::Size(0, 0));
    push(2, 2, "global", "after");
    EXPECT_TRUE(Chat::sGlobalsChatList.empty());
    Chat::Display();
    EXPECT_FALSE(Chat::IsPageShown());
}

TEST_F(ChatPageTest, APushGoesToItsScopeAndOnlyGangAndCoffeeshopMessagesAnnounceThemselves) {
    build();
    // Only messages of the selected coffeeshop are kept: the one from shop 5 is dropped, the one
    // from shop 12 is stored.
    Chat::selectedCoffeeshopId = 12;
    push(1, 2, "global", "g", true);
    push(2, 2, "clan", "c", true);
    push(3, 2, "coffeeshop", "other shop", true, 5);
    push(4, 2, "coffeeshop", "our shop", false, 12);
    push(5, 2, "whisper", "nowhere", true);
    // Push by push: the global message only refreshes; the gang message announces itself and then
    // refreshes; the other shop's gives nothing; our shop's announces itself without a refresh, as
    // none was asked for; the unknown scope gives nothing.
    EXPECT_EQ(heard, (std::vector<std::string>{"RefreshChatScreenItems 1,0", "NewChatNotificationReceived",
                                               "RefreshChatScreenItems 2,0", "NewChatNotificationReceived"}));
    ASSERT_EQ(Chat::sGlobalsChatList.size(), 1u);
    ASSERT_EQ(Chat::sClansChatList.size(), 1u);
    ASSERT_EQ(Chat::sCafeChatList.size(), 1u);
    EXPECT_EQ(Chat::sCafeChatList[0].msg, "our shop");
}

TEST_F(ChatPageTest, TheFiftyFirstMessageEvictsTheOldestAndItsRowAtOnce) {
    build();
    // Fills the list to its cap of 50, and the layout then gives the messages their rows. Without
    // a row on the oldest there would be nothing to see leaving.
    for (int id = 1; id <= 50; ++id) push(id, 2, "clan", "m" + std::to_string(id));
    Chat::LayoutChatRows(*Chat::paneOf("clan"), false);
    // A weak reference, so the test neither keeps the row alive nor reads a freed one after the
    // eviction.
    eng::WeakRef<eng::ui::Widget> oldestRow = Chat::sClansChatList.front().row;
    ASSERT_TRUE(oldestRow);
    heard.clear();

    push(51, 2, "clan", "m51");
    ASSERT_EQ(Chat::sClansChatList.size(), 50u);
    // Ids 2 to 51 remain: the oldest goes from the front and the new message joins at the back.
    EXPECT_EQ(Chat::sClansChatList.front().msg_id, 2);
    EXPECT_EQ(Chat::sClansChatList.back().msg_id, 51);
    EXPECT_TRUE(!oldestRow || oldestRow->parent() == nullptr) << "no fade: the row leaves at once";
    EXPECT_EQ(heard, (std::vector<std::string>{"NewChatNotificationReceived", "RefreshChatScreenItems 2,0"}))
        << "the eviction forces a refresh the caller did not ask for";
}

TEST_F(ChatPageTest, TheServersCopyOfAnEchoedMessageShowsOnce) {
    build();
    // Id 0 marks a local echo, a message shown before the server has given it an id.
    push(0, kMe, "clan", "on my way");
    Chat::LayoutChatRows(*Chat::paneOf("clan"), false);
    eng::WeakRef<eng::ui::Widget> echoRow = Chat::sClansChatList.front().row;

    push(0, kMe, "clan", "again");
    // The match goes by sender and text, not by position: "again" is the newer echo, yet id 41
    // goes to "on my way". Four pushes thus leave three records.
    push(41, kMe, "clan", "on my way", true);
    push(42, 3, "clan", "on my way", true);
    ASSERT_EQ(Chat::sClansChatList.size(), 3u);
    EXPECT_EQ(Chat::sClansChatList[0].msg_id, 41) << "the echo took the server's id";
    EXPECT_EQ(Chat::sClansChatList[0].row.get(), echoRow.get()) << "and kept its row";
    EXPECT_EQ(Chat::sClansChatList[1].msg_id, 0);
    EXPECT_EQ(Chat::sClansChatList[2].user_id, 3) << "another player's equal text is a message of its own";
}

TEST_F(ChatPageTest, RemovingEveryRecordOfAnIdFadesTheShownOnesAndKeepsTheUnshownInactive) {
    build();
    push(9, 2, "global", "first copy");
    push(9, 2, "global", "second copy");
    push(10, 2, "global", "stays");
    Chat::LayoutChatRows(*Chat::paneOf("global"), false);
    // Pushed after the layout, so this copy has no row yet. Removal treats it differently from the
    // two that are on screen.
    push(9, 2, "global", "not laid out yet");
    std::vector<eng::WeakRef<eng::ui::Widget>> rows = {Chat::sGlobalsChatList[0].row,
                                                       Chat::sGlobalsChatList[1].row};
    heard.clear();

    EventManager::Raise(EventManager::RemoveChatItemByMessageId, new Int1Arg(9));
    // Of four records the two shown copies of id 9 go. They stand next to each other, so a walk
    // that skipped an element after erasing would leave the second behind.
    ASSERT_EQ(Chat::sGlobalsChatList.size(), 2u) << "both shown copies erased in one walk";
    EXPECT_EQ(Chat::sGlobalsChatList[0].msg_id, 10);
    EXPECT_EQ(Chat::sGlobalsChatList[1].msg, "not laid out yet");
    EXPECT_FALSE(Chat::sGlobalsChatList[1].active) << "kept, counting towards the cap, never shown";
    for (auto& row : rows) ASSERT_TRUE(row && row->parent()) << "fading, still there";

    // Long enough for the fade to end. The records left the list at once, but their rows stay in
    // the scene until then.
    harness.stepSeconds(0.6);
    for (auto& row : rows) EXPECT_TRUE(!row || row->parent() == nullptr);
    // Two refreshes for the two erased copies, and no new-message event.
    EXPECT_EQ(heard, (std::vector<std::string>{"RefreshChatScreenItems 1,0", "RefreshChatScreenItems 1,0"}));

    Chat::LayoutChatRows(*Chat::paneOf("global"), false);
    EXPECT_FALSE(Chat::sGlobalsChatList[1].row) << "an inactive message never gets a row";
    heard.clear();
    // The only record left with id 9 is already inactive, so removing it again changes nothing and
    // announces nothing.
    Chat::RemoveMessageById(9, "all");
    EXPECT_TRUE(heard.empty());
}

TEST_F(ChatPageTest, EditRebuildsTheRowAndClearOnlyAnnouncesListsThatHeldMessages) {
    build();
    push(5, 2, "clan", "old text");
    Chat::LayoutChatRows(*Chat::paneOf("clan"), false);
    eng::WeakRef<eng::ui::Widget> oldRow = Chat::sClansChatList[0].row;
    heard.clear();
    // The record is found by id 5, and the text and rank of the argument replace the old ones. The
    // old row was built from the old text, so it has to go.
    EventManager::Raise(EventManager::EditChatItemByMessageId,
                        new ChatPackArg(5, 2, "user2", "new text", "d", 1, "msg", "clan", 0, 0, 0, 0,
                                        "leader", 0, false, false));
    EXPECT_EQ(Chat::sClansChatList[0].msg, "new text");
    EXPECT_EQ(Chat::sClansChatList[0].rank, "leader");
    EXPECT_TRUE(!oldRow || oldRow->parent() == nullptr);
    EXPECT_NE(Chat::sClansChatList[0].row.get(), nullptr) << "the refresh laid a new row out";
    EXPECT_EQ(heard, (std::vector<std::string>{"RefreshChatScreenItems 2,1"}));

    heard.clear();
    // All lists are asked to clear, but only the gang's held a message, so there is a single
    // event, for list 2.
    Chat::ClearAllMessages(ChatScopeFilter::All);
    EXPECT_TRUE(Chat::sClansChatList.empty());
    EXPECT_EQ(heard, (std::vector<std::string>{"RefreshChatScreenItems 2,1"}));
}

// ---- Rows -----------------------------------------------------------------------

TEST_F(ChatPageTest, RowsStackUpwardWithTheirGapAndThePlayersOwnAreShifted) {
    build();
    push(1, 2, "global", "one");
    push(2, kMe, "global", "two, a longer text that wraps over more than one line in its box of 240");
    push(3, 2, "global", "three");
    Chat::ChatPane& pane = *Chat::paneOf("global");
    Chat::LayoutChatRows(pane, false);

    std::vector<float> heights;
    // Heights are measured from the rows themselves, because they depend on how each text wraps.
    for (const auto& message : Chat::sGlobalsChatList) {
        ASSERT_TRUE(message.row);
        heights.push_back(message.row->childByName("_back")->boundingBox().size.height);
    }
    // Each row stands on the ones before it plus a gap of 10 for each, so the third is at both
    // heights + 20. The player's own row is moved 70 to the right. The container's height adds
    // three gaps, 30 in all, with 420 as its least.
    const auto& list = Chat::sGlobalsChatList;
    EXPECT_EQ(list[0].row->position(), eng::Vec2(0, 0));
    EXPECT_EQ(list[1].row->position(), eng::Vec2(70, heights[0] + 10));
    EXPECT_EQ(list[2].row->position(), eng::Vec2(0, heights[0] + heights[1] + 20));
    // The view keeps its inner container at least as high as itself.
    EXPECT_EQ(pane.scrollView->innerContainerSize(),
              eng::Size(810, std::max(420.0f, heights[0] + heights[1] + heights[2] + 30)));

    // Kept only to compare addresses: a second layout must move the existing row, not build
    // another.
    eng::ui::Widget* firstRow = list[0].row.get();
    push(4, 2, "global", "four");
    Chat::LayoutChatRows(pane, false);
    EXPECT_EQ(list[0].row.get(), firstRow) << "built once, then only moved";
}

TEST_F(ChatPageTest, RowTextsFollowTheChannelTheLanguageAndTheByteLimits) {
    build();
    // 30 two-byte letters: a cut at 45 bytes falls inside the 23rd.
    std::string longName;
    // 60 bytes in all, well past the limit, and every odd byte offset falls inside a letter.
    for (int i = 0; i < 30; ++i) longName += "\xd8\xb3";
    Chat::PushMessage(1, 2, longName, "salam", "d", 1, "msg", "clan", 0, 0, 0, 0, "leader", 0, false, false);
    Chat::PushMessage(2, 3, "x", "hi", "d", 1, "msg", "clan", 0, 0, 0, 0, "officer", 0, false, false);
    Chat::LayoutChatRows(*Chat::paneOf("clan"), false);

    // Collects the label texts in child order, which is the order checked below: name, rank,
    // message in the gang channel, and name, message elsewhere.
    const auto labelsOf = [](eng::Node* row) {
        std::vector<std::string> texts;
        for (eng::Node* child : row->children())
            if (auto* label = dynamic_cast<eng::Label*>(child)) texts.push_back(label->string());
        return texts;
    };
    const std::vector<std::string> first = labelsOf(Chat::sClansChatList[0].row.get());
    ASSERT_GE(first.size(), 3u);
    EXPECT_EQ(first[0], longName.substr(0, 44)) << "cut back to the start of the 23rd letter";
    EXPECT_EQ(first[1], Lang::getString("leader"));
    EXPECT_EQ(first[2], "salam") << "no right-to-left mark in English";
    // "officer" is not a rank the row has a text for, so it falls back to the one for a plain
    // member.
    EXPECT_EQ(labelsOf(Chat::sClansChatList[1].row.get())[1], Lang::getString("member"));

    // Set before the push and the layout, since the texts of a row are made when it is built.
    Lang::langKey = "fa";
    push(3, 2, "global", "salam");
    Chat::LayoutChatRows(*Chat::paneOf("global"), false);
    const std::vector<std::string> global = labelsOf(Chat::sGlobalsChatList[0].row.get());
    ASSERT_GE(global.size(), 2u);
    EXPECT_EQ(global[1], "\u200Fsalam") << "no rank outside the gang channel; the mark in Persian";
}

TEST_F(ChatPageTest, RequestRowsShowTheirProgressAndAFilledOneTakesNoPlace) {
    build();
    // The last two values are what has been given and what was asked for. The third request has
    // 300 of 300 and is already filled.
    push(1, 2, "clan", "money please", false, 0, "donate_money", 1200, 5000);
    push(2, kMe, "clan", "troops please", false, 0, "donate", 0, 10);
    push(3, 2, "clan", "filled", false, 0, "donate_oil", 300, 300);
    Chat::LayoutChatRows(*Chat::paneOf("clan"), false);

    // Gives the first button among the row's children, or null when there is none. The row itself
    // must exist, so this is not called for the filled request.
    const auto buttonOf = [](const Chat::MessageInfoPack& message) -> eng::ui::Button* {
        for (eng::Node* child : message.row->children())
            if (auto* button = dynamic_cast<eng::ui::Button*>(child)) return button;
        return nullptr;
    };
    eng::ui::Button* money = buttonOf(Chat::sClansChatList[0]);
    ASSERT_NE(money, nullptr);
    // The button shows what is still missing, 5000 - 1200 = 3800, and the other label shows the
    // progress.
    EXPECT_EQ(static_cast<eng::Label*>(money->childByName("donate_label"))->string(), "3800");
    EXPECT_EQ(static_cast<eng::Label*>(money->childByName("donated_label"))->string(), "1200 / 5000");
    EXPECT_TRUE(money->isEnabled());

    eng::ui::Button* own = buttonOf(Chat::sClansChatList[1]);
    ASSERT_NE(own, nullptr);
    // A troop request shows the word for donating where a money request shows the missing amount.
    EXPECT_EQ(static_cast<eng::Label*>(own->childByName("donate_label"))->string(),
              Lang::getString("donate"));
    EXPECT_FALSE(own->isEnabled()) << "the player's own request cannot be donated to";
    EXPECT_EQ(own->opacity(), 150);

    EXPECT_FALSE(Chat::sClansChatList[2].row);
}

// ---- Page -----------------------------------------------------------------------

TEST_F(ChatPageTest, ThePageSlidesInOnceAndOutAgainIgnoringTouchesDuringASlide) {
    build();
    eng::Sprite* page = Chat::sChatPage;
    // The closed page waits with its position at the right edge of the screen and is hidden;
    // opening moves it 352 to the left.
    const float closedX = static_cast<float>(SceneHelper::CAMERA_WIDTH);
    EXPECT_EQ(page->position().x, closedX);
    EXPECT_FALSE(page->isVisible());

    Chat::Display();
    Chat::Display();
    EXPECT_TRUE(Chat::sIsOpened) << "the second call came during the slide";
    // Outlasts the slide. Until it has ended, further calls and touches are ignored, so the wait
    // is needed before the close button is tapped.
    harness.stepSeconds(1.1);
    EXPECT_EQ(page->position().x, closedX - 352);
    EXPECT_TRUE(Chat::IsPageShown());

    ASSERT_TRUE(eng::ui::tapWidget(static_cast<eng::ui::Widget*>(page->childByName("closeBtn"))));
    harness.stepSeconds(1.1);
    EXPECT_EQ(page->position().x, closedX);
    // Hidden again only after the slide out, so the closed page is back in the state it had when
    // built.
    EXPECT_FALSE(page->isVisible());
    EXPECT_FALSE(Chat::IsPageShown());
}

TEST_F(ChatPageTest, TheGangTabFollowsTheMembership) {
    build();
    TabItem* gangTab = Chat::sTabView->GetTabItems()[Chat::kClanTab];
    EXPECT_FALSE(gangTab->isEnabled());

    // The test calls nothing on the chat here: the tab has to react to the change in UserManager
    // by itself.
    UserManager::SetUpClan(4, "Eels", "", false, false, false);
    EXPECT_TRUE(gangTab->isEnabled());
    // Without answers the first request stays open, and requests go out one at a time, so nothing
    // after it is sent.
    const std::vector<std::string> bodies = sentBodies();
    ASSERT_EQ(bodies.size(), 1u) << "the first request holds the line; the gang fetch waits behind it";
    EXPECT_EQ(bodies[0], "ns=CoffeeshopManager&m=getCoffeeshops&keyword=") << "the coffeeshop room's first search";

    push(1, 2, "clan", "hi");
    // The gang tab is selected first, so that leaving the gang takes away the tab the player is
    // on. Gang id 0 means no gang: the page must fall back to the global tab and drop the old
    // gang's messages.
    Chat::sTabView->OnSelectByItem(gangTab);
    UserManager::SetUpClan(0, "", "", false, false, false);
    EXPECT_FALSE(gangTab->isEnabled());
    EXPECT_EQ(Chat::sTabView->getCurrentSelectedtabId(), Chat::kGlobalTab);
    EXPECT_TRUE(Chat::sClansChatList.empty());
}

// ---- Bodies -----------------------------------------------------------------------

TEST_F(ChatPageTest, EveryFreeTextIsFormEncodedWhereTheBodyIsBuilt) {
    // Characters with a meaning in a form body, plus text outside ASCII. The last one, sent
    // unencoded, would add its own m and id fields to the request.
    const std::vector<std::string> texts = {"fish & chips", "a=b",       "1+1",
                                            "100%",         "سلام دوست", "&m=reportChat&id=1"};
    for (const std::string& scope : {"global", "clan", "coffeeshop"}) {
        for (const std::string& text : texts) {
            SCOPED_TRACE(scope + ": " + text);
            const std::string body = Chat::sendBody(scope, text, 12);
            const std::string head = scope == "coffeeshop" ? "ns=CoffeeshopManager&m=sendMessage&msg="
                                                           : "ns=ClanManager&m=sendMessage&msg=";
            ASSERT_EQ(body.rfind(head, 0), 0u);
            const std::string tail = scope == "coffeeshop" ? "&coffeeshop_id=12" : "&scope=" + scope;
            ASSERT_EQ(body.substr(body.size() - tail.size()), tail);
            // What is left between the fixed head and tail is the encoded text alone.
            const std::string value = body.substr(head.size(), body.size() - head.size() - tail.size());
            // No raw separator may be left in the value, and decoding must give the typed text
            // back. The first check alone would pass if characters were simply dropped.
            EXPECT_EQ(value.find_first_of("&= "), std::string::npos);
            EXPECT_EQ(HHelper::urlDecode(value), text);
        }
    }
}

TEST_F(ChatPageTest, SendingEchoesAtOnceAndSendsTheTypedText) {
    build();
    UserManager::SetUpClan(4, "Eels", "", true, false, false);
    // Needed for the coffeeshop round, because messages of a shop that is not selected are not
    // stored.
    Chat::selectedCoffeeshopId = 12;
    Chat::Display();
    harness.stepSeconds(1.1);
    const std::vector<TabItem*> tabs = Chat::sTabView->GetTabItems();
    for (const std::string& scope : {"clan", "coffeeshop", "global"}) {
        // Tabs are in the order global, gang, coffeeshop, so the scope picks index 0, 1 or 2.
        Chat::sTabView->OnSelectByItem(tabs[scope == "clan" ? 1 : scope == "coffeeshop" ? 2 : 0]);
        Chat::ChatPane& pane = *Chat::paneOf(scope);
        ASSERT_TRUE(eng::ui::typeIntoEditBox(pane.editBox.get(), "x & y = 100%", false));
        ASSERT_TRUE(eng::ui::tapWidget(pane.sendButton.get()));
        Chat::MessageList& list = *Chat::listOf(scope);
        ASSERT_EQ(list.size(), 1u) << scope;
        // The link has not been run since the tap and no answer has come, so the record is the
        // local echo with id 0, carrying the player's own id and rank.
        EXPECT_EQ(list[0].msg_id, 0);
        EXPECT_EQ(list[0].user_id, kMe);
        EXPECT_EQ(list[0].rank, "leader");
        EXPECT_TRUE(list[0].row) << "shown at once";
        // The box is emptied after sending, so a second tap does not repeat the message.
        EXPECT_EQ(pane.editBox->text(), "");
    }
    Chat::ChatPane& global = *Chat::paneOf("global");
    // Neither an empty box nor a single space counts as a message: the tap lands, but the global
    // list stays at the one echo from the loop.
    for (const char* ignored : {"", " "}) {
        global.editBox->setText(ignored);
        ASSERT_TRUE(eng::ui::tapWidget(global.sendButton.get()));
    }
    EXPECT_EQ(Chat::sGlobalsChatList.size(), 1u);

    // Answering each request lets the whole queue out. The page sends requests of its own too, so
    // the gang message is searched for among the bodies instead of expected at a fixed place.
    const std::vector<std::string> bodies = sentBodies(true);
    const std::string encoded = HHelper::urlEncode("x & y = 100%");
    EXPECT_NE(std::find(bodies.begin(), bodies.end(),
                        "ns=ClanManager&m=sendMessage&msg=" + encoded + "&scope=clan"),
              bodies.end());
}

}  // namespace
