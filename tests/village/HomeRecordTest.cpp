// The home set-up the log-in reaches: the home request and the loading step it
// counts, and the reader of the home record over the scripted server link:
// resources, buildings on the map, log rows, tips, running building jobs, the
// page hooks, the last three loading steps, and a record that is refused.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/Building.h"
#include "base/BuildingFactory.h"
#include "base/FundManager.h"
#include "base/GemManager.h"
#include "base/Hospital.h"
#include "base/Job.h"
#include "base/JobManager.h"
#include "base/Office.h"
#include "base/OilManager.h"
#include "base/StructureManager.h"
#include "base/Unit.h"
#include "base/UnitFactory.h"
#include "base/UnitManager.h"
#include "base/UserManager.h"
#include "base/Weapon.h"
#include "base/WeaponManager.h"
#include "core/InfoLayer.h"
#include "core/ModalLayer.h"
#include "core/SceneManager.h"
#include "engine/Log.h"
#include "engine/MissingAssets.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiInjection.h"
#include "village/HomePlacement.h"
#include "village/support/RunningHome.h"
#include "village/support/VillageWorld.h"

namespace {

using Answer = eng::HttpScriptedTransport::Answer;
using villagetests::homeRecord;
using villagetests::RecordingVillage;
using villagetests::VillageWorld;

// The transport matches this against the start of a request body to pick its scripted answer, and
// the first test below compares it with the queued request as a whole.
constexpr const char* kSetupHome = "ns=UserManager&m=setupHome";

// The mid-game base of tests/village/fixtures: 13 buildings, 4 weapons, 5
// unit records (one of level 0, one that makes no unit), two healing queues
// (one naming a bank) and a running job of every kind.
std::string midGameHome() {
    // The fixture is located from the path of this source, not from a path written out here. If
    // the file can't be opened the result is an empty text, which shows up later as a refused
    // record and not as an error at this point.
    const std::string here = __FILE__;
    std::ifstream in(here.substr(0, here.rfind('/')) + "/fixtures/mid_game_home.json");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Starts each test with a home scene already shown over the scripted link. A test then calls
// requestHome with a record, or walks the same steps itself when it has to act between them. The
// loading count tells how far the scene came: 19 once the request is queued, 22 once a record has
// been accepted.
class HomeRecordTest : public VillageWorld {
protected:
    void SetUp() override {
        // The base builds the world that the sheets, the scene and the listener below rely on, so
        // it has to run first.
        VillageWorld::SetUp();
        // The sheets the buildings draw from, read at once: the loading order
        // is the thread tests' business.
        for (const VillageScene::Sheet& sheet : VillageScene::spriteSheets())
            ASSERT_TRUE(eng::SpriteFrameCache::addFrameList(sheet.frameList)) << sheet.frameList;
        home = showHome();
        ASSERT_NE(home, nullptr);
        harness.stepSeconds(2.5);
        // Listens from before the request, so that a completion raised too early is counted as
        // well and not missed.
        EventManager::Listen(EventManager::SetupHomeComplete, [this](IArg*) { ++homeComplete; });
    }

    // The start up to the home request: sheets, log-in step, log-in reply
    // (world built), then setupHome with the record the server answers.
    void requestHome(const std::string& recordText) {
        // The answer is scripted before setupHome queues the request, so it is ready whenever a
        // later tick sends it.
        transport->whenBodyStartsWith(kSetupHome, Answer::deliver(200, recordText));
        loadSheets(home);
        home->tick(0.1f);
        home->loadingPartFinished();
        home->initHome();
        home->setupHome();
        // Pins the starting value that the wait below depends on: it looks for a count other than
        // 19, so a different start would end it before the record was read.
        ASSERT_EQ(home->loadingCount, 19) << "counted when queued";
        // Until the reader has run, and not a tick longer.
        harness.stepUntil([this] { return home->loadingCount != 19 || SceneLoader::isSwitching(); }, 1.0);
    }

    // A plain pointer to the scene that showHome returned; SetUp fetches a new one each time it
    // runs.
    RecordingVillage* home = nullptr;
    // Nothing here sets this back to zero, so it goes on counting when a test calls SetUp again in
    // a loop.
    int homeComplete = 0;
};

// Walks the start by hand and never steps the harness after setupHome. requestHome would run on
// until the answer was read, and the request could no longer be found waiting in the queue.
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

    // The one building has to be known in several places as the same object: the manager's list,
    // the scene's own list that holds it, the world's list and the grid cell under it. A copy in
    // one of them would fail the pointer comparisons.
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
    // The picture name carries the building's level, so level 2 from the record has to reach the
    // sprite too.
    EXPECT_EQ(office->getSprite()->pictureName(), "office-2.png");
    // The time of the last troop request is a field of Office, not of Building, so the check also
    // proves that the factory made the right class.
    auto* asOffice = dynamic_cast<Office*>(office);
    ASSERT_NE(asOffice, nullptr);
    EXPECT_EQ(asOffice->lastRequestTime, 1699999000);
    for (const std::string& picture : VillageScene::extraTextures())
        EXPECT_NE(eng::TextureCache::find(picture), nullptr) << picture;
    EXPECT_TRUE(home->pendingTextures.empty());

    // The three remaining loading steps are counted together with the reading: 19 + 3 = 22.
    EXPECT_EQ(home->loadingCount, 22);
    // The completion event is not raised while the record is being read but on a tick after it.
    // The count is therefore still 0 here and 1 after another 0.1 seconds.
    EXPECT_EQ(homeComplete, 0);
    harness.stepSeconds(0.1);
    EXPECT_EQ(homeComplete, 1);
    EXPECT_EQ(home->loadingLayer->parent(), nullptr);
    // An empty list means that no picture was looked for in vain during the whole loading.
    EXPECT_EQ(eng::MissingAssets::names(), std::vector<std::string>{});
}

TEST_F(HomeRecordTest, ARefusedRecordTakesTheConsistencyPathInsteadOfWaitingForEver) {
    // Success has to be present and a real boolean true. Each record also offers 5 in funds, so
    // the 0 expected below shows that a refused record is dropped before its resources are
    // applied.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"success false", R"({"success": false, "funds": {"funds": 5}})"},
        {"no success member", R"({"funds": {"funds": 5}})"},
        {"success as a text", R"({"success": "true", "funds": {"funds": 5}})"},
    };
    for (const auto& [name, record] : cases) {
        SCOPED_TRACE(name);
        // The framework has already run SetUp once and will run TearDown once more at the end.
        // Tearing down first keeps the calls paired while giving every case a fresh world.
        TearDown();
        SetUp();
        requestHome(record);
        EXPECT_EQ(FundManager::funds, 0);
        EXPECT_TRUE(StructureManager::buildings.empty());
        EXPECT_EQ(ErrorScene::message, Lang::getString("consistency_failed"));
        EXPECT_NE(errorSceneUnderWay(), nullptr);
        // The count stays where the request left it, so the scene never passes for loaded and the
        // completion event is not raised.
        EXPECT_EQ(home->loadingCount, 19);
        EXPECT_EQ(homeComplete, 0);
    }
}

// Six of the rows matter by their "new" flag: three attacks and the system message are unread, the
// defence and the duel are not. The second message is read as well, which leaves 3 + 1 = 4
// notices.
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
    // The steps of requestHome are spelt out because the listener has to be registered between
    // initHome and setupHome, which that helper leaves no room for.
    loadSheets(home);
    home->tick(0.1f);
    home->loadingPartFinished();
    home->initHome();
    EventManager::Listen(EventManager::AddNewMessage, [&](IArg*) { ++notices; });
    home->setupHome();
    harness.stepSeconds(0.5);

    EXPECT_EQ(notices, 4);
    // One unread row is enough to set the flag of its log, while a log with only read rows leaves
    // its flag down, even though the rows themselves are still listed.
    EXPECT_TRUE(home->newAttackLog);
    EXPECT_FALSE(home->newDefendLog);
    EXPECT_FALSE(home->newDuelLog);
    EXPECT_TRUE(home->newMessageLog);

    ASSERT_EQ(home->attackLogItems.size(), 3u);
    const AttackLogItem& attack = *home->attackLogItems[0];
    EXPECT_EQ(attack.logId, 11);
    EXPECT_EQ(attack.enemy, "Vito");
    // The time has to survive the second copy too, from the record into the log item, without
    // being cut to 32 bits.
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
    // This has to be a copy, since the static list itself grows when the record's tips are added
    // and the old size is needed for the comparison.
    const std::vector<std::string> packaged = VillageScene::msgTips;
    ASSERT_FALSE(packaged.empty());
    requestHome(homeRecord());
    ASSERT_EQ(VillageScene::msgTips.size(), packaged.size() + 1);
    EXPECT_EQ(VillageScene::msgTips.back(), "from the record");
    // The flag is set by the first record. It is static and so outlasts the scene, as does the
    // list of tips.
    EXPECT_TRUE(VillageScene::firstSceneIsLoaded);

    // A later record of the run leaves the list as it is.
    const std::vector<std::string> after = VillageScene::msgTips;
    // The scripted answer offers the same tip a second time. Adding it again would make the list
    // longer with every visit to the home.
    home->setupHome();
    harness.stepSeconds(0.5);
    EXPECT_EQ(VillageScene::msgTips, after);
}

// The first job names structure 1, which is the office. The second names structure 99, which the
// record lacks, and the third names unit 4 although there are no units. One job out of three is
// left.
TEST_F(HomeRecordTest, ARunningBuildingJobIsRestoredOnItsBuilding) {
    const std::string jobs = R"([{"total_seconds": 600, "remaining_seconds": 420, "parent_structure": 1,
        "structure_id": 1, "unit_id": 0, "weapon_id": 0, "client_jid": 8, "op": "upgradeStatic",
        "params": {}, "id": "9001"},
        {"total_seconds": 60, "remaining_seconds": 30, "structure_id": 99, "client_jid": 9, "op": "upgradeStatic",
         "id": "9002"},
        {"total_seconds": 60, "remaining_seconds": 30, "structure_id": 0, "unit_id": 4, "client_jid": 10,
         "op": "buildUnitFinalize", "id": "9003"}])";
    eng::LogCapture log;
    // homeRecord takes the buildings first and the jobs second, both as JSON lists in text form;
    // other tests pass the log sections as a third argument.
    requestHome(homeRecord(R"([{"type": "office", "id": 1, "level": 2, "loc_x": 20, "loc_y": 20}])", jobs));

    ASSERT_EQ(JobManager::jobs.size(), 1u) << "the job of a missing building and the unit job are skipped";
    Job* job = JobManager::jobs[0];
    Building* office = StructureManager::getOffice();
    ASSERT_NE(office, nullptr);
    // Target and parent are the same building here because the job gives 1 for both structure_id
    // and parent_structure.
    EXPECT_EQ(job->target, office);
    EXPECT_EQ(job->parent, office);
    EXPECT_EQ(office->job, job);
    // The server's id arrives as the text "9001" and is kept as a number, apart from the client's
    // own id 8.
    EXPECT_EQ(job->jid, 9001u);
    EXPECT_EQ(job->clientJid, 8);
    EXPECT_FLOAT_EQ(job->totalSeconds, 600);
    // Ticks between the reading and this check may already have used up a little of the 420
    // seconds, so a range is tested. The total of 600 doesn't run down and is compared directly.
    EXPECT_LE(job->remainingSeconds, 420);
    EXPECT_GT(job->remainingSeconds, 419);
    EXPECT_TRUE(log.contains("server id 9002) names an object that is not there"));
}

// Here success is true, so the record is accepted and only its bad members are lost. That
// separates it from the refused records above, which never get past 19.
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
    // Keeps the arguments of each call to the chat hook in order, since the hook is called once
    // for the set-up and once more when the scene is cleaned up.
    struct Call {
        ChatScopeFilter filter;
        SceneManager* world;
    };
    for (bool inGang : {false, true}) {
        SCOPED_TRACE(inGang ? "in a gang" : "no gang");
        TearDown();
        SetUp();
        // Set after SetUp and before the request, because the choice to set up the gang page is
        // made while the record is being handled.
        UserManager::hasClan = inGang;
        std::vector<Call> chat;
        std::vector<SceneManager*> gangs;
        // Starts at -1, so a hook that was never called can't be taken for a count of zero wins.
        int wins = -1;
        std::string achievements;
        PageServices::ClanChatSetUp = [&](ChatScopeFilter filter, SceneManager* world) {
            chat.push_back({filter, world});
        };
        PageServices::ClansPageSetUp = [&](SceneManager* world) { gangs.push_back(world); };
        PageServices::AchievementSetTotalWinCount = [&](int n) { wins = n; };
        PageServices::AchievementSetUp = [&](const rapidjson::Value& value) {
            // IsObject is asked first because HasMember may only be used on an object. The "?"
            // tells a call with the wrong value from no call at all, which leaves the text empty.
            achievements = value.IsObject() && value.HasMember("a1") ? "a1" : "?";
        };
        requestHome(homeRecord());

        ASSERT_EQ(chat.size(), 1u);
        EXPECT_EQ(chat[0].filter, ChatScopeFilter::All);
        EXPECT_EQ(chat[0].world, home->sceneManager);
        EXPECT_EQ(gangs.size(), inGang ? 1u : 0u);
        EXPECT_EQ(wins, 6);
        EXPECT_EQ(achievements, "a1");

        // Cleaning up calls the same chat hook again with no filter and a null world, so that the
        // page doesn't keep a pointer to a world that is going away.
        home->cleanUp();
        ASSERT_EQ(chat.size(), 2u) << "the scene change detaches the chat page";
        EXPECT_EQ(chat[1].filter, ChatScopeFilter::None);
        EXPECT_EQ(chat[1].world, nullptr);
    }
}

// ---- A mid-game base ------------------------------------------------------------

TEST_F(HomeRecordTest, AMidGameBaseBuildsTheWorldItDescribes) {
    // The log is captured from before the request, as the skipped healing queue is reported while
    // the record is read and checked much further down.
    eng::LogCapture log;
    requestHome(midGameHome());
    ASSERT_EQ(home->loadingCount, 22);

    EXPECT_EQ(FundManager::funds, 12500);
    EXPECT_EQ(OilManager::oil, 8300);
    EXPECT_EQ(GemManager::gems, 140);

    std::map<std::string, int> byType;
    for (Building* building : StructureManager::buildings) ++byType[building->type];
    // Comparing the whole map catches surplus types as well as missing ones. The counts add up to
    // the 13 buildings expected in the scene and in the world below.
    EXPECT_EQ(byType, (std::map<std::string, int>{{"bank", 2},
                                                  {"gym", 1},
                                                  {"hospital", 1},
                                                  {"office", 1},
                                                  {"oil_storage", 1},
                                                  {"road", 3},
                                                  {"tree1", 1},
                                                  {"tree2", 1},
                                                  {"turret", 1},
                                                  {"weaponry", 1}}));
    EXPECT_EQ(home->ownBuildings.size(), 13u);
    EXPECT_EQ(home->sceneManager->buildings.size(), 13u);
    Building* bank = StructureManager::getBuildingById(3);
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(bank->level, 2);
    EXPECT_EQ(bank->getLocation(), eng::Vec2(10, 4));
    // The bank stands at (10, 4) and this cell lies one tile further in both directions. Finding
    // the bank here shows that it is entered in more than its origin tile.
    const SceneManager::Cell& cell = home->sceneManager->grid[11][5];
    EXPECT_NE(std::find(cell.begin(), cell.end(), bank), cell.end()) << "the bank covers its footprint";
    Building* office = StructureManager::getOffice();
    ASSERT_NE(office, nullptr);
    EXPECT_EQ(office->level, 4);
    EXPECT_TRUE(office->active) << "a road touches the office";
    EXPECT_FALSE(StructureManager::getBuildingById(2)->active) << "no road reaches the first bank";
    EXPECT_EQ(static_cast<Office*>(office)->lastRequestTime, 1699990000);

    // Four soldiers and the recruit of level 0; the stealing suit makes none.
    ASSERT_EQ(UnitManager::units.size(), 4u);
    EXPECT_EQ(home->ownUnits.size(), 4u);
    Unit* tony = UnitManager::getUnitById(61);
    ASSERT_NE(tony, nullptr);
    EXPECT_EQ(tony->level, 3);
    EXPECT_FLOAT_EQ(tony->currentHealth, 40);
    Unit* recruit = UnitManager::getUnitById(64);
    ASSERT_NE(recruit, nullptr);
    EXPECT_FALSE(home->sceneManager->units.contains(recruit)) << "a unit of level 0 stays off the map";
    // A recruit without a sprite and one whose sprite hangs nowhere are both accepted; what must
    // not happen is that its sprite is attached to a parent.
    EXPECT_EQ(recruit->getSprite() ? recruit->getSprite()->parent() : nullptr, nullptr);
    for (int id : {61, 62, 63}) {
        Unit* soldier = UnitManager::getUnitById(id);
        ASSERT_NE(soldier, nullptr) << id;
        EXPECT_TRUE(soldier->isSoldier()) << id;
        EXPECT_TRUE(home->sceneManager->units.contains(soldier)) << id;
        EXPECT_EQ(soldier->GetTeamId(), 0);
        EXPECT_FALSE(soldier->walking) << "stopped where it was put";
    }

    // The soldiers carry the weapons their records name; one naming none
    // gets a pistol of its own, outside the player's list.
    ASSERT_EQ(WeaponManager::weapons.size(), 4u);
    EXPECT_EQ(home->ownWeapons.size(), 4u);
    ASSERT_NE(tony->getWeapon(), nullptr);
    // The pointer is compared, not the type, so the soldier must hold the very object in the
    // player's list and not a second weapon made from the same record.
    EXPECT_EQ(tony->getWeapon(), WeaponManager::getWeaponById(51));
    EXPECT_EQ(UnitManager::getUnitById(62)->getWeapon(), WeaponManager::getWeaponById(52));
    Weapon* sals = UnitManager::getUnitById(63)->getWeapon();
    ASSERT_NE(sals, nullptr);
    EXPECT_EQ(sals->type, "pistol");
    EXPECT_EQ(std::find(WeaponManager::weapons.begin(), WeaponManager::weapons.end(), sals),
              WeaponManager::weapons.end());

    // The hospital queues the units it names that exist; the queue naming a
    // bank is skipped.
    auto* hospital = dynamic_cast<Hospital*>(StructureManager::getBuildingById(5));
    ASSERT_NE(hospital, nullptr);
    // The order of the queue counts too, because the unit at its head is the one whose healing
    // runs.
    EXPECT_EQ(hospital->queue, (std::vector<Unit*>{tony, UnitManager::getUnitById(62)}));
    ASSERT_NE(hospital->job, nullptr) << "the first queued unit is being healed";
    EXPECT_EQ(hospital->job->target, tony);
    // The tolerance of one second covers the ticks that pass before the check.
    EXPECT_NEAR(hospital->job->remainingSeconds, 50, 1) << "the server's time left, not a fresh healing";
    EXPECT_TRUE(log.contains("names building 2, which is no hospital here; skipped"));

    // The healing, the building upgrade, the hire, the unit upgrade and the
    // weapon build run.
    ASSERT_EQ(JobManager::jobs.size(), 5u);
    // The jobs are looked up by server id, so the checks below don't depend on the order in which
    // they were restored.
    std::map<std::string, Job*> byServerId;
    for (Job* job : JobManager::jobs) byServerId[std::to_string(job->jid)] = job;
    // The count is asserted before the lookup because operator[] on a map adds a null entry for an
    // id that is absent, and using that pointer would crash.
    ASSERT_EQ(byServerId.count("7001"), 1u);
    EXPECT_EQ(byServerId["7001"]->target, bank);
    EXPECT_EQ(bank->job, byServerId["7001"]);
    EXPECT_NEAR(byServerId["7001"]->remainingSeconds, 5400, 1);
    EXPECT_FLOAT_EQ(byServerId["7001"]->totalSeconds, 7200);
    Building* gym = StructureManager::getGym();
    for (const char* id : {"7002", "7003"}) {
        ASSERT_EQ(byServerId.count(id), 1u) << id;
        EXPECT_EQ(byServerId[id]->parent, gym) << id;
    }
    EXPECT_EQ(byServerId["7002"]->target, recruit);
    EXPECT_EQ(recruit->job, byServerId["7002"]);
    EXPECT_NEAR(byServerId["7003"]->remainingSeconds, 600, 1);
    // Both unit jobs have the gym as parent, but a building has a single job pointer. 7002 is
    // restored first and 7003 then takes its place, while 7002 can still be reached through the
    // recruit.
    EXPECT_EQ(gym->job, byServerId["7003"]) << "the hosting building holds the last unit job";
    ASSERT_EQ(byServerId.count("7004"), 1u);
    EXPECT_EQ(byServerId["7004"]->target, WeaponManager::getWeaponById(54));
    EXPECT_EQ(byServerId["7004"]->parent, StructureManager::getWeaponry());
    EXPECT_NEAR(byServerId["7004"]->remainingSeconds, 120, 1);

    // Soldiers wander off on their own once the home runs.
    const eng::Vec2 start = tony->getLocation();
    // Waits for the first change of place and gives up after 30 seconds, as the moment a soldier
    // sets off isn't fixed.
    ASSERT_TRUE(harness.stepUntil([&] { return tony->getLocation() != start; }, 30));
}

TEST_F(HomeRecordTest, ThirtyTownsfolkWalkTheHomeOnFreeTilesOutsideThePlayersUnits) {
    requestHome(midGameHome());
    std::map<std::string, int> byKind;
    for (Unit* unit : home->sceneManager->units) {
        // A unit that the manager finds under its own id belongs to the player and is passed over.
        // The id 0 is excluded from that, so a unit carrying it is counted here in any case.
        if (UnitManager::getUnitById(unit->getId()) == unit && unit->getId() != 0) continue;
        ++byKind[unit->type];
        EXPECT_FALSE(home->sceneManager->doesCollide(unit, unit->getLocation())) << unit->type;
        EXPECT_EQ(std::find(UnitManager::units.begin(), UnitManager::units.end(), unit),
                  UnitManager::units.end());
    }
    // The four kinds add up to the thirty of the test's name: 13 + 7 + 8 + 2.
    EXPECT_EQ(byKind, (std::map<std::string, int>{
                          {"citizen", 13}, {"journalist", 7}, {"journalist2", 8}, {"policeman", 2}}));
}

// The managers' lists are static and would carry over into the next scene if they were not
// emptied. They give up their pointers only; the objects live on in the scene's own lists.
TEST_F(HomeRecordTest, CleanUpForgetsTheBuildingsUnitsAndJobs) {
    requestHome(midGameHome());
    ASSERT_FALSE(StructureManager::buildings.empty());
    ASSERT_FALSE(UnitManager::units.empty());
    ASSERT_FALSE(WeaponManager::weapons.empty());
    home->cleanUp();
    EXPECT_TRUE(StructureManager::buildings.empty());
    EXPECT_TRUE(UnitManager::units.empty());
    EXPECT_TRUE(WeaponManager::weapons.empty());
    EXPECT_TRUE(JobManager::jobs.empty());
    EXPECT_EQ(home->ownUnits.size(), 4u) << "the scene still owns the objects";
}

TEST_F(HomeRecordTest, ATableTextThatDoesNotParseLeavesThePackagedTable) {
    std::string record = midGameHome();
    // Inserts both members right after the first brace of the fixture. The units table is a proper
    // JSON text whose content is broken, so the record itself still parses and the failure comes
    // when the table is read. The structures table is a number and is turned down earlier, for its
    // kind.
    record.insert(record.find('{') + 1, R"("unitsInfo": "{\"male\": [broken", "structuresInfo": 12,)");
    eng::LogCapture log;
    requestHome(record);
    EXPECT_TRUE(log.contains("\"unitsInfo\" does not parse; the packaged table is used"));
    // The bad text must not have replaced or emptied the table in use, which still has to be an
    // object with its entries.
    EXPECT_TRUE(UnitManager::unitsInfo.IsObject());
    EXPECT_TRUE(UnitManager::unitsInfo.HasMember("male")) << "the packaged units table";
    EXPECT_TRUE(log.contains("\"structuresInfo\" is not a text"));
    EXPECT_EQ(home->loadingCount, 22);
}

TEST_F(HomeRecordTest, AnUnreadDefenceOpensTheWarningWhoseButtonShowsTheDefendLog) {
    // The other three logs are given as empty lists, so the unread defence is the only row that
    // can open a window.
    const std::string logs = R"("attacksLog": {"log": []}, "duels": {"duels": []}, "messages": {"log": []},
        "defendsLog": {"log": [{"new": true, "logId": 21, "enemy": "Vito"}]})";
    std::vector<int> tabs;
    EventManager::Listen(EventManager::ShowDefendLogPage, [&](IArg* arg) {
        // The page number travels in an Int1Arg. An event raised with another kind of argument
        // would add nothing here and fail the final comparison.
        if (auto* tab = dynamic_cast<Int1Arg*>(arg)) tabs.push_back(tab->value);
    });
    requestHome(homeRecord("[]", "[]", logs));
    ASSERT_TRUE(home->newDefendLog);
    ModalLayer* window = nullptr;
    // Goes through all the children and keeps the last modal window found, as the popup layer may
    // hold nodes of other kinds.
    for (eng::Node* child : home->sceneManager->getPopupLayer()->children())
        if (auto* open = dynamic_cast<ModalLayer*>(child)) window = open;
    ASSERT_NE(window, nullptr);
    auto* button = dynamic_cast<eng::ui::Button*>(window->childByName("vButton"));
    ASSERT_NE(button, nullptr);
    harness.stepSeconds(2);
    ASSERT_TRUE(eng::ui::tapWidget(button));
    harness.stepSeconds(1);
    // Comparing the whole list checks the tab number and also that one tap raised the event once.
    EXPECT_EQ(tabs, std::vector<int>{1});
}

TEST_F(HomeRecordTest, AnOfficePastLevelTwoAsksForTheRatePromptUnlessVoted) {
    // Each case gives the office level, whether the player has voted, and how often the event is
    // expected. Level 3 without a vote raises it once; level 2 is too low, and at level 3 a vote
    // already given suppresses it.
    const std::vector<std::tuple<int, bool, int>> cases = {{3, false, 1}, {2, false, 0}, {3, true, 0}};
    for (const auto& [level, voted, raised] : cases) {
        SCOPED_TRACE("office level " + std::to_string(level) + (voted ? ", voted" : ""));
        TearDown();
        SetUp();
        // Written after SetUp and before the request, because the stored vote has to be in place
        // when the record is handled.
        eng::Settings::shared().setBool("Rate_Vote", voted);
        int seen = 0;
        EventManager::Listen(EventManager::BuildingUpgradeComplete, [&](IArg* arg) {
            auto* object = dynamic_cast<IGameObjectArg*>(arg);
            // Other buildings may raise the same event, so only one that carries the office is
            // counted. The cast gives null for an argument of another type, which is checked
            // before use.
            if (object && object->obj == StructureManager::getOffice()) ++seen;
        });
        requestHome(homeRecord(R"([{"type": "office", "id": 1, "level": )" + std::to_string(level) +
                               R"(, "loc_x": 20, "loc_y": 20}])"));
        EXPECT_EQ(seen, raised);
    }
}

// ---- Placing people --------------------------------------------------------------

TEST_F(HomeRecordTest, PlacementOnAFullMapEndsInsteadOfDrawingForEver) {
    // Only the world is needed, so no record is requested and the map is still empty when the
    // trees are planted.
    home->initHome();
    SceneManager* world = home->sceneManager;
    // Trees of 2 x 2 over the whole map but the corner tiles (40, 40) to
    // (41, 41).
    rapidjson::Document tree;
    tree.Parse(R"({"type": "tree1", "level": 1})");
    std::vector<eng::RefPtr<Building>> trees;
    // Steps of two match the footprint of a tree, so neighbours touch without overlapping and
    // leave no gaps. Skipping the one at (40, 40) frees exactly four tiles.
    for (int x = 0; x < SceneManager::kGridSize; x += 2)
        for (int y = 0; y < SceneManager::kGridSize; y += 2) {
            if (x == 40 && y == 40) continue;
            eng::RefPtr<Building> placed(BuildingFactory::newBuilding(world, tree));
            // The factory hands over a reference of its own. Once the RefPtr holds one, that first
            // reference is given up and the RefPtr alone decides how long the tree lives.
            placed->release();
            placed->setLocation(eng::Vec2(static_cast<float>(x), static_cast<float>(y)));
            // Every tree has to be accepted, since a refused one would leave a hole and the
            // placement could then succeed outside the corner.
            ASSERT_TRUE(world->put(placed.get(), placed->getLocation(), 0, true));
            trees.push_back(placed);
        }
    rapidjson::Document citizen;
    citizen.Parse(R"({"type": "citizen", "id": 0, "level": 1})");
    eng::RefPtr<Unit> person(UnitFactory::newUnit(world, citizen));
    person->release();
    // A fixed seed makes the draws the same in each run, so a failure here can be repeated.
    eng::RandomEngine random(11, eng::RandomUse::Cosmetic);

    ASSERT_TRUE(HomePlacement::placeAtRandom(world, person.get(), random));
    const eng::Vec2 spot = person->getLocation();
    // Lower bounds are enough: the tiles beyond 41 are covered by trees, so a spot at or past 40
    // on both axes can only be in the free corner.
    EXPECT_GE(spot.x, 40);
    EXPECT_GE(spot.y, 40);

    // The last free tiles taken too: no tile, and no endless drawing.
    eng::RefPtr<Building> last(BuildingFactory::newBuilding(world, tree));
    last->release();
    last->setLocation(eng::Vec2(40, 40));
    ASSERT_TRUE(world->put(last.get(), last->getLocation(), 0, true));
    // With no tile left the call has to return false. An implementation that drew until it hit a
    // free tile would hang the test at this point.
    EXPECT_FALSE(HomePlacement::placeAtRandom(world, person.get(), random));
    // The buildings are taken off the world while the RefPtrs still hold them, so the world is not
    // left with pointers to destroyed trees.
    for (auto& placed : trees) world->remove(placed.get());
    world->remove(last.get());
}

// ---- Gang and chat ---------------------------------------------------------------

TEST_F(HomeRecordTest, JoiningAndLeavingAGangShowTheGangOnTheHudAndTheChatButtonOpensTheChat) {
    int chatOpened = 0;
    PageServices::ClanChatDisplay = [&] { ++chatOpened; };
    requestHome(homeRecord());
    SceneManager* world = home->sceneManager;
    ASSERT_NE(world->gangLabel, nullptr);
    eng::Node* nameBack = world->getInfoLayer()->childByName("nameBack");
    ASSERT_NE(nameBack, nullptr);

    // The title is stored before the event is raised, because JoinClan is sent without an argument
    // and the label has to take its text from UserManager.
    UserManager::_clanTitle = "Eels";
    EventManager::Raise(EventManager::JoinClan);
    EXPECT_EQ(world->gangLabel->string(), "Eels");
    EXPECT_TRUE(nameBack->isVisible());
    // The stored title is still "Eels" at this point. The label is emptied because of the event
    // itself, not because the title has changed.
    EventManager::Raise(EventManager::LeaveClan);
    EXPECT_EQ(world->gangLabel->string(), "");
    EXPECT_FALSE(nameBack->isVisible());

    ASSERT_NE(home->chatButton, nullptr);
    harness.stepSeconds(2);
    ASSERT_TRUE(eng::ui::tapWidget(home->chatButton));
    // The counter starts at 0 and the hook adds one per call, so a single tap has to reach the
    // chat page exactly once.
    EXPECT_EQ(chatOpened, 1);
}

}  // namespace
