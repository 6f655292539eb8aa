// The gangs page on a scripted link: built once and hidden, filled from the
// current gang's reply in the member's and the admin's layout, the admin's
// kick, ban, war state, leave and broadcast with their refusals, the
// description's scroll area, and replies that arrive after the scene went.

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
#include "core/TabView.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/ListView.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UiInjection.h"
#include "social/ClansPageManager.h"
#include "social/support/ScriptedChatScene.h"
#include "village/PageServices.h"

namespace {

using Page = ClansPageManager;

// Me (7) and two mates; mate 8 is banned.
constexpr const char* kMembers = R"([{"id":7,"title":"Me","level":3,"respect":40,"banned":false},)"
                                 R"({"id":8,"title":"Sara","level":5,"respect":100,"banned":true},)"
                                 R"({"id":9,"title":"Reza","level":1,"respect":2,"banned":false}])";

// The description is spliced in unescaped, so it must hold no quotes or backslashes. The members
// are the same for both roles, with respect of 40, 100 and 2.
std::string gangReply(bool admin, bool warReady = false, const std::string& desc = "Night raids") {
    return std::string(R"({"success":true,"hasClan":true,"clan":{"id":3,"title":"Night Owls","desc":")") +
           desc + R"(","isAdmin":)" + (admin ? "true" : "false") + R"(,"isPrivate":false,"warReady":)" +
           (warReady ? "true" : "false") + R"(,"members":)" + kMembers + "}}";
}

class ClansPageTest : public chattests::ScriptedChatScene {
protected:
    // The button pictures have to be in the cache before the world is built, so they are added
    // here and not in SetUp, which runs the base set-up first.
    void beforeWorld() override {
        ScriptedChatScene::beforeWorld();
        for (const char* frame : {"cancel.png", "cancel_pressed.png", "accept.png", "accept_pressed.png"})
            cacheFrame(frame, eng::Size(100, 100));
    }

    void SetUp() override {
        ScriptedChatScene::SetUp();
        // The page keeps its window, tabs and slots in static members, which outlive a test
        // object. They are reset on both sides of a test so that none starts with another's page.
        Page::reset();
        // The war button is built only for a world with wars, so this must be set before the
        // page's set-up; the role test changes it for one of its cases.
        UserManager::hasWar = true;
        EventManager::onErrorListeners.push_back([this](const std::string& text) { errors.push_back(text); });
        EventManager::onConsistencyFailedListeners.push_back([this] { ++consistencyFailures; });
        listen(EventManager::JoinClan);
        listen(EventManager::LeaveClan);
        listen(EventManager::UpdateCurrentClanInfo);
    }

    void TearDown() override {
        // The page lets go of its window first, while the scene that holds it is still there.
        Page::reset();
        ScriptedChatScene::TearDown();
    }

    // Request indices count from the last open().
    bool sent(std::size_t index) {
        // The index is shifted by origin, then up to five rounds of 0.1 seconds give the queue
        // time to send. A false result therefore means that nothing went out during those rounds,
        // which is how the tests show that an action was refused without a request.
        index += origin;
        for (int i = 0; i < 5 && transport->requestCount() <= index; ++i) {
            Comm::tick(0.1f);
            harness.stepFrames(1);
        }
        return transport->requestCount() > index;
    }
    std::string body(std::size_t index) {
        // An unsent request reads as an empty body, so a comparison fails with a plain message
        // instead of reading past the last request.
        if (!sent(index)) return std::string();
        const std::string text = transport->request(origin + index).body;
        // The link appends its own fields after the request's.
        const std::size_t own = text.find("&u=");
        return own == std::string::npos ? text : text.substr(0, own);
    }
    void answer(std::size_t index, const std::string& reply) {
        ASSERT_TRUE(sent(index));
        ASSERT_TRUE(transport->deliver(origin + index, 200, reply));
        harness.stepFrames(2);
    }

    // Builds the page and answers its first fetch.
    void open(const std::string& reply) {
        // Two fetches pass through here: index 0 is the set-up's and index 1 comes from displaying
        // the window. Both get the same reply.
        origin = transport->requestCount();
        Page::SetUp(world);
        ASSERT_TRUE(Page::sModal);
        ASSERT_EQ(body(0), "ns=ClanManager&m=getCurrentClan");
        answer(0, reply);
        Page::Display();
        ASSERT_EQ(body(1), "ns=ClanManager&m=getCurrentClan") << "every opening asks again";
        answer(1, reply);
        // After this step index 0 means the display's fetch and index 1 the first request a test
        // causes itself. If four requests went before, the two fetches are numbers 4 and 5, origin
        // ends at 5, and body(1) reads number 6.
        ++origin;
    }

    template <typename T = eng::Node>
    T* find(const char* name) const {
        // The window is looked up on every call, so after a scene change this gives null instead
        // of an old node. A node of another type than T gives null as well.
        ModalLayer* window = Page::sModal.get();
        return window ? dynamic_cast<T*>(window->findDescendant(name)) : nullptr;
    }
    eng::ui::ListView* list() const { return find<eng::ui::ListView>(Page::kMemberListName); }
    // Rows carry the member's user id as their tag, so they are found by id whatever their place
    // in the list.
    eng::Node* row(int userId) const {
        eng::ui::ListView* members = list();
        if (!members) return nullptr;
        for (eng::ui::Widget* item : members->items())
            if (item->tag() == userId) return item;
        return nullptr;
    }
    std::string text(const char* name) const {
        auto* label = find<eng::Label>(name);
        // A missing label reads as "(none)", which keeps it apart from a label whose text is
        // empty.
        return label ? label->string() : "(none)";
    }
    bool visible(const char* name) const {
        eng::Node* node = find(name);
        // A missing node counts as hidden. Where that difference matters, a test also checks that
        // find returns something.
        return node && node->isVisible();
    }

    // Taps the newest question box's accept button.
    bool acceptQuestion() {
        // The search runs from the newest popup back and passes over the page's own window. In a
        // box it skips the close menu and takes the first other menu with exactly two items, the
        // second of which accepts. It returns false when no such box is open.
        const std::vector<eng::Node*> opened = popupsOpened();
        for (auto it = opened.rbegin(); it != opened.rend(); ++it) {
            auto* box = dynamic_cast<ModalLayer*>(*it);
            if (!box || box == Page::sModal.get()) continue;
            for (eng::Node* child : box->children()) {
                auto* menu = dynamic_cast<eng::Menu*>(child);
                if (!menu || menu == box->getCloseMenu() || menu->children().size() != 2) continue;
                const bool tapped = eng::ui::tapMenuItem(dynamic_cast<eng::MenuItem*>(menu->children()[1]));
                harness.stepFrames(1);
                return tapped;
            }
        }
        return false;
    }
    bool tap(eng::Node* node) {
        const bool tapped = eng::ui::tapWidget(dynamic_cast<eng::ui::Widget*>(node));
        // One frame passes before the result is returned, so that the caller looks at the state
        // after the tap.
        harness.stepFrames(1);
        return tapped;
    }

    // Gives the newest text sent through the error event. The page uses that event for good news
    // too, such as a broadcast that was received.
    std::string lastError() const { return errors.empty() ? std::string() : errors.back(); }

    std::vector<std::string> errors;
    int consistencyFailures = 0;
    // Index of the request that counts as 0. It stays zero in tests that call the page's set-up
    // directly and answer its first fetch, unless they move it themselves.
    std::size_t origin = 0;
};

TEST_F(ClansPageTest, TheWindowIsBuiltOnceHiddenAndForgottenWithTheScene) {
    EXPECT_EQ(Page::Display(), nullptr) << "no window before the scene's set-up";
    // An entry is planted in the label map so that the check after the set-up can tell a cleared
    // map from one that was empty all along.
    HHelper::_map_text_to_label[nullptr] = {};
    Page::SetUp(world);
    EXPECT_TRUE(HHelper::_map_text_to_label.empty());
    ModalLayer* window = Page::sModal.get();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->shown);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(inputOn()) << "the hidden window lets the village run";
    EXPECT_EQ(Page::sTabView->GetTabItems().size(), 3u);
    // The number of popups is compared across the second set-up, since a second window would be
    // one more popup even if the page still pointed to the first.
    const std::size_t opened = popupsOpened().size();
    Page::SetUp(world);
    EXPECT_EQ(popupsOpened().size(), opened) << "a second set-up builds nothing";
    EXPECT_EQ(Page::Display(), window);
    EXPECT_TRUE(window->isVisible());
    window->close();
    EXPECT_TRUE(window->parent()) << "closing only hides the window";
    EXPECT_FALSE(window->shown);

    // The scene change drops both the window and the tabs, after which displaying gives null
    // again, just as before the first set-up.
    EventManager::Raise(EventManager::BeforeSceneChange);
    EXPECT_FALSE(Page::sModal);
    EXPECT_FALSE(Page::sTabView);
    EXPECT_EQ(Page::Display(), nullptr);
}

TEST_F(ClansPageTest, TheRoleDecidesTheToolsTheHeaderAndTheRowLayout) {
    struct Case {
        bool admin;
        bool hasWar;
        float nameHeaderX;
        float respectHeaderX;
    };
    // The admin's header moves the name from 240 to 290 and the respect from 1000 to 800, and
    // shows the management column. Whether the world has wars does not change these places, as the
    // last two cases show.
    for (const Case& c :
         {Case{false, true, 240, 1000}, Case{true, true, 290, 800}, Case{true, false, 290, 800}}) {
        SCOPED_TRACE(std::string(c.admin ? "admin" : "member") + (c.hasWar ? " with wars" : " without wars"));
        UserManager::hasWar = c.hasWar;
        open(gangReply(c.admin));
        EXPECT_EQ(UserManager::_clanId, 3);
        EXPECT_EQ(text(Page::kTitleName), "Night Owls");
        EXPECT_TRUE(visible(Page::kTitleName));
        EXPECT_FALSE(visible(Page::kMessageName));
        EXPECT_TRUE(visible(Page::kLeaveName));
        EXPECT_EQ(visible(Page::kSettingsName), c.admin);
        EXPECT_EQ(find(Page::kWarName) != nullptr, c.hasWar);
        // Two conditions work together here: the world's wars decide whether the button exists,
        // and the role decides whether it is visible. A member in a world with wars has the
        // button, but hidden.
        if (c.hasWar) EXPECT_EQ(visible(Page::kWarName), c.admin);
        eng::Node* header = find(Page::kMemberHeaderName);
        ASSERT_NE(header, nullptr);
        EXPECT_FLOAT_EQ(header->childByName("title_of_member")->position().x, c.nameHeaderX);
        EXPECT_FLOAT_EQ(header->childByName("member_respect")->position().x, c.respectHeaderX);
        EXPECT_EQ(header->childByName(Page::kManagementName)->isVisible(), c.admin);

        ASSERT_EQ(list()->itemCount(), 3u);
        // Rows in reply order, the player's own highlighted in both layouts.
        EXPECT_EQ(list()->items()[1]->tag(), 8);
        EXPECT_NE(row(7)->childByName(Page::kHighlightName), nullptr);
        EXPECT_EQ(row(8)->childByName(Page::kHighlightName), nullptr);
        EXPECT_EQ(dynamic_cast<eng::Label*>(row(8)->childByName("name"))->string(), "Sara");
        EXPECT_EQ(dynamic_cast<eng::Label*>(row(8)->childByName("level"))->string(), "5");
        // The name also moves inside the rows, to 170 for the admin and 131 for a member, so a
        // change to one layout must keep header and rows in step.
        EXPECT_FLOAT_EQ(row(8)->childByName("name")->position().x, c.admin ? 170 : 131);
        // Kick and ban on every other member's row, only for the admin.
        EXPECT_EQ(row(7)->childByName(Page::kKickName), nullptr);
        EXPECT_EQ(row(8)->childByName(Page::kKickName) != nullptr, c.admin);
        EXPECT_EQ(row(9)->childByName(Page::kBanName) != nullptr, c.admin);
        // The sum is 40 + 100 + 2 = 142, with the banned member's respect included. The label and
        // the method must agree.
        EXPECT_EQ(text(Page::kTotalRespectName), "142");
        EXPECT_EQ(Page::TotalRespect(), 142);
        // A null scene drops the page. Without this the next case's set-up would find a window
        // already there and build nothing, leaving the old layout and war button in place.
        Page::SetUp(nullptr);
    }
}

TEST_F(ClansPageTest, ABannedMemberShowsTheRedBanButtonAndAFreeOneTheGreenUnban) {
    open(gangReply(true));
    // Mate 8 is banned in the reply and mate 9 is not. Picture and title both follow that flag.
    auto* banned = dynamic_cast<eng::ui::Button*>(row(8)->childByName(Page::kBanName));
    auto* free = dynamic_cast<eng::ui::Button*>(row(9)->childByName(Page::kBanName));
    ASSERT_TRUE(banned && free);
    EXPECT_EQ(banned->normalPictureName(), "buttons/btn_red.png");
    EXPECT_EQ(banned->titleText(), Lang::getString("ban"));
    EXPECT_EQ(free->normalPictureName(), "buttons/btn_green.png");
    EXPECT_EQ(free->titleText(), Lang::getString("unban"));

    // Both titles send the same toggle once confirmed.
    ASSERT_TRUE(tap(free));
    ASSERT_TRUE(acceptQuestion());
    EXPECT_EQ(body(1), "ns=ClanManager&m=banUser&userId=9");
    answer(1, R"({"success":true})");
    // The success raises the update event, and the page answers that event with a new fetch. The
    // list is thus refreshed from the server's reply and not edited on the spot.
    EXPECT_EQ(heard.back(), EventManager::UpdateCurrentClanInfo);
    EXPECT_EQ(body(2), "ns=ClanManager&m=getCurrentClan") << "the gang is fetched again";
}

TEST_F(ClansPageTest, AKickIsConfirmedAndARefusedOneRefreshesNothing) {
    open(gangReply(true));
    ASSERT_TRUE(tap(row(8)->childByName(Page::kKickName)));
    // The tap opens a question box, and the request waits for its accept button.
    EXPECT_FALSE(sent(1)) << "nothing goes before the confirmation";
    ASSERT_TRUE(acceptQuestion());
    EXPECT_EQ(body(1), "ns=ClanManager&m=kick&user_id=8");
    answer(1, R"({"success":false})");
    EXPECT_EQ(consistencyFailures, 1);
    // A refusal raises the consistency failure and stops there: no update event, no new fetch, and
    // so all three rows remain.
    EXPECT_FALSE(sent(2)) << "a refused kick is not shown as done";
    EXPECT_EQ(list()->itemCount(), 3u);
}

TEST_F(ClansPageTest, TappingAMemberRowAsksForHisProfile) {
    open(gangReply(false));
    int shown = 0;
    // The row passes the member's id in an Int1Arg. With any other argument the value would stay 0
    // and the check below would fail.
    EventManager::Listen(EventManager::ShowProfileEvent, [&](IArg* arg) {
        if (auto* id = dynamic_cast<Int1Arg*>(arg)) shown = id->value;
    });
    ASSERT_TRUE(tap(row(9)));
    EXPECT_EQ(shown, 9);
}

TEST_F(ClansPageTest, TheWarButtonFlipsOnlyWhatTheServerDid) {
    open(gangReply(true, false));
    auto* war = find<eng::ui::Button>(Page::kWarName);
    ASSERT_NE(war, nullptr);
    EXPECT_EQ(war->normalPictureName(), "buttons/btn_red.png");
    EXPECT_EQ(dynamic_cast<eng::Label*>(war->childByName("label"))->string(), Lang::getString("war_off"));

    ASSERT_TRUE(tap(war));
    // The request carries the state wanted, the opposite of the present one: the gang is not
    // ready, so ready=1 is sent.
    EXPECT_EQ(body(1), "ns=ClanManager&m=setWarState&ready=1&clanId=3");
    EXPECT_FALSE(war->isEnabled()) << "disabled until the reply";
    // The reply is well formed but says the change was not done. The player gets an error text,
    // the state stays as it was, and the button works again for another try.
    answer(1, R"({"success":true,"done":false})");
    EXPECT_EQ(lastError(), Lang::getString("request_failed"));
    EXPECT_FALSE(UserManager::warReady);
    EXPECT_TRUE(war->isEnabled());

    ASSERT_TRUE(tap(war));
    // The state and the button's picture and label change only now, after the server has said it
    // is done.
    answer(2, R"({"success":true,"done":true})");
    EXPECT_TRUE(UserManager::warReady);
    EXPECT_EQ(war->normalPictureName(), "buttons/btn_green.png");
    EXPECT_EQ(dynamic_cast<eng::Label*>(war->childByName("label"))->string(), Lang::getString("war_on"));

    ASSERT_TRUE(tap(war));
    // Since the gang is now ready, the same button asks for ready=0.
    EXPECT_EQ(body(3), "ns=ClanManager&m=setWarState&ready=0&clanId=3");
    // Here success itself is false, which is treated differently from done being false: the
    // consistency failure is raised and the button is not enabled again.
    answer(3, R"({"success":false})");
    EXPECT_EQ(consistencyFailures, 1);
    EXPECT_FALSE(war->isEnabled()) << "a failed reply leaves the button disabled";
    EXPECT_TRUE(UserManager::warReady);
}

TEST_F(ClansPageTest, LeavingNeedsAGangAndAConfirmationAndFetchesTheGangAgain) {
    open(gangReply(false));
    ASSERT_TRUE(tap(find(Page::kLeaveName)));
    ASSERT_TRUE(acceptQuestion());
    EXPECT_EQ(body(1), "ns=ClanManager&m=leaveClan");
    // Opening the page has already raised events, so they are cleared to leave just those of the
    // leave reply.
    heard.clear();
    answer(1, R"({"success":true})");
    // The membership is gone as soon as the leave succeeds, before the fetch that follows has been
    // answered.
    EXPECT_EQ(UserManager::_clanId, 0);
    EXPECT_EQ(heard, std::vector<std::string>{EventManager::LeaveClan});
    EXPECT_EQ(body(2), "ns=ClanManager&m=getCurrentClan");
}

TEST_F(ClansPageTest, LeavingWithoutAGangIsRefusedOnTheSpot) {
    open(R"({"success":true,"hasClan":false})");
    eng::ui::Widget* leave = find<eng::ui::Widget>(Page::kLeaveName);
    leave->setVisible(true);  // the button as a stale view would offer it
    ASSERT_TRUE(tap(leave));
    EXPECT_EQ(lastError(), Lang::getString("cant_leave"));
    // The page checks the membership on the tap itself, so neither a question nor a request is
    // needed to refuse.
    EXPECT_FALSE(sent(1));
}

TEST_F(ClansPageTest, WithoutAGangEveryGangWidgetIsHiddenAndTheMembershipCleared) {
    // A gang is set beforehand so that its clearing can be seen. Events raised by this step are
    // dropped from the list before the page starts.
    UserManager::SetUpClan(3, "Old", "", true, false, false);
    heard.clear();
    Page::SetUp(world);
    answer(0, R"({"success":true,"hasClan":false})");
    EXPECT_EQ(UserManager::_clanId, 0);
    EXPECT_EQ(heard, std::vector<std::string>{EventManager::LeaveClan});
    Page::Display();
    EXPECT_TRUE(visible(Page::kMessageName));
    for (const char* name : {Page::kTitleName, Page::kLeaveName, Page::kSettingsName, Page::kWarName,
                             Page::kMemberListName, Page::kMemberHeaderName, Page::kDescriptionScrollName,
                             Page::kRespectIconName, Page::kTotalRespectName})
        EXPECT_FALSE(visible(name)) << name;
    // The total is written again as 0 even though its label is hidden, so no old sum is left in
    // it.
    EXPECT_EQ(text(Page::kTotalRespectName), "0");
}

TEST_F(ClansPageTest, AKickedPlayersPageDropsTheGangAtOnce) {
    open(gangReply(false));
    // No reply is given between the event and the checks, so the page must clear the membership
    // and switch its widgets by itself.
    EventManager::Raise(EventManager::UserKickedFromClan);
    EXPECT_EQ(UserManager::_clanId, 0);
    EXPECT_TRUE(visible(Page::kMessageName));
    EXPECT_FALSE(visible(Page::kMemberListName));
}

TEST_F(ClansPageTest, AShortDescriptionSitsAtTheTopAndALongOneScrolls) {
    open(gangReply(false, false, "short"));
    auto* description = find<eng::Label>(Page::kDescriptionName);
    auto* scroll = find<eng::ui::ScrollView>(Page::kDescriptionScrollName);
    ASSERT_TRUE(description && scroll);
    const float shortHeight = description->contentSize().height;
    // The checks below make sense only if the text is lower than the smallest scroll area, so this
    // is asserted first.
    ASSERT_LT(shortHeight, Page::kDescriptionMinHeight);
    // Heights count upward from the bottom, so a short text is lifted by the room left over. With
    // an area of 200 and a text of 30, for example, it would sit at 170 and end at the top edge.
    EXPECT_FLOAT_EQ(description->position().y, Page::kDescriptionMinHeight - shortHeight);
    EXPECT_FLOAT_EQ(scroll->innerContainerSize().height, Page::kDescriptionMinHeight);
    EXPECT_TRUE(scroll->isVisible());
    EXPECT_TRUE(description->isVisible());

    std::string tall;
    // Forty times 32 characters make a text of 1280, enough to wrap to more than the smallest
    // height.
    for (int i = 0; i < 40; ++i) tall += "many words of a long gang story ";
    // The update event makes the page fetch again, and the window stays, so the label and scroll
    // pointers taken above can still be used.
    EventManager::Raise(EventManager::UpdateCurrentClanInfo);
    answer(1, gangReply(false, false, tall));
    const float tallHeight = description->contentSize().height;
    EXPECT_GT(tallHeight, Page::kDescriptionMinHeight);
    // For a tall text the inner area grows to the label's height. Nothing is left over, so the
    // label sits at 0.
    EXPECT_FLOAT_EQ(scroll->innerContainerSize().height, tallHeight);
    EXPECT_FLOAT_EQ(description->position().y, 0);
}

TEST_F(ClansPageTest, AReplyAfterTheSceneWentWritesTheMembershipAndTouchesNoWidget) {
    Page::SetUp(world);
    // The request must be on its way before the scene changes; otherwise this would not test a
    // reply that comes late.
    ASSERT_TRUE(sent(0));
    EventManager::Raise(EventManager::BeforeSceneChange);
    answer(0, gangReply(true, true));
    EXPECT_EQ(UserManager::_clanId, 3);
    EXPECT_TRUE(UserManager::_isAdminOfClan);
    EXPECT_TRUE(UserManager::warReady);
    // The members' respect belongs to the page and stays at 0, although this reply would add up to
    // 142. The membership is kept in UserManager and is written even without a window.
    EXPECT_EQ(Page::TotalRespect(), 0);
    EXPECT_FALSE(Page::sModal);
}

TEST_F(ClansPageTest, AMalformedReplyChangesNothing) {
    // Gang 5 stands for what was known before. A bad reply must neither clear it nor put 3 in its
    // place.
    UserManager::SetUpClan(5, "Kept", "", false, false, false);
    for (const char* reply : {R"({"success":false})", R"({"success":true,"hasClan":true})",
                              R"({"success":true,"hasClan":true,"clan":{"id":"3"}})", "[1,2]"}) {
        SCOPED_TRACE(reply);
        // The page is built anew in every round, so the counting starts again here and index 0 is
        // that round's own fetch.
        origin = transport->requestCount();
        Page::SetUp(world);
        answer(0, reply);
        EXPECT_EQ(UserManager::_clanId, 5);
        // The window still shows its waiting text, which means that the reply was refused before
        // it reached any widget.
        EXPECT_EQ(text(Page::kTitleName), Lang::getString("please_wait"));
        // Dropping the page makes the next round's set-up build and fetch again.
        Page::SetUp(nullptr);
    }
    EXPECT_EQ(consistencyFailures, 4);
}

TEST_F(ClansPageTest, JumpToTheFirstTabSelectsTheCurrentGang) {
    open(gangReply(false));
    TabView* tabs = Page::sTabView.get();
    // Another tab is selected first, because the event would have nothing to change if the current
    // gang's tab were already open.
    tabs->OnSelectByItem(tabs->GetTabItems()[Page::kCreateTab]);
    ASSERT_EQ(tabs->getCurrentSelectedtabId(), Page::kCreateTab);
    EventManager::Raise(EventManager::JumpToClanTab01);
    EXPECT_EQ(tabs->getCurrentSelectedtabId(), Page::kCurrentClanTab);
}

TEST_F(ClansPageTest, TheSearchPagesFillTheirTabsAndTheEditButtonThroughTheSlots) {
    std::vector<std::string> calls;
    // The builder slots have to be filled before the page is opened, because the set-up calls them
    // while it makes the tabs. Naming the node that was handed over shows below that it is the
    // search tab's own content.
    Page::buildSearchTab = [&](SceneManager*, eng::Node* content) {
        calls.push_back("search");
        content->setName("searchPane");
    };
    Page::buildCreateTab = [&](SceneManager*, eng::Node*) { calls.push_back("create"); };
    Page::showClanInfo = [&](SceneManager*, int id, int source) {
        calls.push_back("info " + std::to_string(id) + "," + std::to_string(source));
    };
    Page::showEditDialog = [&](SceneManager*) { calls.push_back("edit"); };
    open(gangReply(true));
    EXPECT_EQ(Page::sTabView->GetContents()[Page::kSearchTab]->name(), "searchPane");
    // The two numbers of the argument arrive in the slot as id and source, in that order.
    EventManager::Raise(EventManager::ShowClanInfo, new Int2Arg(12, 1));
    ASSERT_TRUE(tap(find(Page::kSettingsName)));
    ModalLayer* settings = dynamic_cast<ModalLayer*>(popupsOpened().back());
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->getTitleLabel()->string(), Lang::getString("settings"));
    ASSERT_TRUE(tap(settings->childByName(Page::kEditButtonName)));
    // One list records all four slots, so it also checks that the search tab is built before the
    // create tab and that nothing is called twice.
    EXPECT_EQ(calls, (std::vector<std::string>{"search", "create", "info 12,1", "edit"}));
}

TEST_F(ClansPageTest, TheBroadcastIsStrippedMustBeLongerThanNineBytesAndIsFormEncoded) {
    // The characters with a meaning in a form are escaped: & becomes %26, = becomes %3D, + becomes
    // %2B, and a space becomes +. A bare & would end the message and start a new field.
    EXPECT_EQ(Page::broadcastBody(3, "a&b=c+d e"),
              "ns=ClanManager&m=sendBroadcastMessage&clanId=3&msg=a%26b%3Dc%2Bd+e");
    open(gangReply(true));
    ASSERT_TRUE(tap(find(Page::kSettingsName)));
    auto* settings = dynamic_cast<ModalLayer*>(popupsOpened().back());
    ASSERT_TRUE(tap(settings->childByName(Page::kBroadcastButtonName)));
    auto* dialog = dynamic_cast<ModalLayer*>(popupsOpened().back());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getTitleLabel()->string(), Lang::getString("broadcast"));
    // The dialog may be gone once a broadcast is sent, so a weak reference is used to ask about
    // it. The plain pointers to it and its field serve only while it is open.
    eng::WeakRef<ModalLayer> weak(dialog);
    auto* field = dynamic_cast<eng::ui::EditBox*>(dialog->findDescendant(Page::kBroadcastFieldName));
    auto* send = dynamic_cast<eng::ui::Widget*>(dialog->findDescendant(Page::kBroadcastSendName));
    ASSERT_TRUE(field && send);

    // Nine bytes once the spaces are gone are too few; five Persian letters are ten.
    ASSERT_TRUE(eng::ui::typeIntoEditBox(field, "   123456789   ", false));
    // The rule is more than nine bytes after stripping. The nine digits fail although the field
    // holds fifteen characters, and no request is made.
    ASSERT_TRUE(tap(send));
    EXPECT_EQ(lastError(), Lang::getString("please_enter_feedback_force"));
    EXPECT_FALSE(sent(1));
    // The field is emptied so that the digits cannot add to the length of the second text.
    field->setText("");
    ASSERT_TRUE(eng::ui::typeIntoEditBox(field, " سلامم ", false));
    ASSERT_TRUE(tap(send));
    // The request carries the stripped text, while the field keeps its outer spaces, as the check
    // after the refusal shows.
    EXPECT_EQ(body(1), Page::broadcastBody(3, "سلامم"));
    answer(1, R"({"success":true,"done":false})");
    EXPECT_EQ(lastError(), Lang::getString("message_receive_error"));
    EXPECT_TRUE(weak.get() && weak.get()->parent()) << "a refused broadcast keeps its dialog and text";
    EXPECT_EQ(field->text(), " سلامم ");
    // The same text is sent again without typing, which works because the refusal left both dialog
    // and field alone.
    ASSERT_TRUE(tap(send));
    answer(2, R"({"success":true,"done":true})");
    EXPECT_EQ(lastError(), Lang::getString("message_received"));
    EXPECT_FALSE(weak.get() && weak.get()->parent()) << "a sent broadcast closes its dialog";
    EXPECT_TRUE(settings->parent()) << "the settings window stays under it";
}

TEST_F(ClansPageTest, TheOfficeAndTheHomeOpenTheOnePageThroughTheirSlots) {
    // Installing fills the slots through which the office and the home reach the page; neither
    // calls it directly.
    Page::install();
    PageServices::clansPageSetUp(world);
    ModalLayer* window = Page::sModal.get();
    ASSERT_NE(window, nullptr);
    auto* office = new Office(world, 1, 1, eng::Vec2(10, 10));
    EXPECT_TRUE(BuildingLinks::open(BuildingLinks::clansPage, "gang page", office));
    EXPECT_TRUE(window->shown);
    // The window is hidden again so that the second way of opening it has something to show. Both
    // ways must lead to the same window, not to a new one.
    window->hide();
    EXPECT_EQ(PageServices::clansPageDisplay(), window);
    EXPECT_TRUE(window->shown);
    // The test made the office with new and did not add it to a parent, so it gives up its own
    // reference here.
    office->release();
    // The slots are static and would otherwise stay filled for the tests that run after this one.
    BuildingLinks::reset();
    PageServices::reset();
}

}  // namespace
