// Finding and founding gangs over the stand-in server, the game signed in
// as Amir and a second account (Sara) on another device: a gang founded
// from the page is found and joined by Sara, who is then promoted and
// kicked from the member list; the game finds a gang by search and joins
// it, and a private one turns it away; an admin who lost his role has his
// edit refused and shown; the rankings follow the accounts' respect.

#include <gtest/gtest.h>

#include <string>

#include "core/TabView.h"
#include "devserver/BaseRoutes.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/ListView.h"
#include "engine/ui/TextField.h"
#include "social/ClanChatManager.h"
#include "social/ClanSearchPages.h"
#include "social/ClansPageManager.h"
#include "social/ContactListManager.h"
#include "social/PageKit.h"
#include "social/RankingManager.h"
#include "social/support/ServerSocialWorld.h"
#include "village/PageServices.h"
#include "village/VillageScene.h"

namespace {

using namespace socialtests;
using Page = ClansPageManager;
using Search = ClanSearchPages;
using Chat = ClanChatManager;

// Plays the gang pages from the game while other accounts act by direct requests or by edits to
// the server's books. A test typically seeds the server, signs in, opens a page through
// PageServices, and then waits with runUntil after a tap until UserManager, a list or a shown text
// reflects the answer. The result is then checked on the server as well. The pages live in static
// pointers, so the helpers read those anew on a call and give null when a page is absent.
class GangFindingTest : public ServerSocialWorld {
protected:
    // Null when the page is gone or has no node of that name; a dynamic_cast on that null stays
    // null too.
    eng::Node* inPage(const char* name) const {
        return Page::sModal ? Page::sModal.get()->findDescendant(name) : nullptr;
    }
    // The id serves directly as an index into the tab items, so it must be one of the page's tab
    // constants. One frame passes so that the newly selected tab is in place before the caller
    // taps in it.
    void selectTab(int id) {
        TabView* tabs = Page::sTabView.get();
        ASSERT_NE(tabs, nullptr);
        tabs->OnSelectByItem(tabs->GetTabItems()[id]);
        frames(1);
    }
    // Sara founds a gang from her device; its id.
    int saraFounds(const std::string& title, bool isPrivate) {
        // Uses EXPECT and not ASSERT, because ASSERT cannot stand in a function that returns a
        // value.
        EXPECT_TRUE(flagOf("sara",
                           "ns=ClanManager&m=createClan&title=" + devserver::formEncode(title) +
                               "&desc=corner+boys&private=" + (isPrivate ? "1" : "0"),
                           "success"));
        // The answer is checked for its flag only, so the new gang's id is read from Sara's
        // membership, and the lock is taken after the request is over.
        auto state = server.lockState();
        return state.get<devserver::ChatBook>().member("sara").gangId;
    }
    // Finds the gang through the user's present membership and copies it. Both lookups happen
    // under one lock, so they belong to the same moment. The copy does not follow later changes;
    // call again for fresh values.
    devserver::StoredGang gangOf(const std::string& user) {
        auto state = server.lockState();
        auto& chat = state.get<devserver::ChatBook>();
        return chat.gang(chat.member(user).gangId);
    }
    // Searches depth first, the node itself included, and returns the first tab view it meets, or
    // null.
    static TabView* tabViewIn(eng::Node* node) {
        if (!node) return nullptr;
        if (auto* tabs = dynamic_cast<TabView*>(node)) return tabs;
        for (eng::Node* child : node->children())
            if (TabView* found = tabViewIn(child)) return found;
        return nullptr;
    }
    // Null while the member window is not open, so waits test the pointer before the row count.
    eng::ui::ListView* memberList() const {
        ModalLayer* window = ContactListManager::GetModal();
        return window
                   ? dynamic_cast<eng::ui::ListView*>(window->findDescendant(ContactListManager::kListName))
                   : nullptr;
    }
};

// Takes one gang through its life in order: a refused founding, the founding, a second member, her
// promotion and her removal. The later steps rest on the earlier ones.
TEST_F(GangFindingTest, AFoundedGangIsJoinedBySaraWhoIsThenPromotedAndKicked) {
    startSignedIn();
    ASSERT_TRUE(Page::sModal) << "the home built the gangs page";
    // Zero stands for having no gang; the wait after the founding relies on that.
    EXPECT_EQ(UserManager::_clanId, 0);
    PageServices::clansPageDisplay();
    selectTab(Page::kCreateTab);

    const std::string title = "Harbour Rats & Co = 100%";
    const std::string description = "ما شب‌ها می‌آییم & we stay";
    ASSERT_TRUE(eng::ui::typeIntoEditBox(dynamic_cast<eng::ui::EditBox*>(inPage(Search::kTitleBoxName)),
                                         title, false));
    // First attempt with the title alone, to show that both fields are required.
    ASSERT_TRUE(tap(inPage(Search::kCreateButtonName)));
    EXPECT_TRUE(sawText("please_enter_clan_title_and_desc")) << "no description yet";
    ASSERT_TRUE(eng::ui::typeIntoTextField(
        dynamic_cast<eng::ui::TextField*>(inPage(Search::kDescriptionName)), description));
    ASSERT_TRUE(tap(inPage(Search::kCreateButtonName)));
    ASSERT_TRUE(acceptQuestion());
    // Waits for the id and the admin flag together, since the member tools tested further down
    // belong to an admin.
    ASSERT_TRUE(runUntil([] { return UserManager::_clanId != 0 && UserManager::_isAdminOfClan; }));
    EXPECT_TRUE(sawText("gang_creation_succeed"));
    EXPECT_EQ(Page::sTabView->getCurrentSelectedtabId(), Page::kCurrentClanTab)
        << "the page jumped to the gang";
    const devserver::StoredGang founded = gangOf("amir");
    // The title holds "&", "=" and "%", which would split or garble the form body if they were
    // sent raw.
    EXPECT_EQ(founded.title, title) << "the title travels form-encoded";
    EXPECT_EQ(founded.description, description);
    EXPECT_FALSE(founded.isPrivate);
    EXPECT_EQ(UserManager::_clanTitle, title);

    // Sara finds it by a part of its title and joins.
    rapidjson::Document found;
    // The query is in lower case and the title begins with "Harbour", so a match shows that the
    // search ignores case and accepts a part of the title.
    eng::parseJson(found, as("sara", "ns=ClanManager&m=getClans&s=harbour"));
    // A fatal check, because the next line reads element 0.
    ASSERT_EQ(found["clans"].Size(), 1u);
    EXPECT_EQ(found["clans"][0]["id"].GetInt(), UserManager::_clanId);
    ASSERT_TRUE(
        flagOf("sara", "ns=ClanManager&m=joinClan&clanId=" + std::to_string(UserManager::_clanId), "done"));

    // The gang pane's members button opens the member list: both are in
    // it, and Sara's row carries the admin's tools.
    Page::sModal->close();
    // The gangs page is closed and given a frame before the button on the home behind it is
    // tapped.
    frames(1);
    ASSERT_TRUE(tap(currentHome()->chatButton));
    seconds(1.2);
    Chat::sTabView->OnSelectByItem(Chat::sTabView->GetTabItems()[Chat::kClanTab]);
    ASSERT_TRUE(tap(Chat::paneOf("clan")->node->childByName(Chat::kMembersButtonName)));
    ASSERT_TRUE(runUntil([this] { return memberList() && memberList()->itemCount() == 2; }));
    // Rows carry the player's id as their tag, which is how a particular member is found whatever
    // the order of the list.
    eng::ui::Widget* own = rowTagged(memberList(), kAmirId);
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own->childByName(social::kHighlightName), nullptr);
    EXPECT_EQ(own->childByName(ContactListManager::kKickName), nullptr) << "no tools on the player's own row";
    ASSERT_TRUE(tap(rowTagged(memberList(), kSaraId)->childByName(ContactListManager::kPromoteName)));
    ASSERT_TRUE(acceptQuestion());
    ASSERT_TRUE(runUntil([this] { return sawText("member_promoted"); }));
    // The members map goes from user to admin flag. Reading with at() would throw if Sara were
    // missing, so this checks her membership along with her role.
    EXPECT_TRUE(gangOf("amir").members.at("sara")) << "Sara is an admin now";

    // The row is looked up again and not kept from the promotion, as the list may have rebuilt its
    // rows in between.
    ASSERT_TRUE(tap(rowTagged(memberList(), kSaraId)->childByName(ContactListManager::kKickName)));
    ASSERT_TRUE(acceptQuestion());
    ASSERT_TRUE(runUntil([this] { return memberList()->itemCount() == 1; }))
        << "the kicked row leaves the list";
    // Asks the server as Sara, so the removal is confirmed beyond the row vanishing from Amir's
    // list.
    EXPECT_FALSE(flagOf("sara", "ns=ClanManager&m=getCurrentClan", "hasClan"));
    EXPECT_EQ(consistencyFailures, 0);
}

// Two gangs whose titles both start with "Night" are searched apart; the private one refuses the
// join, the open one accepts it.
TEST_F(GangFindingTest, TheGameFindsAGangBySearchJoinsItAndAPrivateOneTurnsItAway) {
    // Public, and its id is kept to recognise its row later. "night s" matches only the other
    // gang, "MARKET" only this one.
    const int market = saraFounds("Night Market", false);
    EXPECT_TRUE(
        flagOf("rival", "ns=ClanManager&m=createClan&title=Night+Shade&desc=closed&private=1", "success"));
    startSignedIn();
    PageServices::clansPageDisplay();
    selectTab(Page::kSearchTab);
    // The same list widget is read after each search; the page changes its rows and keeps the
    // list.
    auto* list = dynamic_cast<eng::ui::ListView*>(inPage(Search::kGangListName));
    ASSERT_TRUE(runUntil([&] { return list->itemCount() == 2; })) << "the first search lists every gang";

    ASSERT_TRUE(eng::ui::typeIntoEditBox(dynamic_cast<eng::ui::EditBox*>(inPage(Search::kSearchBoxName)),
                                         "zzz", false));
    ASSERT_TRUE(tap(inPage(Search::kSearchButtonName)));
    auto* result = dynamic_cast<eng::Label*>(inPage(Search::kResultLabelName));
    ASSERT_TRUE(
        runUntil([&] { return result->isVisible() && result->string() == Lang::getString("no_result"); }));

    auto* box = dynamic_cast<eng::ui::EditBox*>(inPage(Search::kSearchBoxName));
    // Emptied first, so that the query is exactly "night s" and not joined to the "zzz" before it.
    box->setText("");
    ASSERT_TRUE(eng::ui::typeIntoEditBox(box, "night s", false));
    ASSERT_TRUE(tap(inPage(Search::kSearchButtonName)));
    ASSERT_TRUE(runUntil([&] { return list->itemCount() == 1; }));
    EXPECT_FALSE(result->isVisible());
    ASSERT_TRUE(tap(list->items()[0]));
    // The button belongs to the gang's information window, which comes after the tap on the row,
    // so its pointer is tested before its visibility.
    ASSERT_TRUE(runUntil([] { return Search::sJoinButton && Search::sJoinButton->isVisible(); }));
    ASSERT_TRUE(tap(Search::sJoinButton.get()));
    ASSERT_TRUE(runUntil([this] { return sawText("this_gang_is_private"); }));
    EXPECT_FALSE(Search::sJoinButton->isEnabled()) << "a refused join keeps its button off";
    // The refusal must leave the player without a gang, or the join further down would prove
    // nothing.
    EXPECT_EQ(UserManager::_clanId, 0);
    Page::sModalClanDetail->close();
    frames(1);
    EXPECT_FALSE(Page::sModalClanDetail->shown) << "closing keeps the window for the next gang";

    box->setText("");
    ASSERT_TRUE(eng::ui::typeIntoEditBox(box, "MARKET", false));
    ASSERT_TRUE(tap(inPage(Search::kSearchButtonName)));
    // The previous search also left one row, so the count alone would be satisfied at once by the
    // old result; the tag tells the new row from it.
    ASSERT_TRUE(runUntil([&] { return list->itemCount() == 1 && list->items()[0]->tag() == market; }));
    ASSERT_TRUE(tap(list->items()[0]));
    // The refused join left the old button disabled, so waiting for an enabled one makes sure that
    // the new gang's button is tapped.
    ASSERT_TRUE(runUntil([] { return Search::sJoinButton && Search::sJoinButton->isEnabled(); }))
        << "another gang's window comes with a new button";
    // Kept as a raw pointer and read after the join, which works because closing hides this window
    // and does not destroy it.
    ModalLayer* info = Page::sModalClanDetail.get();
    EXPECT_EQ(info->getTitleLabel()->string(), "Night Market");
    ASSERT_TRUE(tap(Search::sJoinButton.get()));
    ASSERT_TRUE(runUntil([market] { return UserManager::_clanId == market; }));
    EXPECT_TRUE(sawText("join_gang_succeed"));
    EXPECT_FALSE(info->shown) << "the information window closed";
    EXPECT_EQ(Page::sTabView->getCurrentSelectedtabId(), Page::kCurrentClanTab);
    // Read through Sara's membership, which leads to Night Market, so Amir is known to have landed
    // in her gang.
    EXPECT_EQ(gangOf("sara").members.count("amir"), 1u);
}

TEST_F(GangFindingTest, AnEditAfterTheAdminLostHisRoleIsRefusedAndShownThenAnAdminsEditLands) {
    {
        // The braces end the lock before the game signs in, since its requests work on the same
        // state.
        auto state = server.lockState();
        auto& chat = state.get<devserver::ChatBook>();
        // Both accounts are admins of gang 7, so the gang keeps an admin while Amir is without the
        // role.
        devserver::placeInGang(chat, "amir", 7, true);
        devserver::placeInGang(chat, "sara", 7, true);
        chat.gang(7).title = "Old Name";
        chat.gang(7).description = "old";
    }
    startSignedIn();
    ASSERT_TRUE(runUntil([] { return UserManager::_clanId == 7 && UserManager::_isAdminOfClan; }));
    PageServices::clansPageDisplay();
    frames(3);
    ASSERT_TRUE(tap(inPage(Page::kSettingsName)));
    frames(2);
    ASSERT_TRUE(tap(topWindow()->childByName(Page::kEditButtonName)));
    frames(2);
    ModalLayer* dialog = topWindow();
    // Tells the two outcomes apart: the dialog must survive the refused edit and be destroyed
    // after the accepted one.
    eng::WeakRef<ModalLayer> weakDialog(dialog);
    auto* title = dynamic_cast<eng::ui::EditBox*>(dialog->findDescendant(Search::kTitleBoxName));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "Old Name") << "the dialog starts from the gang";

    // Sara takes the lead from another device while the dialog is open.
    {
        auto state = server.lockState();
        // Only the server's record changes. The game still takes Amir for an admin, so it sends
        // the edit and the refusal has to come from the server.
        state.get<devserver::ChatBook>().gang(7).members["amir"] = false;
    }
    title->setText("");
    ASSERT_TRUE(eng::ui::typeIntoEditBox(title, "New & Name", false));
    ASSERT_TRUE(tap(dialog->findDescendant(Search::kEditOkName)));
    ASSERT_TRUE(acceptQuestion());
    ASSERT_TRUE(runUntil([this] { return sawText("request_failed"); }));
    ASSERT_TRUE(weakDialog) << "the dialog stays with the player's texts";
    // The button must be enabled again, or the second attempt from this dialog could not be made.
    EXPECT_TRUE(dynamic_cast<eng::ui::Widget*>(dialog->findDescendant(Search::kEditOkName))->isEnabled());
    EXPECT_EQ(gangOf("sara").title, "Old Name");
    EXPECT_EQ(consistencyFailures, 0);

    {
        auto state = server.lockState();
        state.get<devserver::ChatBook>().gang(7).members["amir"] = true;
    }
    // Nothing is typed again: the second attempt sends the text the dialog kept, and "New & Name"
    // arriving proves that it was kept.
    ASSERT_TRUE(tap(dialog->findDescendant(Search::kEditOkName)));
    ASSERT_TRUE(acceptQuestion());
    ASSERT_TRUE(runUntil([] { return UserManager::_clanTitle == "New & Name"; }));
    EXPECT_TRUE(sawText("gang_edit_succeed"));
    EXPECT_FALSE(weakDialog) << "a done edit closes its dialog";
}

TEST_F(GangFindingTest, RankingsListThePlayersAndGangsByRespectAndOpenAGangWithoutJoin) {
    {
        auto state = server.lockState();
        auto& bases = state.get<devserver::BaseBook>();
        // The values 50, 90 and 10 put Sara before Amir, so a list left in the order of these
        // lines would fail.
        bases.account("amir").respect = 50;
        bases.account("sara").respect = 90;
        bases.account("rival").respect = 10;
    }
    const int gang = saraFounds("Respect Club", false);
    startSignedIn();
    PageServices::rankingGetView(world(), eng::Size(650, 500));
    // Both list pointers are taken once and used again after the page closes, so the lists must
    // outlive the closing.
    eng::ui::ListView* players = RankingManager::uListView.get();
    eng::ui::ListView* gangs = RankingManager::gListView.get();
    // The wait uses lower bounds, but the comparison of the order below accepts exactly these
    // three players.
    ASSERT_TRUE(runUntil([&] { return players->itemCount() >= 3 && gangs->itemCount() >= 1; }));
    std::vector<int> order;
    for (eng::ui::Widget* row : players->items()) order.push_back(row->tag());
    EXPECT_EQ(order, (std::vector<int>{kSaraId, kAmirId, kRivalId}));
    // Index 1 is Amir, second with 50 behind Sara's 90.
    EXPECT_NE(players->items()[1]->childByName(social::kHighlightName), nullptr) << "the player's own row";
    EXPECT_EQ(players->items()[0]->childByName(social::kHighlightName), nullptr);
    eng::ui::Widget* gangRow = rowTagged(gangs, gang);
    ASSERT_NE(gangRow, nullptr);
    EXPECT_FALSE(gangRow->childByName(RankingManager::kLevelIconName)->isVisible());

    TabView* tabs = tabViewIn(RankingManager::GetModal());
    ASSERT_NE(tabs, nullptr);
    // The gang row lies on the other tab, which has to be selected before the row can be tapped.
    tabs->OnSelectByItem(tabs->GetTabItems()[RankingManager::kGangsTab]);
    frames(1);
    ASSERT_TRUE(tap(gangRow));
    // Waits for the button to exist and then checks that it is hidden: the same information window
    // is used, with joining switched off.
    ASSERT_TRUE(runUntil([] { return Search::sJoinButton.get() != nullptr; }));
    EXPECT_FALSE(Search::sJoinButton->isVisible()) << "no join from the rankings";
    ModalLayer* info = Page::sModalClanDetail.get();
    EXPECT_GT(info->localZ(), RankingManager::GetModal()->localZ())
        << "the information stacks over the rankings";

    // Closing empties the lists; opening again refills both.
    RankingManager::GetModal()->close();
    frames(1);
    // With the player list known to be empty, the wait below can be met only by rows that were
    // loaded anew.
    EXPECT_EQ(players->itemCount(), 0u);
    PageServices::rankingGetView(world(), eng::Size(650, 500));
    ASSERT_TRUE(runUntil([&] { return players->itemCount() >= 3 && gangs->itemCount() >= 1; }));
}

}  // namespace
