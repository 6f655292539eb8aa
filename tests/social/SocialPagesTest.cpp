// The rankings, the member list and the coffeeshop room on a scripted link:
// how a leaderboard is laid out (the spacer before the player's own rows,
// the level icon and colours per list), that a dismissed member row leaves
// the window only and a second opening fetches nothing, the coffeeshop
// room's toggle and tab rules, and the coffeeshop forms' length rule.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/UserManager.h"
#include "core/Comm.h"
#include "core/EventManager.h"
#include "core/ModalLayer.h"
#include "core/TabView.h"
#include "engine/HttpScriptedTransport.h"
#include "engine/Label.h"
#include "engine/ui/ListView.h"
#include "engine/ui/UiInjection.h"
#include "social/ClanChatManager.h"
#include "social/ContactListManager.h"
#include "social/PageKit.h"
#include "social/RankingManager.h"
#include "social/support/ScriptedChatScene.h"

namespace {

using Chat = ClanChatManager;

// Runs the pages against a link that answers nothing by itself: each case sends what is queued and
// feeds the replies one at a time through answerNext. The ranking and contact managers keep their
// windows and lists in statics, so they are reset on both sides of a case; otherwise one test's
// window would count as already open in the next.
class SocialPagesTest : public chattests::ScriptedChatScene {
protected:
    void SetUp() override {
        ScriptedChatScene::SetUp();
        RankingManager::reset();
        ContactListManager::reset();
        EventManager::onErrorListeners.push_back([this](const std::string& text) { shown.push_back(text); });
    }
    void TearDown() override {
        RankingManager::reset();
        ContactListManager::reset();
        ScriptedChatScene::TearDown();
    }

    // Sends what is queued; answers the next unanswered request with `reply`
    // and answers whether there was one.
    bool answerNext(const std::string& reply) {
        // Five rounds give the request queue half a simulated second, with a frame after each for
        // whatever that sets off. A false result therefore means nothing was sent within that
        // time.
        for (int i = 0; i < 5; ++i) {
            Comm::tick(0.1f);
            harness.stepFrames(1);
        }
        const std::vector<std::size_t> open = transport->unanswered();
        if (open.empty()) return false;
        // Requests are answered oldest first. The body is kept for the case to check, and it still
        // holds the previous one when nothing was waiting.
        lastBody = transport->request(open.front()).body;
        transport->deliver(open.front(), 200, reply);
        harness.stepFrames(2);
        return true;
    }

    // The fourth value falls as the rank grows: entry(40, 7, true) is "player 7" with 60, marked
    // as the player's own.
    static RankingManager::RankingInfoPack entry(int rank, int id, bool own = false) {
        return {rank, id, "player " + std::to_string(id), 100 - rank, 3, own};
    }

    std::string lastBody;
    std::vector<std::string> shown;
};

// The lists are filled directly, so the requests that GetView starts need no answer here. The
// spacer appears only when there are rows in the second group, even if the top is empty, and it
// comes before the whole group: {11} with {13, 7} gives 11, spacer, 13, 7.
TEST_F(SocialPagesTest, ALeaderboardPutsTheSpacerBeforeThePlayersOwnRows) {
    RankingManager::GetView(world, eng::Size(650, 500));
    eng::ui::ListView* players = RankingManager::uListView.get();
    eng::ui::ListView* gangs = RankingManager::gListView.get();
    ASSERT_TRUE(players && gangs);
    struct Case {
        std::vector<RankingManager::RankingInfoPack> top;
        std::vector<RankingManager::RankingInfoPack> mine;
        std::vector<int> tags;  // -1: the spacer
    };
    const std::vector<Case> cases = {
        {{entry(1, 11), entry(2, 12)}, {}, {11, 12}},
        {{}, {entry(40, 7, true)}, {-1, 7}},
        {{entry(1, 11)}, {entry(39, 13), entry(40, 7, true)}, {11, -1, 13, 7}},
    };
    for (const Case& c : cases) {
        // The same list is filled for each case, so a fill has to replace the old rows. Rows left
        // over from the case before would show up in the tags.
        RankingManager::FillList(players, c.top, c.mine, true);
        std::vector<int> tags;
        for (eng::ui::Widget* row : players->items())
            tags.push_back(row->name() == RankingManager::kSpacerName ? -1 : row->tag());
        EXPECT_EQ(tags, c.tags);
    }
    // These two lines read the rows of the last case: row 7 is marked as the player's own and must
    // be highlighted, while row 11 at the top must not.
    EXPECT_NE(players->items().back()->childByName(social::kHighlightName), nullptr)
        << "the player's own row";
    EXPECT_EQ(players->items()[0]->childByName(social::kHighlightName), nullptr);

    // The last argument tells a players' list (true) from a gangs' list (false). It decides
    // whether the level icon shows and whether the fifth label is white or black.
    RankingManager::FillList(players, {entry(1, 11)}, {}, true);
    RankingManager::FillList(gangs, {entry(1, 21)}, {}, false);
    eng::Node* playerRow = players->items()[0];
    eng::Node* gangRow = gangs->items()[0];
    EXPECT_TRUE(playerRow->childByName(RankingManager::kLevelIconName)->isVisible());
    EXPECT_FALSE(gangRow->childByName(RankingManager::kLevelIconName)->isVisible());
    EXPECT_EQ(playerRow->childByName(RankingManager::kFifthName)->color(), eng::Color3B(255, 255, 255));
    EXPECT_EQ(gangRow->childByName(RankingManager::kFifthName)->color(), eng::Color3B(0, 0, 0));
}

TEST_F(SocialPagesTest, AFailedPlayersRankingStopsTheChainAndKeepsTheSpinner) {
    int failures = 0;
    EventManager::onConsistencyFailedListeners.push_back([&failures] { ++failures; });
    RankingManager::GetView(world, eng::Size(650, 500));
    // The first request is for the players and the gangs' request would follow from its success. A
    // failed reply has to raise the consistency event once and end the chain there.
    ASSERT_TRUE(answerNext(R"({"success":false})"));
    EXPECT_EQ(lastBody.rfind("ns=UserManager&m=getRanking", 0), 0u);
    EXPECT_EQ(failures, 1);
    EXPECT_FALSE(answerNext("{}")) << "the gangs' ranking is not asked for";
    EXPECT_EQ(RankingManager::sLoadingIcon->opacity(), 255);
}

TEST_F(SocialPagesTest, ADismissedMemberLeavesTheWindowOnlyAndASecondOpeningFetchesNothing) {
    // Set before the window opens, so that member 7 in the reply is the player, who is not an
    // admin of this gang.
    UserManager::userId = 7;
    ContactListManager::GetView(world);
    ASSERT_TRUE(answerNext(
        R"({"success":true,"hasClan":true,"clan":{"id":3,"title":"Eels","desc":"d",)"
        R"("isAdmin":false,"isPrivate":false,"warReady":true,"members":[)"
        R"({"id":7,"title":"Me","level":2,"respect":5},{"id":8,"title":"Sara","level":4,"respect":9}]}})"));
    EXPECT_EQ(lastBody.rfind("ns=ClanManager&m=getCurrentClan", 0), 0u);
    EXPECT_TRUE(UserManager::warReady) << "the reply writes the membership as the gangs page does";
    eng::ui::ListView* list = ContactListManager::sList.get();
    ASSERT_EQ(list->itemCount(), 2u);
    EXPECT_EQ(list->items()[1]->childByName(ContactListManager::kKickName), nullptr)
        << "a member has no tools";
    // Taken after the member list has arrived, so the comparison further down covers both the
    // dismissal and the second opening: neither may send a request.
    const std::size_t sent = transport->requestCount();
    ASSERT_TRUE(eng::ui::tapWidget(
        dynamic_cast<eng::ui::Widget*>(list->items()[1]->childByName(ContactListManager::kDismissName))));
    harness.stepSeconds(0.6);
    ASSERT_EQ(list->itemCount(), 1u);
    // Rows carry the member's id as their tag, which shows that it was Sara's row that went and
    // the player's that stayed.
    EXPECT_EQ(list->items()[0]->tag(), 7);

    ContactListManager::GetModal()->close();
    harness.stepFrames(1);
    ContactListManager::GetView(world);
    // The window is kept and shown again, which is why the list pointer fetched before the close
    // can still be used below.
    EXPECT_TRUE(ContactListManager::GetModal()->shown);
    EXPECT_FALSE(answerNext("{}")) << "a second opening shows the window as it was";
    EXPECT_EQ(transport->requestCount(), sent);
    EXPECT_EQ(list->itemCount(), 1u) << "the dismissed row stays dismissed";
}

TEST_F(SocialPagesTest, TheCoffeeshopRoomOpensWithItsTabAndIgnoresTheToggleDuringASlide) {
    Chat::SetUp(ChatScopeFilter::All, world);
    // The set-up asks for two coffeeshop lists. Both are answered as empty, so no selection made
    // by a reply can disturb the toggle checks.
    ASSERT_TRUE(answerNext(R"({"success":true,"coffeeshops":[]})"));
    ASSERT_TRUE(answerNext(R"({"success":true,"coffeeshops":[]})"));
    // A slide is imitated by setting the flag by hand. While it is false a toggle is ignored
    // altogether, not put off until the slide ends.
    Chat::sActiveToOpenClose = false;
    Chat::ToggleCoffeeshopView();
    EXPECT_FALSE(Chat::sCoffeeshopOpened) << "the page is sliding";
    Chat::sActiveToOpenClose = true;

    TabView* tabs = Chat::sTabView;
    tabs->OnSelectByItem(tabs->GetTabItems()[Chat::kCafeTab]);
    Chat::ToggleCoffeeshopView();
    EXPECT_TRUE(Chat::sCoffeeshopOpened);
    // The open flag changes at once, but the lists show only after the chairs have come in, so the
    // opacity needs this wait.
    harness.stepSeconds(3);
    eng::Node* lists = Chat::sCoffeeshopContainer->childByName(Chat::kCafeListsName);
    EXPECT_EQ(lists->opacity(), 255) << "the lists fade in once the last chair is in";

    // Leaving the tab fades the lists out but leaves the open flag alone. That flag is what brings
    // the room back when the café tab is selected again.
    tabs->OnSelectByItem(tabs->GetTabItems()[Chat::kClanTab]);
    harness.stepSeconds(1.5);
    EXPECT_TRUE(Chat::sCoffeeshopOpened) << "remembered as open";
    EXPECT_EQ(lists->opacity(), 0);
    tabs->OnSelectByItem(tabs->GetTabItems()[Chat::kCafeTab]);
    harness.stepSeconds(3);
    EXPECT_TRUE(Chat::sCoffeeshopOpened);
    EXPECT_EQ(lists->opacity(), 255) << "coming back opens it again";

    // Closing by the toggle clears the flag, so a trip to another tab and back finds nothing to
    // reopen. The flag is read at once, without waiting for the closing to play out.
    Chat::ToggleCoffeeshopView();
    tabs->OnSelectByItem(tabs->GetTabItems()[Chat::kGlobalTab]);
    tabs->OnSelectByItem(tabs->GetTabItems()[Chat::kCafeTab]);
    EXPECT_FALSE(Chat::sCoffeeshopOpened) << "closed stays closed";
}

TEST_F(SocialPagesTest, TheOwnListSelectsItsFirstRowAndLaterOwnedRowsKeepTheFirstId) {
    Chat::SetUp(ChatScopeFilter::Coffeeshop, world);
    ASSERT_TRUE(answerNext(R"({"success":true,"coffeeshops":[]})"));
    // Listening starts after the general list and before the player's own list, whose reply raises
    // the event.
    listen(EventManager::myCafeWasBuilt);
    ASSERT_TRUE(answerNext(R"({"success":true,"coffeeshops":[)"
                           R"({"id":4,"title":"Mine","members_count":1,"capacity":20,"is_owner":true},)"
                           R"({"id":5,"title":"Also","members_count":2,"capacity":20,"is_owner":true}]})"));
    EXPECT_EQ(lastBody.rfind("ns=CoffeeshopManager&m=getMyCoffeeshops&keyword=", 0), 0u);
    // Both rows are marked as owned, yet id 4 is kept and 5 does not overwrite it. The event is
    // heard once, not once for each owned row.
    EXPECT_EQ(UserManager::_cafeId, 4);
    EXPECT_EQ(Chat::selectedCoffeeshopId, 4);
    ASSERT_NE(Chat::lastSelecedCoffeeshop, nullptr);
    EXPECT_EQ(Chat::lastSelecedCoffeeshop->tag(), 4);
    EXPECT_EQ(heard, std::vector<std::string>{"myCafeWasBuilt"})
        << "every listener hears it, the later ones too";
    // The order of the two chat requests matters: the set-up had queued one with id 0 before any
    // coffeeshop was selected, and the one for id 4 follows from the selection.
    ASSERT_TRUE(answerNext(R"({"success":true,"messages":[]})"));
    EXPECT_EQ(lastBody.rfind("ns=CoffeeshopManager&m=getMessages&coffeeshop_id=0", 0), 0u)
        << "the set-up's fetch";
    ASSERT_TRUE(answerNext(R"({"success":true,"messages":[]})"));
    EXPECT_EQ(lastBody.rfind("ns=CoffeeshopManager&m=getMessages&coffeeshop_id=4", 0), 0u)
        << "selecting fetches the coffeeshop's chat";

    // The creation page stays shut for an owner.
    const std::size_t windows = popupsOpened().size();
    // The player owns a coffeeshop by now, so the call must open no popup; comparing the count
    // leaves out windows opened earlier.
    Chat::ShowNewCoffeeshopPage();
    EXPECT_EQ(popupsOpened().size(), windows);
}

TEST_F(SocialPagesTest, TheCoffeeshopFormsCountCodePoints) {
    // The fifth code point is a mark sitting on the last letter, so both words look four letters
    // long. In UTF-8 the shorter one already takes 8 bytes, so a rule that counted bytes would let
    // it through.
    const std::string persianFive = "قهوهٔ";
    const std::string persianFour = "قهوه";
    struct Case {
        std::string title;
        std::string description;
        const char* fault;
    };
    // Both limits are inclusive: 5 and 50 pass for the title, 5 and 200 for the description, while
    // 51 and 201 fail. The title is checked first, so "abcd" with "four" reports only the title
    // although both are too short.
    const std::vector<Case> cases = {
        {"abcde", "fivee", nullptr},
        {std::string(50, 't'), std::string(200, 'd'), nullptr},
        {"abcd", "four", "title_between_5_to_50"},
        {std::string(51, 't'), "long enough", "title_between_5_to_50"},
        {persianFive, "long enough", nullptr},
        {persianFour, "long enough", "title_between_5_to_50"},
        {"abcde", "four", "desc_between_5_to_200"},
        {"abcde", std::string(201, 'd'), "desc_between_5_to_200"},
    };
    for (const Case& c : cases) {
        const char* fault = Chat::coffeeshopFormFault(c.title, c.description);
        // No fault is a null pointer. Both sides are turned into strings so that the texts are
        // compared and not their addresses.
        EXPECT_EQ(fault ? std::string(fault) : "", c.fault ? std::string(c.fault) : "") << c.title;
    }
    // Both fields are encoded, so a "&", "%" or "=" typed by the player stays part of the text and
    // cannot split the request body.
    EXPECT_EQ(Chat::createCoffeeshopBody("a & b", "100% = yes"),
              "ns=CoffeeshopManager&m=createCoffeeshop&title=a+%26+b&desc=100%25+%3D+yes");
}

}  // namespace
