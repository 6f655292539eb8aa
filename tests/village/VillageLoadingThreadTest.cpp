// The home start with its real threads: the sixteen sprite sheets loading on
// the texture loader thread, one at a time and in their order, a sheet that
// fails still counting; and the home record of the stand-in server over the
// real HTTP client, including a building job that outlives the process.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/Building.h"
#include "base/BuildingFactory.h"
#include "base/FundManager.h"
#include "base/GemManager.h"
#include "base/Job.h"
#include "base/JobManager.h"
#include "base/OilManager.h"
#include "base/StructureManager.h"
#include "core/SceneManager.h"
#include "devserver/BaseRoutes.h"
#include "devserver/DevServer.h"
#include "devserver/GameRoutes.h"
#include "engine/HttpClient.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "village/support/LoopbackLink.h"
#include "village/support/VillageWorld.h"

namespace {

using villagetests::RecordingVillage;
using villagetests::VillageWorld;

// Runs the sheet chain with the real loader thread. The tests pump frame() until loadingCount
// reaches its target, and each loop has an upper bound, so a count that stops rising ends in a
// failed check and not in an endless loop.
class VillageSheetsTest : public VillageWorld {
protected:
    void TearDown() override {
        // The texture cache goes first, so the loader thread is no longer at work when the base
        // class takes the world apart.
        eng::TextureCache::shutdown();
        VillageWorld::TearDown();
    }

    // One frame that first lets the loader thread finish what it was given,
    // so each completion lands in a known step.
    void frame() {
        eng::TextureCache::waitUntilIdle();
        harness.stepFrames(1);
    }
};

TEST_F(VillageSheetsTest, TheSheetsLoadOneAtATimeInTheirOrderAndThenTheLogInStarts) {
    RecordingVillage* home = showHome();
    ASSERT_NE(home, nullptr);
    home->start(0);
    // The log-in step equals the number of sheets: the log-in is due once the count stands at 16.
    ASSERT_EQ(home->loginStep, 16);
    ASSERT_EQ(home->sheetPlists.size(), 16u);

    std::vector<int> seenCounts;
    for (int i = 0; i < 400 && home->loadingCount < 16; ++i) {
        EXPECT_LE(eng::TextureCache::pendingLoads(), 1u) << "never two sheets at once";
        // The count before the frame is also the index of the sheet about to finish: at 3, sheets
        // 0 to 2 are counted and sheetPlists[3] is next.
        const int before = home->loadingCount;
        frame();
        if (home->loadingCount == before) continue;
        seenCounts.push_back(home->loadingCount);
        // The sheet just counted has its frames; the next one has not.
        EXPECT_TRUE(eng::SpriteFrameCache::hasFrameList(home->sheetPlists[static_cast<std::size_t>(before)]));
        // At 16 there is no next sheet, and index 16 would lie past the end of the list.
        if (home->loadingCount < 16) {
            EXPECT_FALSE(eng::SpriteFrameCache::hasFrameList(
                home->sheetPlists[static_cast<std::size_t>(home->loadingCount)]));
        }
        // The label is written by the tick, so one is run by hand. The total of 22 is the sixteen
        // sheets plus six later steps.
        if (home->loadingCount == 1) {
            home->tick(0.1f);
            EXPECT_EQ(home->loadingLabel->string(), "1 / 22");
        }
    }
    ASSERT_EQ(seenCounts.size(), 16u) << "each sheet counts once, in its own step";
    EXPECT_EQ(seenCounts.back(), 16);
    EXPECT_TRUE(home->signIns.empty());

    // A tenth of a second brings one tick. It finds the count at the log-in step, starts the
    // log-in and counts that as step 17; with no stored name it is a sign-up.
    harness.stepSeconds(0.1);
    EXPECT_EQ(home->loadingCount, 17);
    EXPECT_EQ(home->signIns, std::vector<std::string>{"signup"});
    EXPECT_NE(eng::SpriteFrameCache::find("office-1.png"), nullptr);
    EXPECT_NE(eng::SpriteFrameCache::find("bg7.jpg"), nullptr);
    EXPECT_EQ(eng::MissingAssets::names(), std::vector<std::string>{});
}

TEST_F(VillageSheetsTest, ASheetThatFailsStillCountsAndTheNextOneLoads) {
    RecordingVillage* home = showHome();
    ASSERT_NE(home, nullptr);
    // The two lists run in parallel, image and plist at the same index. They are set by hand in
    // place of start(), which would fill in all sixteen.
    home->sheetImages = {"sheets/nowhere.png", "icons3/icons0.png"};
    home->sheetPlists = {"sheets/nowhere.plist", "icons3/icons0.plist"};
    home->loginStep = 2;
    home->loadTextures2(0);

    for (int i = 0; i < 100 && home->loadingCount < 2; ++i) frame();
    EXPECT_EQ(home->loadingCount, 2);
    // Two sheets plus the same six later steps.
    EXPECT_EQ(home->loadingTotal, 8);
    EXPECT_TRUE(eng::MissingAssets::contains("sheets/nowhere.png"));
    EXPECT_TRUE(eng::SpriteFrameCache::hasFrameList("icons3/icons0.plist"));
    harness.stepSeconds(0.1);
    EXPECT_EQ(home->signIns.size(), 1u) << "the failed sheet does not hold the log-in back";
}

// ---- Against the stand-in server --------------------------------------------------

class VillageServerTest : public VillageWorld {
protected:
    void SetUp() override {
        VillageWorld::SetUp();
        devserver::installGameRoutes(server);
        ASSERT_TRUE(server.start());
        connect();
    }
    void TearDown() override {
        // The server stops last, after the loader and the world that may still be talking to it.
        eng::TextureCache::shutdown();
        VillageWorld::TearDown();
        server.stop();
    }

    // What every start does: the real client and the server's endpoints.
    void connect() { villagetests::pointLinkAt(server); }

    // The next process on the same device: everything in memory goes, the
    // settings file, protected storage and the server stay.
    void nextProcess() {
        // The loader thread stops before the main thread's queue is discarded; the other way
        // round, a late completion of the old process could still be queued and run in the new
        // one.
        eng::TextureCache::shutdown();
        SceneLoader::releaseInstance();
        eng::MainThread::discardAll();
        eng::Director::instance().reset();
        eng::InputDispatcher::instance().reset();
        resetStatics();
        eng::Settings::shared().reloadDefault();
        SceneLoader::SetDefaultMasterScene(eng::Scene::create());
        connect();
    }

    // A home scene as start-up makes it, shown, and stepped until loaded.
    VillageScene* startHome() {
        // Cleared because a test may start two homes; a count left at 1 would end the wait below
        // before the first frame.
        homesReady = 0;
        eng::Scene* scene = VillageScene::createScene();
        SceneLoader::getInstance()->Start(scene);
        VillageScene* home = nullptr;
        for (eng::Node* child : scene->children())
            if (auto* layer = dynamic_cast<VillageScene*>(child)) home = layer;
        if (!home) return nullptr;
        // The listener is in place before any frame is stepped, so the completion can't slip past
        // it.
        EventManager::Listen(EventManager::SetupHomeComplete, [this](IArg*) { ++homesReady; });
        // The result is dropped: a home that never finished loading is returned all the same, so
        // callers must check homesReady.
        runUntil([&] { return homesReady > 0; });
        return home;
    }

    // Steps first and waits afterwards, so replies and sheets that arrive in the wait are there
    // for the next frame to handle.
    void frame() {
        harness.stepFrames(1);
        EXPECT_TRUE(eng::HttpClient::shared().waitUntilIdle(15)) << "a transfer outlived its time-outs";
        eng::TextureCache::waitUntilIdle();
    }

    // The condition is tested before each frame and once more at the end, so one met in the last
    // frame still counts, and one already true costs no frame.
    bool runUntil(const std::function<bool()>& done, int maxFrames = 900) {
        for (int i = 0; i < maxFrames && !done(); ++i) frame();
        return done();
    }

    devserver::DevServer server;
    int homesReady = 0;
};

TEST_F(VillageServerTest, TheServersHomeShowsTheOfficeAndTheResources) {
    VillageScene* home = startHome();
    ASSERT_NE(home, nullptr);
    ASSERT_EQ(homesReady, 1) << "the home never finished loading";

    EXPECT_EQ(FundManager::funds, devserver::BaseAccount::kStartMoney);
    EXPECT_EQ(OilManager::oil, devserver::BaseAccount::kStartOil);
    EXPECT_EQ(GemManager::gems, devserver::BaseAccount::kStartGems);
    Building* office = StructureManager::getOffice();
    ASSERT_NE(office, nullptr);
    EXPECT_EQ(office->level, 1);
    ASSERT_NE(office->getSprite(), nullptr);
    EXPECT_EQ(office->getSprite()->parent(), home);
    EXPECT_EQ(home->loadingLayer->parent(), nullptr);
    bool askedForHome = false;
    for (const auto& request : server.received())
        if (request.name == "UserManager.setupHome") askedForHome = !request.fault;
    EXPECT_TRUE(askedForHome);
}

TEST_F(VillageServerTest, ABuildingJobStartedInOneProcessRunsOnInTheNext) {
    VillageScene* home = startHome();
    ASSERT_NE(home, nullptr);
    ASSERT_EQ(homesReady, 1);

    rapidjson::Document record;
    // The id of -1 and level 0 describe a bank the server does not know yet; the wait below ends
    // when a positive id has replaced it.
    record.Parse(R"({"type": "bank", "id": -1, "level": 0, "loc_x": 10, "loc_y": 10})");
    Building* bank = BuildingFactory::newBuilding(home->sceneManager, record);
    ASSERT_NE(bank, nullptr);
    // The list takes its reference before the one from creation is given up, so the bank stays
    // alive for the calls that follow.
    home->ownBuildings.emplace_back(bank);
    bank->release();
    bank->attach();
    home->sceneManager->buildings.push_back(bank);
    ASSERT_TRUE(StructureManager::buildStructure(bank));
    // The size is tested before jobs[0] is read, since the list may still be empty in the first
    // frames.
    ASSERT_TRUE(
        runUntil([&] { return bank->id > 0 && JobManager::jobs.size() == 1 && JobManager::jobs[0]->jid; }));
    // Both numbers are copied because the bank and its job do not outlive nextProcess(); the
    // restored objects are found by number, not by pointer.
    const unsigned jid = JobManager::jobs[0]->jid;
    const int bankId = bank->id;

    nextProcess();
    home = startHome();
    ASSERT_NE(home, nullptr);
    ASSERT_EQ(homesReady, 1);

    Building* restored = StructureManager::getBuildingById(bankId);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->type, "bank");
    ASSERT_EQ(JobManager::jobs.size(), 1u);
    Job* job = JobManager::jobs[0];
    // The same jid shows that the old job runs on and that no new one was started in its place.
    EXPECT_EQ(job->jid, jid);
    EXPECT_EQ(job->target, restored);
    EXPECT_EQ(restored->job, job);
    EXPECT_GT(job->remainingSeconds, 0);
    EXPECT_LE(job->remainingSeconds, job->totalSeconds);
}

}  // namespace
