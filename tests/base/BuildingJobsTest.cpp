// Buildings through their jobs: a building placed from the shop, built by the
// rules, completed by the job tick, or cancelled; hosts of restored jobs. The
// jobs and rules are the economy's; these tests check the buildings' side.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/BuildingFactory.h"
#include "base/Job.h"
#include "base/JobManager.h"
#include "base/Office.h"
#include "base/OilManager.h"
#include "base/StructureManager.h"
#include "base/Weaponry.h"
#include "core/Comm.h"
#include "core/EventManager.h"
#include "core/IArg.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "host/DesktopHost.h"
#include "host/HostBridge.h"
#include "support/BuildingWorld.h"

namespace {

using eng::Vec2;

// Fixture in which an office of level 2 with id 1 stands at (2, 2) and the player holds 5000 oil
// of 10000. Job time passes here when a test ticks JobManager, so building times are run through
// without waiting.
class BuildingJobsTest : public buildingtests::BuildingWorld {
protected:
    void SetUp() override {
        BuildingWorld::SetUp();
        desktop = std::make_shared<host::DesktopHost>();
        // The bridge that was active before is kept so that TearDown can put it back; without
        // that, tests run later would work with this fixture's host.
        previousHost = host::setActiveBridge(desktop);
        office = placed("office", 2, Vec2(2, 2), 1);
        OilManager::setupOil(5000, 10000, 0);
    }
    // The world goes down while the desktop host is still the active bridge, the reverse of the
    // order in SetUp.
    void TearDown() override {
        BuildingWorld::TearDown();
        host::setActiveBridge(previousHost);
    }

    // A building from the shop: id -1, level 0, waiting for the accept button.
    Building* fromShop(const std::string& type, Vec2 tile) {
        // The confirm callback captures the plain pointer b, so the building has to outlive its
        // buttons. What buildStructure returns decides whether a press on accept ends the
        // placement.
        Building* b = make(type, 0, tile, -1);
        b->attach(true);
        b->enablePending([b] { return StructureManager::buildStructure(b); });
        return b;
    }
    // A failed ASSERT leaves just this helper, not the calling test, so callers check bank->job
    // themselves before they read it.
    void accept(Building* b) {
        ASSERT_NE(b->pendingOptionsMenu, nullptr);
        // The accept button is the second one.
        static_cast<eng::MenuItem*>(b->pendingOptionsMenu->children().back())->activate();
    }
    // Adding 0.1f over and over is inexact, so the run can be about one step off. Tests therefore
    // keep half a second or more away from a deadline.
    void tickJobs(float seconds) {
        for (float t = 0; t < seconds; t += 0.1f) JobManager::tick(0.1f);
    }

    std::shared_ptr<host::DesktopHost> desktop;
    std::shared_ptr<host::HostBridge> previousHost;
    Building* office = nullptr;
};

TEST_F(BuildingJobsTest, AShopBuildingIsBuiltByItsJobAndForgetsItWhenDone) {
    Building* bank = fromShop("bank", Vec2(20, 20));
    EXPECT_TRUE(world->pendingPlacement);
    std::vector<std::string> events;
    EventManager::Listen(EventManager::BuildingCreationComplete, [&](IArg*) { events.push_back("created"); });

    // Accepting runs StructureManager::buildStructure, which starts the job; its true result then
    // ends the pending state and removes the buttons.
    accept(bank);
    EXPECT_FALSE(world->pendingPlacement);
    EXPECT_FALSE(bank->pendingMode);
    EXPECT_EQ(bank->pendingOptionsMenu, nullptr);
    ASSERT_NE(bank->job, nullptr);
    // The office is the job's parent, so the end of the job must leave neither the bank nor the
    // office pointing at it. Both pointers are checked after the last tick.
    EXPECT_EQ(bank->job->parent, office);
    EXPECT_TRUE(bank->underConstruction);
    EXPECT_NE(bank->constructionSprite, nullptr);
    EXPECT_TRUE(world->buildings.contains(bank));
    // The price of 1001 is taken when the build starts, not when it ends: 3999 oil is left.
    EXPECT_EQ(OilManager::oil, 5000 - 1001);

    // Level 1 takes 60 s.
    tickJobs(59.5f);
    EXPECT_EQ(bank->level, 0);
    // 59.5 + 1.0 = 60.5 s, just past the 60 s mark, so the level must change within this second
    // call.
    tickJobs(1.0f);
    EXPECT_EQ(bank->level, 1);
    EXPECT_EQ(bank->job, nullptr);
    EXPECT_EQ(office->job, nullptr);
    EXPECT_FALSE(bank->underConstruction);
    EXPECT_EQ(bank->constructionSprite, nullptr);
    // Comparing the whole vector also catches an event that is raised twice.
    EXPECT_EQ(events, std::vector<std::string>{"created"});
    // Built, the bank listens for its upgrade marker.
    EXPECT_EQ(EventManager::onFundChangeListeners.countOwnedBy(bank), 1u);
}

TEST_F(BuildingJobsTest, ACancelledShopPlacementIsReleasedWithItsListeners) {
    // The building is made from a record directly because make keeps a reference of its own in the
    // fixture, and that would hold the gym alive after the cancel.
    rapidjson::Document record;
    record.Parse(R"({"type": "gym", "id": -1, "level": 0, "loc_x": 20, "loc_y": 20})");
    // The shop holds the one reference of its new building.
    Building* gym = BuildingFactory::newBuilding(world, record);
    gym->attach(true);
    gym->enablePending([] { return false; });
    const eng::WeakRef<Building> watch(gym);
    // Counted while the gym exists, so its release must bring the number down by exactly one.
    const std::size_t jobListeners = EventManager::onJobFinishListeners.size();

    ASSERT_NE(gym->pendingOptionsMenu, nullptr);
    // Cancel is the first button. It drops the last reference, so gym may not be used after this
    // line; the checks go through the weak reference and the world.
    static_cast<eng::MenuItem*>(gym->pendingOptionsMenu->children().front())->activate();

    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(world->pendingPlacement);
    EXPECT_TRUE(world->grid[20][20].empty());
    EXPECT_EQ(EventManager::onJobFinishListeners.size(), jobListeners - 1);
    // The gym's badge listeners are gone with it.
    EventManager::Raise(EventManager::SetupHomeComplete);
    EventManager::Raise(EventManager::OnJobStarted);
}

TEST_F(BuildingJobsTest, ACancelledBuildRefundsHalfAndLeavesTheMap) {
    Building* bank = fromShop("bank", Vec2(20, 20));
    accept(bank);
    ASSERT_NE(bank->job, nullptr);
    // The bank can still be read after the cancel because the fixture keeps a reference to what
    // make created.
    JobManager::cancelJob(bank->job, false);
    EXPECT_EQ(bank->job, nullptr);
    EXPECT_EQ(office->job, nullptr);
    // Half of 1001 is rounded down to 500, so 3999 + 500 = 4499 oil.
    EXPECT_EQ(OilManager::oil, 5000 - 1001 + 500);
    EXPECT_TRUE(world->grid[20][20].empty());
    EXPECT_FALSE(world->buildings.contains(bank));
    EXPECT_TRUE(StructureManager::getBuildingsByType("bank").empty());
    EXPECT_FALSE(bank->underConstruction);
}

TEST_F(BuildingJobsTest, AnUpgradeRaisesTheLevelAndAGemFinishEndsItOnTheNextTick) {
    Building* bank = placed("bank", 1, Vec2(20, 20), 5);
    ASSERT_TRUE(StructureManager::upgradeStructure(bank));
    ASSERT_NE(bank->job, nullptr);
    bank->finishJobUsingGem(bank->getId(), true);
    // Confirmed by the caller: only the request went out; the time stays.
    EXPECT_GT(bank->job->remainingSeconds, 0);
    bank->job->remainingSeconds = 0;
    // Setting the time to 0 does not end the job by itself; the next tick finds it run out, raises
    // the level and clears the pointer.
    JobManager::tick(0.1f);
    EXPECT_EQ(bank->level, 2);
    EXPECT_EQ(bank->job, nullptr);
}

TEST_F(BuildingJobsTest, HostsOfRestoredJobsForgetTheJobHoweverItEnds) {
    Building* weaponry = placed("weaponry", 1, Vec2(20, 20), 3);
    struct Case {
        Building* host;
        const char* op;
        bool cancel;
    };
    const Case cases[] = {{office, "buildUnitFinalize", false},
                          {office, "buildUnitFinalize", true},
                          {weaponry, "buildWeaponFinalize", false},
                          {weaponry, "buildWeaponFinalize", true}};
    // The two hosts are used again from case to case, so a pointer left behind by one ending would
    // also spoil the case after it.
    for (const Case& c : cases) {
        Building* target = make("fountain", 1, Vec2(30, 30), 50);
        JobManager::RestoredJobKeys keys;
        keys.op = c.op;
        keys.target = target;
        keys.parent = c.host;
        (c.host == office ? keys.unitId : keys.weaponId) = 9;
        // The callbacks are made from the keys, so op, target, parent and the unit or weapon id
        // have to be filled in first.
        const JobManager::JobActions actions = JobManager::restoredJobActions(keys);
        Job* job = new Job(JobManager::getNewJid(), target, 30, 30, Job::emptyData(), c.op, actions.onFinish,
                           actions.onCancel);
        job->parent = c.host;
        JobManager::addJob(job);
        // The link is set from both sides: job->parent tells the job its host, and setJob gives
        // the host the job and marks it as under construction.
        c.host->setJob(job);
        EXPECT_TRUE(c.host->underConstruction);

        if (c.cancel) {
            JobManager::cancelJob(job, false);
        } else {
            // The job was made with 30 s, so 31 s ends it with a second to spare.
            tickJobs(31);
        }
        EXPECT_EQ(c.host->job, nullptr) << c.op << " " << c.cancel;
        EXPECT_FALSE(c.host->underConstruction) << c.op << " " << c.cancel;
    }
}

}  // namespace
