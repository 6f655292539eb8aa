// Duels and logs between two accounts over the stand-in server: the game
// signed in as one player (the real HTTP client, the pages installed as at
// launch), a second account played on the server's side. A duel goes from
// the other's invitation through the logs page and the duel page to its
// result; denied and blocked invitations; a raid on the player shows in the
// defense log and its replay is the raid that was fought.

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <memory>
#include <string>
#include <vector>

#include "base/GemManager.h"
#include "base/UserManager.h"
#include "competitive/CompetitivePages.h"
#include "competitive/DuelManager.h"
#include "core/Base64Url.h"
#include "core/Comm.h"
#include "core/EventManager.h"
#include "core/IArg.h"
#include "core/ModalLayer.h"
#include "core/TabView.h"
#include "devserver/AccountRoutes.h"
#include "devserver/BaseRoutes.h"
#include "devserver/BattleRoutes.h"
#include "devserver/FriendlyDuelRoutes.h"
#include "devserver/JsonReply.h"
#include "devserver/LogRoutes.h"
#include "engine/Clock.h"
#include "engine/Json.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItemSprite.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/UiInjection.h"
#include "social/LogsPage.h"
#include "social/SocialPages.h"
#include "village/support/ServerHomeWorld.h"

namespace {

// The raid's record: one soldier deployed, then the end.
std::string raidRecord(int soldier) {
    // Gives a JSON array of two events, with the soldier's id written as a string in "u": id 7
    // becomes "u":"7". The same text is sent base64-coded as a raid's replayInfo and later parsed
    // as the expected replay, so both sides of that comparison change together when this is
    // edited.
    return R"([{"e":"2","t":"120","u":")" + std::to_string(soldier) +
           R"(","p":"3,20","dt":"0.0166667"},{"e":"4","t":"400","dt":"0.0166667"}])";
}

// The player acts through the game's own pages and client, while the rival's requests go straight
// to the devserver answer functions. Helpers that look into the server's books take the state lock
// for their own scope only, and none of them calls an answer function while holding it.
class DuelServerTest : public ServerHomeWorld {
protected:
    // Both sets of pages are in place before the base class connects, so a home started later
    // finds them registered.
    void connectToServer() override {
        SocialPages::install();
        CompetitivePages::registerAll();
        ServerHomeWorld::connectToServer();
    }

    // The counter goes back to zero before the start, so the wait ends on this home and not on an
    // earlier one. The toast list is emptied and its listener added only after loading, so errors
    // raised while loading are not collected.
    void startHomeAndWait() {
        homesReady = 0;
        ASSERT_NE(startHome(), nullptr);
        ASSERT_TRUE(runUntil([&] { return homesReady > 0; })) << "the home never finished loading";
        home = currentHome();
        ASSERT_NE(home, nullptr);
        toasts.clear();
        EventManager::onErrorListeners.push_back([this](const std::string& text) { toasts.push_back(text); });
    }
    // The player's next start, which reads the server's logs again.
    void restartHome() {
        // Replaces `home` with the new scene. Row pointers taken from the old home must not be
        // used after this call.
        secondStart();
        startHomeAndWait();
    }

    // The rival, with an office that may invite.
    void makeRival() {
        // Needs a running server. The account book and the base book are joined by the username,
        // which is kept in `rival` for the later requests; the building is taken by reference, so
        // the new level lands in the server's own record.
        auto state = server.lockState();
        devserver::Account& account = state.get<devserver::AccountBook>().createAccount();
        account.name = "Sara";
        rival = account.username;
        rivalId = account.userId;
        for (devserver::BaseBuilding& building : state.get<devserver::BaseBook>().account(rival).buildings)
            if (building.type == "office") building.level = 6;
    }
    // Returns the raw reply text, which the tests search for fragments such as "done":true. Call
    // makeRival() first, since `rival` is empty until then.
    std::string rivalSays(const std::string& body) {
        return devserver::answerFriendlyDuelAs(server, rival, body);
    }
    // A duel raid of `user` on `enemyId` with `percent` destroyed, as that
    // user's device fights it; its log id.
    int duelRaid(const std::string& user, int enemyId, int duelId, int percent) {
        // Runs the raid's three requests in order: set-up, start, finish. The soldier's id has to
        // come from the set-up reply, because the record names a unit that this user owns. A
        // failed set-up or a finish without a log id gives 0, so callers check for a value above
        // 0.
        const std::string duel = "&duelId=" + std::to_string(duelId);
        const std::string enemy = "&enemyId=" + std::to_string(enemyId);
        rapidjson::Document setup;
        // The order of the checks matters: "success" is read only after the text has parsed and
        // proved to be an object.
        if (!eng::parseJson(
                setup, devserver::answerFriendlyDuelAs(server, user, "ns=DuelManager&m=setupHome" + duel)) ||
            !setup.IsObject() || !setup["success"].GetBool())
            return 0;
        devserver::answerFriendlyDuelAs(server, user, "ns=DuelManager&m=startAttack" + duel);
        rapidjson::Document end;
        // Money and oil are zero in both raids, so the destruction percent is what sets the two
        // sides apart.
        eng::parseJson(end, devserver::answerFriendlyDuelAs(
                                server, user,
                                "ns=DuelManager&m=finishAttack" + enemy + duel +
                                    "&destructionPercent=" + std::to_string(percent) +
                                    "&moneyGained=0&oilGained=0&unitsStats=&replayInfo=" +
                                    base64_encode(raidRecord(setup["units"]["units"][0]["id"].GetInt()))));
        return end.IsObject() && end.HasMember("logId") ? end["logId"].GetInt() : 0;
    }
    // The server's own balance, to be held against GemManager::gems, which is the client's figure.
    int serverGems(const std::string& user) {
        auto state = server.lockState();
        return state.get<devserver::BaseBook>().account(user).gems;
    }
    // at() throws for an id the book doesn't hold, so a wrong id ends the test instead of adding
    // an empty duel.
    int serverState(int duelId) {
        auto state = server.lockState();
        return state.get<devserver::FriendlyDuelBook>().duels.at(duelId).state;
    }
    // Takes the last key in the book. At least one duel must exist, and the tests call it right
    // after the rival's createDuel so that the last key is that invitation.
    int newestDuel() {
        auto state = server.lockState();
        return state.get<devserver::FriendlyDuelBook>().duels.rbegin()->first;
    }

    // The logs page on the duel tab, its first row tapped: the duel page.
    void openFirstDuel() {
        // A failed ASSERT here leaves only this helper, not the test. The test then stops at its
        // next tapInDuel(), which gives false when the page or the button isn't there.
        home->showLogsPage(LogsPage::kDuelTab);
        frames(2);
        ASSERT_FALSE(home->duelLogItems.empty());
        LogsPage::tapDuelRow(*home->duelLogItems[0], home->sceneManager);
        // The container can be null before the page exists, so it is tested before the status
        // panel is looked up in it.
        ASSERT_TRUE(runUntil(
            [] { return DuelManager::container && DuelManager::container->childByName("statusPanel"); }, 50));
        seconds(1.5);
    }
    // A closed page, an unknown name and a child that is not a Button all end as a null button and
    // give false. The frame is run in each case, so that what the tap started can take effect.
    bool tapInDuel(const char* name) {
        auto* button = DuelManager::container
                           ? dynamic_cast<eng::ui::Button*>(DuelManager::container->childByName(name))
                           : nullptr;
        const bool tapped = button && eng::ui::tapWidget(button);
        frames(1);
        return tapped;
    }
    // Accept, deny and block each ask first, so the tests call this after the tap and before they
    // wait for the server's state to change.
    bool confirm() { return acceptFrontBox(home); }

    // Set by startHomeAndWait() and replaced at each restart.
    VillageScene* home = nullptr;
    std::string rival;
    int rivalId = 0;
    std::vector<std::string> toasts;
};

// One stake of 40 gems is followed through on both accounts, with the client's and the server's
// balances checked separately.
TEST_F(DuelServerTest, ADuelBetweenTwoAccountsFromInvitationToResult) {
    startHomeAndWait();
    makeRival();
    const std::string player = Comm::username;
    const int playerGems = serverGems(player);
    // Client and server must start from the same figure, because playerGems - 40 is later expected
    // of both.
    ASSERT_EQ(playerGems, GemManager::gems);
    ASSERT_NE(rivalSays("ns=DuelManager&m=createDuel&prize=40&userId=" + std::to_string(UserManager::userId))
                  .find("\"done\":true"),
              std::string::npos);
    const int duelId = newestDuel();

    // The invitation was made behind the running game's back; the restart makes it read the logs
    // and find the new row.
    restartHome();
    ASSERT_EQ(home->duelLogItems.size(), 1u);
    EXPECT_EQ(home->duelLogItems[0]->state, devserver::FriendlyDuelBook::Waiting);
    EXPECT_EQ(home->duelLogItems[0]->userTitle, "Sara");
    EXPECT_FALSE(home->duelLogItems[0]->pending);
    EXPECT_TRUE(home->newDuelLog);

    openFirstDuel();
    ASSERT_TRUE(tapInDuel("acceptButton"));
    ASSERT_TRUE(confirm());
    // The server's state is awaited first and the client's gems after it, because the server can
    // have accepted the duel before its reply has reached the game.
    ASSERT_TRUE(runUntil([&] { return serverState(duelId) == devserver::FriendlyDuelBook::Running; }, 50));
    ASSERT_TRUE(runUntil([&] { return GemManager::gems == playerGems - 40; }, 50));
    EXPECT_EQ(serverGems(player), playerGems - 40);
    // The row is updated in place, without another restart.
    EXPECT_EQ(home->duelLogItems[0]->state, DuelManager::Running);

    // Both raid each other through the duel's raid routes; the rival wins.
    const int playerRaid = duelRaid(player, rivalId, duelId, 60);
    // 100 percent against the player's 60 decides the duel for the rival.
    const int rivalRaid = duelRaid(rival, UserManager::userId, duelId, 100);
    ASSERT_GT(playerRaid, 0);
    // The second raid gets the higher log id. The two ids therefore differ, and the replay check
    // at the end can tell whose raid was asked for.
    ASSERT_GT(rivalRaid, playerRaid);
    // The logs window is closed and the duel opened again, so the page is built after both raids.
    // The home is not restarted, so the result has to show without the logs being read anew at a
    // start.
    LogsPage::sWindow->close();
    seconds(1);
    openFirstDuel();
    auto* result = dynamic_cast<eng::Sprite*>(DuelManager::container->childByName("result"));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->pictureName(), "menu/defeat.png");
    // The rival put in 40 with the invitation and gets both stakes back: start - 40 + 80 = start +
    // 40. The player's 40 left at the acceptance, and losing takes nothing more.
    EXPECT_EQ(serverGems(rival), devserver::BaseAccount::kStartGems + 40);
    EXPECT_EQ(serverGems(player), playerGems - 40);

    // The rival's replay is there to watch.
    std::vector<int> replays;
    // The event carries the log id in an Int1Arg; an argument of another type would leave the list
    // empty and fail the comparison below.
    EventManager::Listen(EventManager::WatchDuelReplay, [&replays](IArg* arg) {
        if (auto* id = dynamic_cast<Int1Arg*>(arg)) replays.push_back(id->value);
    });
    ASSERT_TRUE(tapInDuel("enemyReplayButton"));
    EXPECT_EQ(replays, std::vector<int>{rivalRaid});
}

// The rival stakes 20 gems twice and must be back at the starting balance after each refusal. The
// second round also shows that a denial still lets the same account invite again, while a block
// does not.
TEST_F(DuelServerTest, DeniedAndBlockedInvitationsReturnTheStake) {
    startHomeAndWait();
    makeRival();
    const std::string me = std::to_string(UserManager::userId);
    rivalSays("ns=DuelManager&m=createDuel&prize=20&userId=" + me);
    const int denied = newestDuel();
    restartHome();
    openFirstDuel();
    ASSERT_TRUE(tapInDuel("denyButton"));
    ASSERT_TRUE(confirm());
    // The gems are read only after the server has left the waiting state, since the refund is part
    // of what the denial brings about.
    ASSERT_TRUE(runUntil([&] { return serverState(denied) == devserver::FriendlyDuelBook::Denied; }, 50));
    EXPECT_EQ(serverGems(rival), devserver::BaseAccount::kStartGems);
    ASSERT_TRUE(runUntil([&] { return home->duelLogItems[0]->state == DuelManager::Denied; }, 20));

    rivalSays("ns=DuelManager&m=createDuel&prize=20&userId=" + me);
    // Had the second invitation failed, this would give the denied duel again, and the wait for
    // Blocked below would run out.
    const int blocked = newestDuel();
    restartHome();
    // Taps row 0, so the test relies on the newer invitation standing before the denied one.
    openFirstDuel();
    ASSERT_TRUE(tapInDuel("blockButton"));
    ASSERT_TRUE(confirm());
    ASSERT_TRUE(runUntil([&] { return serverState(blocked) == devserver::FriendlyDuelBook::Blocked; }, 50));
    EXPECT_EQ(serverGems(rival), devserver::BaseAccount::kStartGems);
    ASSERT_TRUE(runUntil([&] { return home->duelLogItems[0]->state == DuelManager::Blocked; }, 20));
    // After the block, the very same request that worked twice is answered with error 2.
    EXPECT_NE(rivalSays("ns=DuelManager&m=createDuel&prize=20&userId=" + me).find("\"error_id\":2"),
              std::string::npos);
}

// Follows one log id from the rival's raid to the defense row, the replay button, the replay's
// set-up and the revenge.
TEST_F(DuelServerTest, ADefenseRowOfARealRaidReplaysThatRaid) {
    startHomeAndWait();
    makeRival();
    // The rival raids the player, the only other base.
    rapidjson::Document setup;
    ASSERT_TRUE(
        eng::parseJson(setup, devserver::answerLogAs(server, rival, "ns=UserManager&m=setupHomeForAttack")));
    // The set-up request names no target, so the server's choice of victim is checked before the
    // raid is built on it.
    ASSERT_EQ(setup["victim"]["enemyId"].GetInt(), UserManager::userId);
    const std::string enemy = "&enemyId=" + std::to_string(UserManager::userId);
    // Kept for the whole test: the id goes into the record that is sent and into the one expected
    // back.
    const int soldier = setup["units"]["units"][0]["id"].GetInt();
    devserver::answerLogAs(server, rival, "ns=AttackManager&m=startAttack" + enemy);
    rapidjson::Document finished;
    ASSERT_TRUE(eng::parseJson(
        finished, devserver::answerLogAs(
                      server, rival,
                      "ns=AttackManager&m=finishAttack" + enemy +
                          "&destructionPercent=76&moneyGained=50&oilGained=20&unitsStats=&replayInfo=" +
                          base64_encode(raidRecord(soldier)))));
    const int logId = finished["logId"].GetInt();

    restartHome();
    ASSERT_EQ(home->defendLogItems.size(), 1u);
    EXPECT_EQ(home->defendLogItems[0]->logId, logId);
    // 76 percent destroyed counts as two stars.
    EXPECT_EQ(home->defendLogItems[0]->stars, 2);
    EXPECT_EQ(home->defendLogItems[0]->enemy, "Sara");
    EXPECT_TRUE(home->defendLogItems[0]->replayAvailable);
    EXPECT_TRUE(home->defendLogItems[0]->revengePossible) << "not avenged yet";
    EXPECT_EQ(home->defendLogItems[0]->weapons,
              std::string("pistol-1-") + setup["units"]["units"][0]["type"].GetString())
        << "the one soldier deployed, with the pistol every soldier here carries";

    home->showLogsPage(LogsPage::kDefendTab);
    seconds(1.5);
    std::vector<int> asked;
    // Collects the ids the button sends, so the test can check that one tap asks once, and for the
    // right log.
    EventManager::Listen(EventManager::ChangeToWatchReplayScene, [&asked](IArg* arg) {
        if (auto* id = dynamic_cast<Int1Arg*>(arg)) asked.push_back(id->value);
    });
    eng::ui::ListView* defenses = LogsPage::listOf(LogsPage::kDefendTab);
    ASSERT_NE(defenses, nullptr);
    // The button is looked up by name inside the first row's content, and row 0 is the only
    // defense there is.
    auto* replay = dynamic_cast<eng::ui::Button*>(
        defenses->item(0)->childByName("content")->childByName("replayButton"));
    ASSERT_TRUE(eng::ui::tapWidget(replay));
    frames(1);
    ASSERT_EQ(asked, std::vector<int>{logId});

    // What the replay's set-up brings the player is the raid the rival fought.
    std::string replayText;
    // Asks with the id the button sent and not with logId, which ties the button to the replay it
    // leads to. The text stays empty until a reply with replayInfo comes, so a reply without it
    // lets the wait below run out.
    Comm::get("ns=UserManager&m=setupHomeForReplay&logid=" + std::to_string(asked[0]),
              [&replayText](rapidjson::Document* reply) {
                  if (reply && reply->IsObject() && reply->HasMember("replayInfo"))
                      replayText = devserver::jsonText((*reply)["replayInfo"]);
              });
    ASSERT_TRUE(runUntil([&] { return !replayText.empty(); }, 50));
    rapidjson::Document expected;
    ASSERT_TRUE(eng::parseJson(expected, raidRecord(soldier)));
    // Both sides are parsed and written out by jsonText, so differences in spacing don't count.
    EXPECT_EQ(replayText, devserver::jsonText(expected));

    // One revenge per defense: once set up, the row offers none.
    std::string revenge;
    // A null reply is stored as "none", so the wait ends and the success check fails with a
    // readable value.
    Comm::get(
        "ns=UserManager&m=setupHomeForRevenge&logid=" + std::to_string(logId),
        [&revenge](rapidjson::Document* reply) { revenge = reply ? devserver::jsonText(*reply) : "none"; });
    ASSERT_TRUE(runUntil([&] { return !revenge.empty(); }, 50));
    EXPECT_NE(revenge.find("\"success\":true"), std::string::npos);
    // The restart reads the log again: the row is still there, but its revenge is used up.
    restartHome();
    ASSERT_EQ(home->defendLogItems.size(), 1u);
    EXPECT_FALSE(home->defendLogItems[0]->revengePossible);
}

}  // namespace
