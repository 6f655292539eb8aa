// The hospital's healing queue: prices and times by the formulas, the queue
// in order, taking units out, finishing with gems, and the notification.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/Hospital.h"
#include "core/HGridView.h"
#include "core/IArg.h"
#include "core/ModalLayer.h"
#include "engine/Scene.h"
#include "support/ArmyWorld.h"

namespace {

class HospitalHealingTest : public armytests::ArmyWorld {
protected:
    void SetUp() override {
        ArmyWorld::SetUp();
        eng::Scene* scene = harness.pushEmptyScene();
        for (eng::Layer* layer : {worldLayer, menu, popup}) scene->addChild(layer);
        hospital = dynamic_cast<Hospital*>(placed("hospital", 1, eng::Vec2(30, 30), 21));
        // A failed cast gives null, and every case uses the pointer without asking again.
        ASSERT_NE(hospital, nullptr);
        JobManager::askConfirmation = [this](SceneManager*, const std::string&, const std::string& text,
                                             std::function<void()> accept) {
            asked.push_back(text);
            pendingAccept = accept;
        };
        EventManager::Listen(EventManager::NotEnoughGem, [this](IArg*) { ++notEnoughGem; });
    }
    void TearDown() override {
        // The stored function may hold on to objects of this world, so it is dropped before the
        // base class tears the world down.
        pendingAccept = nullptr;
        ArmyWorld::TearDown();
    }

    // A soldier of the list with total 100 and the current health given.
    Unit* wounded(int id, float current) {
        // With the total fixed at 100, the missing health that prices and times are based on is
        // 100 - current.
        Unit* unit = soldier("male", id);
        unit->SetTotalHealth(100);
        unit->SetCurrentHealth(current);
        return unit;
    }
    // Turns each call of the method into one line with its int arguments, each followed by a
    // space; other argument types are skipped. Hence the trailing space in the expected strings:
    // 68 and -21 give "68 -21 ".
    std::vector<std::string> notifications(const char* method) const {
        std::vector<std::string> seen;
        for (const auto& call : desktop->calls())
            if (call.call.method == method) {
                std::string line;
                for (const auto& arg : call.call.args) {
                    if (const int* n = std::get_if<int>(&arg)) line += std::to_string(*n) + " ";
                }
                seen.push_back(line);
            }
        return seen;
    }

    Hospital* hospital = nullptr;
    std::vector<std::string> asked;
    // Holds the latest question only; a new one replaces it.
    std::function<void()> pendingAccept;
    int notEnoughGem = 0;
};

TEST_F(HospitalHealingTest, CostsAndTimesFollowTheFormulas) {
    struct Case {
        float current;
        int cost;
        int secondsAtLevel1;
    };
    // missing 60: 3 money, (9 + 30) x 0.95 = 37 s; 50 costs 2 (2.5 rounds
    // down), 70 costs 3, 71 costs 4 (3.55).
    for (const Case& c : {Case{40, 3, 37}, Case{50, 2, 35}, Case{30, 3, 38}, Case{29, 4, 38}}) {
        SCOPED_TRACE(c.current);
        Unit* unit = wounded(100 + static_cast<int>(c.current), c.current);
        EXPECT_EQ(Hospital::calculateHealingCost(unit), c.cost);
        EXPECT_EQ(Hospital::calculateHealingTime(unit), c.secondsAtLevel1);
    }
    // The function takes only the unit, yet follows this hospital's level. At level 0 the factor
    // of 0.95 falls away, leaving 9 + 30 = 39.
    hospital->level = 0;
    EXPECT_EQ(Hospital::calculateHealingTime(wounded(7, 40)), 39);
}

TEST_F(HospitalHealingTest, TheQueueHealsOneAfterAnotherInOrder) {
    FundManager::setupFunds(100, 5000, 100);
    Unit* a = wounded(1, 40);  // 37 s, 3 money
    Unit* b = wounded(2, 80);  // (3 + 30) x 0.95 = 31 s, 1 money
    ASSERT_TRUE(hospital->addToHealingQueue(a, -1, true));
    ASSERT_TRUE(hospital->addToHealingQueue(b, -1, true));
    // Both are paid on entering the queue, not when their healing starts: 100 - 3 - 1 = 96.
    EXPECT_EQ(FundManager::funds, 96);
    EXPECT_EQ(hospital->queue, (std::vector<Unit*>{a, b}));
    ASSERT_NE(hospital->job, nullptr);
    // Only the head of the queue has a job; b waits without one.
    EXPECT_EQ(hospital->job->target, a);
    EXPECT_EQ(
        sent(),
        (std::vector<std::string>{
            "ns=StructureManager&m=execCommandOnStructure&structureId=21&op=addToHealingQueue&unitId=1",
            "ns=StructureManager&m=execCommandOnStructure&structureId=21&op=addToHealingQueue&unitId=2"}));
    EXPECT_EQ(hospital->totalTimeToHeal(), 37 + 31);
    EXPECT_EQ(notifications("showLocalNotification").back(), std::to_string(37 + 31) + " -21 ");

    // Just past a's 37 seconds. Its end removes it from the queue and starts the job of b, whose
    // health must not have moved yet.
    runJobs(37.2f);
    EXPECT_FLOAT_EQ(a->GetCurrentHealth(), 100);
    EXPECT_FLOAT_EQ(b->GetCurrentHealth(), 80);
    EXPECT_EQ(hospital->queue, std::vector<Unit*>{b});
    ASSERT_NE(hospital->job, nullptr);
    EXPECT_EQ(hospital->job->target, b);
    runJobs(31.2f);
    EXPECT_FLOAT_EQ(b->GetCurrentHealth(), 100);
    EXPECT_TRUE(hospital->queue.empty());
    EXPECT_EQ(hospital->job, nullptr);
    EXPECT_FALSE(hospital->healing);
}

TEST_F(HospitalHealingTest, HealingJobsCarryTheirOwnClientIds) {
    FundManager::setupFunds(100, 5000, 100);
    // Enough oil for the gym's upgrade, which supplies a building job to compare with.
    OilManager::setupOil(100000, 100000, 100000);
    ASSERT_TRUE(StructureManager::upgradeStructure(gym));
    const int buildingJid = JobManager::jobs.front()->clientJid;
    ASSERT_TRUE(hospital->addToHealingQueue(wounded(1, 40), -1, false));
    EXPECT_NE(hospital->job->clientJid, buildingJid);
    // Taking the unit out cancels its own notification only.
    desktop->clearCalls();
    ASSERT_TRUE(hospital->removeFromHealingQueue(hospital->queue.front()));
    for (const std::string& cancelled : notifications("cancelLocalNotification"))
        EXPECT_NE(cancelled, std::to_string(buildingJid) + " ");
}

TEST_F(HospitalHealingTest, TakingUnitsOutRefundsAndMovesOn) {
    FundManager::setupFunds(100, 5000, 100);
    Unit* a = wounded(1, 40);
    Unit* b = wounded(2, 80);
    Unit* c = wounded(3, 0);  // 5 money
    for (Unit* unit : {a, b, c}) ASSERT_TRUE(hospital->addToHealingQueue(unit, -1, false));
    // 3 + 1 + 5 = 9 money paid. Taking c out returns 5, which makes 96, and taking a out returns
    // 3, which makes 99.
    EXPECT_EQ(FundManager::funds, 91);
    // A waiting unit: its price back.
    ASSERT_TRUE(hospital->removeFromHealingQueue(c));
    EXPECT_EQ(FundManager::funds, 96);
    // The one being healed: refunded through the job's cancel; the next starts.
    ASSERT_TRUE(hospital->removeFromHealingQueue(a));
    EXPECT_EQ(FundManager::funds, 99);
    EXPECT_EQ(hospital->queue, std::vector<Unit*>{b});
    // The next job starts within the removal itself; no tick has run since.
    EXPECT_EQ(hospital->job->target, b);
    EXPECT_FLOAT_EQ(a->GetCurrentHealth(), 40);
    EXPECT_EQ(
        sent().back(),
        "ns=StructureManager&m=execCommandOnStructure&structureId=21&op=removeFromHealingQueue&unitId=1");
    // A unit at full health cannot be taken out.
    EXPECT_FALSE(hospital->removeFromHealingQueue(soldier("male", 9)));
}

TEST_F(HospitalHealingTest, ShortMoneyQueuesNothingAndOffersTheRest) {
    FundManager::setupFunds(2, 5000, 2);
    EXPECT_FALSE(hospital->addToHealingQueue(wounded(1, 40), -1, true));
    // The price is 3 and 2 are there, so the offer is for the missing 1, not for the whole price.
    EXPECT_EQ(offers, std::vector<int>{1});
    EXPECT_TRUE(hospital->queue.empty());
    EXPECT_TRUE(sent().empty());
}

TEST_F(HospitalHealingTest, HealAllPaysForEveryWoundedUnitOrNone) {
    FundManager::setupFunds(7, 5000, 7);
    Unit* a = wounded(1, 40);  // 3
    Unit* b = wounded(2, 40);  // 3
    Unit* c = wounded(3, 40);  // 3
    // healAll is checked together with the grid of wounded units, which the page fills.
    hospital->openHealingPage();
    ASSERT_EQ(hospital->woundedGrid->getItems().size(), 3u);
    hospital->healAll();
    // Three units cost 9 and 7 are there, so 2 are missing. The money would cover two units, but
    // none may be queued.
    EXPECT_EQ(offers, std::vector<int>{2});
    EXPECT_TRUE(hospital->queue.empty());

    FundManager::addMoneyUnclamped(2);
    // Repeats the refused healAll now that the funds are 9; all of it is spent.
    lastRetry();
    EXPECT_EQ(FundManager::funds, 0);
    EXPECT_EQ(hospital->queue.size(), 3u);
    EXPECT_TRUE(hospital->woundedGrid->getItems().empty());
    // Newest units first in the grid, so in the queue as well.
    EXPECT_EQ(hospital->queue, (std::vector<Unit*>{c, b, a}));
    // One request carries all the ids, in queue order, in place of one request per unit.
    EXPECT_EQ(
        sent().back(),
        "ns=StructureManager&m=execCommandOnStructure&structureId=21&op=addToHealingQueueAll&ids=3,2,1");
}

TEST_F(HospitalHealingTest, GemsFinishOnlyTheHealingThePlayerChose) {
    FundManager::setupFunds(100, 5000, 100);
    GemManager::setupGems(500);
    Unit* a = wounded(1, 40);
    Unit* b = wounded(2, 80);
    ASSERT_TRUE(hospital->addToHealingQueue(a, -1, false));
    ASSERT_TRUE(hospital->addToHealingQueue(b, -1, false));
    // The question is tied to the id of a, not to whatever job is running when the answer comes.
    hospital->finishJobUsingGem(a->getId(), false);
    ASSERT_TRUE(pendingAccept);
    // The healing of a ends while the question is open; b's runs now.
    runJobs(37.2f);
    ASSERT_EQ(hospital->job->target, b);
    const int gems = GemManager::gems;
    pendingAccept();
    // The answer comes too late for a, so it must neither charge gems nor shorten the healing of
    // b.
    EXPECT_EQ(GemManager::gems, gems);
    EXPECT_GT(hospital->job->remainingSeconds, 0);

    hospital->finishJobUsingGem(b->getId(), false);
    pendingAccept();
    // The price depends on the time left, so just a decrease is checked, and further down only the
    // start of the request.
    EXPECT_LT(GemManager::gems, gems);
    // Paying does not heal at once: the job ends on the next tick, and that heals the unit.
    JobManager::tick(0.1f);
    EXPECT_FLOAT_EQ(b->GetCurrentHealth(), 100);
    EXPECT_NE(sent().back().find("&op=healUsingGem&gemAmount="), std::string::npos);
}

TEST_F(HospitalHealingTest, HealingTheWholeQueueWithGemsLeavesNoneAndRemovesNothingTwice) {
    FundManager::setupFunds(100, 5000, 100);
    GemManager::setupGems(500);
    Unit* a = wounded(1, 40);
    Unit* b = wounded(2, 80);
    Unit* c = wounded(3, 10);
    hospital->openHealingPage();
    for (Unit* unit : {a, b, c}) ASSERT_TRUE(hospital->addToHealingQueue(unit, -1, false));
    hospital->healQueueUsingGem();
    pendingAccept();
    // The waiting units have no job that could heal them later, so b and c have to be healed and
    // taken out right here.
    EXPECT_TRUE(hospital->queue.empty());
    EXPECT_FLOAT_EQ(b->GetCurrentHealth(), 100);
    EXPECT_FLOAT_EQ(c->GetCurrentHealth(), 100);
    // The running job ends on the next tick and heals its own unit; it finds
    // the queue empty and leaves it so.
    runJobs(0.3f);
    EXPECT_FLOAT_EQ(a->GetCurrentHealth(), 100);
    EXPECT_TRUE(hospital->queue.empty());
    EXPECT_EQ(hospital->job, nullptr);
    // Covers a job of the open page as well as the healing.
    EXPECT_TRUE(JobManager::jobs.empty());
    EXPECT_NE(sent().back().find("&op=healAllUsingGem&gemAmount="), std::string::npos);
}

TEST_F(HospitalHealingTest, TooFewGemsChangeNothing) {
    FundManager::setupFunds(100, 5000, 100);
    GemManager::setupGems(0);
    Unit* a = wounded(1, 40);
    ASSERT_TRUE(hospital->addToHealingQueue(a, -1, false));
    hospital->finishJobUsingGem(a->getId(), false);
    // The question is asked even with no gems; were it not, this empty function would throw.
    // Accepting then reports the shortage and leaves the job running.
    pendingAccept();
    EXPECT_EQ(notEnoughGem, 1);
    EXPECT_GT(hospital->job->remainingSeconds, 0);
}

TEST_F(HospitalHealingTest, ClosingThePageDropsItsJobButTheHealingRunsOn) {
    FundManager::setupFunds(100, 5000, 100);
    Unit* a = wounded(1, 40);
    ModalLayer* page = hospital->openHealingPage();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(hospital->addToHealingQueue(a, 0, true));
    ASSERT_NE(hospital->pageJob.get(), nullptr);
    // The healing itself and the job that belongs to the open page.
    EXPECT_EQ(JobManager::jobs.size(), 2u);
    page->close();
    // Closing takes time, so the page's job is checked only after a second, far less than the 37
    // seconds a needs.
    harness.stepSeconds(1);
    EXPECT_FALSE(hospital->pageOpen);
    EXPECT_EQ(hospital->pageJob.get(), nullptr);
    ASSERT_EQ(JobManager::jobs.size(), 1u);
    // Comparing the pointers shows that the healing job survived, not that a new one was started.
    EXPECT_EQ(JobManager::jobs.front(), hospital->job);
}

}  // namespace
