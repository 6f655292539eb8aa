// The notice badges of the office, gym, hospital and weaponry read the
// player's real units and weapons: a home built the way the game builds it,
// with soldiers and weapons from their factories in the players' lists.

#include <gtest/gtest.h>

#include <string>

#include "base/Gym.h"
#include "base/Hospital.h"
#include "base/Job.h"
#include "base/JobManager.h"
#include "base/Office.h"
#include "base/UserManager.h"
#include "base/Weaponry.h"
#include "core/EventManager.h"
#include "core/Lang.h"
#include "engine/Label.h"
#include "engine/MenuItemSprite.h"
#include "support/CombatWorld.h"

namespace {

using eng::Vec2;

class BadgesTest : public combattests::CombatWorld {
protected:
    // A running job on the building, hosted by the parent.
    Job* runningJob(Building* target, Building* parent, float seconds = 60) {
        Job* job = new Job(
            JobManager::getNewJid(), target, seconds, seconds, Job::emptyData(), "test", [] {}, [] {});
        job->parent = parent;
        JobManager::addJob(job);
        return job;
    }
    // A soldier of the player, listed as the home record reader lists it.
    Unit* ownSoldier(const std::string& type, int id, int level) {
        Unit* soldier = unit(soldierRecord(type, id, level, "[]"));
        UnitManager::units.push_back(soldier);
        return soldier;
    }
};

TEST_F(BadgesTest, TheWeaponryBadgeCountsLevelZeroAsOneAndSkipsHiddenWeapons) {
    ownWeapon("rifle", 1);
    ownWeapon("rifle", 2);
    ownWeapon("pistol", 3);
    auto* weaponry = dynamic_cast<Weaponry*>(placed("weaponry", 0, Vec2(10, 12)));
    weaponry->CheckAndShowNewItem();
    // Two rifles of two allowed at level 1; the pistol is never built there.
    EXPECT_FALSE(weaponry->badge.shown());

    WeaponManager::weapons.erase(WeaponManager::weapons.begin());
    weaponry->CheckAndShowNewItem();
    ASSERT_TRUE(weaponry->badge.shown());
    EXPECT_EQ(weaponry->badge.label()->string(), Lang::getString("build"));

    // A running job on the weaponry suppresses it, and its end brings it back.
    runningJob(weaponry, nullptr, 0.5f);
    EXPECT_FALSE(weaponry->badge.shown());
    JobManager::tick(0.6f);
    EXPECT_TRUE(weaponry->badge.shown());
}

TEST_F(BadgesTest, TheOfficeBadgeSaysHireOrAsksToJoinAGangAndFadesInsteadOfGoing) {
    UserManager::_clanId = 12;
    ownSoldier("male", 1, 1);
    ownSoldier("male", 2, 1);
    // Two men of two allowed at office level 1; women need office level 2.
    auto* office = dynamic_cast<Office*>(placed("office", 1, Vec2(10, 12)));
    office->CheckAndShowNewItem();
    EXPECT_FALSE(office->badge.shown());

    UserManager::SetUpClan(0, "", "", false, false, false);
    ASSERT_TRUE(office->badge.shown());
    EXPECT_EQ(office->badge.label()->string(), Lang::getString("join_gang_please"));
    EXPECT_EQ(office->badge.item()->name(), "itemHire");
    harness.stepSeconds(0.6);
    EXPECT_EQ(office->badge.holder()->opacity(), 255);

    // In a gang again and nothing to hire: faded out, kept.
    UserManager::SetUpClan(12, "The Twelve", "", false, false, false);
    harness.stepSeconds(0.6);
    ASSERT_TRUE(office->badge.shown());
    EXPECT_EQ(office->badge.holder()->opacity(), 0);

    // A man leaves the list: the same badge fades back in with "hire".
    eng::Node* sameHolder = office->badge.holder();
    UnitManager::units.pop_back();
    office->CheckAndShowNewItem();
    harness.stepSeconds(0.6);
    EXPECT_EQ(office->badge.holder(), sameHolder);
    EXPECT_EQ(office->badge.holder()->opacity(), 255);
    EXPECT_EQ(office->badge.label()->string(), Lang::getString("hire"));
}

TEST_F(BadgesTest, TheOfficeIgnoresTheConstructionsItHostsButNotItsOwnJob) {
    auto* office = dynamic_cast<Office*>(placed("office", 1, Vec2(10, 12), 1));
    Building* bank = placed("bank", 0, Vec2(30, 30), 2);
    runningJob(bank, office);
    harness.stepSeconds(0.6);
    ASSERT_TRUE(office->badge.shown());
    EXPECT_EQ(office->badge.holder()->opacity(), 255);

    runningJob(office, office);
    harness.stepSeconds(0.6);
    EXPECT_EQ(office->badge.holder()->opacity(), 0);
}

TEST_F(BadgesTest, HospitalAndGymBadgesFollowThePlayersSoldiers) {
    auto* hospital = dynamic_cast<Hospital*>(placed("hospital", 1, Vec2(2, 2)));
    auto* gym = dynamic_cast<Gym*>(placed("gym", 2, Vec2(20, 2)));

    // Level 3 needs office level 5, above the gym's 2; nobody is hurt.
    ownSoldier("male", 1, 2);
    EventManager::Raise(EventManager::SetupHomeComplete);
    EXPECT_FALSE(hospital->badge.shown());
    EXPECT_FALSE(gym->badge.shown());

    Unit* wounded = ownSoldier("male", 2, 1);
    wounded->SetCurrentHealth(80);
    EventManager::Raise(EventManager::SetupHomeComplete);
    ASSERT_TRUE(hospital->badge.shown());
    EXPECT_EQ(hospital->badge.label()->string(), Lang::getString("heal"));
    ASSERT_TRUE(gym->badge.shown());
    EXPECT_EQ(gym->badge.label()->string(), Lang::getString("upgrade"));
    // Tapping a badge does nothing.
    EXPECT_FALSE(hospital->badge.item()->hasCallback());

    // A car the table does not train, at full health: neither badge.
    UnitManager::units.clear();
    Unit* car = unit(R"({"type": "car", "title": "Van", "id": 9, "level": 1, "health": 1, "speed": 1})");
    UnitManager::units.push_back(car);
    EventManager::Raise(EventManager::SetupHomeComplete);
    EXPECT_FALSE(hospital->badge.shown());
    EXPECT_FALSE(gym->badge.shown());
}

}  // namespace
