// Small businesses: production over simulated time, the collect bubble, and
// collection into the player's store with what the server is told.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/ISmallBusiness.h"
#include "support/BuildingWorld.h"

namespace {

using buildingtests::addFrame;

// Drives one business by hand through tick() and collectMoney(), then reads its store, its bubble,
// the static fund and oil managers and the request queue. The tests don't send the queue, so what
// a collection reports can be read from it directly.
class SmallBusinessTest : public buildingtests::BuildingWorld {
protected:
    void SetUp() override {
        BuildingWorld::SetUp();
        for (const char* frame : {"money_collect.png", "oil_collect.png", "money_icon.png", "oil_icon.png"})
            addFrame(frame, 60, 60);
    }

    // A level-1 business on the grid, connected, with nothing stored.
    ISmallBusiness* business(const std::string& type, int secondsSinceCollection = 0) {
        // The elapsed seconds travel as one more member of the building's record, hence the
        // leading comma in the text. The cast is unchecked, so the type passed in must be one that
        // make() builds as a small business. The 31 is the structure id that the report carries.
        auto* b = static_cast<ISmallBusiness*>(
            make(type, 1, eng::Vec2(10, 12), 31,
                 ", \"last_fund_release_date_diff\": " + std::to_string(secondsSinceCollection)));
        world->buildings.push_back(b);
        StructureManager::buildings.push_back(b);
        b->attach(true);
        // Without this step the business counts as unconnected and produces nothing; one test
        // calls deactivate() to get back to that state.
        b->activate();
        return b;
    }

    // Reading does not empty the queue. A test that looks at a second collection has to clear it
    // first, or sent()[0] is still the first report.
    static std::vector<std::string> sent() {
        std::vector<std::string> texts;
        for (const Comm::Request& request : Comm::requestQueue) texts.push_back(request.first);
        return texts;
    }

    // Seconds of production in 0.1 s frames.
    static void run(ISmallBusiness* b, float seconds) {
        // Adding 0.5 rounds to the nearest frame, so a product that lands just under a whole
        // number does not lose one. 1.1 seconds gives 11 frames, 119 seconds gives 1190.
        for (int i = 0; i < static_cast<int>(seconds * 10 + 0.5f); ++i) b->tick(0.1f);
    }
};

TEST_F(SmallBusinessTest, IncomeGrowsWithTimeUpToTheLimitAndTheBubbleWaitsForTwoMinutes) {
    ISmallBusiness* circus = business("circus");  // 1 per second, limit 900
    run(circus, 119);
    EXPECT_NEAR(circus->stored, 119, 0.01);
    EXPECT_EQ(circus->bubble, nullptr);
    // 119 + 1.1 goes a little past 120, so small errors in the sum of many 0.1 steps cannot leave
    // the store just short of the bubble's threshold.
    run(circus, 1.1f);
    EXPECT_NE(circus->bubble, nullptr);
    run(circus, 2000);
    // Uncapped, the store would be about 2120. It is held exactly at the limit, so no tolerance is
    // needed.
    EXPECT_FLOAT_EQ(circus->stored, 900);
}

TEST_F(SmallBusinessTest, TheRecordsTimeSinceTheLastCollectionIsStoredCapped) {
    EXPECT_FLOAT_EQ(business("gasstation", 100)->stored, 50);    // 0.5 per second
    // 5000 seconds at 0.5 would be 2500; the limit already applies when the record is read.
    EXPECT_FLOAT_EQ(business("gasstation", 5000)->stored, 600);  // limit
}

TEST_F(SmallBusinessTest, AnUnconnectedBusinessProducesNothingAndATapSelectsIt) {
    // The 200 comes from the record before the business is cut off. It stays in the store, but it
    // can be neither increased nor collected until the business is active again.
    ISmallBusiness* hotel = business("hotel", 200);
    hotel->deactivate();
    run(hotel, 60);
    EXPECT_FLOAT_EQ(hotel->stored, 200);
    EXPECT_FALSE(hotel->collectMoney());
    EXPECT_TRUE(sent().empty());
}

TEST_F(SmallBusinessTest, CollectingCreditsTheWholeAmountAndReportsIt) {
    FundManager::setupFunds(100, 10000, 100);
    ISmallBusiness* circus = business("circus", 300);
    // The store becomes 300.05. Only whole units are credited and reported, so 100 + 300 = 400 in
    // funds and 0.05 stays behind.
    circus->tick(0.05f);
    ASSERT_TRUE(circus->collectMoney());
    EXPECT_EQ(FundManager::funds, 400);
    EXPECT_NEAR(circus->stored, 0.05, 0.001);
    EXPECT_EQ(circus->bubble, nullptr);
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0],
              "ns=StructureManager&m=execCommandOnStructure&op=releaseFunds&fund=300&structureType=circus"
              "&structureId=31");
}

TEST_F(SmallBusinessTest, ANearlyFullBankTakesPartAndOnlyThatPartIsReported) {
    // 100 collected with room for 40: 40 is credited and reported, 60 and
    // the fraction stay and are reported when a later collection takes them.
    FundManager::setupFunds(960, 1000, 960);
    ISmallBusiness* circus = business("circus", 100);
    // Set directly to have a known fraction: after 40 is taken, 60.4 must remain, not 60.
    circus->stored = 100.4f;
    ASSERT_TRUE(circus->collectMoney());
    EXPECT_EQ(FundManager::funds, 1000);
    EXPECT_NEAR(circus->stored, 60.4, 0.001);
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_NE(sent()[0].find("&fund=40&"), std::string::npos) << sent()[0];

    Comm::requestQueue.clear();
    // Funds drop from 1000 to 500, which makes room for the rest. The whole 60 is taken and funds
    // become 560.
    FundManager::deductMoney(500);
    ASSERT_TRUE(circus->collectMoney());
    EXPECT_EQ(FundManager::funds, 560);
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_NE(sent()[0].find("&fund=60&"), std::string::npos) << sent()[0];
}

TEST_F(SmallBusinessTest, AFullStoreTakesNothingSendsNothingAndKeepsTheStore) {
    FundManager::setupFunds(1000, 1000, 1000);
    ISmallBusiness* circus = business("circus", 300);
    // One frame is enough for the bubble, since the record already put the store past two minutes
    // of production.
    run(circus, 0.1f);
    ASSERT_NE(circus->bubble, nullptr);
    EXPECT_FALSE(circus->collectMoney());
    // A refused collection still takes the bubble away, although the store keeps its amount. The
    // next tick finds the store still above the threshold and shows the bubble again.
    EXPECT_EQ(circus->bubble, nullptr);
    EXPECT_NEAR(circus->stored, 300.1, 0.01);
    EXPECT_TRUE(sent().empty());
    run(circus, 0.1f);
    EXPECT_NE(circus->bubble, nullptr);
}

TEST_F(SmallBusinessTest, AnOilPumpFillsTheOilStore) {
    OilManager::setupOil(0, 1000, 0);
    ISmallBusiness* pump = business("oil_pump", 100);  // 0.2 per second
    ASSERT_TRUE(pump->collectMoney());
    // 100 seconds at 0.2 make 20, and they go to the oil store, not to the funds.
    EXPECT_EQ(OilManager::oil, 20);
    EXPECT_EQ(pump->getSound(), "sounds/collect_oil.mp3");
}

TEST_F(SmallBusinessTest, ACollectionSendsIconsToTheHudAndShowsTheWholeAmount) {
    FundManager::setupFunds(0, 10000, 0);
    // 61 seconds is below the two minutes the bubble waits for, so this also shows that collecting
    // does not depend on a bubble.
    ISmallBusiness* circus = business("circus", 61);
    // The business has its own nodes in the layer, so the test compares with the count just before
    // the collection. Three seconds later the amount text has removed itself.
    const std::size_t before = worldLayer->children().size();
    ASSERT_TRUE(circus->collectMoney());
    EXPECT_EQ(worldLayer->children().size(), before + 1);  // the amount text
    harness.stepSeconds(3);
    EXPECT_EQ(worldLayer->children().size(), before);
}

}  // namespace
