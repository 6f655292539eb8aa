// Gang wars between two accounts over the stand-in server: the game signed
// in as the player, who leads its gang, and a rival whose gang is ready for
// war, played on the server's side. The player invites the rival's gang
// from the war page; a member who is no admin cannot; a war the rival
// raided in is listed when it is over, and its attack row replays that raid.

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/UserManager.h"
#include "competitive/CompetitivePages.h"
#include "competitive/WarLogs.h"
#include "competitive/WarManager.h"
#include "core/Base64Url.h"
#include "core/Comm.h"
#include "core/EventManager.h"
#include "core/IArg.h"
#include "core/Lang.h"
#include "core/ModalLayer.h"
#include "core/TabView.h"
#include "devserver/AccountRoutes.h"
#include "devserver/ChatRoutes.h"
#include "devserver/JsonReply.h"
#include "devserver/WarLogRoutes.h"
#include "devserver/WarRoutes.h"
#include "engine/Json.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItemSprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiInjection.h"
#include "social/ClanMembership.h"
#include "social/SocialPages.h"
#include "village/PageServices.h"
#include "village/support/ServerHomeWorld.h"

namespace {

constexpr int kPlayerGang = 1;
constexpr int kRivalGang = 2;

// The raid's record: one soldier deployed, then the end.
std::string raidRecord(int soldier) {
    return R"([{"e":"2","t":"120","u":")" + std::to_string(soldier) +
           R"(","p":"3,20","dt":"0.0166667"},{"e":"4","t":"400","dt":"0.0166667"}])";
}

class WarServerTest : public ServerHomeWorld {
protected:
    void connectToServer() override {
        SocialPages::install();
        CompetitivePages::registerAll();
        ServerHomeWorld::connectToServer();
    }

    void SetUp() override {
        ServerHomeWorld::SetUp();
        ASSERT_NE(startHome(), nullptr);
        ASSERT_TRUE(runUntil([&] { return homesReady > 0; })) << "the home never finished loading";
        home = currentHome();
        ASSERT_NE(home, nullptr);
        EventManager::onErrorListeners.push_back([this](const std::string& text) { toasts.push_back(text); });
        // The rival leads a gang of two that is ready for war.
        auto state = server.lockState();
        devserver::AccountBook& accounts = state.get<devserver::AccountBook>();
        devserver::ChatBook& chat = state.get<devserver::ChatBook>();
        for (const char* name : {"Sara", "Omid"}) {
            devserver::Account& account = accounts.createAccount();
            account.name = name;
            (rival.empty() ? rival : mate) = account.username;
            if (rivalId == 0) rivalId = account.userId;
        }
        chat.gang(kRivalGang).title = "Crows";
        devserver::placeInGang(chat, rival, kRivalGang, true);
        devserver::placeInGang(chat, mate, kRivalGang);
        chat.gang(kRivalGang).warReady = true;
        // A new account is in no gang: the player leads one of his own.
        devserver::placeInGang(chat, Comm::username, kPlayerGang, true);
        playerGang = kPlayerGang;
    }

    // The player's gang as the gangs page reads it.
    void readPlayersGang() {
        ClanMembership::FetchCurrentClan();
        ASSERT_TRUE(runUntil([] { return UserManager::_clanId != 0; }));
    }

    std::string as(const std::string& user, const std::string& body) {
        return devserver::answerWarAs(server, user, body);
    }
    static bool done(const std::string& reply) {
        rapidjson::Document d;
        return eng::parseJson(d, reply) && d.IsObject() && d.HasMember("done") && d["done"].IsBool() &&
               d["done"].GetBool();
    }
    int warsOfPlayer() {
        auto state = server.lockState();
        int count = 0;
        for (const auto& [id, war] : state.get<devserver::WarBook>().wars)
            count += war.involves(playerGang) && war.involves(kRivalGang) ? 1 : 0;
        return count;
    }

    // The war page as the HUD's war button opens it, waited for until the
    // chain filled `tab`.
    void openWarPage(int tab) {
        readPlayersGang();
        PageServices::warGetView(home->sceneManager);
        ASSERT_TRUE(runUntil([tab] {
            eng::Node* content = WarLogs::tabContent(tab);
            return content && content->childByName("list");
        }));
        frames(40);
    }
    void select(int tab) {
        ASSERT_TRUE(eng::ui::tapWidget(WarManager::tabView->GetTabItems()[static_cast<std::size_t>(tab)]));
        frames(1);
    }
    bool confirm() { return acceptFrontBox(home); }

    // The rival invites the player's gang (ready too) and raids the player;
    // the raid's log id.
    int rivalWarRaidOnPlayer(int percent) {
        {
            auto state = server.lockState();
            state.get<devserver::ChatBook>().gang(playerGang).warReady = true;
        }
        EXPECT_TRUE(done(as(rival, "ns=WarManager&m=createWar&clanId=" + std::to_string(playerGang))));
        const std::string enemy = "&enemyId=" + std::to_string(UserManager::userId);
        rapidjson::Document setup;
        EXPECT_TRUE(eng::parseJson(
            setup, as(rival, "ns=WarManager&m=setupHome&id=" + std::to_string(UserManager::userId))));
        const int soldier = setup["units"]["units"][0]["id"].GetInt();
        record = raidRecord(soldier);
        as(rival, "ns=WarManager&m=startAttack" + enemy);
        rapidjson::Document end;
        EXPECT_TRUE(eng::parseJson(end, as(rival, "ns=WarManager&m=finishAttack" + enemy +
                                                      "&destructionPercent=" + std::to_string(percent) +
                                                      "&moneyGained=0&oilGained=0&unitsStats=&replayInfo=" +
                                                      base64_encode(record))));
        return end.IsObject() && end.HasMember("logId") ? end["logId"].GetInt() : 0;
    }

    VillageScene* home = nullptr;
    std::string rival;
    std::string mate;
    int rivalId = 0;
    int playerGang = 0;
    std::string record;
    std::vector<std::string> toasts;
};

TEST_F(WarServerTest, TheGangAdminInvitesAReadyGangAndTheWarBegins) {
    readPlayersGang();
    ASSERT_TRUE(UserManager::_isAdminOfClan) << "the player leads his gang";
    // The rival's mate is no admin: his invitation is turned down.
    {
        auto state = server.lockState();
        state.get<devserver::ChatBook>().gang(playerGang).warReady = true;
    }
    EXPECT_FALSE(done(as(mate, "ns=WarManager&m=createWar&clanId=" + std::to_string(playerGang))));
    EXPECT_EQ(warsOfPlayer(), 0);

    openWarPage(WarLogs::kWarLogTab);
    std::vector<eng::ui::Widget*> rows = WarLogs::rowsOf(WarLogs::kReadyTab);
    ASSERT_EQ(rows.size(), 1u) << "the rival's gang is the one ready";
    EXPECT_EQ(dynamic_cast<eng::Label*>(rows[0]->childByName("content")->childByName("_labelGainedRespect"))
                  ->string(),
              "Crows");
    select(WarLogs::kReadyTab);
    ASSERT_TRUE(eng::ui::tapWidget(
        dynamic_cast<eng::ui::Widget*>(rows[0]->childByName("content")->childByName("_imgBackground"))));
    ASSERT_TRUE(confirm());
    ASSERT_TRUE(runUntil([&] { return warsOfPlayer() == 1; }, 100));
    ASSERT_TRUE(runUntil([] {
        eng::Node* tab = WarManager::warInfoTab();
        return tab && tab->childByName("statusPanel");
    }));
    EXPECT_NE(std::find(toasts.begin(), toasts.end(), Lang::getString("war_request_successful")),
              toasts.end());
    auto* away = dynamic_cast<eng::Label*>(
        WarManager::warInfoTab()->childByName("statusPanel")->childByName("awayTitle"));
    ASSERT_NE(away, nullptr);
    EXPECT_EQ(away->string(), "Crows") << "the page shows the new war";
    // The rival's gang sees it too.
    rapidjson::Document theirs;
    ASSERT_TRUE(eng::parseJson(theirs, as(mate, "ns=WarManager&m=getCurrentWar")));
    EXPECT_TRUE(theirs["available"].GetBool());
}

TEST_F(WarServerTest, AnAttackRowOfTheRunningWarReplaysThatWarRaid) {
    const int logId = rivalWarRaidOnPlayer(80);
    ASSERT_GT(logId, 0);
    openWarPage(WarLogs::kAttackLogTab);
    const std::vector<eng::ui::Widget*> rows = WarLogs::rowsOf(WarLogs::kAttackLogTab);
    ASSERT_EQ(rows.size(), 1u);
    eng::Node* content = rows[0]->childByName("content");
    EXPECT_EQ(dynamic_cast<eng::Label*>(content->childByName("_labelWinLost"))->string(),
              Lang::getString("you_lose"))
        << "two stars against the player's gang";

    std::vector<int> asked;
    EventManager::Listen(EventManager::WatchWarReplay, [&asked](IArg* arg) {
        if (auto* id = dynamic_cast<Int1Arg*>(arg)) asked.push_back(id->value);
    });
    select(WarLogs::kAttackLogTab);
    ASSERT_TRUE(eng::ui::tapWidget(dynamic_cast<eng::ui::Widget*>(content->childByName("replayButton"))));
    frames(1);
    ASSERT_EQ(asked, std::vector<int>{logId});

    // What the war replay's set-up brings is the raid the rival fought.
    std::string replayText;
    Comm::get("ns=WarManager&m=setupHomeForReplay&logid=" + std::to_string(asked[0]),
              [&replayText](rapidjson::Document* reply) {
                  if (reply && reply->IsObject() && reply->HasMember("replayInfo"))
                      replayText = devserver::jsonText((*reply)["replayInfo"]);
              });
    ASSERT_TRUE(runUntil([&] { return !replayText.empty(); }, 100));
    rapidjson::Document expected;
    ASSERT_TRUE(eng::parseJson(expected, record));
    EXPECT_EQ(replayText, devserver::jsonText(expected));
}

TEST_F(WarServerTest, TheWarLogListsAFinishedWar) {
    ASSERT_GT(rivalWarRaidOnPlayer(100), 0);
    // A day later: the war lies in the past.
    {
        auto state = server.lockState();
        for (auto& [id, war] : state.get<devserver::WarBook>().wars) {
            war.startTime -= devserver::WarBook::kWarSeconds + 60;
            war.finishTime -= devserver::WarBook::kWarSeconds + 60;
        }
    }
    openWarPage(WarLogs::kWarLogTab);
    const std::vector<eng::ui::Widget*> rows = WarLogs::rowsOf(WarLogs::kWarLogTab);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->name(), "red") << "the rival's gang won three stars, the player's none";
    EXPECT_FALSE(WarManager::tabView->GetTabItems()[3]->isEnabled()) << "no war runs";
    bool askedAttacks = false;
    for (const devserver::ReceivedRequest& request : server.received())
        askedAttacks = askedAttacks || request.name == "WarManager.getAttacksLog";
    EXPECT_FALSE(askedAttacks);
}

}  // namespace
