// Building weapons at the weaponry: one at a time, paid in money, the reply's
// ids, and the ends of the job.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ArmyWorld.h"

namespace {

// Adds nothing to ArmyWorld; it only gives these tests a suite name of their own.
class WeaponJobsTest : public armytests::ArmyWorld {};

TEST_F(WeaponJobsTest, ABuildIsPaidRunsWithoutScaffoldAndTakesItsIds) {
    FundManager::setupFunds(1000, 5000, 1000);
    // Id -1 and level 0 mark a weapon that is not built yet; the reply supplies its real id.
    Weapon* rifle = weapon("rifle", -1, false);
    std::vector<bool> ends;
    ASSERT_TRUE(WeaponManager::buildWeapon(rifle, weaponry, [&](bool built) { ends.push_back(built); }));
    // The table prices a rifle at 300: 1000 - 300 = 700, taken at the start and not at the end.
    EXPECT_EQ(FundManager::funds, 700);
    ASSERT_EQ(JobManager::jobs.size(), 1u);
    Job* job = JobManager::jobs.front();
    EXPECT_EQ(job->target, rifle);
    EXPECT_EQ(job->parent, weaponry);
    EXPECT_EQ(weaponry->job, job);
    EXPECT_TRUE(notificationsShown().empty());
    EXPECT_EQ(sent(),
              std::vector<std::string>{"ns=StructureManager&m=execCommandOnStructure&op=buildWeapon"
                                       "&clientjid=" +
                                       std::to_string(job->clientJid) + "&weaponType=rifle&structureId=8"});
    // The ids arrive as strings and must be read as numbers: jid goes to the job, weaponid to the
    // weapon.
    answer(R"({"success": true, "jid": "17", "weaponid": "230"})");
    EXPECT_EQ(job->jid, 17u);
    EXPECT_EQ(rifle->getId(), 230);
    // A rifle takes 120 seconds; the extra 0.2 allows for rounding in the summed ticks.
    runJobs(120.2f);
    EXPECT_EQ(ends, std::vector<bool>{true});
    EXPECT_EQ(weaponry->job, nullptr);
}

TEST_F(WeaponJobsTest, OneBuildAtATimeButAHireDoesNotCount) {
    FundManager::setupFunds(5000, 5000, 5000);
    ASSERT_TRUE(UnitManager::buildUnit(recruit("male"), office, nullptr));
    ASSERT_TRUE(WeaponManager::buildWeapon(weapon("rifle", -1, false), weaponry, nullptr));
    EXPECT_FALSE(WeaponManager::buildWeapon(weapon("pistol", -1, false), weaponry, nullptr));
    EXPECT_EQ(toasts.back(), Lang::getString("just_one_weapon_can_build_upgrade"));
    // 5000 - 100 for the hire - 300 for the rifle = 4600, so the refused pistol cost nothing.
    EXPECT_EQ(FundManager::funds, 5000 - 100 - 300);
}

TEST_F(WeaponJobsTest, ShortMoneyOffersTheRestAndTakesNothing) {
    FundManager::setupFunds(250, 5000, 250);
    Weapon* rifle = weapon("rifle", -1, false);
    EXPECT_FALSE(WeaponManager::buildWeapon(rifle, weaponry, nullptr));
    // The rifle costs 300 and 250 is there, so the offer is for the missing 50.
    EXPECT_EQ(offers, std::vector<int>{50});
    EXPECT_EQ(FundManager::funds, 250);
    EXPECT_TRUE(JobManager::jobs.empty());
    FundManager::addMoneyUnclamped(50);
    // The stored retry repeats the refused build with the same rifle, now that 250 + 50 just
    // covers the price.
    lastRetry();
    ASSERT_EQ(JobManager::jobs.size(), 1u);
    EXPECT_EQ(JobManager::jobs.front()->target, rifle);
}

TEST_F(WeaponJobsTest, ACancelledBuildRefundsHalfAndGivesNoWeapon) {
    FundManager::setupFunds(1000, 5000, 1000);
    Weapon* rifle = weapon("rifle", -1, false);
    std::vector<bool> ends;
    ASSERT_TRUE(WeaponManager::buildWeapon(rifle, weaponry, [&](bool built) { ends.push_back(built); }));
    JobManager::cancelJob(JobManager::jobs.front(), true);
    // 1000 - 300 = 700 after paying, then half the price back: 700 + 150 = 850.
    EXPECT_EQ(FundManager::funds, 850);
    // The callback still runs on a cancel, once, with false, so a caller can tell it from a
    // finished build.
    EXPECT_EQ(ends, std::vector<bool>{false});
    EXPECT_TRUE(WeaponManager::weapons.empty());
    EXPECT_EQ(weaponry->job, nullptr);
}

}  // namespace
