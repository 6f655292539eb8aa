// The signed-in player's gang and coffeeshop statics and the events their
// setters raise.

#include "base/UserManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/EventManager.h"

namespace {

// Records, in order, the names of the three events that UserManager's setters raise, so a test can
// check the stored statics and the announcements together. Both managers keep static state that
// outlives a test, which is why they are cleaned before and after.
class UserManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        UserManager::reset();
        EventManager::clearAll();
        // One handler serves all three events. The event's name is copied into the lambda because
        // the argument passed to it is not read.
        for (const std::string* event :
             {&EventManager::JoinClan, &EventManager::LeaveClan, &EventManager::myCafeWasBuilt})
            EventManager::Listen(*event, [this, name = *event](IArg*) { raised.push_back(name); });
    }
    void TearDown() override {
        // The listeners hold a pointer to this fixture, so they have to go before it is destroyed.
        EventManager::clearAll();
        UserManager::reset();
    }

    std::vector<std::string> raised;
};

TEST_F(UserManagerTest, SettingUpTheGangRaisesJoinOrLeave) {
    // One call of SetUpClan with the single event it must raise; the other members are both its
    // arguments and the values expected in the statics.
    struct Case {
        const char* name;
        int clanId;
        const char* title;
        const char* description;
        bool admin;
        bool isPrivate;
        bool warReady;
        const char* event;
    };
    // Only id 0 means leaving: -4 raises JoinClan just as 12 does.
    const std::vector<Case> cases = {
        {"joining as leader", 12, "Eels", "We bite", true, false, true, "JoinClan"},
        {"joining a private gang as member", 13, "Sharks", "", false, true, false, "JoinClan"},
        {"a negative id is still a gang", -4, "Odd", "", true, false, false, "JoinClan"},
        // Stored as passed: the callers send empty texts with id 0, and the
        // listeners of LeaveClan clear what they show.
        {"leaving with texts left over", 0, "Eels", "old", true, true, true, "LeaveClan"},
        {"leaving plainly", 0, "", "", false, false, false, "LeaveClan"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture is set up once for the whole loop, so without this the second case would
        // find two names in the list.
        raised.clear();
        UserManager::SetUpClan(c.clanId, c.title, c.description, c.admin, c.isPrivate, c.warReady);
        EXPECT_EQ(UserManager::_clanId, c.clanId);
        EXPECT_EQ(UserManager::_clanTitle, c.title);
        EXPECT_EQ(UserManager::_clanDescription, c.description);
        EXPECT_EQ(UserManager::_isAdminOfClan, c.admin);
        EXPECT_EQ(UserManager::_isClanPrivate, c.isPrivate);
        EXPECT_EQ(UserManager::warReady, c.warReady);
        // Comparing the whole list also catches an extra event, such as both JoinClan and
        // LeaveClan from one call.
        EXPECT_EQ(raised, std::vector<std::string>{c.event});
    }
}

// Listeners of JoinClan must cope with repeats, since the setter does not compare the new values
// with the old ones.
TEST_F(UserManagerTest, EveryCallRaisesEvenWhenNothingChanged) {
    UserManager::SetUpClan(7, "Eels", "", false, false, false);
    UserManager::SetUpClan(7, "Eels", "", false, false, false);
    EXPECT_EQ(raised, (std::vector<std::string>{"JoinClan", "JoinClan"}));
}

// Zero and negative ids are ignored without an event, so the id stays at the 0 that SetUp left.
TEST_F(UserManagerTest, OnlyAPositiveCafeIdIsTakenAndAnnounced) {
    UserManager::SetMyCafeId(0);
    UserManager::SetMyCafeId(-3);
    EXPECT_EQ(UserManager::_cafeId, 0);
    EXPECT_TRUE(raised.empty());

    UserManager::SetMyCafeId(31);
    EXPECT_EQ(UserManager::_cafeId, 31);
    EXPECT_EQ(raised, std::vector<std::string>{"myCafeWasBuilt"});
}

// The fields first get values other than their defaults, so a field that reset() skipped would
// show up below.
TEST_F(UserManagerTest, ResetSignsThePlayerOut) {
    UserManager::userId = 9;
    UserManager::hasWar = UserManager::hasDuel = UserManager::hasClan = true;
    UserManager::isAdmin = UserManager::enableReport = UserManager::canChangeNameFree = true;
    UserManager::changeNameGem = 100;
    UserManager::Level = 7;
    UserManager::Respect = 300;
    UserManager::SetUpClan(5, "Eels", "desc", true, true, true);
    UserManager::SetMyCafeId(8);

    UserManager::reset();

    EXPECT_EQ(UserManager::userId, 0);
    EXPECT_FALSE(UserManager::hasWar || UserManager::hasDuel || UserManager::hasClan);
    EXPECT_FALSE(UserManager::isAdmin || UserManager::enableReport || UserManager::canChangeNameFree);
    EXPECT_EQ(UserManager::changeNameGem, 0);
    // The level starts at 1, not 0, unlike the other numbers here.
    EXPECT_EQ(UserManager::Level, 1);
    EXPECT_EQ(UserManager::Respect, 0);
    EXPECT_EQ(UserManager::_clanId, 0);
    EXPECT_EQ(UserManager::_clanTitle, "");
    EXPECT_EQ(UserManager::_clanDescription, "");
    EXPECT_FALSE(UserManager::_isAdminOfClan || UserManager::_isClanPrivate || UserManager::warReady);
    EXPECT_EQ(UserManager::_cafeId, 0);
}

}  // namespace
