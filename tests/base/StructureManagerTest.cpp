// The construction and upgrade rules over the scripted transport: the table
// and its packaged fallback, the lookups, the one-building-job rule, what a
// build and an upgrade pay, start and send, every refusal with its message
// (and that a refusal pays nothing), the buy-missing-oil retry, and the
// replies, also when they come after their job has ended or carry their ids
// in another form.

#include "base/StructureManager.h"

#include <gtest/gtest.h>

#include <rapidjson/document.h>
#include <climits>

#include <string>
#include <utility>
#include <vector>

#include "base/Building.h"
#include "base/Job.h"
#include "base/JobManager.h"
#include "base/OilManager.h"
#include "base/UserManager.h"
#include "core/Comm.h"
#include "core/EventManager.h"
#include "core/HHelper.h"
#include "core/IArg.h"
#include "core/IGameObj.h"
#include "core/Lang.h"
#include "engine/Director.h"
#include "engine/HttpScriptedTransport.h"
#include "engine/Ref.h"
#include "host/DesktopHost.h"
#include "host/HostBridge.h"
#include "support/ScriptedServerWorld.h"

namespace {

using servertests::kTick;
using servertests::make;

// Small on purpose: every number a test checks is visible here.
constexpr const char* kTable = R"({
  "office": {"title_fa": "office", "maxLevel": 3, "upgrades": {
     "1": {"health": 1500},
     "2": {"cost": 1000, "time": 600, "experience": 24, "experience_required": 3, "office_level": 1},
     "3": {"cost": 2500, "time": 1800, "experience_required": 5, "office_level": 3}}},
  "bank": {"title_fa": "bank", "maxLevel": 3, "upgrades": {
     "0": {"fundStorage": 0},
     "1": {"cost": 1500, "time": 60, "experience": 8, "health": 800},
     "2": {"cost": 1001, "time": 120, "office_level": 2},
     "3": {"cost": 3000, "time": 300, "office_level": 1}}},
  "gym": {"title_fa": "gym", "maxLevel": 1, "upgrades": {"1": {"cost": 500, "time": 120}}},
  "road": {"title_fa": "road", "maxLevel": 1, "upgrades": {"1": {"cost": 10}}}
})";

// A map object that is not a building: unit, weapon and healing jobs target these.
class FakeUnit : public servertests::InertObject {
public:
    FakeUnit() : InertObject("unit-icon.png") {}
};

// Each test starts with an office of level 1 and 5000 oil in a storage of 10000. Manager events
// are written as lines to one log, so a test can compare what happened, and in which order, with a
// single list. Requests go out through sendNext() and are answered through answer(), which leaves
// room to cancel or start a job between the two.
class StructureManagerTest : public servertests::ScriptedServerWorld {
protected:
    void SetUp() override {
        ScriptedServerWorld::SetUp();
        // A fatal assertion in the base only leaves the base's own SetUp, so this one has to check
        // for it before going on.
        if (HasFatalFailure()) return;
        OilManager::reset();
        // This must come before the test table is set, because a table that is already filled
        // refuses a new one.
        StructureManager::reset();
        UserManager::reset();
        ASSERT_TRUE(StructureManager::setStructuresInfoText(kTable));

        // The listeners hold a pointer to this fixture, so they must not be called after it is
        // gone.
        EventManager::onErrorListeners.push_back(
            [this](const std::string& text) { log.push_back("error " + text); });
        EventManager::onConsistencyFailedListeners.push_back([this] { log.push_back("consistencyFailed"); });
        EventManager::onBuyMissingOilListeners.push_back(
            [this](int missing, EventManager::RetryCallback retry) {
                log.push_back("buyMissingOil " + std::to_string(missing));
                // The retry is kept, not run, so that a test can change the oil or destroy the
                // building first. The member needs this-> because the parameter has the same name.
                this->retry = std::move(retry);
            });
        EventManager::Listen(EventManager::MagnifyLevel, [this](IArg*) { log.push_back("MagnifyLevel"); });
        EventManager::Listen(EventManager::OilChanged, [this](IArg* arg) {
            auto* values = dynamic_cast<Int2Arg*>(arg);
            ASSERT_NE(values, nullptr);
            log.push_back("OilChanged " + std::to_string(values->value1) + " " +
                          std::to_string(values->value2));
        });

        office = building(1, 1, "office", eng::Vec2(18, 18));
        // Written straight to the fields, so the log still starts empty and later OilChanged lines
        // come from the action under test.
        OilManager::oil = 5000;
        OilManager::totalStorage = 10000;
    }

    void resetManagers() override {
        StructureManager::reset();
        UserManager::reset();
        OilManager::reset();
    }
    // StructureManager::buildings holds plain pointers and keeps nothing alive. Once these
    // references are gone, entries still in that list must not be used.
    void releaseHeldObjects() override { kept.clear(); }

    // A building of the home: kept alive by the test, listed like the home
    // record's.
    Building* building(int id, int level, const std::string& type, eng::Vec2 tile = eng::Vec2(10, 12)) {
        // The reference goes to kept and the plain pointer to the manager's list, so the returned
        // pointer stays valid until the held objects are released.
        auto b = make<Building>(nullptr, id, level, type, tile);
        b->location = tile;
        kept.push_back(b);
        StructureManager::buildings.push_back(b.get());
        return b.get();
    }
    // A building placed from the shop: id -1, level 0, not yet listed.
    Building* newBuilding(const std::string& type, eng::Vec2 tile = eng::Vec2(10, 12)) {
        auto b = make<Building>(nullptr, -1, 0, type, tile);
        b->location = tile;
        kept.push_back(b);
        return b.get();
    }
    // Adds a job of 100 seconds with empty callbacks, so neither its end nor its cancelling
    // changes the target through them. Only its target and the remaining time matter to the rule
    // under test.
    Job* addJob(IGameObj* target, float remaining) {
        Job* job = new Job(
            JobManager::getNewJid(), target, 100, remaining, Job::emptyData(), "test", [] {}, [] {});
        EXPECT_TRUE(JobManager::addJob(job));
        // Linked by hand, so that job and target point at each other as they do after a real
        // build.
        target->job = job;
        return job;
    }

    // Sends what waits in the queue and returns its body, unanswered.
    std::string sendNext() {
        // The steps give a queued request the chance to reach the transport. If the transport's
        // count has not grown past sent, nothing was waiting and the result is empty. Otherwise
        // the body is returned and sent moves on: the first call returns request 0 and leaves sent
        // at 1.
        eng::Director::instance().step(kTick);
        Comm::tick(kTick);
        if (transport->requestCount() == sent) return "";
        return transport->request(sent++).body;
    }
    void answer(const std::string& reply) {
        // Answers the request that sendNext() returned last, which is sent - 1. With sent at 0
        // that index would wrap round to a huge number, so a request must have been taken first.
        ASSERT_GT(sent, 0u);
        ASSERT_TRUE(transport->deliver(sent - 1, 200, reply));
        // One step more, so that the callback for the reply has run before the test looks at the
        // result.
        eng::Director::instance().step(kTick);
    }
    std::size_t hostCalls(const std::string& method) const { return desktop->countOf(method); }
    std::vector<host::HostArg> lastHostArgs(const std::string& method) const {
        std::vector<host::HostArg> args;
        // Walks all calls and keeps overwriting, so the last matching call wins. If there was
        // none, the result is empty.
        for (const auto& call : desktop->calls())
            if (call.call.method == method) args = call.call.args;
        return args;
    }
    static std::string error(const char* key) { return "error " + Lang::getString(key); }
    // Puts the number into the text's %XXX% placeholder, as in the messages that name a level.
    static std::string error(const char* key, int value) {
        return "error " + HHelper::ReplaceStringPieceBy(Lang::getString(key), "%XXX%", std::to_string(value));
    }

    // How many requests sendNext() has handed out, and so the index of the next one. A request
    // still waiting in the queue is not counted.
    std::size_t sent = 0;
    std::vector<eng::RefPtr<Building>> kept;
    std::vector<std::string> log;
    EventManager::RetryCallback retry;
    Building* office = nullptr;
};

// ---- Table -------------------------------------------------------------------

TEST_F(StructureManagerTest, WithoutAHomeRecordThePackagedTableIsRead) {
    StructureManager::reset();
    // After a reset the field itself stays null. The packaged table is read by the first call to
    // getStructuresInfo(), not before.
    EXPECT_TRUE(StructureManager::structuresInfo.IsNull());
    const rapidjson::Document& table = StructureManager::getStructuresInfo();
    ASSERT_TRUE(table.IsObject());
    EXPECT_TRUE(table.HasMember("office"));
    EXPECT_GT(StructureManager::getLevelValue("bank", 1, "cost"), 0);
    EXPECT_FALSE(StructureManager::setStructuresInfoText(kTable)) << "a filled table is never replaced";
    // The test table says 3, so a different number shows that the packaged one is in use and that
    // the refused text left no trace.
    EXPECT_NE(StructureManager::getMaxLevel("office"), 3);
}

TEST_F(StructureManagerTest, TheHomeRecordsTableIsTakenOnceAndBadTextIsIgnored) {
    StructureManager::reset();
    // This is valid JSON but not an object, and the next text breaks off in the middle. Both leave
    // the table null, so a good text can still be taken afterwards.
    EXPECT_FALSE(StructureManager::setStructuresInfoText("[1]"));
    EXPECT_FALSE(StructureManager::setStructuresInfoText("{\"office\":"));
    EXPECT_TRUE(StructureManager::structuresInfo.IsNull());
    EXPECT_TRUE(StructureManager::setStructuresInfoText(kTable));
    EXPECT_FALSE(StructureManager::setStructuresInfoText(R"({"office": {"maxLevel": 9}})"));
    // Still 3 and not 9: the second text is neither swapped in nor merged.
    EXPECT_EQ(StructureManager::getMaxLevel("office"), 3);
}

TEST_F(StructureManagerTest, AMaxLevelBeyondTheIntRangeIsHeldToIt) {
    StructureManager::reset();
    ASSERT_TRUE(StructureManager::setStructuresInfoText(
        R"({"office": {"maxLevel": 1e300}, "bank": {"maxLevel": -5e20}})"));
    // Both numbers are far outside what an int can hold, and converting such a double directly is
    // undefined in C++. They are held to the nearest end of the range instead.
    EXPECT_EQ(StructureManager::getMaxLevel("office"), INT_MAX);
    EXPECT_EQ(StructureManager::getMaxLevel("bank"), INT_MIN);
}

TEST_F(StructureManagerTest, MissingPiecesOfTheTableReadAsNothing) {
    EXPECT_TRUE(StructureManager::getStructureInfo("villa").IsNull());
    EXPECT_EQ(StructureManager::getMaxLevel("villa"), 0);
    EXPECT_EQ(StructureManager::getLevelValue("road", 1, "time"), 0) << "a missing time is 0";
    // A level that is not in the table gives 0 as a value but null as an entry. Code that has to
    // tell "free" from "not there" must look at the entry.
    EXPECT_EQ(StructureManager::getLevelValue("bank", 7, "cost"), 0);
    EXPECT_TRUE(StructureManager::getLevelInfo("bank", 7).IsNull());
    EXPECT_EQ(StructureManager::getLevelValue("bank", 2, "cost"), 1001);
    EXPECT_TRUE(StructureManager::getLevelInfo("bank", 0).IsObject());
}

// ---- Lookups -------------------------------------------------------------------

TEST_F(StructureManagerTest, LookupsFollowTheListsOrder) {
    // Two banks and a second office are added after the fixture's office, so the results show
    // which one a lookup picks when several match.
    Building* bankA = building(2, 1, "bank");
    Building* gym = building(3, 1, "gym");
    Building* bankB = building(4, 2, "bank");
    Building* secondOffice = building(5, 1, "office");

    EXPECT_EQ(StructureManager::getBuildingById(4), bankB);
    EXPECT_EQ(StructureManager::getBuildingById(9), nullptr);
    EXPECT_EQ(StructureManager::getBuildingsByType("bank"), (std::vector<Building*>{bankA, bankB}));
    // Types are compared letter by letter, so a capital makes a different type.
    EXPECT_TRUE(StructureManager::getBuildingsByType("Bank").empty());
    EXPECT_EQ(StructureManager::getOffice(), office);
    EXPECT_NE(StructureManager::getOffice(), secondOffice);
    EXPECT_EQ(StructureManager::getGym(), gym);
    EXPECT_EQ(StructureManager::getWeaponry(), nullptr);

    // This empties what the lookups search. The buildings themselves live on, because kept still
    // holds them.
    StructureManager::cleanUp();
    EXPECT_EQ(StructureManager::getOffice(), nullptr);
    EXPECT_EQ(StructureManager::getBuildingById(1), nullptr);
}

// ---- The one-building-job rule -------------------------------------------------------

TEST_F(StructureManagerTest, OnlyACountingDownBuildingJobBlocks) {
    auto unit = make<FakeUnit>();
    const struct {
        const char* what;
        bool onBuilding;
        float remaining;
        bool allowed;
    } cases[] = {
        {"a building job with 0.2 s left", true, 0.2f, false},
        {"a building job waiting at 0 for its completion tick", true, 0.0f, true},
        {"a building job below 0", true, -0.05f, true},
        {"a unit upgrade or a hire", false, 50.0f, true},
    };
    for (const auto& c : cases) {
        JobManager::reset();
        log.clear();
        Building* target = building(40, 1, "gym");
        // The two choices have different types, so one is cast to the common base for the
        // conditional to compile.
        addJob(c.onBuilding ? static_cast<IGameObj*>(target) : unit.get(), c.remaining);
        // Each case is asked twice, first silently and then with messages. The answer must be the
        // same both times, and only the second refusal may write to the log.
        EXPECT_EQ(StructureManager::isUserAllowedToBuildStructure(nullptr, false), c.allowed) << c.what;
        EXPECT_TRUE(log.empty()) << c.what << ": no message unless asked";
        EXPECT_EQ(StructureManager::isUserAllowedToBuildStructure(nullptr, true), c.allowed) << c.what;
        EXPECT_EQ(log, c.allowed ? std::vector<std::string>{}
                                 : std::vector<std::string>{error("just_can_build_upgrade_one_building")})
            << c.what;
    }
    // The jobs go before the unit they point at.
    JobManager::reset();
}

// ---- New buildings ---------------------------------------------------------------

TEST_F(StructureManagerTest, ABuildIsPaidStartedListedAndReported) {
    // The bank costs 1500 at level 1, so 500 must be left.
    OilManager::oil = 2000;
    Building* bank = newBuilding("bank", eng::Vec2(10, 12));
    ASSERT_TRUE(StructureManager::buildStructure(bank));

    EXPECT_EQ(OilManager::oil, 500);
    EXPECT_EQ(log, (std::vector<std::string>{"OilChanged 500 10000"}));
    ASSERT_EQ(JobManager::jobs.size(), 1u);
    Job* job = JobManager::jobs[0];
    EXPECT_EQ(job->clientJid, 1);
    EXPECT_EQ(job->target, bank);
    // The job hangs on the office while its target is the new building.
    EXPECT_EQ(job->parent, office);
    EXPECT_FLOAT_EQ(job->totalSeconds, 60);
    EXPECT_FLOAT_EQ(job->remainingSeconds, 60);
    // 0 means that the server has not named the job yet. Until the reply the job is known only by
    // its client id, which goes out with the request and to the notification.
    EXPECT_EQ(job->jid, 0u);
    EXPECT_EQ(bank->job, job);
    EXPECT_TRUE(bank->underConstruction);
    // The building is listed at once and does not wait for the reply, so it can be found by type
    // although its id is still -1.
    EXPECT_EQ(StructureManager::buildings.back(), bank);
    EXPECT_EQ(StructureManager::getBuildingsByType("bank").size(), 1u);

    ASSERT_EQ(hostCalls("showLocalNotification"), 1u);
    EXPECT_EQ(lastHostArgs("showLocalNotification"),
              (std::vector<host::HostArg>{Lang::getString("build_completed"), 60, 1}));

    EXPECT_EQ(sendNext(),
              "ns=StructureManager&m=execCommandOnStructure&op=buildStructure&clientjid=1&structureType=bank"
              "&structureId=1&x=10&y=12");
    EXPECT_EQ(bank->getId(), -1) << "no id until the reply";
    answer(R"({"success": true, "jid": "77", "structureid": "9"})");
    EXPECT_EQ(job->jid, 77u);
    EXPECT_EQ(bank->getId(), 9);
    // Looking it up by id works only now, since the id came with the reply.
    EXPECT_EQ(StructureManager::getBuildingById(9), bank);
}

TEST_F(StructureManagerTest, AHalfTileIsSentWithItsDecimals) {
    ASSERT_TRUE(StructureManager::buildStructure(newBuilding("gym", eng::Vec2(10.5f, 3))));
    // 10.5 keeps its fraction, while a whole coordinate is written as 3 without a decimal point.
    EXPECT_EQ(sendNext(),
              "ns=StructureManager&m=execCommandOnStructure&op=buildStructure&clientjid=1&structureType=gym"
              "&structureId=1&x=10.5&y=3");
}

TEST_F(StructureManagerTest, TheBuildReplysIdsAreReadSafely) {
    const struct {
        const char* reply;
        unsigned jid;
        int id;
        bool consistent;
    } cases[] = {
        {R"({"success": true, "jid": "77", "structureid": "9"})", 77, 9, true},
        {R"({"success": true, "jid": 77, "structureid": 9})", 77, 9, true},
        {R"({"success": true, "jid": "77"})", 0, -1, false},
        {R"({"success": true, "jid": "7x", "structureid": "9"})", 0, -1, false},
        {R"({"success": true, "jid": "77", "structureid": ""})", 0, -1, false},
        {R"({"success": true, "jid": 7.5, "structureid": "9"})", 0, -1, false},
        {R"({"success": "true", "jid": "77", "structureid": "9"})", 0, -1, false},
        {R"({"jid": "77", "structureid": "9"})", 0, -1, false},
    };
    for (const auto& c : cases) {
        // Ends the job of the case before; with 60 seconds left it would block the next build.
        JobManager::reset();
        log.clear();
        OilManager::oil = 5000;
        Building* bank = newBuilding("bank");
        ASSERT_TRUE(StructureManager::buildStructure(bank)) << c.reply;
        Job* job = bank->job;
        ASSERT_FALSE(sendNext().empty());
        // Drops the line about the payment, so that the log shows only what the reply causes.
        log.clear();
        answer(c.reply);
        EXPECT_EQ(job->jid, c.jid) << c.reply;
        // The ids are taken together or not at all. With the jid "7x" the good structure id 9 is
        // not used either, and the building stays at -1. A success that is text and not a true
        // value counts as a failure as well.
        EXPECT_EQ(bank->getId(), c.id) << c.reply;
        EXPECT_EQ(log,
                  c.consistent ? std::vector<std::string>{} : std::vector<std::string>{"consistencyFailed"})
            << c.reply;
        // An unreadable reply is reported but does not undo the build: neither the payment nor the
        // job is taken back here.
        EXPECT_TRUE(JobManager::isRunning(job)) << c.reply << ": the job keeps running locally";
    }
}

TEST_F(StructureManagerTest, ShortOilOffersToBuyTheRestAndRetries) {
    OilManager::oil = 1000;
    Building* bank = newBuilding("bank");
    EXPECT_FALSE(StructureManager::buildStructure(bank));
    // 1500 - 1000 = 500 is missing. Instead of an error text, the player gets an offer for exactly
    // that amount.
    EXPECT_EQ(log, (std::vector<std::string>{"buyMissingOil 500"}));
    EXPECT_EQ(OilManager::oil, 1000);
    // The refusal comes before anything is changed: no job, no entry in the list, no request and
    // no notification.
    EXPECT_TRUE(JobManager::jobs.empty());
    EXPECT_TRUE(StructureManager::getBuildingsByType("bank").empty());
    EXPECT_EQ(sendNext(), "");
    EXPECT_EQ(hostCalls("showLocalNotification"), 0u);

    // The offer bought the missing oil and runs the build again.
    OilManager::oil = 1500;
    ASSERT_TRUE(retry);
    retry();
    // The second attempt goes through the whole build again and pays the full 1500, not only the
    // missing part.
    EXPECT_EQ(OilManager::oil, 0);
    EXPECT_EQ(bank->job, JobManager::jobs.at(0));
    EXPECT_EQ(StructureManager::getBuildingsByType("bank"), std::vector<Building*>{bank});
}

TEST_F(StructureManagerTest, ARetryForABuildingThatIsGoneDoesNothing) {
    OilManager::oil = 0;
    {
        // Not added to kept, so the only owner here is this local reference, and it ends with the
        // block.
        auto bank = make<Building>(nullptr, -1, 0, std::string("bank"), eng::Vec2(10, 12));
        EXPECT_FALSE(StructureManager::buildStructure(bank.get()));
    }
    // Lets go of what the pool may still hold, so that the building is really gone before the
    // retry runs.
    eng::AutoreleasePool::drain();
    OilManager::oil = 5000;
    ASSERT_TRUE(retry);
    retry();
    // 5000 would be plenty for the bank. Nothing is paid because the retry notices that its
    // building no longer exists, so it must not rely on a bare pointer to it.
    EXPECT_EQ(OilManager::oil, 5000);
    EXPECT_TRUE(JobManager::jobs.empty());
}

TEST_F(StructureManagerTest, ABuildWhileABuildingJobRunsIsRefusedAndPaysNothing) {
    addJob(building(2, 1, "gym"), 30);
    EXPECT_FALSE(StructureManager::buildStructure(newBuilding("bank")));
    EXPECT_EQ(log, (std::vector<std::string>{error("just_can_build_upgrade_one_building")}));
    EXPECT_EQ(OilManager::oil, 5000);
    // Still the one job from before: the refused build added none.
    EXPECT_EQ(JobManager::jobs.size(), 1u);
}

TEST_F(StructureManagerTest, ACompletedBuildReachesLevelOneOnItsOwnTick) {
    Building* bank = newBuilding("bank");
    std::vector<std::string> order;
    EventManager::Listen(EventManager::BuildingUpgradeComplete,
                         [&order](IArg*) { order.push_back("upgrade"); });
    EventManager::Listen(EventManager::BuildingCreationComplete,
                         [&order](IArg*) { order.push_back("creation"); });
    EventManager::onLevelChangeListeners.push_back(
        [&order](int experience) { order.push_back("experience " + std::to_string(experience)); });
    ASSERT_TRUE(StructureManager::buildStructure(bank));
    // 600 frames of 0.1 seconds bring the job to its 60 seconds, but the frame that reaches the
    // end does not complete it. Code that waits for a result has to allow one more frame.
    for (int i = 0; i < 600; ++i) frame();
    EXPECT_EQ(bank->level, 0) << "60 s reached: due, completed on the next tick";
    frame();
    EXPECT_EQ(bank->level, 1);
    EXPECT_EQ(bank->job, nullptr);
    EXPECT_FALSE(bank->underConstruction);
    // The experience is given first, then the upgrade is announced, then the creation. A first
    // build raises both events, because going from level 0 to 1 is handled as an upgrade too. The
    // 8 is the bank's experience value for level 1.
    EXPECT_EQ(order, (std::vector<std::string>{"experience 8", "upgrade", "creation"}));
    EXPECT_TRUE(StructureManager::isUserAllowedToBuildStructure(nullptr, false));
}

TEST_F(StructureManagerTest, AZeroLengthBuildCompletesOnTheNextTick) {
    Building* road = newBuilding("road");
    ASSERT_TRUE(StructureManager::buildStructure(road));
    // The table gives the road a price of 10 and no time, and a missing time counts as 0.
    EXPECT_EQ(OilManager::oil, 4990);
    // Even without any length the building goes through a job. It is not finished inside
    // buildStructure() but on the next frame.
    ASSERT_NE(road->job, nullptr);
    EXPECT_FLOAT_EQ(road->job->totalSeconds, 0);
    EXPECT_TRUE(StructureManager::isUserAllowedToBuildStructure(nullptr, false))
        << "a job of no length never blocks the next";
    frame();
    EXPECT_EQ(road->level, 1);
    EXPECT_TRUE(JobManager::jobs.empty());
}

TEST_F(StructureManagerTest, ACancelledBuildRefundsHalfAndLeavesTheList) {
    OilManager::oil = 1500;
    Building* bank = newBuilding("bank");
    ASSERT_TRUE(StructureManager::buildStructure(bank));
    EXPECT_EQ(OilManager::oil, 0);
    JobManager::cancelJob(bank->job, false);
    // Half of the 1500 comes back.
    EXPECT_EQ(OilManager::oil, 750);
    EXPECT_EQ(bank->job, nullptr);
    EXPECT_TRUE(StructureManager::getBuildingsByType("bank").empty()) << "the shop no longer counts it";
    // Cancelling a new building also takes it off the list, so only the fixture's office is left.
    EXPECT_EQ(StructureManager::buildings, std::vector<Building*>{office});
}

// ---- Upgrades ----------------------------------------------------------------------

TEST_F(StructureManagerTest, RefusedUpgradesShowTheirMessageInOrderAndPayNothing) {
    // The rows follow the order of the checks. In the first one the bank is also at its top level,
    // and only the message about the running job may appear. The office on level 2 has experience
    // and oil enough, so only the office level can refuse it. The last row lacks 3000 - 1000 =
    // 2000 oil.
    const struct {
        const char* what;
        const char* type;
        int level;
        int officeLevel;
        int playerLevel;
        bool jobRuns;
        int oil;
        std::vector<std::string> expected;
    } cases[] = {
        {"a building job runs (checked first)",
         "bank",
         3,
         1,
         1,
         true,
         5000,
         {error("just_can_build_upgrade_one_building")}},
        {"at the top level", "bank", 3, 3, 1, false, 5000, {error("building_upgrade_to_latest_level")}},
        {"office above the player's level",
         "office",
         1,
         1,
         2,
         false,
         5000,
         {error("experience_required", 3), "MagnifyLevel"}},
        {"office with the experience but not the office level",
         "office",
         2,
         2,
         9,
         false,
         9000,
         {error("office_level_x_required", 3)}},
        {"bank above the office", "bank", 1, 1, 1, false, 5000, {error("office_level_x_required", 2)}},
        {"short oil", "bank", 2, 1, 1, false, 1000, {"buyMissingOil 2000"}},
    };
    for (const auto& c : cases) {
        JobManager::reset();
        // Removes the office and the targets of the case before, so that getOffice() finds the one
        // made for this row.
        StructureManager::buildings.clear();
        log.clear();
        office = building(1, c.officeLevel, "office");
        Building* target = std::string(c.type) == "office" ? office : building(2, c.level, c.type);
        if (target == office) office->level = c.level;
        if (c.jobRuns) addJob(building(3, 1, "gym"), 0.2f);
        UserManager::Level = c.playerLevel;
        OilManager::oil = c.oil;
        // The first row starts with a job of its own, so the count is compared with this and not
        // with 0.
        const std::size_t jobsBefore = JobManager::jobs.size();

        EXPECT_FALSE(StructureManager::upgradeStructure(target)) << c.what;
        EXPECT_EQ(log, c.expected) << c.what;
        EXPECT_EQ(OilManager::oil, c.oil) << c.what;
        EXPECT_EQ(JobManager::jobs.size(), jobsBefore) << c.what;
        EXPECT_EQ(target->job, nullptr) << c.what;
    }
    // Checked once after all rows: not one of the refusals has queued a request.
    EXPECT_EQ(sendNext(), "");
}

TEST_F(StructureManagerTest, ANewPlayerCannotUpgradeTheOffice) {
    // After the reset the player's level is below the 3 that office level 2 asks for. The refusal
    // also calls MagnifyLevel, after the message.
    EXPECT_FALSE(StructureManager::upgradeStructure(office));
    EXPECT_EQ(log, (std::vector<std::string>{error("experience_required", 3), "MagnifyLevel"}));
}

TEST_F(StructureManagerTest, AnUpgradeIsPaidStartedAndReported) {
    // Exactly the required level, which shows that reaching the number is enough.
    UserManager::Level = 3;
    ASSERT_TRUE(StructureManager::upgradeStructure(office));
    EXPECT_EQ(OilManager::oil, 4000);
    EXPECT_EQ(log, (std::vector<std::string>{"OilChanged 4000 10000"}));
    Job* job = office->job;
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(JobManager::jobs, std::vector<Job*>{job});
    EXPECT_FLOAT_EQ(job->totalSeconds, 600);
    EXPECT_EQ(job->parent, office);
    // The price and the time are those of the next level, 1000 and 600, while the building itself
    // stays on its old level until then.
    EXPECT_EQ(office->level, 1) << "the level changes only when the job completes";
    EXPECT_EQ(lastHostArgs("showLocalNotification"),
              (std::vector<host::HostArg>{Lang::getString("upgrade_completed"), 600, job->clientJid}));
    EXPECT_EQ(sendNext(), "ns=StructureManager&m=upgradeStructure&clientjid=" +
                              std::to_string(job->clientJid) + "&structureId=1");
    answer(R"({"success": true, "jid": "31"})");
    // An upgrade's reply needs only the job id, as the building already has its own.
    EXPECT_EQ(job->jid, 31u);

    // Bought with gems, the time is 0 and the next tick completes it.
    job->remainingSeconds = 0;
    frame();
    EXPECT_EQ(office->level, 2);
}

TEST_F(StructureManagerTest, AnUpgradeReplyAfterItsJobEndedWritesNothing) {
    Building* bank = building(2, 2, "bank");
    office->level = 2;
    ASSERT_TRUE(StructureManager::upgradeStructure(bank));
    ASSERT_FALSE(sendNext().empty());
    // Cancelled before the reply: the job is destroyed.
    JobManager::cancelJob(bank->job, false);
    // Level 3 costs 3000 and half of it comes back, which leaves 3500: enough to pay for the
    // second upgrade below.
    EXPECT_EQ(OilManager::oil, 5000 - 3000 + 1500);
    // A second upgrade of the same building starts before the first reply.
    ASSERT_TRUE(StructureManager::upgradeStructure(bank));
    Job* second = bank->job;
    // Only the first request was taken with sendNext(), so this answers that one, although the
    // same building now has a newer job. The reply must be matched to its own job and not to
    // whatever job the building has at the time.
    answer(R"({"success": true, "jid": "55"})");
    EXPECT_EQ(second->jid, 0u) << "the first reply belongs to a job that is gone";
    // The late reply is dropped quietly. The log may still hold OilChanged lines from the
    // payments, so only the last line is looked at.
    EXPECT_TRUE(log.empty() || log.back() != "consistencyFailed");
}

TEST_F(StructureManagerTest, AFailedUpgradeReplyKeepsTheJobRunning) {
    Building* bank = building(2, 1, "bank");
    office->level = 2;
    ASSERT_TRUE(StructureManager::upgradeStructure(bank));
    ASSERT_FALSE(sendNext().empty());
    log.clear();
    answer(R"({"success": false})");
    EXPECT_EQ(log, (std::vector<std::string>{"consistencyFailed"}));
    ASSERT_NE(bank->job, nullptr);
    // The job goes on with the id 0. The failure is reported, but the upgrade is not cancelled
    // here.
    EXPECT_EQ(bank->job->jid, 0u);
}

TEST_F(StructureManagerTest, ACancelledUpgradeRefundsHalfOfTheNextLevel) {
    Building* bank = building(2, 1, "bank");
    office->level = 2;
    // Exactly the price of level 2, an odd number chosen so that the rounding shows: half of 1001
    // comes back as 500, rounded down.
    OilManager::oil = 1001;
    ASSERT_TRUE(StructureManager::upgradeStructure(bank));
    EXPECT_EQ(OilManager::oil, 0);
    JobManager::cancelJob(bank->job, false);
    EXPECT_EQ(OilManager::oil, 500);
    // Unlike a cancelled new building, this one keeps its place and its old level.
    EXPECT_EQ(bank->level, 1);
}

TEST_F(StructureManagerTest, ReadIdMemberTakesIntegersInStringsOrNumbers) {
    const struct {
        const char* json;
        bool ok;
        int value;
    } cases[] = {
        {R"({"id": "42"})", true, 42},          {R"({"id": 42})", true, 42},
        {R"({"id": "-1"})", true, -1},          {R"({"id": ""})", false, 0},
        {R"({"id": "-"})", false, 0},           {R"({"id": " 4"})", false, 0},
        {R"({"id": "4 "})", false, 0},          {R"({"id": "4e2"})", false, 0},
        {R"({"id": 4.5})", false, 0},           {R"({"id": null})", false, 0},
        {R"({"id": true})", false, 0},          {R"({})", false, 0},
        {R"({"id": "99999999999"})", false, 0},
    };
    for (const auto& c : cases) {
        rapidjson::Document doc;
        doc.Parse(c.json);
        int out = 0;
        EXPECT_EQ(StructureManager::readIdMember(doc, "id", out), c.ok) << c.json;
        // A row that fails expects 0, the starting value, so no partial result may get out, such
        // as the 4 at the front of "4e2". The last row has only digits but is too large for an
        // int, and is refused rather than cut down.
        EXPECT_EQ(out, c.value) << c.json;
    }
}

}  // namespace
