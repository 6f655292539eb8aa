// The war page's chain after the war: the ready gangs an admin invites, the
// gang's past wars and the running war's attacks, over scripted replies.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/UserManager.h"
#include "competitive/WarLogs.h"
#include "competitive/WarManager.h"
#include "competitive/support/GemWorld.h"
#include "core/IArg.h"
#include "core/Lang.h"
#include "core/ModalLayer.h"
#include "core/TabView.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiInjection.h"
#include "village/PageServices.h"

namespace {

// Drives the war page with canned replies and checks the requests it sends, the rows it builds and
// the events it raises. Each test opens the page and answers in the order the chain asks: the
// current war, the ready gangs for an admin, the past wars, then the attacks if a war runs. That
// order matters, because the page asks for the next list only after the reply before it. A test
// about a plain member clears the admin flag before opening the page, since the chain depends on
// it.
constexpr const char* kRunningWar =
    R"({"success": true, "available": true, "war_id": 6, "home_clan_title": "Wolves", "away_clan_title": "Crows",
        "home": [], "away": [], "finish_time": 2000000000})";
// War id 0 together with "available" false stands for a gang without a war, so the chain has to
// end after the war log.
constexpr const char* kNoWar =
    R"({"success": true, "available": false, "war_id": 0, "start_time": 0, "home": [], "away": []})";
// The rows follow this order: Crows (8) is row 0, the one inviteFirst() taps, so the invitation is
// expected to carry clanId=8.
constexpr const char* kTwoGangs =
    R"({"success": true, "clans": [{"id": 8, "title": "Crows", "member_count": 4, "respect": 120},
                                   {"id": 9, "title": "Eels", "member_count": 2, "respect": 30}]})";

// Builds one record of the attack log. The ids are fixed and differ, so a raised event shows which
// one it carried: 21 is the attacker, 1 the defender, 44 the log. Side, stars and replay flag
// vary, because the row's look is tested against them.
std::string attack(bool isAttack, int stars, bool hasReplay) {
    return std::string(R"({"logId": 44, "time": "t", "attacker_id": 21, "defender_id": 1, "attacker": "Bruno",
            "defender": "Me", "destruction": 80, "stars": )") +
           std::to_string(stars) + R"(, "attacker_respect": 70, "defender_respect": 55, "has_replay": )" +
           (hasReplay ? "true" : "false") + R"(, "is_attack": )" + (isAttack ? "true" : "false") +
           R"(, "timestamp": 1900000000})";
}

// The player is user 1 and an admin of gang 3 unless a test says otherwise. Helpers read the page
// from outside, by child names and sent bodies, so a renamed child shows up here as a null or a
// "?".
class WarLogsTest : public gemtests::GemWorld {
protected:
    void SetUp() override {
        GemWorld::SetUp();
        // The frames are put in the cache before any page opens.
        for (const char* frame : {"cancel.png", "cancel_pressed.png", "accept.png", "accept_pressed.png"})
            cacheFrame(frame, eng::Size(100, 100));
        UserManager::userId = 1;
        UserManager::_clanId = 3;
        UserManager::_isAdminOfClan = true;
        // The lambda copies the pointer, not the loop variable, so it stays valid after the loop;
        // it points at EventManager's own string. A payload that is no Int1Arg is left out of the
        // record, and a missing entry then fails the comparison.
        for (const std::string* event : {&EventManager::WatchWarReplay, &EventManager::ShowProfileEvent})
            EventManager::Listen(*event, [this, event](IArg* payload) {
                if (auto* id = dynamic_cast<Int1Arg*>(payload))
                    heard.push_back(*event + " " + std::to_string(id->value));
            });
    }

    void open() { PageServices::warGetView(world); }

    // Bodies sent so far, without the envelope.
    std::vector<std::string> bodies() const {
        std::vector<std::string> out;
        // Goes through the requests from the first one on, so the result is the whole history of
        // the test, over several openings too. Without "&t=" in a body, find() gives npos and the
        // body is kept whole.
        for (std::size_t i = 0; i < transport->requestCount(); ++i) {
            const std::string& body = transport->request(i).body;
            out.push_back(body.substr(0, body.find("&t=")));
        }
        return out;
    }
    bool sent(const std::string& body) const {
        // Compares whole bodies, not prefixes: "war_id=3" would not match a request for
        // "war_id=30".
        for (const std::string& one : bodies())
            if (one == body) return true;
        return false;
    }

    static eng::Node* contentOf(int tab, std::size_t row) {
        const std::vector<eng::ui::Widget*> rows = WarLogs::rowsOf(tab);
        // A row past the end gives null, which textOf() turns into "?", so a missing row fails a
        // text check instead of crashing it.
        return row < rows.size() ? rows[row]->childByName("content") : nullptr;
    }
    static std::string textOf(eng::Node* content, const char* name) {
        auto* label = content ? dynamic_cast<eng::Label*>(content->childByName(name)) : nullptr;
        return label ? label->string() : "?";
    }
    void select(int tab) {
        ASSERT_TRUE(eng::ui::tapWidget(WarManager::tabView->GetTabItems()[static_cast<std::size_t>(tab)]));
        frame();
    }
    // Finds the question among the opened popups and taps its second button. Returns false if no
    // popup has a menu of two items.
    bool acceptQuestion() {
        frames(60);
        const std::vector<eng::Node*> opened = popupsOpened();
        // The newest popup comes first, so a question from an earlier invitation is not taken for
        // the present one. The war window is a ModalLayer too and has to be skipped.
        for (auto it = opened.rbegin(); it != opened.rend(); ++it) {
            auto* box = dynamic_cast<ModalLayer*>(*it);
            if (!box || box == WarManager::sModalLayer) continue;
            for (eng::Node* child : box->children()) {
                auto* menu = dynamic_cast<eng::Menu*>(child);
                // The question is known by its shape: a menu of exactly two items that is not the
                // box's close menu. Item 1 is the accepting one.
                if (!menu || menu == box->getCloseMenu() || menu->children().size() != 2) continue;
                const bool tapped = eng::ui::tapMenuItem(dynamic_cast<eng::MenuItem*>(menu->children()[1]));
                frame();
                // Leaves both loops at once, as the tap and the frame may have changed the
                // children being walked.
                return tapped;
            }
        }
        return false;
    }
    // Taps the first ready gang's row and accepts the question.
    void inviteFirst() {
        select(WarLogs::kReadyTab);
        eng::Node* content = contentOf(WarLogs::kReadyTab, 0);
        ASSERT_NE(content, nullptr);
        ASSERT_TRUE(
            eng::ui::tapWidget(dynamic_cast<eng::ui::Widget*>(content->childByName("_imgBackground"))));
        ASSERT_TRUE(acceptQuestion());
    }

    // Events in the order they were raised, each as the event's name, a space and the id, for
    // example ShowProfileEvent followed by " 21".
    std::vector<std::string> heard;
};

TEST_F(WarLogsTest, AnAdminsChainListsTheReadyGangsThenTheLogs) {
    open();
    answerNext(kRunningWar);
    answerNext(kTwoGangs);
    ASSERT_EQ(WarLogs::rowsOf(WarLogs::kReadyTab).size(), 2u);
    // The label names do not tell what they hold here: "_labelGainedRespect" shows the gang's
    // title and "_labelLevel" its member count, 4 for Crows.
    EXPECT_EQ(textOf(contentOf(WarLogs::kReadyTab, 0), "_labelGainedRespect"), "Crows");
    EXPECT_EQ(textOf(contentOf(WarLogs::kReadyTab, 0), "_labelLevel"), "4");
    EXPECT_EQ(textOf(contentOf(WarLogs::kReadyTab, 1), "_labelRespect"), "30");
    answerNext(R"({"success": true, "logs": []})");
    answerNext(R"({"success": true, "log": []})");
    // The log's "war_id" is the gang's id; the attacks' is the war's.
    EXPECT_EQ(bodies(), (std::vector<std::string>{WarManager::kCurrentWarRequest, WarLogs::kReadyGangsRequest,
                                                  "ns=WarManager&m=getWarsLog&war_id=3",
                                                  "ns=WarManager&m=getAttacksLog&war_id=6"}));
    EXPECT_EQ(consistencyFailures, 0);
    for (int tab : {WarLogs::kReadyTab, WarLogs::kWarLogTab, WarLogs::kAttackLogTab}) {
        // The opacity is read after 40 frames, when the spinner must have gone from each of the
        // three tabs.
        frames(40);
        EXPECT_EQ(WarLogs::tabContent(tab)->childByName("loading")->opacity(), 0) << "tab " << tab;
    }
}

TEST_F(WarLogsTest, AnInvitationAcceptedOpensThePageAgainAndARefusedOneSaysSo) {
    open();
    answerNext(kNoWar);
    answerNext(kTwoGangs);
    answerNext(R"({"success": true, "logs": []})");
    // Three replies are in and the chain is at its end; war id 0 must not be sent as if it were a
    // war.
    EXPECT_FALSE(sent("ns=WarManager&m=getAttacksLog&war_id=0")) << "no war runs";

    inviteFirst();
    // "success" says the request worked and "done" says whether the war was made, so this is a
    // refusal and not a failed request.
    answerNext(R"({"success": true, "done": false})");
    EXPECT_EQ(bodies().back(), "ns=WarManager&m=createWar&clanId=8");
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), Lang::getString("war_request_failed"));
    ASSERT_NE(WarManager::tabView, nullptr) << "a refusal leaves the window open";

    // Taken after the refusal, so it counts from the second invitation: createWar makes before +
    // 1, and the reopened page's request for the current war must bring it above that.
    const std::size_t before = transport->requestCount();
    inviteFirst();
    answerNext(R"({"success": true, "done": true})");
    EXPECT_EQ(shown.back(), Lang::getString("war_request_successful"));
    frame();
    EXPECT_EQ(bodies().back(), WarManager::kCurrentWarRequest) << "the page asks for the new war";
    EXPECT_GT(transport->requestCount(), before + 1);
    ASSERT_NE(WarManager::sModalLayer, nullptr);
    EXPECT_TRUE(WarManager::sModalLayer->isVisible());
}

TEST_F(WarLogsTest, AMemberWhoIsNoAdminGoesStraightToTheWarLog) {
    // The flag is cleared before open(), so no getReadyClans request may stand between the two
    // expected bodies.
    UserManager::_isAdminOfClan = false;
    open();
    answerNext(kNoWar);
    frame();
    EXPECT_EQ(bodies(), (std::vector<std::string>{WarManager::kCurrentWarRequest,
                                                  "ns=WarManager&m=getWarsLog&war_id=3"}));
}

TEST_F(WarLogsTest, WarRowsAreColouredFromThePlayersSide) {
    // The player's gang is 3: first, second or (for a stale row) neither.
    const struct {
        int homeId, homeStars, enemyId, enemyStars;
        bool green;
    } cases[] = {{3, 4, 8, 2, true}, {3, 2, 8, 4, false}, {3, 3, 8, 3, true},
                 {8, 2, 3, 4, true}, {8, 4, 3, 2, false}, {8, 3, 3, 3, true}};
    std::string logs;
    for (const auto& c : cases) {
        // Each case is checked twice, by a direct call here and as a row of the page below, so the
        // rule and its use on the page must agree. Green means the player's gang has at least as
        // many stars as the other: 3:3 is green, while 4:2 with gang 3 as the enemy is red.
        compete::WarLogEntry war;
        war.homeId = c.homeId;
        war.homeStars = c.homeStars;
        war.enemyId = c.enemyId;
        war.enemyStars = c.enemyStars;
        EXPECT_EQ(WarLogs::warLogGreen(war, 3), c.green)
            << c.homeId << " " << c.homeStars << ":" << c.enemyStars;
        // The comma goes before each record but the first, which keeps the joined text a valid
        // JSON list.
        logs += std::string(logs.empty() ? "" : ",") + R"({"id": 1, "home_id": )" + std::to_string(c.homeId) +
                R"(, "home_title": "A", "home_stars": )" + std::to_string(c.homeStars) + R"(, "enemy_id": )" +
                std::to_string(c.enemyId) + R"(, "enemy_title": "B", "enemy_stars": )" +
                std::to_string(c.enemyStars) + R"(, "timestamp": 1900000000})";
    }
    UserManager::_isAdminOfClan = false;
    open();
    answerNext(kNoWar);
    answerNext(R"({"success": true, "logs": [)" + logs + "]}");
    const std::vector<eng::ui::Widget*> rows = WarLogs::rowsOf(WarLogs::kWarLogTab);
    ASSERT_EQ(rows.size(), std::size(cases));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i]->name(), cases[i].green ? "green" : "red") << i;
        // The first gang stands on the left as the reply gives it.
        EXPECT_EQ(textOf(rows[i]->childByName("content"), "_labelRespect"),
                  std::to_string(cases[i].homeStars));
    }
}

TEST_F(WarLogsTest, AttackRowsShowTheResultFromTheGangsSideAndReplayOrOpenProfiles) {
    UserManager::_isAdminOfClan = false;
    open();
    // A running war is needed here, since without one the attack log is not asked for.
    answerNext(kRunningWar);
    answerNext(R"({"success": true, "logs": []})");
    answerNext(R"({"success": true, "log": [)" + attack(true, 0, true) + "," + attack(false, 2, true) + "," +
               attack(false, 0, false) + "," + attack(true, 3, true) + "]}");
    // An attack wins with at least one star and a defence wins with none. So defending against 2
    // stars is "you_lose" and against 0 stars "you_win". The stars drawn are the attacker's in
    // both cases, which is why the second row is lost with two full stars.
    const struct {
        const char* result;
        int fullStars;
        bool replay;
    } rows[] = {{"you_lose", 0, true}, {"you_lose", 2, true}, {"you_win", 0, false}, {"you_win", 3, true}};
    ASSERT_EQ(WarLogs::rowsOf(WarLogs::kAttackLogTab).size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        eng::Node* content = contentOf(WarLogs::kAttackLogTab, i);
        EXPECT_EQ(textOf(content, "_labelWinLost"), Lang::getString(rows[i].result)) << i;
        int full = 0;
        for (const char* star : {"_imgStar01", "_imgStar02", "_imgStar03"}) {
            auto* sprite = dynamic_cast<eng::Sprite*>(content->childByName(star));
            ASSERT_NE(sprite, nullptr);
            full += sprite->pictureName() == "Star_full.png" ? 1 : 0;
        }
        EXPECT_EQ(full, rows[i].fullStars) << i;
        EXPECT_EQ(content->childByName("replayButton")->isVisible(), rows[i].replay) << i;
    }

    select(WarLogs::kAttackLogTab);
    // The names open profiles and keep the window.
    eng::Node* first = contentOf(WarLogs::kAttackLogTab, 0);
    for (const char* name : {"attacker", "defender"}) {
        auto* menu = dynamic_cast<eng::Menu*>(first->childByName(name));
        ASSERT_NE(menu, nullptr);
        auto* item = dynamic_cast<eng::MenuItem*>(menu->childByName("menu"));
        ASSERT_NE(item, nullptr);
        // Activated in the order attacker, defender, which fixes the order of the ids 21 and 1 in
        // the record below. The row is used again afterwards, so the window has to stay open.
        item->activate();
    }
    EXPECT_TRUE(WarManager::sModalLayer->isVisible());
    // The replay closes the window and asks for the war replay.
    ASSERT_TRUE(eng::ui::tapWidget(dynamic_cast<eng::ui::Widget*>(first->childByName("replayButton"))));
    frame();
    EXPECT_EQ(heard, (std::vector<std::string>{EventManager::ShowProfileEvent + " 21",
                                               EventManager::ShowProfileEvent + " 1",
                                               EventManager::WatchWarReplay + " 44"}));
    EXPECT_EQ(WarManager::tabView, nullptr);
}

TEST_F(WarLogsTest, AFailedOrLateReplyStopsTheChain) {
    // A failed ready-gangs reply: no war log.
    open();
    answerNext(kRunningWar);
    // The player is still an admin here, so this answers the ready-gangs request.
    answerNext(R"({"success": false})");
    frame();
    EXPECT_EQ(consistencyFailures, 1);
    // Has to be checked before the next opening, because the history covers the whole test and the
    // next part does send this request.
    EXPECT_FALSE(sent("ns=WarManager&m=getWarsLog&war_id=3"));

    // A malformed war log: no attack log.
    UserManager::_isAdminOfClan = false;
    open();
    answerNext(kRunningWar);
    // The reply itself succeeds, but "home_stars" is text where a number belongs. That must count
    // as a failure like the refused reply above, taking the count from 1 to 2.
    answerNext(R"({"success": true, "logs": [{"home_stars": "many"}]})");
    frame();
    EXPECT_EQ(consistencyFailures, 2);
    EXPECT_FALSE(sent("ns=WarManager&m=getAttacksLog&war_id=6"));

    // Closed while the war log was asked for: the reply changes nothing.
    open();
    answerNext(kRunningWar);
    frame();
    // Closed before the reply is delivered. The count staying at 2 shows that a late reply is
    // dropped quietly and not reported as a failure.
    WarManager::sModalLayer->close();
    answerNext(R"({"success": true, "logs": []})");
    frame();
    EXPECT_EQ(consistencyFailures, 2);
    EXPECT_FALSE(sent("ns=WarManager&m=getAttacksLog&war_id=6"));
}

}  // namespace
