// The signed-in player's gang and coffeeshop statics and the events their
// setters raise.

#include "base/UserManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/EventManager.h"

namespace {

class UserManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        UserManager::reset();
        EventManager::clearAll();
        for (const std::string* event :
             {&EventManager::JoinClan, &EventManager::LeaveClan, &EventManager::myCafeWasBuilt})
            EventManager::Listen(*event, [this, name = *event](IArg*) { raised.push_back(name); });
    }
    void TearDown() override {
        EventManager::clearAll();
        UserManager::reset();
    }

    std::vector<std::string> raised;
};

TEST_F(UserManagerTest, SettingUpTheGangRaisesJoinOrLeave) {
    struct Case {
        const char* name;
        int clanId;
        const char* title;
        bool admin;
        const char* event;
        const char* storedTitle;
        bool storedAdmin;
    };
    const std::vector<Case> cases = {
        {"joining as leader", 12, "Eels", true, "JoinClan", "Eels", true},
        {"joining as member", 13, "Sharks", false, "JoinClan", "Sharks", false},
        {"a negative id is still a gang", -4, "Odd", true, "JoinClan", "Odd", true},
        {"leaving forgets the gang", 0, "Eels", true, "LeaveClan", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        raised.clear();
        UserManager::SetUpClan(c.clanId, c.title, c.admin);
        EXPECT_EQ(UserManager::_clanId, c.clanId);
        EXPECT_EQ(UserManager::_clanTitle, c.storedTitle);
        EXPECT_EQ(UserManager::_isAdminOfClan, c.storedAdmin);
        EXPECT_EQ(raised, std::vector<std::string>{c.event});
    }
}

TEST_F(UserManagerTest, OnlyAPositiveCafeIdIsTakenAndAnnounced) {
    UserManager::SetMyCafeId(0);
    UserManager::SetMyCafeId(-3);
    EXPECT_EQ(UserManager::_cafeId, 0);
    EXPECT_TRUE(raised.empty());

    UserManager::SetMyCafeId(31);
    EXPECT_EQ(UserManager::_cafeId, 31);
    EXPECT_EQ(raised, std::vector<std::string>{"myCafeWasBuilt"});
}

TEST_F(UserManagerTest, ResetSignsThePlayerOut) {
    UserManager::userId = 9;
    UserManager::hasWar = UserManager::hasDuel = UserManager::hasClan = true;
    UserManager::isAdmin = UserManager::enableReport = UserManager::canChangeNameFree = true;
    UserManager::changeNameGem = 100;
    UserManager::Level = 7;
    UserManager::Respect = 300;
    UserManager::SetUpClan(5, "Eels", true);
    UserManager::SetMyCafeId(8);

    UserManager::reset();

    EXPECT_EQ(UserManager::userId, 0);
    EXPECT_FALSE(UserManager::hasWar || UserManager::hasDuel || UserManager::hasClan);
    EXPECT_FALSE(UserManager::isAdmin || UserManager::enableReport || UserManager::canChangeNameFree);
    EXPECT_EQ(UserManager::changeNameGem, 0);
    EXPECT_EQ(UserManager::Level, 1);
    EXPECT_EQ(UserManager::Respect, 0);
    EXPECT_EQ(UserManager::_clanId, 0);
    EXPECT_EQ(UserManager::_clanTitle, "");
    EXPECT_FALSE(UserManager::_isAdminOfClan);
    EXPECT_EQ(UserManager::_cafeId, 0);
}

}  // namespace
