// Hiring at the office and training at the gym: the one-job rules, the
// prices, the jobs and their ends, the requests and their replies.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/Unit.h"
#include "core/HHelper.h"
#include "support/ArmyWorld.h"

namespace {

// The office, the gym, the recruits and the recorded toasts, offers and requests come from
// ArmyWorld. Its male prices show in the sums below: 100 for a hire, 300 for level 2 and 600 for
// level 3.
class UnitJobsTest : public armytests::ArmyWorld {};

TEST_F(UnitJobsTest, AHireIsPaidRunsAtTheOfficeAndTakesItsIdFromTheReply) {
    FundManager::setupFunds(1000, 5000, 1000);
    Unit* unit = recruit("male");
    int done = 0;
    ASSERT_TRUE(UnitManager::buildUnit(unit, office, [&] { ++done; }));
    // The price of 100 is taken when the job starts, not when it ends.
    EXPECT_EQ(FundManager::funds, 900);
    ASSERT_EQ(JobManager::jobs.size(), 1u);
    Job* job = JobManager::jobs.front();
    EXPECT_EQ(job->target, unit);
    EXPECT_EQ(job->parent, office);
    EXPECT_FLOAT_EQ(job->totalSeconds, 60);
    EXPECT_EQ(office->job, job);
    // Holds both when no construction picture was made and when one exists but is hidden, so a
    // hire must not make the office look as if it were being built.
    EXPECT_EQ(office->constructionSprite == nullptr || !office->constructionSprite->isVisible(), true);
    // The recruit is listed at once, before any reply, and stays the same object when the job
    // ends.
    EXPECT_EQ(UnitManager::units, std::vector<Unit*>{unit});
    EXPECT_EQ(notificationsShown(), std::vector<std::string>{Lang::getString("unit_hired") + "|60|" +
                                                             std::to_string(job->clientJid)});
    ASSERT_EQ(sent().size(), 1u);
    // The request carries the client's own job number, because the server's number is known only
    // from the reply.
    EXPECT_EQ(sent()[0], "ns=StructureManager&m=execCommandOnStructure&op=buildUnit&clientjid=" +
                             std::to_string(job->clientJid) + "&unitType=male&structureId=5");
    EXPECT_TRUE(UnitManager::isBeingHired(unit));

    // Both ids come as strings holding numbers, and they must end up as numbers in the job and the
    // unit.
    answer(R"({"success": true, "jid": "41", "unitid": "77", "name": "Dario", "health": 1.1,
               "shootingAccuracy": 1, "speed": 1.3})");
    EXPECT_EQ(job->jid, 41u);
    EXPECT_EQ(unit->getId(), 77);
    EXPECT_EQ(unit->title, "Dario");
    EXPECT_FLOAT_EQ(unit->speed, 1);               // 1.3 x 1, rounded
    EXPECT_TRUE(UnitManager::isBeingHired(unit));  // the job still runs

    // A little more than the 60 seconds of the job, so that rounding in the summed steps cannot
    // leave it just short of its end.
    runJobs(60.2f);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(JobManager::jobs.empty());
    EXPECT_EQ(UnitManager::units, std::vector<Unit*>{unit});
    EXPECT_FALSE(UnitManager::isBeingHired(unit));
    EXPECT_EQ(unit->level, 1);  // as the server has it
}

TEST_F(UnitJobsTest, OneHireAtATimeAndShortMoneyOffersToBuyTheRest) {
    // 140 pays for one hire and leaves 40. The second hire could not be paid for either, so the
    // toast checked below shows that the one-job rule is applied before the money is looked at.
    FundManager::setupFunds(140, 5000, 140);
    ASSERT_TRUE(UnitManager::buildUnit(recruit("male"), office, nullptr));
    EXPECT_FALSE(UnitManager::buildUnit(recruit("male"), office, nullptr));
    EXPECT_EQ(toasts.back(), Lang::getString("just_can_build_one_unit"));
    EXPECT_EQ(FundManager::funds, 40);
    EXPECT_EQ(JobManager::jobs.size(), 1u);

    // The cancel gives back 50, which makes 90, and takes the recruit off the unit list. It also
    // frees the office for the next attempt.
    JobManager::cancelJob(JobManager::jobs.front(), false);
    EXPECT_EQ(FundManager::funds, 90);  // half of 100 back
    EXPECT_TRUE(UnitManager::units.empty());

    Unit* second = recruit("male");
    EXPECT_FALSE(UnitManager::buildUnit(second, office, nullptr));
    // 90 of the 100 are there, so the offer is for the missing 10 only, and no job starts yet.
    EXPECT_EQ(offers, std::vector<int>{10});
    EXPECT_TRUE(JobManager::jobs.empty());
    FundManager::addMoneyUnclamped(10);
    ASSERT_TRUE(lastRetry);
    // The stored retry repeats the refused hire for the same unit. With the 10 added the funds are
    // exactly 100, and the hire takes them to 0.
    lastRetry();
    ASSERT_EQ(JobManager::jobs.size(), 1u);
    EXPECT_EQ(JobManager::jobs.front()->target, second);
    EXPECT_EQ(FundManager::funds, 0);
}

TEST_F(UnitJobsTest, AFailedHireReplyKeepsTheJobAndReportsTheFailure) {
    FundManager::setupFunds(1000, 5000, 1000);
    Unit* unit = recruit("male");
    ASSERT_TRUE(UnitManager::buildUnit(unit, office, nullptr));
    // The second reply claims success but its jid is no number. It must be treated as a failure as
    // a whole, so even the readable unitid is not taken over.
    for (const char* reply : {R"({"success": false})", R"({"success": true, "jid": "x", "unitid": "3"})"}) {
        SCOPED_TRACE(reply);
        // Puts a copy of the hire request in the queue so that each turn of the loop has a request
        // for its reply.
        Comm::requestQueue.push_back(Comm::requestQueue.front());
        answer(reply);
    }
    EXPECT_EQ(consistencyFailures, 2);
    // The recruit keeps the -1 of a unit without a server id.
    EXPECT_EQ(unit->getId(), -1);
    EXPECT_EQ(JobManager::jobs.size(), 1u);
}

// One refused training order: the levels of the unit and the gym, what stands in the way, and the
// language key of the expected toast. The name becomes the end of the test's name.
struct RefusedUpgrade {
    const char* name;
    int unitLevel;
    int gymLevel;
    bool noGym;
    bool gymBusy;
    bool unitUpgradeRuns;
    const char* toast;
};

class UnitUpgradeRefusalTest : public UnitJobsTest, public ::testing::WithParamInterface<RefusedUpgrade> {};

TEST_P(UnitUpgradeRefusalTest, NothingIsPaidAndTheRightMessageShows) {
    const RefusedUpgrade& c = GetParam();
    FundManager::setupFunds(5000, 5000, 5000);
    // Only the entry in the building list goes; the gym object itself is still used by the line
    // after this block.
    if (c.noGym) {
        StructureManager::buildings.erase(
            std::remove(StructureManager::buildings.begin(), StructureManager::buildings.end(), gym),
            StructureManager::buildings.end());
    }
    gym->level = c.gymLevel;
    // The unit's training has to start before the gym's own upgrade below, because a gym under
    // upgrade takes no trainee and this ASSERT would fail in the case that has both.
    if (c.unitUpgradeRuns) {
        ASSERT_TRUE(UnitManager::upgradeUnit(soldier("male", 90, 1)));
    }
    if (c.gymBusy) {
        // Plenty of oil is set up first, so the gym's upgrade is not turned down for want of it.
        OilManager::setupOil(100000, 100000, 100000);
        ASSERT_TRUE(StructureManager::upgradeStructure(gym));
    }
    // Taken after the jobs above were paid for and started, so the checks at the end see only what
    // the refused order did.
    const int fundsBefore = FundManager::funds;
    const std::size_t jobsBefore = JobManager::jobs.size();
    EXPECT_FALSE(UnitManager::upgradeUnit(soldier("male", 91, c.unitLevel)));
    std::string expected = Lang::getString(c.toast);
    // The message has a placeholder for the gym level. The one case that uses it trains from level
    // 2 to 3, which asks for a level 3 gym.
    if (std::string(c.toast) == "gym_level_x_required")
        expected = HHelper::ReplaceStringPieceBy(expected, "%XXX%", "3");
    ASSERT_FALSE(toasts.empty());
    EXPECT_EQ(toasts.back(), expected);
    EXPECT_EQ(FundManager::funds, fundsBefore);
    EXPECT_EQ(JobManager::jobs.size(), jobsBefore);
}

// Each row is meant to trip one rule: TopLevel, for instance, has a level 5 gym so that the gym
// cannot be the reason. gtest needs the names from the last argument to be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnitUpgradeRefusalTest,
    ::testing::Values(
        RefusedUpgrade{"NoGym", 1, 2, true, false, false, "should_build_gym"},
        RefusedUpgrade{"TopLevel", 3, 5, false, false, false, "unit_latest_level"},
        // Level 3 asks for a level-3 gym.
        RefusedUpgrade{"GymTooLow", 2, 2, false, false, false, "gym_level_x_required"},
        RefusedUpgrade{"GymBeingUpgraded", 1, 2, false, true, false, "unit_cant_update_gym_update"},
        RefusedUpgrade{"AnotherUnitTrains", 1, 2, false, false, true, "just_can_upgrade_one_unit"},
        // With both, the unit upgrade's message is the one shown.
        RefusedUpgrade{"Both", 1, 2, false, true, true, "just_can_upgrade_one_unit"}),
    [](const ::testing::TestParamInfo<RefusedUpgrade>& info) { return std::string(info.param.name); });

TEST_F(UnitJobsTest, AnUpgradeRaisesTheLevelAndFreesTheGym) {
    FundManager::setupFunds(1000, 5000, 1000);
    Unit* unit = soldier("male", 12, 1);
    ASSERT_TRUE(UnitManager::upgradeUnit(unit));
    EXPECT_EQ(FundManager::funds, 700);
    Job* job = JobManager::jobs.front();
    EXPECT_EQ(job->parent, gym);
    // The unit and the gym both point at the one job, and both have to be let go when it ends.
    EXPECT_EQ(unit->job, job);
    EXPECT_EQ(gym->job, job);
    EXPECT_FLOAT_EQ(job->totalSeconds, 120);
    EXPECT_EQ(sent(), std::vector<std::string>{"ns=UnitManager&m=upgradeUnit&clientjid=" +
                                               std::to_string(job->clientJid) + "&unitId=12"});
    EXPECT_EQ(notificationsShown().back(),
              Lang::getString("unit_upgraded") + "|120|" + std::to_string(job->clientJid));
    answer(R"({"success": true, "jid": "17"})");
    EXPECT_EQ(job->jid, 17u);
    // Just past the 120 seconds. The level rises only here, not when the reply arrives.
    runJobs(120.2f);
    EXPECT_EQ(unit->level, 2);
    EXPECT_EQ(gym->job, nullptr);
    EXPECT_FALSE(gym->underConstruction);
}

TEST_F(UnitJobsTest, ACancelledUpgradeRefundsHalfAndAGemFinishEndsItAtOnce) {
    FundManager::setupFunds(1000, 5000, 1000);
    // Training from level 2 to 3 needs a level 3 gym.
    gym->level = 3;
    Unit* unit = soldier("male", 12, 2);
    ASSERT_TRUE(UnitManager::upgradeUnit(unit));
    // 1000 less the 600 for level 3. The cancel below gives back 300, which makes 700 and still
    // covers the second order.
    EXPECT_EQ(FundManager::funds, 400);
    JobManager::cancelJob(JobManager::jobs.front(), true);
    EXPECT_EQ(FundManager::funds, 700);  // half of the level-3 price
    EXPECT_EQ(unit->level, 2);
    EXPECT_EQ(gym->job, nullptr);

    GemManager::setupGems(1000);
    ASSERT_TRUE(UnitManager::upgradeUnit(unit));
    // Accepts on the spot in place of the confirmation dialog, so the gem payment goes through
    // without a player.
    JobManager::askConfirmation = [](SceneManager*, const std::string&, const std::string&,
                                     std::function<void()> accept) { accept(); };
    JobManager::finishJobUsingGem(gym, false);
    EXPECT_LT(GemManager::gems, 1000);
    // The level is checked after one more tick, in which the job paid off with gems reaches its
    // end.
    JobManager::tick(0.1f);
    EXPECT_EQ(unit->level, 3);
    EXPECT_TRUE(JobManager::jobs.empty());
}

TEST_F(UnitJobsTest, ASoldierStillBeingHiredCannotTrain) {
    FundManager::setupFunds(1000, 5000, 1000);
    Unit* unit = recruit("male");
    ASSERT_TRUE(UnitManager::buildUnit(unit, office, nullptr));
    // The funds of 900 would pay for training, so the refusal comes from the hire that still runs,
    // and nothing more is taken.
    EXPECT_FALSE(UnitManager::upgradeUnit(unit));
    EXPECT_EQ(toasts.back(), Lang::getString("unit_still_hiring"));
    EXPECT_EQ(FundManager::funds, 900);
}

}  // namespace
