// The hospital's healing queue: one unit healed at a time, for a time and a
// price set by its missing health, the next one started when it ends; a
// cancel refunds the price and leaves the unit as it is.

#include <gtest/gtest.h>

#include <vector>

#include "base/FundManager.h"
#include "base/Hospital.h"
#include "base/Job.h"
#include "base/JobManager.h"
#include "base/Unit.h"
#include "base/support/BuildingWorld.h"

namespace {

using buildingtests::BuildingWorld;

class HospitalTest : public BuildingWorld {
protected:
    void SetUp() override {
        BuildingWorld::SetUp();
        hospital = dynamic_cast<Hospital*>(placed("hospital", 2, eng::Vec2(10, 12), 5));
        ASSERT_NE(hospital, nullptr);
    }
    // A unit of 200 health with the given health now.
    Unit* wounded(int id, float health) {
        eng::RefPtr<Unit> unit(new Unit(world, id, "male", "", 1, eng::Vec2(2, 2)));
        unit->release();
        unit->SetTotalHealth(200);
        unit->SetCurrentHealth(health);
        units.push_back(unit);
        return unit.get();
    }

    Hospital* hospital = nullptr;
    std::vector<eng::RefPtr<Unit>> units;
};

TEST_F(HospitalTest, TimeAndPriceFollowTheMissingHealthAndTheHospitalsLevel) {
    // 150 missing: round(22.5) + 30 = 52 s (an exact half rounds down), less
    // 10 % at level 2, whole seconds.
    EXPECT_EQ(Hospital::calculateHealingTime(wounded(1, 50)), 46);
    // round(150 / 20) = round(7.5), an exact half rounding down.
    EXPECT_EQ(Hospital::calculateHealingCost(wounded(2, 50)), 7);
    EXPECT_EQ(Hospital::calculateHealingTime(wounded(3, 200)), 27)
        << "nothing missing still takes 30 s less 10 %";
}

TEST_F(HospitalTest, TheQueueIsHealedOneUnitAtATime) {
    Unit* first = wounded(1, 50);
    Unit* second = wounded(2, 190);
    hospital->queue = {first, second};
    hospital->heal();
    ASSERT_NE(hospital->job, nullptr);
    Job* running = hospital->job;
    EXPECT_EQ(running->target, first);
    EXPECT_EQ(running->parent, hospital);
    EXPECT_TRUE(hospital->healing);
    hospital->heal();
    EXPECT_EQ(hospital->job, running) << "one healing at a time";

    for (int i = 0; i < 480 && hospital->job == running; ++i) JobManager::tick(0.1f);
    EXPECT_FLOAT_EQ(first->GetCurrentHealth(), 200);
    ASSERT_EQ(hospital->queue, std::vector<Unit*>{second});
    ASSERT_NE(hospital->job, nullptr) << "the next unit starts at once";
    EXPECT_EQ(hospital->job->target, second);
}

TEST_F(HospitalTest, ACancelRefundsThePriceAndLeavesTheHealthAsItIs) {
    FundManager::setupFunds(100, 1000, 100);
    Unit* unit = wounded(1, 50);
    hospital->queue = {unit};
    hospital->heal();
    ASSERT_NE(hospital->job, nullptr);
    JobManager::cancelJob(hospital->job, false);
    EXPECT_EQ(FundManager::funds, 107);
    EXPECT_FLOAT_EQ(unit->GetCurrentHealth(), 50);
    EXPECT_TRUE(hospital->queue.empty());
    EXPECT_EQ(hospital->job, nullptr);
    EXPECT_FALSE(hospital->healing);
}

}  // namespace
