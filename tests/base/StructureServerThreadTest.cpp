// Building, moving, upgrading, cancelling and gem-finishing through the real
// server link (libcurl worker, loopback HTTP) to the stand-in server, with
// the packaged table on both sides: after every action the server's account
// and the game's counters agree, and the ping reports what the game spent.
// The clock is manual and tied to the frame steps, so the game's job time and
// the server's are the same time.

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/Building.h"
#include "base/GemManager.h"
#include "base/Job.h"
#include "base/JobManager.h"
#include "base/OilManager.h"
#include "base/StructureManager.h"
#include "base/UserManager.h"
#include "core/Comm.h"
#include "core/EventManager.h"
#include "devserver/BaseRoutes.h"
#include "devserver/CoreRoutes.h"
#include "devserver/DevServer.h"
#include "devserver/GameRoutes.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/HttpClient.h"
#include "engine/MainThread.h"
#include "engine/Ref.h"
#include "host/DesktopHost.h"
#include "host/HostBridge.h"

namespace {

constexpr float kTick = 0.1f;
constexpr const char* kUser = "amir";

template <class T, class... Args>
eng::RefPtr<T> make(Args&&... args) {
    eng::RefPtr<T> handle(new T(std::forward<Args>(args)...));
    handle->release();
    return handle;
}

class StructureServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::MainThread::bindToCurrentThread();
        eng::Director::instance().reset();
        eng::MainThread::discardAll();
        eng::Clock::setManual(1'700'000'000);
        eng::Clock::tieToSteps(true);
        client().setTransport(nullptr);
        client().setTimeoutCap(10);
        client().setDeliveryDelaySteps(0);
        Comm::reset();
        Comm::connectTimeoutSeconds = 2;
        Comm::readTimeoutSeconds = 2;
        EventManager::clearAll();
        JobManager::reset();
        OilManager::reset();
        GemManager::reset();
        StructureManager::reset();
        UserManager::reset();
        desktop = std::make_shared<host::DesktopHost>();
        previousHost = host::setActiveBridge(desktop);

        devserver::installGameRoutes(server);
        ASSERT_TRUE(server.start());
        const auto urls = server.endpointUrls();
        ASSERT_EQ(Comm::setEndpoints(urls[0], urls[1], urls[2]), 3);
        Comm::token = devserver::issueSessionToken(server, kUser);
        Comm::username = kUser;

        EventManager::onConsistencyFailedListeners.push_back([this] { ++consistencyFailures; });
        JobManager::askConfirmation = [](SceneManager*, const std::string&, const std::string&,
                                         std::function<void()> onAccept) { onAccept(); };

        // The home as the server starts it, mirrored by the game as a home
        // record would set it up.
        devserver::BaseAccount start;
        {
            auto state = server.lockState();
            start = state.get<devserver::BaseBook>().account(kUser);
        }
        ASSERT_EQ(start.buildings.size(), 1u);
        office = make<Building>(nullptr, start.buildings[0].id, start.buildings[0].level,
                                std::string("office"), eng::Vec2(start.buildings[0].x, start.buildings[0].y));
        StructureManager::buildings.push_back(office.get());
        OilManager::oil = start.oil;
        OilManager::totalStorage = StructureManager::getLevelValue("office", 1, "oilStorage");
        GemManager::gems = start.gems;
    }

    void TearDown() override {
        client().shutdown();
        eng::MainThread::discardAll();
        server.stop();
        JobManager::reset();
        StructureManager::reset();
        UserManager::reset();
        OilManager::reset();
        GemManager::reset();
        EventManager::clearAll();
        Comm::reset();
        host::setActiveBridge(previousHost);
        kept.clear();
        office = nullptr;
        eng::AutoreleasePool::drain();
        eng::Clock::tieToSteps(false);
        eng::Clock::useSystem();
        eng::Director::instance().reset();
    }

    static eng::HttpClient& client() { return eng::HttpClient::shared(); }

    // One home-scene tick, then the wait for the transfer it started.
    void frame() {
        eng::Director::instance().step(kTick);
        Comm::tick(kTick);
        JobManager::tick(kTick);
        EXPECT_TRUE(client().waitUntilIdle(15)) << "a transfer outlived its time-outs";
    }
    void runUntil(const std::function<bool()>& done, int maxFrames = 60) {
        for (int i = 0; i < maxFrames && !done(); ++i) frame();
        ASSERT_TRUE(done()) << "not done after " << maxFrames << " frames";
    }
    void drainQueue() {
        runUntil([] {
            std::lock_guard<std::mutex> lock(Comm::requestQueueMutex);
            std::lock_guard<std::mutex> inUse(Comm::inUseMutex);
            return Comm::requestQueue.empty() && !Comm::inUse;
        });
        frame();
    }

    devserver::BaseAccount serverAccount() {
        auto state = server.lockState();
        return state.get<devserver::BaseBook>().account(kUser);
    }
    Building* newBuilding(const std::string& type, eng::Vec2 tile) {
        auto b = make<Building>(nullptr, -1, 0, type, tile);
        b->location = tile;
        kept.push_back(b);
        return b.get();
    }
    // The ping's amounts, read with a callback of our own.
    std::pair<int, int> pingFundAndOil() {
        std::pair<int, int> seen{-1, -1};
        bool done = false;
        Comm::get(Comm::kPingRequest, [&](rapidjson::Document* reply) {
            done = true;
            if (reply->HasMember("fund") && (*reply)["fund"].IsInt()) seen.first = (*reply)["fund"].GetInt();
            if (reply->HasMember("oil") && (*reply)["oil"].IsInt()) seen.second = (*reply)["oil"].GetInt();
        });
        runUntil([&] { return done; });
        return seen;
    }

    devserver::DevServer server;
    std::shared_ptr<host::DesktopHost> desktop;
    std::shared_ptr<host::HostBridge> previousHost;
    eng::RefPtr<Building> office;
    std::vector<eng::RefPtr<Building>> kept;
    int consistencyFailures = 0;
};

TEST_F(StructureServerTest, BuildMoveAndGemFinishStayInStep) {
    const int cost = StructureManager::getLevelValue("gasstation", 1, "cost");
    const int oilBefore = OilManager::oil;
    Building* station = newBuilding("gasstation", eng::Vec2(10, 12));
    ASSERT_TRUE(StructureManager::buildStructure(station));
    Job* job = station->job;
    ASSERT_NE(job, nullptr);

    // The game moves it before the server named it; the move waits.
    station->location = eng::Vec2(11, 12);
    station->updateLocation();
    EXPECT_TRUE(station->locationUpdatePending);

    runUntil([&] { return station->getId() > 0; });
    devserver::BaseAccount account = serverAccount();
    EXPECT_EQ(account.oil, oilBefore - cost);
    EXPECT_EQ(OilManager::oil, account.oil);
    const devserver::BaseBuilding* onServer = account.findBuilding(station->getId());
    ASSERT_NE(onServer, nullptr);
    EXPECT_EQ(onServer->type, "gasstation");
    EXPECT_EQ(onServer->level, 0);
    ASSERT_EQ(account.jobs.size(), 1u);
    EXPECT_EQ(job->jid, account.jobs[0].jid);

    station->tick(kTick);  // the held-back move goes out once the id is known
    drainQueue();
    EXPECT_FLOAT_EQ(serverAccount().findBuilding(station->getId())->x, 11);

    // The station's first level takes 60 s, and any rest up to three minutes
    // is priced at one gem.
    ASSERT_EQ(job->totalSeconds, 60);
    ASSERT_GT(job->remainingSeconds, 0);
    constexpr int kPrice = 1;
    const int gemsBefore = GemManager::gems;
    JobManager::finishJobUsingGem(station, false);
    drainQueue();
    EXPECT_EQ(station->level, 1);
    EXPECT_EQ(station->job, nullptr);
    account = serverAccount();
    EXPECT_EQ(account.findBuilding(station->getId())->level, 1);
    EXPECT_TRUE(account.jobs.empty());
    EXPECT_EQ(GemManager::gems, gemsBefore - kPrice);
    EXPECT_EQ(account.gems, GemManager::gems);

    EXPECT_EQ(pingFundAndOil().second, OilManager::oil) << "the ping does not undo the spending";
    EXPECT_EQ(consistencyFailures, 0);
}

TEST_F(StructureServerTest, UpgradeAndCancelRefundTheSameOnBothSides) {
    // A player with the experience the office's next level asks for, on
    // both sides: the server keeps its own count.
    UserManager::Level = 40;
    {
        auto state = server.lockState();
        state.get<devserver::BaseBook>().account(kUser).experience = 66900;
    }
    const int cost = StructureManager::getLevelValue("office", 2, "cost");
    ASSERT_LE(cost, OilManager::oil);
    ASSERT_TRUE(StructureManager::upgradeStructure(office.get()));
    Job* job = office->job;
    ASSERT_NE(job, nullptr);
    runUntil([&] { return job->jid != 0; });
    EXPECT_EQ(serverAccount().oil, OilManager::oil);

    // Half of the price comes back, within the storage, on both sides.
    JobManager::cancelJob(job, true);
    drainQueue();
    EXPECT_EQ(office->level, 1);
    const devserver::BaseAccount account = serverAccount();
    EXPECT_TRUE(account.jobs.empty());
    EXPECT_EQ(account.office()->level, 1);
    EXPECT_EQ(account.oil, OilManager::oil);

    const auto [fund, oil] = pingFundAndOil();
    EXPECT_EQ(oil, OilManager::oil);
    EXPECT_EQ(fund, devserver::BaseAccount::kStartMoney);
    EXPECT_EQ(consistencyFailures, 0);
}

TEST_F(StructureServerTest, AJobThatEndsOnItsOwnTimeEndsOnTheServerToo) {
    Building* road = newBuilding("road", eng::Vec2(16, 24));
    ASSERT_TRUE(StructureManager::buildStructure(road));
    runUntil([&] { return road->getId() > 0; });
    EXPECT_EQ(road->level, 1) << "a road takes no time";

    // The next building job is accepted by the server right after.
    Building* station = newBuilding("gasstation", eng::Vec2(10, 12));
    ASSERT_TRUE(StructureManager::buildStructure(station));
    runUntil([&] { return station->getId() > 0; });
    const int seconds = StructureManager::getLevelValue("gasstation", 1, "time");
    runUntil([&] { return station->level == 1; }, seconds * 10 + 20);

    // A further build is accepted as soon as the game allows it.
    Building* second = newBuilding("road", eng::Vec2(16, 26));
    ASSERT_TRUE(StructureManager::buildStructure(second));
    runUntil([&] { return second->getId() > 0; });
    const devserver::BaseAccount account = serverAccount();
    EXPECT_EQ(account.findBuilding(station->getId())->level, 1);
    EXPECT_EQ(account.oil, OilManager::oil);
    EXPECT_EQ(consistencyFailures, 0);
}

}  // namespace
