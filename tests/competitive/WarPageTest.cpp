// The gang war page: the war shown from "getCurrentWar", the tabs by the
// player's role, the war attack from an enemy's card, and replies that come
// for an opening that is gone or that fail.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/UserManager.h"
#include "competitive/WarManager.h"
#include "competitive/support/GemWorld.h"
#include "core/IArg.h"
#include "core/Lang.h"
#include "core/ModalLayer.h"
#include "core/PopupMenu.h"
#include "core/TabView.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/ui/ListView.h"
#include "engine/ui/UiInjection.h"
#include "village/PageServices.h"

namespace {

// A war of two members a side, the player (id 1) first at home with one
// attack used, and a third away member the list cannot pair.
std::string warReply(bool available, int homeStars, int awayStars, int homeTotal, int awayTotal,
                     int playerSecondAttack = 0, int warId = 6) {
    // An attack id of 0 means the attack is still unused, and the name of its target is then
    // empty. A positive id marks it as used, so the player with 21 and 0 has one attack left, and
    // with 21 and 22 none.
    const auto member = [](int id, const std::string& title, int attack1, int attack2,
                           const std::string& by) {
        return R"({"id": )" + std::to_string(id) + R"(, "title": ")" + title +
               R"(", "attacked_by_id": 0, "attacked_by_title": ")" + by +
               R"(", "attacked_by_stars": 2, "attack_1_id": )" + std::to_string(attack1) +
               R"(, "attack_1_title": ")" + (attack1 > 0 ? "Bruno" : "") +
               R"(", "attack_1_stars": 1, "attack_2_id": )" + std::to_string(attack2) +
               R"(, "attack_2_title": ")" + (attack2 > 0 ? "Carla" : "") + R"(", "attack_2_stars": 3})";
    };
    // A running war carries "finish_time" and one that is over "start_time". The war id stays 6 by
    // default in both, which sets a finished war apart from having no war at all, where the id is
    // 0.
    return std::string(R"({"success": true, "available": )") + (available ? "true" : "false") +
           R"(, "war_id": )" + std::to_string(warId) +
           R"(, "reward_win": 1200, "reward_lose": 300, "home_clan_title": "Wolves", "away_clan_title": "Crows",
            "home_stars": )" +
           std::to_string(homeStars) + R"(, "away_stars": )" + std::to_string(awayStars) +
           R"(, "home_total_stars": )" + std::to_string(homeTotal) + R"(, "away_total_stars": )" +
           std::to_string(awayTotal) + R"(, "home": [)" + member(1, "Me", 21, playerSecondAttack, "") + "," +
           member(2, "Mate", 0, 0, "Bruno") + R"(], "away": [)" + member(21, "Bruno", 0, 0, "Me") + "," +
           member(22, "Carla", 0, 0, "") + "," + member(23, "Dino", 0, 0, "") + R"(], )" +
           (available ? R"("finish_time": 2000000000})" : R"("start_time": 1900000000})");
}

// The player is user 1 of gang 3 and no admin, so the chain goes from the war straight to the war
// log. Helpers look the page up anew at each call, because a reply or a reopening may replace its
// nodes.
class WarPageTest : public gemtests::GemWorld {
protected:
    void SetUp() override {
        GemWorld::SetUp();
        UserManager::userId = 1;
        UserManager::_clanId = 3;
        UserManager::_isAdminOfClan = false;
        // Records the enemy's id from each attack started, so an empty list proves that an attack
        // was refused before the event.
        EventManager::Listen(EventManager::WarAttackStart, [this](IArg* payload) {
            if (auto* user = dynamic_cast<Int1Arg*>(payload)) attacks.push_back(user->value);
        });
    }
    void open() { PageServices::warGetView(world); }

    // Null while no war is shown, which tests use to see that a reply was dropped or that there is
    // no war. Check it before reading a child from it.
    static eng::Node* panel() {
        eng::Node* tab = WarManager::warInfoTab();
        return tab ? tab->childByName("statusPanel") : nullptr;
    }
    // Gives the width as drawn, the picture's width times its scale. A missing bar gives -1, which
    // cannot be mistaken for an empty bar of width 0. The panel must exist already.
    static float barOf(const char* name) {
        auto* bar = dynamic_cast<eng::Sprite*>(panel()->childByName(name));
        if (!bar) return -1;
        return bar->contentSize().width * bar->scaleX();
    }
    // Null when the tab is gone or shows no member list, as with no war.
    static eng::ui::ListView* members() {
        eng::Node* tab = WarManager::warInfoTab();
        return tab ? dynamic_cast<eng::ui::ListView*>(tab->childByName("members")) : nullptr;
    }
    // The popup an away card opened.
    PopupMenu* tapAwayCard(std::size_t row) {
        eng::ui::ListView* list = members();
        if (!list || row >= list->items().size()) return nullptr;
        eng::Node* card = list->items()[row]->childByName("awayCard");
        auto* touch = card ? dynamic_cast<eng::ui::Widget*>(card->childByName("touch")) : nullptr;
        if (!touch || !eng::ui::tapWidget(touch)) return nullptr;
        // The last popup menu in the layer wins, so one opened earlier is not returned in place of
        // the new one.
        PopupMenu* menu = nullptr;
        for (eng::Node* child : world->popupLayer->children())
            if (auto* found = dynamic_cast<PopupMenu*>(child)) menu = found;
        return menu;
    }
    // Null means that the menu offers no button with this text, which is how a test shows that a
    // finished war cannot be attacked.
    static const PopupMenu::PopupItemsInfoPack* buttonOf(PopupMenu* menu, const std::string& text) {
        for (const auto& item : menu->getItems())
            if (item.text == text) return &item;
        return nullptr;
    }

    // The requests the war page's chain went on with (the player is no
    // admin: the war log comes next), without the envelope.
    std::vector<std::string> chained() {
        // The frame lets a request that is waiting in the queue go out, so an empty result means
        // that none was due. Calling this therefore moves the page on by one frame.
        frame();
        std::vector<std::string> bodies;
        for (std::size_t i = 0; i < transport->requestCount(); ++i) {
            const std::string& body = transport->request(i).body;
            // rfind() from position 0 matches only at the start of the body, so it is a prefix
            // test. Both possible next steps are collected, and a wrong turn to the ready gangs
            // would show up too.
            if (body.rfind("ns=WarManager&m=getWarsLog", 0) == 0 ||
                body.rfind("ns=WarManager&m=getReadyClans", 0) == 0)
                bodies.push_back(body.substr(0, body.find("&t=")));
        }
        return bodies;
    }
    std::vector<int> attacks;
};

TEST_F(WarPageTest, ARunningWarShowsBothGangsAndStartsAnAttackOnAnEnemy) {
    open();
    ASSERT_NE(WarManager::sModalLayer, nullptr);
    answerNext(warReply(true, 3, 1, 6, 0));
    // Only the start is compared, as the envelope follows the request.
    EXPECT_EQ(transport->request(0).body.rfind(WarManager::kCurrentWarRequest, 0), 0u);
    ASSERT_NE(panel(), nullptr);
    EXPECT_EQ(dynamic_cast<eng::Label*>(panel()->childByName("homeStars"))->string(), "3 / 6");
    EXPECT_EQ(dynamic_cast<eng::Label*>(panel()->childByName("awayTitle"))->string(), "Crows");
    EXPECT_EQ(panel()->childByName("result"), nullptr) << "a running war has no result yet";
    // 3 of 6 stars fill half of the bar. The away side has 1 star of 0, where a plain division
    // would not give a usable scale.
    EXPECT_FLOAT_EQ(barOf("homeBar"), WarManager::kBarWidth / 2);
    // A gang with no stars to win draws an empty bar, not NaN.
    EXPECT_FLOAT_EQ(barOf("awayBar"), 0);
    EXPECT_FALSE(std::isnan(panel()->childByName("awayBar")->scaleX()));
    // The attack log follows the running war.
    EXPECT_EQ(WarManager::tabView->GetTabItems()[3]->opacity(), TabItem::kEnabledOpacity);
    // Three away members, two at home: two rows.
    ASSERT_NE(members(), nullptr);
    EXPECT_EQ(members()->items().size(), 2u);
    EXPECT_EQ(chained(), std::vector<std::string>{"ns=WarManager&m=getWarsLog&war_id=3"});

    // The first row is the one on screen; later rows lie under the list's clip.
    PopupMenu* menu = tapAwayCard(0);
    ASSERT_NE(menu, nullptr);
    EXPECT_NE(buttonOf(menu, Lang::getString("profile")), nullptr);
    const auto* attack = buttonOf(menu, Lang::getString("attack"));
    ASSERT_NE(attack, nullptr) << "one attack used, one left";
    // Runs the button's action directly. The id expected is 21, as the first away member is Bruno.
    attack->callback();
    EXPECT_EQ(attacks, std::vector<int>{21});
}

TEST_F(WarPageTest, BothAttacksUsedRefusesAThirdOnTheDevice) {
    open();
    // The last argument is the player's second attack, so both are used up: 21 and 22.
    answerNext(warReply(true, 3, 1, 6, 6, 22));
    PopupMenu* menu = tapAwayCard(0);
    ASSERT_NE(menu, nullptr);
    const auto* attack = buttonOf(menu, Lang::getString("attack"));
    // The button is still offered with no attack left; the refusal comes from its callback, as a
    // message and without the event.
    ASSERT_NE(attack, nullptr);
    attack->callback();
    EXPECT_TRUE(attacks.empty());
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), Lang::getString("war_max_2_attacks"));
}

TEST_F(WarPageTest, AFinishedWarShowsItsResultAndOffersNoAttack) {
    struct Case {
        int home, away;
        const char* picture;
    };
    // The player's gang is the home side, so 4:2 is a victory, 2:4 a defeat and 3:3 a draw. Each
    // round opens the page anew and closes it at the end.
    for (const Case& c :
         {Case{4, 2, "menu/victory.png"}, Case{2, 4, "menu/defeat.png"}, Case{3, 3, "menu/draw.png"}}) {
        open();
        answerNext(warReply(false, c.home, c.away, 6, 6));
        ASSERT_NE(panel(), nullptr);
        auto* result = dynamic_cast<eng::Sprite*>(panel()->childByName("result"));
        ASSERT_NE(result, nullptr) << c.picture;
        EXPECT_EQ(result->pictureName(), c.picture);
        EXPECT_EQ(WarManager::tabView->GetTabItems()[3]->opacity(), TabItem::kDisabledOpacity);
        PopupMenu* menu = tapAwayCard(0);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(buttonOf(menu, Lang::getString("attack")), nullptr);
        // The popup goes before the window does, so that the next round's tap finds its own menu
        // and not this one.
        menu->menuCloseCallback(nullptr);
        // The chain's war log, so that the next opening's war is the next reply.
        answerNext(R"({"success": true, "logs": []})");
        WarManager::sModalLayer->close();
    }
}

TEST_F(WarPageTest, NoWarShowsOnlyItsMessageAndTheChainGoesOn) {
    open();
    answerNext(
        R"({"success": true, "available": false, "war_id": 0, "start_time": 0, "home": [], "away": []})");
    eng::Node* tab = WarManager::warInfoTab();
    ASSERT_NE(tab, nullptr);
    EXPECT_NE(tab->childByName("war_no_msg"), nullptr);
    // The message stands alone: neither the status panel nor the list may be built from the empty
    // sides of the reply.
    EXPECT_EQ(panel(), nullptr);
    EXPECT_EQ(members(), nullptr);
    EXPECT_EQ(chained(), std::vector<std::string>{"ns=WarManager&m=getWarsLog&war_id=3"});
}

TEST_F(WarPageTest, AReplyForAClosedOrReopenedPageIsDropped) {
    open();
    frame();
    // Kept so that this very request can be answered after the window is closed.
    const std::size_t first = lastIndex();
    // Closed while the war was asked for: the reply finds no tabs.
    WarManager::sModalLayer->close();
    ASSERT_TRUE(transport->deliver(first, 200, warReply(true, 3, 1, 6, 6)));
    frames(2);
    EXPECT_EQ(WarManager::tabView, nullptr);
    EXPECT_TRUE(chained().empty());

    // Opened again twice: only the newest opening's reply fills the page.
    // The queue sends one request at a time, so the older one goes first.
    open();
    open();
    frame();
    const std::size_t second = lastIndex();
    // The two replies differ in the home stars, 3 here and 5 for the newest opening, so the label
    // at the end tells which one filled the page.
    ASSERT_TRUE(transport->deliver(second, 200, warReply(true, 3, 1, 6, 6)));
    frames(2);
    EXPECT_EQ(panel(), nullptr) << "an older opening's reply wrote into the page";
    EXPECT_TRUE(chained().empty());
    frame();
    const std::size_t third = lastIndex();
    // A different index proves that the newest opening sent a request of its own instead of
    // sharing the older one's reply.
    ASSERT_NE(second, third);
    ASSERT_TRUE(transport->deliver(third, 200, warReply(true, 5, 1, 6, 6)));
    frames(2);
    ASSERT_NE(panel(), nullptr);
    EXPECT_EQ(dynamic_cast<eng::Label*>(panel()->childByName("homeStars"))->string(), "5 / 6");
    // Three openings and three replies, but one war log request: a dropped reply must not carry
    // its chain on either.
    EXPECT_EQ(chained().size(), 1u);
}

TEST_F(WarPageTest, AFailedReplyStopsTheSpinnerAndSaysSo) {
    open();
    answerNext(R"({"success": false})");
    eng::Node* tab = WarManager::warInfoTab();
    ASSERT_NE(tab, nullptr);
    eng::Node* spinner = tab->childByName("loading");
    ASSERT_NE(spinner, nullptr);
    frames(40);
    EXPECT_EQ(spinner->opacity(), 0);
    // Opacity 0 alone would also hold for a spinner that still turns unseen, so the actions have
    // to be finished as well.
    EXPECT_EQ(spinner->runningActionCount(), 0u);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), Lang::getString("request_failed"));
    EXPECT_TRUE(chained().empty());
}

TEST_F(WarPageTest, TheReadyGangsTabFollowsTheAdminRole) {
    open();
    EXPECT_FALSE(WarManager::visTab->isVisible());
    // With the ready-gangs tab hidden, three tabs share the width of four: 3 times 4/3 of
    // kTabWidth is 4 tab widths.
    EXPECT_NEAR(WarManager::tabView->GetTabItems()[0]->GetItemSize().width, WarManager::kTabWidth * 4 / 3,
                0.01);
    UserManager::_isAdminOfClan = true;
    // The flag alone changes nothing on an open page; the event makes it read the role again. No
    // reply is needed for this, as the tabs do not wait for the war.
    EventManager::Raise(EventManager::JoinClan);
    EXPECT_TRUE(WarManager::visTab->isVisible());
    EXPECT_NEAR(WarManager::tabView->GetTabItems()[0]->GetItemSize().width, WarManager::kTabWidth, 0.01);
    // The admin flag is still true here, so leaving the gang has to hide the tab by itself.
    EventManager::Raise(EventManager::LeaveClan);
    EXPECT_FALSE(WarManager::visTab->isVisible());
}

}  // namespace
