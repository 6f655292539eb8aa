// Friendly duels in a running home: the invitation with its prize and its
// refusals, the duel page by state, and the answers to an invitation with
// what each does to the gems, the logs page's rows and the texts shown.

#include "competitive/DuelManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/Building.h"
#include "base/GemManager.h"
#include "base/StructureManager.h"
#include "base/UserManager.h"
#include "competitive/CompetitivePages.h"
#include "core/EventManager.h"
#include "core/IArg.h"
#include "core/Lang.h"
#include "core/ModalLayer.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/UiInjection.h"
#include "social/LogsPage.h"
#include "social/ProfileManager.h"
#include "social/support/PagesHome.h"

namespace {

// Members for the home's record without the outer braces, as they are spliced into it. They give
// the home a single duel, 41 against user 31, waiting in state 1; the tests count on it being
// duelLogItems[0].
constexpr const char* kDuels = R"("attacksLog": {"log": []}, "defendsLog": {"log": []},
    "duels": {"duels": [{"id": 41, "user_id": 31, "gang_id": 0, "user_title": "Sara", "gang_title": "",
        "prize": 60, "level": 7, "respect": 70, "finish_date": 1700086400, "state": 1, "pending": false}]},
    "messages": {"log": []})";

// The server's account of one duel. An attack id of 0 means that side has not attacked yet;
// another number names the attack whose replay can be watched. In these tests state 1 is an
// invitation, 2 under way, 3 denied, 4 finished and 6 blocked.
std::string duelReply(int state, int myAttackId = 0, int enemyAttackId = 0, int prize = 40) {
    return R"({"success": true, "myId": 7, "myTitle": "Me", "enemyId": 31, "enemyTitle": "Sara",
        "homeStars": 1, "enemyStars": 2, "homeTotalStars": 3, "enemyTotalStars": 3, "myGnagId": 0,
        "myGangTitle": "", "enemyGangId": 2, "enemyGangTitle": "Owls", "state": )" +
           std::to_string(state) + R"(, "finish_date": 1700086400, "myAttackId": )" +
           std::to_string(myAttackId) + R"(, "enemyAttackId": )" + std::to_string(enemyAttackId) +
           R"(, "prize": )" + std::to_string(prize) + "}";
}

// Runs the duel page inside a started home. The helpers find the page's parts by node name, so
// these names are what the tests depend on.
class DuelPageTest : public pagetests::PagesHome {
protected:
    void SetUp() override {
        PagesHome::SetUp();
        // The pages are registered before the home starts, so they are in place when it runs.
        CompetitivePages::registerAll();
        // The office has level 6, which is enough to invite; the invitation test shows that 5 is
        // not.
        start(villagetests::homeRecord(
            R"([{"type": "office", "id": 1, "level": 6, "loc_x": 20, "loc_y": 20}])", "[]", kDuels));
        shown = &watchToasts();
        // Set after the home has started, so tests begin with 100 gems whatever the start did.
        GemManager::setupGems(100);
    }

    // Read from DuelManager at each call, never kept, so the helpers follow the page that is open
    // now. It may be null, and the helpers below allow for that.
    eng::Node* content() const { return DuelManager::container; }
    // Null when there is no page, no child of that name, or the child is not a button.
    eng::ui::Button* buttonOf(const char* name) const {
        return content() ? dynamic_cast<eng::ui::Button*>(content()->childByName(name)) : nullptr;
    }
    std::string text(const char* name) const {
        auto* label = content() ? dynamic_cast<eng::Label*>(content()->childByName(name)) : nullptr;
        return label ? label->string() : "<none>";
    }
    // Opens duel 41 answered with `reply`, the window's pop-in done.
    void openDuel(const std::string& reply) {
        DuelManager::showDuel(world, 41);
        ASSERT_TRUE(answer("ns=DuelManager&m=getDuel&duelId=41", reply));
        harness.stepSeconds(1.5);
    }
    // Says whether the button was there and took the tap. Two frames pass in either case, so that
    // what the tap opens is ready for the next line.
    bool tap(const char* name) {
        eng::ui::Button* button = buttonOf(name);
        const bool tapped = button && eng::ui::tapWidget(button);
        harness.stepFrames(2);
        return tapped;
    }
    // Call it before the action that raises the event. Results are read from heardList, not from
    // the return value. An Int2Arg of 41 and 2 is noted as "41,2", an Int1Arg of 41 as "41"; other
    // payloads leave no entry.
    std::vector<std::string> heard(const std::string& event) {
        // Shared with the listener, which may outlive this call: a later heard() replaces
        // heardList, and the older listener goes on writing to its own list.
        auto list = std::make_shared<std::vector<std::string>>();
        EventManager::Listen(event, [list](IArg* arg) {
            if (auto* two = dynamic_cast<Int2Arg*>(arg))
                list->push_back(std::to_string(two->value1) + "," + std::to_string(two->value2));
            else if (auto* one = dynamic_cast<Int1Arg*>(arg))
                list->push_back(std::to_string(one->value));
        });
        heardList = list;
        return {};
    }

    // Points at the list watchToasts() gave in SetUp; the newest text is at its back.
    std::vector<std::string>* shown = nullptr;
    std::shared_ptr<std::vector<std::string>> heardList;
};

// The prize runs in a line from 20 at 0 % to 100 at 100 %, and fractions are dropped: 37 % is 20 +
// 29.6 = 49.6, so 49.
TEST_F(DuelPageTest, ThePrizeFollowsTheSlider) {
    const struct {
        int percent;
        int prize;
    } cases[] = {{0, 20}, {100, 100}, {50, 60}, {37, 49}};
    for (const auto& c : cases) EXPECT_EQ(DuelManager::prizeForPercent(c.percent), c.prize) << c.percent;
}

// Three barriers in turn: the office's level, which stops the window from opening at all; the
// gems, checked after the player has confirmed; and the server, whose agreement takes the gems.
TEST_F(DuelPageTest, AnInvitationIsSentOnlyWhenThePlayerCanPayIt) {
    Building* office = StructureManager::getOffice();
    office->level = 5;
    ProfileManager::CreateDuel(world, 31, "Sara", "Owls", "24 h");
    EXPECT_EQ(shown->back(), Lang::getString("create_duel_error"));
    EXPECT_EQ(DuelManager::sModalLayer, nullptr);

    office->level = 6;
    ProfileManager::CreateDuel(world, 31, "Sara", "Owls", "24 h");
    harness.stepSeconds(1.5);
    ASSERT_NE(content(), nullptr);
    // The window opens with the prize at 100, the top of the slider's range.
    EXPECT_EQ(text("labelPrize"), "100");
    EXPECT_EQ(text("labelEnemyName"), "Sara");

    // A prize above the gems says so, sends nothing, and the button works again.
    GemManager::setupGems(99);
    ASSERT_TRUE(tap("inviteButton"));
    ASSERT_TRUE(answerBox(topWindow(), true));
    EXPECT_EQ(shown->back(), Lang::getString("not_enough_gem"));
    EXPECT_TRUE(nothingWaiting());
    EXPECT_TRUE(buttonOf("inviteButton")->isTouchEnabled());

    GemManager::setupGems(150);
    ASSERT_TRUE(tap("inviteButton"));
    ASSERT_TRUE(answerBox(topWindow(), true));
    // Disabled while the request is under way, so a second invitation can't be sent before the
    // first is answered.
    EXPECT_FALSE(buttonOf("inviteButton")->isTouchEnabled());
    ASSERT_TRUE(
        answer("ns=DuelManager&m=createDuel&userId=31&prize=100", R"({"success": true, "done": true})"));
    // 150 - 100 = 50, taken once the reply says "done".
    EXPECT_EQ(GemManager::gems, 50);
    EXPECT_EQ(shown->back(), Lang::getString("request_received"));
    EXPECT_FALSE(DuelManager::sModalLayer->shown);
}

// The request itself succeeds, but "done" is false and "error_id" picks the text. The 100 gems of
// the fixture just cover the prize, so the invitation does reach the server, and they must still
// be there after each refusal.
TEST_F(DuelPageTest, ARefusedInvitationNamesWhy) {
    const struct {
        int errorId;
        const char* key;
    } cases[] = {{1, "another_duel_is_run"},
                 {4, "target_user_level_error_duel"},
                 {2, "can_not_start_friendly_attack"}};
    for (const auto& c : cases) {
        ProfileManager::CreateDuel(world, 31, "Sara", "", "24 h");
        harness.stepSeconds(1.5);
        ASSERT_TRUE(tap("inviteButton"));
        ASSERT_TRUE(answerBox(topWindow(), true));
        ASSERT_TRUE(answer("ns=DuelManager&m=createDuel", R"({"success": true, "done": false, "error_id": )" +
                                                              std::to_string(c.errorId) + "}"));
        EXPECT_EQ(shown->back(), Lang::getString(c.key)) << c.errorId;
        EXPECT_EQ(GemManager::gems, 100);
        harness.stepSeconds(1);
    }
}

TEST_F(DuelPageTest, ThePageShowsWhatTheDuelsStateAllows) {
    // `absent` matters as much as `present`: the duel is opened again for each row, so a part left
    // over from the state before would be found here.
    const struct {
        std::string reply;
        std::vector<const char*> present;
        std::vector<const char*> absent;
    } cases[] = {
        {duelReply(2, 0, 12),
         {"attackButton", "myReplayButton", "visitButton", "labelFinish"},
         {"result", "acceptButton"}},
        {duelReply(4, 5, 12), {"result", "myReplayButton", "profileButton"}, {"attackButton", "labelFinish"}},
        {duelReply(1),
         {"acceptButton", "denyButton", "blockButton", "profileButton", "labelFinish"},
         {"attackButton"}},
        {duelReply(3), {"statusPanel"}, {"acceptButton", "attackButton", "myReplayButton", "labelFinish"}},
        {duelReply(6), {"statusPanel"}, {"acceptButton", "attackButton", "myReplayButton", "labelFinish"}},
    };
    for (const auto& c : cases) {
        openDuel(c.reply);
        for (const char* name : c.present)
            EXPECT_NE(content()->childByName(name), nullptr) << name << " in " << c.reply;
        for (const char* name : c.absent)
            EXPECT_EQ(content()->childByName(name), nullptr) << name << " in " << c.reply;
    }
    // Opened again because the last row of the loop left the page in state 6, which has no result
    // picture.
    openDuel(duelReply(4, 5, 12));
    EXPECT_EQ(dynamic_cast<eng::Sprite*>(content()->childByName("result"))->pictureName(),
              "menu/victory.png");
    openDuel(duelReply(1, 0, 0, 40));
    EXPECT_EQ(text("labelCost"), "40");
    // The reward shown is twice the prize: 40 from each side makes 80.
    EXPECT_EQ(text("labelReward"), "80");
    // Deny and block stand apart.
    const eng::Rect deny = buttonOf("denyButton")->boundingBox();
    const eng::Rect block = buttonOf("blockButton")->boundingBox();
    // Edges may touch but not overlap, so a tap meant for one can't land on the other.
    EXPECT_LE(deny.maxX(), block.minX());
}

// Tries the two sides of a duel under way: first without an own attack, then with one.
TEST_F(DuelPageTest, UnderWayTheOwnReplayWaitsAndTheAttackIsAskedFor) {
    openDuel(duelReply(2, 0, 12));
    // Dimmed but still tappable: without an own attack the button answers with a text instead of a
    // replay.
    EXPECT_EQ(buttonOf("myReplayButton")->opacity(), 100);
    EXPECT_EQ(buttonOf("enemyReplayButton")->opacity(), 255);
    ASSERT_TRUE(tap("myReplayButton"));
    EXPECT_EQ(shown->back(), Lang::getString("this_duel_is_not_done"));
    // The listener must be in place before the tap, or the event would be missed.
    heard(EventManager::DuelAttackStart);
    ASSERT_TRUE(tap("attackButton"));
    ASSERT_TRUE(answerBox(topWindow(), true));
    // The home has no soldier, so it stays; the request to leave was raised.
    EXPECT_EQ(*heardList, std::vector<std::string>{"41"});

    // The own attack id is now 7, so the player has had his attack; the tap is refused at once,
    // with no box to confirm.
    openDuel(duelReply(2, 7, 12));
    ASSERT_TRUE(tap("attackButton"));
    EXPECT_EQ(shown->back(), Lang::getString("you_have_attacked_once"));
    heard(EventManager::WatchDuelReplay);
    ASSERT_TRUE(tap("enemyReplayButton"));
    // The replay is asked for by the enemy's attack id, 12, and not by the duel's id.
    EXPECT_EQ(*heardList, std::vector<std::string>{"12"});
    EXPECT_FALSE(DuelManager::sModalLayer->shown);
}

// The prize of the reply, 60, is what accepting costs. With 50 gems the confirmed request is
// dropped before it is sent; with 100 it goes out.
TEST_F(DuelPageTest, AcceptingTakesTheGemsOnlyAfterTheServerAndUpdatesTheLogs) {
    GemManager::setupGems(50);
    openDuel(duelReply(1, 0, 0, 60));
    ASSERT_TRUE(tap("acceptButton"));
    ASSERT_TRUE(answerBox(topWindow(), true));
    EXPECT_EQ(shown->back(), Lang::getString("not_enough_gem"));
    EXPECT_TRUE(nothingWaiting());

    GemManager::setupGems(100);
    heard(EventManager::newDuelItemChanged);
    openDuel(duelReply(1, 0, 0, 60));
    ASSERT_TRUE(tap("acceptButton"));
    ASSERT_TRUE(answerBox(topWindow(), true));
    // Confirmed but not answered yet, so nothing may have been taken.
    EXPECT_EQ(GemManager::gems, 100);
    ASSERT_TRUE(answer("ns=DuelManager&m=acceptDuel&duelId=41", R"({"success": true, "done": true})"));
    // 100 - 60 = 40.
    EXPECT_EQ(GemManager::gems, 40);
    EXPECT_EQ(shown->back(), Lang::getString("friendly_attack_started"));
    // The event carries the duel's id and its new state, 2 for under way.
    EXPECT_EQ(*heardList, std::vector<std::string>{"41,2"});
    // The home's row knows it, though the logs page was never open.
    EXPECT_EQ(home->duelLogItems[0]->state, DuelManager::Running);
}

TEST_F(DuelPageTest, DenyingAndBlockingShowOnlyWhatTheServerDid) {
    // Added once, before the loop, so the list grows over all the rows. `changes` is therefore
    // everything heard so far, and the order of the rows matters: the last expects the block's
    // "41,6" ahead of its own "41,3".
    heard(EventManager::newDuelItemChanged);
    const struct {
        const char* button;
        const char* request;
        const char* reply;
        const char* toast;
        std::vector<std::string> changes;
    } cases[] = {
        {"denyButton",
         "ns=DuelManager&m=rejectDuel&duelId=41",
         R"({"success": true, "done": false})",
         "cant_done_in_this_time",
         {}},
        {"blockButton",
         "ns=DuelManager&m=blockUser&userId=31",
         R"({"success": true, "done": false})",
         "cant_done_in_this_time",
         {}},
        {"blockButton",
         "ns=DuelManager&m=blockUser&userId=31",
         R"({"success": true, "done": true})",
         "user_blocked",
         {"41,6"}},
        {"denyButton",
         "ns=DuelManager&m=rejectDuel&duelId=41",
         R"({"success": true, "done": true})",
         "friendly_attack_rejected",
         {"41,6", "41,3"}},
    };
    for (const auto& c : cases) {
        // The reply puts the duel back into state 1, so the buttons are there again even after the
        // row that blocked the user.
        openDuel(duelReply(1));
        ASSERT_TRUE(tap(c.button));
        ASSERT_TRUE(answerBox(topWindow(), true));
        // Denying names the duel, 41, while blocking names the user, 31.
        ASSERT_TRUE(answer(c.request, c.reply));
        // The text follows "done" and not "success", which is true in all the rows.
        EXPECT_EQ(shown->back(), Lang::getString(c.toast)) << c.button << " " << c.reply;
        EXPECT_EQ(*heardList, c.changes) << c.button << " " << c.reply;
    }
}

// The reply finds no open list to update, so the new state has to be kept in the home's own item,
// from which the page is built when it opens again.
TEST_F(DuelPageTest, ADuelAnsweredWhileTheLogsPageIsClosedReadsTrueWhenItOpens) {
    home->showLogsPage(LogsPage::kDuelTab);
    harness.stepSeconds(1.5);
    // In state 1 the tap on the row asks for the duel and opens its page; at the end of the test
    // the same call gives a text instead.
    LogsPage::tapDuelRow(*home->duelLogItems[0], world);
    ASSERT_TRUE(answer("ns=DuelManager&m=getDuel&duelId=41", duelReply(1)));
    harness.stepSeconds(1.5);
    ASSERT_TRUE(tap("denyButton"));
    ASSERT_TRUE(answerBox(topWindow(), true));
    // The logs page is closed before the server answers.
    LogsPage::sWindow->close();
    harness.stepSeconds(1);
    ASSERT_TRUE(answer("ns=DuelManager&m=rejectDuel&duelId=41", R"({"success": true, "done": true})"));
    home->showLogsPage(LogsPage::kDuelTab);
    harness.stepSeconds(1.5);
    // Fetched after the second opening, as the list of the first went with its page. Item 0 is the
    // home's only duel.
    eng::ui::ListView* duels = LogsPage::sDuelList.get();
    ASSERT_NE(duels, nullptr);
    auto* state = dynamic_cast<eng::Label*>(duels->item(0)->childByName("labelState"));
    EXPECT_EQ(state->string(), Lang::getString("ejected"));
    // And a tap answers as for a denied duel.
    LogsPage::tapDuelRow(*home->duelLogItems[0], world);
    EXPECT_EQ(shown->back(), Lang::getString("denied_duel"));
}

}  // namespace
