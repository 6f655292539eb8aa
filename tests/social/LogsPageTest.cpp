// The logs page in a running home: its rows from the home record, the battle
// rows' result, weapons, replay and revenge, the duel rows' states and taps,
// the message rows' links and senders, the tab badges.

#include "social/LogsPage.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/UserManager.h"
#include "core/EventManager.h"
#include "core/IArg.h"
#include "core/Lang.h"
#include "core/ModalLayer.h"
#include "core/TabView.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/UiInjection.h"
#include "host/DesktopHost.h"
#include "host/HostBridge.h"
#include "social/SocialPages.h"
#include "village/support/RunningHome.h"

namespace {

using villagetests::RunningHome;

// Two raids made (one without replay), two suffered (one without revenge),
// three duels and three messages.
const char* kLogs = R"("attacksLog": {"log": [
        {"logId": 5, "enemy_id": 31, "stars": 2, "enemy": "Sara", "destruction": 80, "fund": 120,
         "oil": 30, "timestamp": 1699999000, "defender_respect": 70, "respect": 8,
         "weapons": "pistol-3-female,pistol-0-male,rifle-2-male", "has_replay": true, "new": true},
        {"logId": 6, "enemy_id": 32, "stars": 0, "enemy": "Reza", "destruction": 10, "fund": 0,
         "oil": 0, "timestamp": -1, "defender_respect": 20, "respect": 6, "weapons": "",
         "has_replay": false}]},
    "defendsLog": {"log": [
        {"logId": 7, "enemy_id": 31, "stars": 2, "enemy": "Sara", "destruction": 80, "fund": 120,
         "oil": 30, "timestamp": 1699999100, "attacker_respect": 70, "respect": 8, "weapons": "",
         "has_replay": true, "has_revenge": true, "new": true},
        {"logId": 8, "enemy_id": 33, "stars": 0, "enemy": "Nima", "destruction": 20, "fund": 5,
         "oil": 5, "timestamp": 1699999200, "attacker_respect": 10, "respect": 6, "weapons": "",
         "has_replay": true, "has_revenge": false}]},
    "duels": {"duels": [
        {"id": 41, "user_id": 31, "gang_id": 2, "user_title": "Sara", "gang_title": "Owls", "prize": 40,
         "level": 7, "respect": 70, "finish_date": 1700086400, "state": 2, "pending": false},
        {"id": 42, "user_id": 32, "gang_id": 0, "user_title": "Reza", "gang_title": "", "prize": 20,
         "level": 3, "respect": 20, "finish_date": 1700086400, "state": 1, "pending": true},
        {"id": 43, "user_id": 33, "gang_id": 0, "user_title": "Nima", "gang_title": "", "prize": 20,
         "level": 3, "respect": 20, "finish_date": 1700086400, "state": 9, "pending": false}]},
    "messages": {"log": [
        {"type": "system", "title": "Welcome", "msg": "Hello", "timestamp": 1699999000, "link": ""},
        {"type": "clan", "title": "Gang", "msg": "War!", "timestamp": 1699999000,
         "link": "https://example.org/news"},
        {"type": "user", "title": "Sara", "msg": "hi there friend", "timestamp": 1699999000, "link": "",
         "sender": "Sara", "senderid": 31}]})";

// The fixture starts a home whose record holds the log entries of kLogs, then lets each case open
// the logs page through the home or call LogsPage's static functions directly. Page, host bridge
// and duel flag are static or global, so SetUp sets them again for each case and TearDown puts the
// bridge back. Rows are read by the names of their child nodes, while the home's own items are
// checked where a change has to outlive the page.
class LogsPageTest : public RunningHome {
protected:
    void SetUp() override {
        RunningHome::SetUp();
        SocialPages::install();
        desktop = std::make_shared<host::DesktopHost>();
        // The active bridge is shared by the whole process. The call hands back the one it
        // replaces, which TearDown needs in order to restore it; without that, later tests would
        // talk to this fixture's desktop.
        previousHost = host::setActiveBridge(desktop);
        Lang::langKey = "en";
        // The last case turns this flag off, so it is set again here rather than taken over from
        // whichever test ran before.
        UserManager::hasDuel = true;
        // The chat page the social pages bring fetches its channels.
        using Answer = eng::HttpScriptedTransport::Answer;
        // Both answers are registered before startWith, so they are in place by the time the home
        // sends its first request.
        transport->whenBodyContains("&m=getMessages",
                                    Answer::deliver(200, R"({"success": true, "messages": []})"));
        transport->whenBodyStartsWith("ns=ClanManager&m=getCurrentClan",
                                      Answer::deliver(200, R"({"success": true, "hasClan": false})"));
        // kLogs has no outer braces: it is a run of members to be spliced into the home record's
        // object, next to a single office and an empty list.
        startWith(villagetests::homeRecord(
            R"([{"type": "office", "id": 1, "level": 2, "loc_x": 20, "loc_y": 20}])", "[]", kLogs));
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp: the bridge was installed after the base had
        // started, so it goes back before the base is torn down.
        host::setActiveBridge(previousHost);
        RunningHome::TearDown();
    }

    // Goes through the home, as the game does, and steps 1.6 simulated seconds so the opening has
    // run before rows are read. The pointer is borrowed from sWindow, which is empty again once a
    // close has finished, so fetch it anew after each opening.
    ModalLayer* openPage(int tab = 0) {
        home->showLogsPage(tab);
        harness.stepSeconds(1.6);
        return LogsPage::sWindow.get();
    }
    static eng::ui::ListView* listOf(int tab) { return LogsPage::listOf(tab); }
    // Looks only at the direct children of the content area and needs an open window, since
    // sWindow is used without a check. Each opening needs a new call, because the tabs go with
    // their page.
    TabView* tabView() {
        for (eng::Node* child : LogsPage::sWindow->getContentArea()->children())
            if (auto* tabs = dynamic_cast<TabView*>(child)) return tabs;
        return nullptr;
    }
    static eng::Node* content(eng::Node* row) { return row ? row->childByName("content") : nullptr; }
    static std::string text(eng::Node* parent, const char* name) {
        auto* label = parent ? dynamic_cast<eng::Label*>(parent->childByName(name)) : nullptr;
        return label ? label->string() : "<none>";
    }
    // Call this before the action that raises the event, then read the ids from heardIds. The
    // listener holds its own share of the list, so the list stays valid for as long as the
    // listener does, even past the fixture. A second call starts a new list and leaves the former
    // to its listener.
    std::vector<int> heardLogIds(const std::string& event) {
        auto ids = std::make_shared<std::vector<int>>();
        EventManager::Listen(event, [ids](IArg* arg) {
            // An event that carries another kind of argument is passed over, so only
            // single-integer arguments add an id.
            if (auto* one = dynamic_cast<Int1Arg*>(arg)) ids->push_back(one->value);
        });
        heardIds = ids;
        return {};
    }

    std::shared_ptr<host::DesktopHost> desktop;
    std::shared_ptr<host::HostBridge> previousHost;
    std::shared_ptr<std::vector<int>> heardIds;
};

// Each entry is weapon, count and kind joined by dashes, and the key becomes "weapon:kind". A
// count of 0 is kept here and left out only when icons are drawn. For a repeated key the first
// count stands: 3 then 5 gives 3, neither 5 nor 8. The laser entry is dropped without harming the
// pistol beside it, and entries with fewer than three parts add nothing.
TEST_F(LogsPageTest, WeaponTextsBecomeCountsByWeaponAndKind) {
    const struct {
        const char* text;
        std::map<std::string, int> list;
    } cases[] = {
        {"pistol-3-female,pistol-0-male", {{"pistol:female", 3}, {"pistol:male", 0}}},
        {"pistol-3-female,pistol-5-female", {{"pistol:female", 3}}},
        {"laser-2-male,pistol-1-male", {{"pistol:male", 1}}},
        {"pistol-2,pistol", {}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(LogsPage::GetWeaponsList(c.text), c.list) << c.text;
}

// The stars belong to the raider, so the same figures read differently on each tab. Two stars and
// 8 respect are a win with "8" among the attacks but a loss with "-8" among the defends. No stars
// and 6 respect turn round likewise: "-6" for the raid made, "6" for the raid suffered.
TEST_F(LogsPageTest, BattleRowsShowTheResultFromThePlayersSide) {
    ModalLayer* window = openPage();
    ASSERT_NE(window, nullptr);
    const struct {
        int tab;
        int row;
        const char* result;  // a language key
        const char* respect;
        int fullStars;
        bool replay;
        bool revenge;
    } cases[] = {
        {LogsPage::kAttackTab, 0, "you_win", "8", 2, true, false},
        {LogsPage::kAttackTab, 1, "you_lose", "-6", 0, false, false},
        {LogsPage::kDefendTab, 0, "you_lose", "-8", 2, true, true},
        {LogsPage::kDefendTab, 1, "you_win", "6", 0, true, false},
    };
    for (const auto& c : cases) {
        eng::ui::ListView* list = listOf(c.tab);
        ASSERT_NE(list, nullptr);
        // Checked before item() is called, so that a short list ends the test instead of handing
        // out a row that is not there.
        ASSERT_EQ(list->itemCount(), 2u);
        eng::Node* row = content(list->item(c.row));
        SCOPED_TRACE(std::to_string(c.tab) + "/" + std::to_string(c.row));
        EXPECT_EQ(text(row, "labelResult"), Lang::getString(c.result));
        EXPECT_EQ(text(row, "labelGainedRespect"), c.respect);
        int full = 0;
        for (const char* star : {"star1", "star2", "star3"}) {
            auto* sprite = dynamic_cast<eng::Sprite*>(row->childByName(star));
            ASSERT_NE(sprite, nullptr);
            // The comparison adds 1 for a full star and 0 otherwise. All three sprites must exist
            // in each row; only their picture tells a won star from a missed one.
            full += sprite->pictureName() == "Star_full.png";
        }
        EXPECT_EQ(full, c.fullStars);
        EXPECT_EQ(row->childByName("replayButton")->isVisible(), c.replay);
        eng::Node* revenge = row->childByName("revengeButton");
        // The revenge button may be absent or merely hidden, and both count as not offered. The
        // replay button above is used without a null check, so it has to exist in each battle row
        // even when it is hidden.
        EXPECT_EQ(revenge && revenge->isVisible(), c.revenge);
    }
    // The raid of time -1 shows no time; the others do.
    EXPECT_EQ(content(listOf(0)->item(1))->childByName("labelTime"), nullptr);
    EXPECT_NE(content(listOf(0)->item(0))->childByName("labelTime"), nullptr);
    EXPECT_EQ(text(content(listOf(0)->item(0)), "labelOil"), "30");
    EXPECT_EQ(text(content(listOf(0)->item(0)), "labelMoney"), "120");
}

// Icons are numbered by what is shown, not by their place in the weapon list. The rifle is third
// in key order but becomes weapon1, because the pistol with count 0 takes neither a number nor a
// place.
TEST_F(LogsPageTest, WeaponIconsSkipEmptyCountsAndStandSideBySide) {
    openPage();
    eng::Node* row = content(listOf(0)->item(0));
    eng::Node* first = row->childByName("weapon0");
    eng::Node* second = row->childByName("weapon1");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(row->childByName("weapon2"), nullptr);
    // Key order: pistol:female (3), pistol:male (0, skipped), rifle:male (2).
    EXPECT_EQ(text(first, "count"), "3");
    EXPECT_EQ(text(second, "count"), "2");
    EXPECT_FLOAT_EQ(first->positionX(), 15);
    // 15 + 42 + 3 = 60: the second icon follows straight on the first, with no gap left for the
    // skipped pistol.
    EXPECT_FLOAT_EQ(second->positionX(), 15 + 60 * 0.7f + 3);
    EXPECT_EQ(dynamic_cast<eng::Sprite*>(first->childByName("unit"))->pictureName(),
              "pistol_female_icon.png");
}

TEST_F(LogsPageTest, TheReplayButtonClosesThePageAndAsksForTheReplay) {
    openPage(LogsPage::kDefendTab);
    // Listening starts before the tap, since an event raised earlier would be missed. The expected
    // 7 is the log's own id, not the enemy's id 31, and the exact comparison also rules out a
    // second event from one tap.
    heardLogIds(EventManager::ChangeToWatchReplayScene);
    auto* replay = dynamic_cast<eng::ui::Button*>(content(listOf(1)->item(0))->childByName("replayButton"));
    ASSERT_NE(replay, nullptr);
    ASSERT_TRUE(eng::ui::tapWidget(replay));
    harness.stepSeconds(1);
    EXPECT_EQ(*heardIds, std::vector<int>{7});
    EXPECT_FALSE(LogsPage::sWindow);
}

TEST_F(LogsPageTest, DuelRowsShowTheirStateAndAnswerATapByIt) {
    std::vector<int> opened;
    // A recorder takes the place of the duel view, so a tap that would open a duel only leaves its
    // id here.
    LogsPage::ShowDuel = [&opened](SceneManager*, int duelId) { opened.push_back(duelId); };
    std::vector<std::string>& shown = watchToasts();
    openPage(LogsPage::kDuelTab);
    eng::ui::ListView* duels = listOf(LogsPage::kDuelTab);
    ASSERT_EQ(duels->itemCount(), 3u);
    EXPECT_EQ(text(duels->item(0), "labelState"), Lang::getString("war_streaming"));
    EXPECT_EQ(text(duels->item(1), "labelState"), Lang::getString("waiting_to_accept"));
    // An unknown state reads and answers as denied from then on.
    EXPECT_EQ(text(duels->item(2), "labelState"), Lang::getString("ejected"));
    // The fallback is written back into the home's item, not just shown: state 9 becomes 3. The
    // tap below reads that item, so the label and the answer agree.
    EXPECT_EQ(home->duelLogItems[2]->state, 3);

    // Duel 41 in state 2 goes to ShowDuel and gives no toast. Duel 42 is still pending and gives
    // the first toast; duel 43, by now in state 3, gives the second. Hence one opened id and two
    // toasts in row order.
    for (int i = 0; i < 3; ++i) LogsPage::tapDuelRow(*home->duelLogItems[static_cast<std::size_t>(i)], world);
    EXPECT_EQ(opened, std::vector<int>{41});
    EXPECT_EQ(shown,
              (std::vector<std::string>{Lang::getString("pending_request"), Lang::getString("denied_duel")}));

    // A pending duel answers "pending" even when blocked.
    home->duelLogItems[1]->state = 6;
    LogsPage::tapDuelRow(*home->duelLogItems[1], world);
    EXPECT_EQ(shown.back(), Lang::getString("pending_request"));
    // With pending cleared, state 6 decides the answer. The same item thus shows that pending is
    // looked at before the state.
    home->duelLogItems[1]->pending = false;
    LogsPage::tapDuelRow(*home->duelLogItems[1], world);
    EXPECT_EQ(shown.back(), Lang::getString("blocked_user"));
}

TEST_F(LogsPageTest, ADuelAnsweredWhileThePageIsClosedShowsTrueOnTheNextOpening) {
    openPage(LogsPage::kDuelTab);
    // Open: the page's listener changes the row at once.
    EventManager::Raise(EventManager::newDuelItemChanged, new Int2Arg(42, 3));
    // Row 1 is duel 42, whose state 3 reads as "ejected". The label is read with no frame stepped
    // in between, so the listener has to change it within the event itself.
    EXPECT_EQ(text(listOf(LogsPage::kDuelTab)->item(1), "labelState"), Lang::getString("ejected"));
    LogsPage::sWindow->close();
    harness.stepSeconds(1);
    // The rest only means something with no page alive, so a window that is still there ends the
    // test here.
    ASSERT_FALSE(LogsPage::sWindow);

    // Closed: the event reaches no page, the answer still reaches the items.
    EventManager::Raise(EventManager::newDuelItemChanged, new Int2Arg(41, 4));
    // Works on the home's items and needs no window. The next opening builds its rows from those
    // items, which is how state 4 comes to read "you_win" below.
    LogsPage::applyDuelState(41, 4);
    openPage(LogsPage::kDuelTab);
    EXPECT_EQ(text(listOf(LogsPage::kDuelTab)->item(0), "labelState"), Lang::getString("you_win"));
    // Duel 42 was answered while the first page was open. Its state survives into a new page, so
    // the listener must have changed the item as well as the label.
    EXPECT_EQ(text(listOf(LogsPage::kDuelTab)->item(1), "labelState"), Lang::getString("ejected"));
}

// The link and type pick the row's parts: the system message without a link gets an icon, the one
// with a link gets a watch button in place of the icon, and the player's message names its sender.
TEST_F(LogsPageTest, MessageRowsShowAWatchButtonAnIconOrTheSender) {
    openPage(LogsPage::kMessageTab);
    eng::ui::ListView* messages = listOf(LogsPage::kMessageTab);
    ASSERT_EQ(messages->itemCount(), 3u);
    EXPECT_NE(messages->item(0)->childByName("iconType"), nullptr);
    EXPECT_NE(messages->item(1)->childByName("watchButton"), nullptr);
    EXPECT_EQ(messages->item(1)->childByName("iconType"), nullptr);
    EXPECT_EQ(text(messages->item(2), "labelSender"), "Sara");

    heardLogIds(EventManager::ShowProfileEvent);
    auto* sender = dynamic_cast<eng::ui::Widget*>(messages->item(2)->childByName("senderArea"));
    ASSERT_TRUE(eng::ui::tapWidget(sender));
    // The profile event carries the sender's id from the record, not the name shown in the row.
    EXPECT_EQ(*heardIds, std::vector<int>{31});

    // The background grows with the text and the title.
    eng::Node* back = messages->item(0)->childByName("background");
    EXPECT_FLOAT_EQ(messages->item(0)->contentSize().height, back->boundingBox().size.height);
}

TEST_F(LogsPageTest, OnlyWebLinksReachTheHost) {
    const struct {
        const char* link;
        bool opens;
    } cases[] = {{"https://example.org/news", true},
                 {"http://example.org", true},
                 {"HTTPS://EXAMPLE.ORG", true},
                 {"javascript:alert(1)", false},
                 {"file:///etc/passwd", false},
                 {"intent://x#Intent;end", false},
                 {"https://", false},
                 {" https://example.org", false}};
    for (const auto& c : cases) {
        // The row is built from a local item without opening the page. It is removed at the end of
        // the same pass, before the item goes out of scope.
        MessageLogItem item("t", "m", 1699999000, c.link, "system", "", 0);
        eng::ui::Widget* row = LogsPage::messageRow(item);
        world->popupLayer->addChild(row);
        // Counts start from zero for each link; otherwise the openings of the first rows would be
        // added to those of the later ones.
        desktop->clearCalls();
        auto* watch = dynamic_cast<eng::ui::Widget*>(row->childByName("watchButton"));
        ASSERT_NE(watch, nullptr) << c.link;
        ASSERT_TRUE(eng::ui::tapWidget(watch)) << c.link;
        EXPECT_EQ(desktop->countOf("openUrl"), c.opens ? 1u : 0u) << c.link;
        row->removeFromParent();
    }
}

TEST_F(LogsPageTest, TabBadgesGoOnTheirFirstSelectionAndDuelsHideWithoutTheFeature) {
    // The flag comes from the defend log marked "new" in the record. Without it there would be no
    // badge to test.
    ASSERT_TRUE(home->newDefendLog);
    openPage();
    TabView* tabs = tabView();
    ASSERT_NE(tabs, nullptr);
    TabItem* defend = tabs->GetTabItems()[LogsPage::kDefendTab];
    ASSERT_NE(defend->childByName("newBadge"), nullptr);
    // Selecting the tab clears two things: the badge on this page and the home's flag. The flag
    // matters for later openings, since the badge goes with the page.
    tabs->OnSelectByItem(defend);
    EXPECT_FALSE(defend->childByName("newBadge")->isVisible());
    EXPECT_FALSE(home->newDefendLog);
    // Selecting again must change nothing, so the flag stays off rather than being toggled.
    tabs->OnSelectByItem(defend);
    EXPECT_FALSE(home->newDefendLog);
    for (TabItem* item : tabs->GetTabItems()) EXPECT_FLOAT_EQ(item->GetItemSize().width, 190);
    LogsPage::sWindow->close();
    harness.stepSeconds(1);

    // The flag is changed between two openings because the tabs are laid out when the page is
    // built.
    UserManager::hasDuel = false;
    openPage();
    tabs = tabView();
    // The duel tab is hidden but keeps its place in the list, so the tab constants still point at
    // the right items. The tabs that remain widen from 190 to 250.
    EXPECT_FALSE(tabs->GetTabItems()[LogsPage::kDuelTab]->isVisible());
    EXPECT_FLOAT_EQ(tabs->GetTabItems()[LogsPage::kAttackTab]->GetItemSize().width, 250);
}

}  // namespace
