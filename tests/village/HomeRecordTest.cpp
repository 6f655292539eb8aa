// The home set-up the log-in reaches: the home request and the loading step it
// counts, and the reader of the home record over the scripted server link:
// resources, buildings on the map, log rows, tips, running building jobs, the
// page hooks, the last three loading steps, and a record that is refused.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/Building.h"
#include "base/FundManager.h"
#include "base/GemManager.h"
#include "base/Job.h"
#include "base/JobManager.h"
#include "base/Office.h"
#include "base/OilManager.h"
#include "base/StructureManager.h"
#include "base/UserManager.h"
#include "core/SceneManager.h"
#include "engine/Log.h"
#include "engine/MissingAssets.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "village/support/RunningHome.h"
#include "village/support/VillageWorld.h"

namespace {

using Answer = eng::HttpScriptedTransport::Answer;
using villagetests::homeRecord;
using villagetests::RecordingVillage;
using villagetests::VillageWorld;

constexpr const char* kSetupHome = "ns=UserManager&m=setupHome";

class HomeRecordTest : public VillageWorld {
protected:
    void SetUp() override {
        VillageWorld::SetUp();
        // The sheets the buildings draw from, read at once: the loading order
        // is the thread tests' business.
        for (const VillageScene::Sheet& sheet : VillageScene::spriteSheets())
            ASSERT_TRUE(eng::SpriteFrameCache::addFrameList(sheet.frameList)) << sheet.frameList;
        home = showHome();
        ASSERT_NE(home, nullptr);
        harness.stepSeconds(2.5);
        EventManager::Listen(EventManager::SetupHomeComplete, [this](IArg*) { ++homeComplete; });
    }

    // The start up to the home request: sheets, log-in step, log-in reply
    // (world built), then setupHome with the record the server answers.
    void requestHome(const std::string& recordText) {
        transport->whenBodyStartsWith(kSetupHome, Answer::deliver(200, recordText));
        loadSheets(home);
        home->tick(0.1f);
        home->loadingPartFinished();
        home->initHome();
        home->setupHome();
        ASSERT_EQ(home->loadingCount, 19) << "counted when queued";
        // Until the reader has run, and not a tick longer.
        harness.stepUntil([this] { return home->loadingCount != 19 || SceneLoader::isSwitching(); }, 1.0);
    }

    RecordingVillage* home = nullptr;
    int homeComplete = 0;
};

TEST_F(HomeRecordTest, SetupHomeQueuesTheRequestAndCountsALoadingStep) {
    loadSheets(home);
    home->tick(0.1f);
    home->loadingPartFinished();
    home->initHome();
    home->setupHome();
    EXPECT_EQ(home->loadingCount, 19);
    ASSERT_EQ(Comm::requestQueue.size(), 1u);
    EXPECT_EQ(Comm::requestQueue.front().first, kSetupHome);
}

TEST_F(HomeRecordTest, AValidRecordShowsTheOfficeAndTheResourcesAndEndsTheLoading) {
    requestHome(homeRecord());

    EXPECT_EQ(FundManager::funds, 700);
    EXPECT_EQ(FundManager::totalStorage, 5000);
    EXPECT_EQ(FundManager::totalFunds, 9000);
    EXPECT_EQ(OilManager::oil, 1200);
    EXPECT_EQ(OilManager::totalStorage, 6000);
    EXPECT_EQ(OilManager::totalOil, 8000);
    EXPECT_EQ(GemManager::gems, 55);

    ASSERT_EQ(StructureManager::buildings.size(), 1u);
    Building* office = StructureManager::buildings[0];
    EXPECT_EQ(office->type, "office");
    EXPECT_EQ(office->level, 2);
    ASSERT_EQ(home->ownBuildings.size(), 1u);
    EXPECT_EQ(home->ownBuildings[0].get(), office);
    ASSERT_EQ(home->sceneManager->buildings.size(), 1u);
    EXPECT_EQ(home->sceneManager->buildings[0], office);
    const SceneManager::Cell& cell = home->sceneManager->grid[20][20];
    EXPECT_NE(std::find(cell.begin(), cell.end(), office), cell.end());
    ASSERT_NE(office->getSprite(), nullptr);
    EXPECT_EQ(office->getSprite()->parent(), home);
    EXPECT_EQ(office->getSprite()->pictureName(), "office-2.png");
    auto* asOffice = dynamic_cast<Office*>(office);
    ASSERT_NE(asOffice, nullptr);
    EXPECT_EQ(asOffice->lastRequestTime, 1699999000);
    for (const std::string& picture : VillageScene::extraTextures())
        EXPECT_NE(eng::TextureCache::find(picture), nullptr) << picture;
    EXPECT_TRUE(home->pendingTextures.empty());

    EXPECT_EQ(home->loadingCount, 22);
    EXPECT_EQ(homeComplete, 0);
    harness.stepSeconds(0.1);
    EXPECT_EQ(homeComplete, 1);
    EXPECT_EQ(home->loadingLayer->parent(), nullptr);
    EXPECT_EQ(eng::MissingAssets::names(), std::vector<std::string>{});
}

TEST_F(HomeRecordTest, ARefusedRecordTakesTheConsistencyPathInsteadOfWaitingForEver) {
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"success false", R"({"success": false, "funds": {"funds": 5}})"},
        {"no success member", R"({"funds": {"funds": 5}})"},
        {"success as a text", R"({"success": "true", "funds": {"funds": 5}})"},
    };
    for (const auto& [name, record] : cases) {
        SCOPED_TRACE(name);
        TearDown();
        SetUp();
        requestHome(record);
        EXPECT_EQ(FundManager::funds, 0);
        EXPECT_TRUE(StructureManager::buildings.empty());
        EXPECT_EQ(ErrorScene::message, Lang::getString("consistency_failed"));
        EXPECT_NE(errorSceneUnderWay(), nullptr);
        EXPECT_EQ(home->loadingCount, 19);
        EXPECT_EQ(homeComplete, 0);
    }
}

TEST_F(HomeRecordTest, EveryUnreadRowRaisesItsOwnNotice) {
    const std::string logs = R"("attacksLog": {"log": [
            {"new": true, "logId": 11, "enemy_id": 3, "stars": 2, "enemy": "Vito", "destruction": 64,
             "fund": 100, "oil": 50, "timestamp": 5000000000, "defender_respect": 7, "respect": 4,
             "weapons": "rifle", "has_replay": true},
            {"new": true, "logId": 12}, {"new": true, "logId": 13}]},
        "defendsLog": {"log": [{"new": false, "logId": 21, "attacker_respect": 9, "has_replay": true,
                                "has_revenge": true}]},
        "duels": {"duels": [{"new": false, "id": 31, "user_id": 4, "gang_id": 5, "user_title": "Rocco",
                             "gang_title": "Eels", "prize": 300, "level": 6, "respect": 8,
                             "finish_date": 1700000500, "state": 2, "pending": true}]},
        "messages": {"log": [
            {"new": true, "type": "system", "sender": "ghost", "senderid": 9, "title": "T", "msg": "M",
             "timestamp": 1699990000, "link": "L"},
            {"new": false, "type": "user", "sender": "Luca", "senderid": 77, "title": "Hi"}]})";
    int notices = 0;
    // Registered after the world, as the HUD's badge listener is.
    transport->whenBodyStartsWith(kSetupHome, Answer::deliver(200, homeRecord("[]", "[]", logs)));
    loadSheets(home);
    home->tick(0.1f);
    home->loadingPartFinished();
    home->initHome();
    EventManager::Listen(EventManager::AddNewMessage, [&](IArg*) { ++notices; });
    home->setupHome();
    harness.stepSeconds(0.5);

    EXPECT_EQ(notices, 4);
    EXPECT_TRUE(home->newAttackLog);
    EXPECT_FALSE(home->newDefendLog);
    EXPECT_FALSE(home->newDuelLog);
    EXPECT_TRUE(home->newMessageLog);

    ASSERT_EQ(home->attackLogItems.size(), 3u);
    const AttackLogItem& attack = *home->attackLogItems[0];
    EXPECT_EQ(attack.logId, 11);
    EXPECT_EQ(attack.enemy, "Vito");
    EXPECT_EQ(attack.timestamp, 5000000000);
    EXPECT_EQ(attack.defenderRespect, 7);
    EXPECT_TRUE(attack.replayAvailable);
    EXPECT_EQ(home->attackLogItems[1]->enemy, "") << "a missing member reads as null";
    EXPECT_FALSE(home->attackLogItems[1]->replayAvailable);
    ASSERT_EQ(home->defendLogItems.size(), 1u);
    EXPECT_EQ(home->defendLogItems[0]->attackerRespect, 9);
    EXPECT_TRUE(home->defendLogItems[0]->revengePossible);
    ASSERT_EQ(home->duelLogItems.size(), 1u);
    EXPECT_EQ(home->duelLogItems[0]->gangTitle, "Eels");
    EXPECT_TRUE(home->duelLogItems[0]->pending);
    ASSERT_EQ(home->messageLogItems.size(), 2u);
    EXPECT_EQ(home->messageLogItems[0]->sender, "") << "only a player's message has a sender";
    EXPECT_EQ(home->messageLogItems[0]->senderId, 0);
    EXPECT_EQ(home->messageLogItems[0]->link, "L");
    EXPECT_EQ(home->messageLogItems[1]->sender, "Luca");
    EXPECT_EQ(home->messageLogItems[1]->senderId, 77);
}

TEST_F(HomeRecordTest, TheFirstRecordsTipsGoBehindThePackagedOnesOnlyOnce) {
    const std::vector<std::string> packaged = VillageScene::msgTips;
    ASSERT_FALSE(packaged.empty());
    requestHome(homeRecord());
    ASSERT_EQ(VillageScene::msgTips.size(), packaged.size() + 1);
    EXPECT_EQ(VillageScene::msgTips.back(), "from the record");
    EXPECT_TRUE(VillageScene::firstSceneIsLoaded);

    // A later record of the run leaves the list as it is.
    const std::vector<std::string> after = VillageScene::msgTips;
    home->setupHome();
    harness.stepSeconds(0.5);
    EXPECT_EQ(VillageScene::msgTips, after);
}

TEST_F(HomeRecordTest, ARunningBuildingJobIsRestoredOnItsBuilding) {
    const std::string jobs = R"([{"total_seconds": 600, "remaining_seconds": 420, "parent_structure": 1,
        "structure_id": 1, "unit_id": 0, "weapon_id": 0, "client_jid": 8, "op": "upgradeStatic",
        "params": {}, "id": "9001"},
        {"total_seconds": 60, "remaining_seconds": 30, "structure_id": 99, "client_jid": 9, "op": "upgradeStatic",
         "id": "9002"},
        {"total_seconds": 60, "remaining_seconds": 30, "structure_id": 0, "unit_id": 4, "client_jid": 10,
         "op": "buildUnitFinalize", "id": "9003"}])";
    eng::LogCapture log;
    requestHome(homeRecord(R"([{"type": "office", "id": 1, "level": 2, "loc_x": 20, "loc_y": 20}])", jobs));

    ASSERT_EQ(JobManager::jobs.size(), 1u) << "the job of a missing building and the unit job are skipped";
    Job* job = JobManager::jobs[0];
    Building* office = StructureManager::getOffice();
    ASSERT_NE(office, nullptr);
    EXPECT_EQ(job->target, office);
    EXPECT_EQ(job->parent, office);
    EXPECT_EQ(office->job, job);
    EXPECT_EQ(job->jid, 9001u);
    EXPECT_EQ(job->clientJid, 8);
    EXPECT_FLOAT_EQ(job->totalSeconds, 600);
    EXPECT_LE(job->remainingSeconds, 420);
    EXPECT_GT(job->remainingSeconds, 419);
    EXPECT_TRUE(log.contains("names building 99"));
}

TEST_F(HomeRecordTest, MembersOfTheWrongKindReadAsEmptyAndAreLogged) {
    const std::string record = R"({"success": true, "funds": "lots", "tips": 3, "levelAndRespect": [],
        "attacksLog": {"log": {}}, "structures": {"structures": "office"},
        "activeJobs": {"jobs": null}, "lastSendTroopRequestTime": "soon"})";
    eng::LogCapture log;
    requestHome(record);
    EXPECT_EQ(FundManager::funds, 0);
    EXPECT_TRUE(StructureManager::buildings.empty());
    EXPECT_TRUE(home->attackLogItems.empty());
    EXPECT_TRUE(log.contains("\"structures\".\"structures\" is not a list"));
    EXPECT_TRUE(log.contains("\"attacksLog\".\"log\" is not a list"));
    EXPECT_EQ(home->loadingCount, 22) << "a broken record still ends the loading";
}

TEST_F(HomeRecordTest, ThePagesAreSetUpFromTheRecord) {
    struct Call {
        ChatScopeFilter filter;
        SceneManager* world;
    };
    for (bool inGang : {false, true}) {
        SCOPED_TRACE(inGang ? "in a gang" : "no gang");
        TearDown();
        SetUp();
        UserManager::hasClan = inGang;
        std::vector<Call> chat;
        std::vector<SceneManager*> gangs;
        int wins = -1;
        std::string achievements;
        PageServices::ClanChatSetUp = [&](ChatScopeFilter filter, SceneManager* world) {
            chat.push_back({filter, world});
        };
        PageServices::ClansPageSetUp = [&](SceneManager* world) { gangs.push_back(world); };
        PageServices::AchievementSetTotalWinCount = [&](int n) { wins = n; };
        PageServices::AchievementSetUp = [&](const rapidjson::Value& value) {
            achievements = value.IsObject() && value.HasMember("a1") ? "a1" : "?";
        };
        requestHome(homeRecord());

        ASSERT_EQ(chat.size(), 1u);
        EXPECT_EQ(chat[0].filter, ChatScopeFilter::All);
        EXPECT_EQ(chat[0].world, home->sceneManager);
        EXPECT_EQ(gangs.size(), inGang ? 1u : 0u);
        EXPECT_EQ(wins, 6);
        EXPECT_EQ(achievements, "a1");

        home->cleanUp();
        ASSERT_EQ(chat.size(), 2u) << "the scene change detaches the chat page";
        EXPECT_EQ(chat[1].filter, ChatScopeFilter::None);
        EXPECT_EQ(chat[1].world, nullptr);
    }
}

}  // namespace
