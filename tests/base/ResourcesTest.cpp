// Money, oil and gems: clamped and forced adds, deductions, the lifetime
// totals, what each change tells the rest of the game, the storage
// listeners of the set-up, the ping's reconciliation and the gem prices.

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <climits>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "base/FundManager.h"
#include "base/GemManager.h"
#include "base/JobManager.h"
#include "base/OilManager.h"
#include "core/EventManager.h"
#include "core/IArg.h"
#include "core/Lang.h"
#include "engine/Log.h"

namespace {

// A count and its capacity, as the money listeners and OilChanged tell them.
struct Pair {
    int value;
    int cap;
    // Lets EXPECT_EQ compare whole vectors of pairs, and with them the number and order of the
    // notices.
    bool operator==(const Pair& o) const { return value == o.value && cap == o.cap; }
};

// GoogleTest finds this through the namespace of Pair and prints readable numbers in a failure
// instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Pair& p) {
    return out << "(" << p.value << ", " << p.cap << ")";
}

// Starts each test with empty managers and writes every notice into a list of its own kind. A test
// can then tell a change that was told once from one told twice or not at all.
class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Listeners go before the managers are reset, so nothing left from an earlier test can
        // hear the resets. The fixture's own listeners are added last for the same reason.
        EventManager::clearAll();
        FundManager::reset();
        OilManager::reset();
        GemManager::reset();
        EventManager::onErrorListeners.push_back([this](const std::string& text) { toasts.push_back(text); });
        EventManager::onFundChangeListeners.push_back([this](int funds, int cap) {
            money.push_back({funds, cap});
        });
        EventManager::onGemChangeListeners.push_back([this](int count) { gems.push_back(count); });
        EventManager::Listen(EventManager::OilChanged, [this](IArg* arg) {
            auto* values = dynamic_cast<Int2Arg*>(arg);
            // Leaves only the lambda, so a payload of the wrong type is reported as a failure and
            // not read.
            ASSERT_NE(values, nullptr);
            oil.push_back({values->value1, values->value2});
        });
    }
    void TearDown() override {
        // The listeners hold a pointer to this fixture, so they must be gone before it is
        // destroyed.
        EventManager::clearAll();
        FundManager::reset();
        OilManager::reset();
        GemManager::reset();
    }

    std::vector<std::string> toasts;
    std::vector<Pair> money;
    std::vector<Pair> oil;
    std::vector<int> gems;
};

// ---- Adds to money and oil --------------------------------------------------------------------

enum class Resource { Money, Oil };

// One add to a resource that starts with a lifetime total of 1000. The same rows run for money and
// for oil, so both managers must keep the same rules.
struct AddCase {
    const char* name;
    int current;
    int capacity;
    int amount;
    // A forced add ignores the capacity and is bounded only by the largest int.
    bool forced;
    int expectedBalance;
    int expectedTotalGain;
    // What the add returns: the part of the amount that did not fit and was not added.
    int expectedResult;
    bool fullMessage;
};

// In the first row 900 of 1000 leaves room for 100, so an offer of 300 returns 200 and shows the
// "full" toast. Forced, the same offer gives 1200, returns 0 and shows none. In the last row 10
// has room for INT_MAX - 10, so 10 comes back. The total would pass the limit from 1000 and gains
// only INT_MAX - 1000.
const AddCase kAddCases[] = {
    {"clamped_fills_to_capacity", 900, 1000, 300, false, 1000, 100, 200, true},
    {"forced_goes_above_capacity", 900, 1000, 300, true, 1200, 300, 0, false},
    {"clamped_exact_fit", 0, 5000, 5000, false, 5000, 5000, 0, false},
    {"clamped_zero", 400, 1000, 0, false, 400, 0, 0, false},
    // The mend: a balance already above its capacity (bought with gems)
    // is never lowered by income, and never more than the offer comes back.
    {"clamped_above_capacity_keeps_balance", 1200, 1000, 100, false, 1200, 0, 100, true},
    {"clamped_full_returns_all", 1000, 1000, 50, false, 1000, 0, 50, true},
    {"negative_clamped_refused", 500, 1000, -100, false, 500, 0, 0, false},
    {"negative_forced_refused", 500, 1000, -100, true, 500, 0, 0, false},
    {"huge_forced_stops_at_int_limit", INT_MAX - 5, 1000, 100, true, INT_MAX, 100, 0, false},
    // The lifetime total (1000 before) stops at the int limit as well.
    {"huge_clamped_no_overflow", 10, INT_MAX, INT_MAX, false, INT_MAX, INT_MAX - 1000, 10, true},
};

class ResourceAddTest : public ResourcesTest,
                        public ::testing::WithParamInterface<std::tuple<Resource, AddCase>> {};

// Sets the count, the capacity and the total directly, so the only notice heard is the one from
// the add itself. It then compares the balance, the total, the returned rest, the toast and the
// notice.
TEST_P(ResourceAddTest, AddsWhatFitsAndTellsOnce) {
    const Resource resource = std::get<0>(GetParam());
    const AddCase& c = std::get<1>(GetParam());
    // Not 0, so the test sees that the total is added to and not replaced, and the last row has a
    // total that runs into the limit.
    const int totalBefore = 1000;
    int result = 0;
    int balance = 0;
    int total = 0;
    if (resource == Resource::Money) {
        FundManager::funds = c.current;
        FundManager::totalStorage = c.capacity;
        FundManager::totalFunds = totalBefore;
        result = FundManager::addMoney(c.amount, c.forced);
        balance = FundManager::funds;
        total = FundManager::totalFunds;
    } else {
        OilManager::oil = c.current;
        OilManager::totalStorage = c.capacity;
        OilManager::totalOil = totalBefore;
        result = OilManager::addOil(c.amount, c.forced);
        balance = OilManager::oil;
        total = OilManager::totalOil;
    }
    EXPECT_EQ(balance, c.expectedBalance);
    // Widened first: if the total had wrapped to a negative number, subtracting 1000 as an int
    // could overflow in the test itself.
    EXPECT_EQ(static_cast<long long>(total) - totalBefore, c.expectedTotalGain);
    EXPECT_EQ(result, c.expectedResult);
    // The rest handed back may not exceed the offer, or a caller returning it would create money
    // or oil out of nothing. For a negative amount it must be 0.
    EXPECT_LE(result, c.amount < 0 ? 0 : c.amount);

    const std::string full = Lang::getString(resource == Resource::Money ? "bank_full" : "oil_full");
    EXPECT_EQ(toasts, c.fullMessage ? std::vector<std::string>{full} : std::vector<std::string>{});

    // Only a negative amount goes untold. An add of 0, or one to a full storage, still repeats the
    // unchanged balance: the zero row expects one notice of (400, 1000).
    const bool refused = c.amount < 0;
    const std::vector<Pair> told =
        refused ? std::vector<Pair>{} : std::vector<Pair>{{c.expectedBalance, c.capacity}};
    EXPECT_EQ(resource == Resource::Money ? money : oil, told);
    // The other resource must stay silent, so a notice sent through the wrong channel fails here.
    EXPECT_TRUE((resource == Resource::Money ? oil : money).empty());
}

// Two resources times ten rows make twenty tests.
INSTANTIATE_TEST_SUITE_P(Table, ResourceAddTest,
                         ::testing::Combine(::testing::Values(Resource::Money, Resource::Oil),
                                            ::testing::ValuesIn(kAddCases)),
                         [](const auto& info) {
                             // The prefix keeps the names unique, as in money_clamped_zero and
                             // oil_clamped_zero.
                             return std::string(std::get<0>(info.param) == Resource::Money ? "money_"
                                                                                           : "oil_") +
                                    std::get<1>(info.param).name;
                         });

TEST_F(ResourcesTest, NegativeIncomeIsLogged) {
    // Has to exist before the calls, since it is what collects their log lines.
    eng::LogCapture capture;
    FundManager::funds = 10;
    EXPECT_EQ(FundManager::addMoneyUnclamped(-3), 0);
    EXPECT_EQ(OilManager::addOil(-3, false), 0);
    EXPECT_EQ(FundManager::funds, 10);
    // One line for each refusal, so neither call logs twice or adds some other message.
    EXPECT_EQ(capture.lines().size(), 2u);
    EXPECT_TRUE(capture.contains("FundManager: negative income -3 refused"));
    EXPECT_TRUE(capture.contains("OilManager: negative oil income -3 refused"));
}

TEST_F(ResourcesTest, UnclampedMoneyAddsAll) {
    FundManager::setupFunds(900, 1000, 5000);
    // Removes the notice that setupFunds sent, leaving only the one from the add.
    money.clear();
    // With 900 of 1000, all 700 go in although the room is 100. The result is 0 because nothing is
    // left over, and the lifetime total grows by the full 700.
    EXPECT_EQ(FundManager::addMoneyUnclamped(700), 0);
    EXPECT_EQ(FundManager::funds, 1600);
    EXPECT_EQ(FundManager::totalFunds, 5700);
    EXPECT_EQ(money, (std::vector<Pair>{{1600, 1000}}));
    EXPECT_TRUE(toasts.empty());
}

// ---- Deductions ---------------------------------------------------------------------------------

TEST_F(ResourcesTest, DeductMoneyOnlyWhenCovered) {
    FundManager::funds = 499;
    FundManager::totalStorage = 1000;
    FundManager::totalFunds = 3000;
    // One short of the price: nothing is taken, not even a part, and nobody is told.
    EXPECT_FALSE(FundManager::deductMoney(500));
    EXPECT_EQ(FundManager::funds, 499);
    EXPECT_TRUE(money.empty());

    // The price may equal the balance, so the money can go down to exactly 0.
    EXPECT_TRUE(FundManager::deductMoney(499));
    EXPECT_EQ(FundManager::funds, 0);
    EXPECT_EQ(FundManager::totalFunds, 3000) << "spending is not a loss of the lifetime total";
    EXPECT_EQ(money, (std::vector<Pair>{{0, 1000}}));

    EXPECT_FALSE(FundManager::deductMoney(-10)) << "a negative price would be income";
    EXPECT_EQ(FundManager::funds, 0);
}

TEST_F(ResourcesTest, DeductGemOnlyWhenCovered) {
    GemManager::gems = 30;
    EXPECT_TRUE(GemManager::deductGem(20));
    EXPECT_EQ(GemManager::gems, 10);
    EXPECT_EQ(gems, (std::vector<int>{10}));
    // One more than the 10 left. This refusal and the negative one below send no notice, so the
    // list keeps its single entry.
    EXPECT_FALSE(GemManager::deductGem(11));
    EXPECT_FALSE(GemManager::deductGem(-1));
    EXPECT_EQ(GemManager::gems, 10);
    EXPECT_EQ(gems.size(), 1u);
}

// ---- Gems ------------------------------------------------------------------------------------------

TEST_F(ResourcesTest, AddGemStopsAtTheIntLimit) {
    // Gems have no storage, so the largest int is their only limit. Here 2147483647 - 2147483000 =
    // 647 fit, and of the 1000 offered 353 come back with the "full" toast.
    GemManager::gems = 2147483000;
    EXPECT_EQ(GemManager::addGem(1000), 353);
    EXPECT_EQ(GemManager::gems, INT_MAX);
    EXPECT_EQ(toasts, (std::vector<std::string>{Lang::getString("bank_full")}));
    EXPECT_EQ(gems, (std::vector<int>{INT_MAX}));

    toasts.clear();
    GemManager::gems = 5;
    // A plain int sum of 5 and INT_MAX would overflow, so the room has to be worked out first:
    // INT_MAX - 5 fit and 5 are returned.
    EXPECT_EQ(GemManager::addGem(INT_MAX), 5);
    EXPECT_EQ(GemManager::gems, INT_MAX);

    toasts.clear();
    GemManager::gems = 5;
    EXPECT_EQ(GemManager::addGem(40), 0);
    EXPECT_EQ(GemManager::gems, 45);
    EXPECT_TRUE(toasts.empty());
}

TEST_F(ResourcesTest, ANegativeGemAddIsRefusedLikeMoneyAndOil) {
    eng::LogCapture capture;
    GemManager::gems = 5;
    EXPECT_EQ(GemManager::addGem(-20), 0);
    EXPECT_EQ(GemManager::gems, 5) << "an add never takes gems away, nor below zero";
    // Looked at before the add of 0 further down, so it speaks only for the negative one.
    EXPECT_TRUE(gems.empty()) << "nothing changed, nobody told";
    EXPECT_TRUE(toasts.empty());
    EXPECT_TRUE(capture.contains("GemManager: negative gem gain -20 refused"));
    EXPECT_EQ(GemManager::addGem(0), 0);
    EXPECT_EQ(GemManager::gems, 5);
}

struct TimePrice {
    int seconds;
    int gems;
};

class GemTimePriceTest : public ::testing::TestWithParam<TimePrice> {};

TEST_P(GemTimePriceTest, PricesTheTimeLeft) {
    // The prices add up from the largest block down: 400 for 86400 s, 110 for 21600 s, 20 for 3600
    // s and 1 for each started 180 s. So 86399 s is three blocks of 21600 (330), five of 3600
    // (100) and a rest of 3599 s (20), together 450. A negative time costs nothing.
    EXPECT_EQ(GemManager::calculateGemRequiredForTime(GetParam().seconds), GetParam().gems)
        << GetParam().seconds << " s";
}

// The block edges drop on purpose (21599 s cost more than 21600 s): the
// server charges the same greedy blocks.
INSTANTIATE_TEST_SUITE_P(Table, GemTimePriceTest,
                         ::testing::Values(TimePrice{0, 0}, TimePrice{1, 1}, TimePrice{180, 1},
                                           TimePrice{181, 2}, TimePrice{3599, 20}, TimePrice{3600, 20},
                                           TimePrice{3601, 21}, TimePrice{7200, 40}, TimePrice{21599, 120},
                                           TimePrice{21600, 110}, TimePrice{86399, 450},
                                           TimePrice{86400, 400}, TimePrice{90000, 420}, TimePrice{-1, 0},
                                           TimePrice{-86400, 0}));

TEST(GemAmountPriceTest, OneGemPerStartedThousand) {
    // A part of a thousand costs a whole gem: 1000 costs 1 and 1001 costs 2. Nothing, or a
    // negative amount, is free.
    const struct {
        int amount;
        int gems;
    } cases[] = {{0, 0}, {1, 1}, {1000, 1}, {1001, 2}, {25000, 25}, {-7, 0}};
    for (const auto& c : cases) {
        // Money and oil share one table, so a change to one price has to be made to the other as
        // well.
        EXPECT_EQ(GemManager::calculateGemRequiredForMoney(c.amount), c.gems) << c.amount;
        EXPECT_EQ(GemManager::calculateGemRequiredForOil(c.amount), c.gems) << c.amount;
    }
}

// ---- Set-up and the storage listeners ---------------------------------------------------------

TEST_F(ResourcesTest, SetupFundsFollowsTheStorageCapacity) {
    // Besides setting the values and telling them once, the set-up starts listening for storage
    // changes, which the second half of the test uses.
    FundManager::setupFunds(700, 1000, 9000);
    EXPECT_EQ(FundManager::funds, 700);
    EXPECT_EQ(FundManager::totalFunds, 9000);
    EXPECT_EQ(money, (std::vector<Pair>{{700, 1000}}));

    // The listener takes 2500 as the new capacity and repeats the unchanged 700 with it. The list
    // therefore grows by one pair.
    EventManager::onStorageChanged(2500);
    EXPECT_EQ(FundManager::totalStorage, 2500);
    EXPECT_EQ(money, (std::vector<Pair>{{700, 1000}, {700, 2500}}));
}

TEST_F(ResourcesTest, SetupGemsRepeatsTheCountOnStorageChanges) {
    GemManager::setupGems(42);
    EXPECT_EQ(gems, (std::vector<int>{42}));
    // Gems have no capacity, so the 2500 is not used for anything visible here. The count is just
    // told again.
    EventManager::onStorageChanged(2500);
    EXPECT_EQ(gems, (std::vector<int>{42, 42}));
    EXPECT_EQ(GemManager::gems, 42);
}

TEST_F(ResourcesTest, EachOilSetupAddsOneStorageHandler) {
    OilManager::setupOil(100, 5000, 800);
    EXPECT_EQ(oil, (std::vector<Pair>{{100, 5000}}));
    // The second number, 6000, becomes the storage. The handler then tells the oil count together
    // with it.
    EventManager::Raise(EventManager::OilStorageChanged, new Int2Arg(100, 6000));
    EXPECT_EQ(OilManager::totalStorage, 6000);
    EXPECT_EQ(oil, (std::vector<Pair>{{100, 5000}, {100, 6000}}));

    oil.clear();
    // Adds a second handler beside the first one, which stays in place. One later storage change
    // is therefore told twice, with the same pair each time.
    OilManager::setupOil(100, 6000, 800);
    // Drops the notice of the set-up itself, so the two pairs below come from the storage change
    // alone.
    oil.clear();
    EventManager::Raise(EventManager::OilStorageChanged, new Int2Arg(100, 7000));
    EXPECT_EQ(oil, (std::vector<Pair>{{100, 7000}, {100, 7000}}));

    // A payload of another kind changes nothing.
    oil.clear();
    // Both handlers look at the type of the payload first, so the storage stays at 7000 and no oil
    // notice follows.
    EventManager::Raise(EventManager::OilStorageChanged, new Int1Arg(9));
    EXPECT_EQ(OilManager::totalStorage, 7000);
    EXPECT_TRUE(oil.empty());
}

// ---- The ping's reconciliation ----------------------------------------------------------------

struct ReconcileCase {
    const char* name;
    int local;
    int capacity;
    int server;
    int expected;
    int totalGain;
    bool fullMessage;
    // Whether a notice is due. An equal value sends none, unlike an add of 0, which repeats the
    // balance.
    bool told;
};

// For rise_capped_at_capacity the server's 1500 asks for 600 more at 900 of 1000: 100 fit, the
// count stops at 1000 and the toast appears. A fall to 300 is applied and told, but the lifetime
// total keeps its value. A negative server value is dropped without a notice.
const ReconcileCase kReconcileCases[] = {
    {"rise_within_room", 400, 1000, 700, 700, 300, false, true},
    {"rise_capped_at_capacity", 900, 1000, 1500, 1000, 100, true, true},
    {"fall_applied", 900, 1000, 300, 300, 0, false, true},
    {"negative_server_value_ignored", 900, 1000, -5, 900, 0, false, false},
    {"equal_does_nothing", 500, 1000, 500, 500, 0, false, false},
};

class ReconcileTest : public ResourcesTest,
                      public ::testing::WithParamInterface<std::tuple<Resource, ReconcileCase>> {};

TEST_P(ReconcileTest, TakesTheServerValueWithinTheCapacity) {
    const Resource resource = std::get<0>(GetParam());
    const ReconcileCase& c = std::get<1>(GetParam());
    int balance = 0;
    int gain = 0;
    if (resource == Resource::Money) {
        FundManager::funds = c.local;
        FundManager::totalStorage = c.capacity;
        FundManager::reconcileWithServer(c.server);
        balance = FundManager::funds;
        // The total was not set above: the reset in SetUp left it at 0, so it now holds just what
        // this reply added.
        gain = FundManager::totalFunds;
    } else {
        OilManager::oil = c.local;
        OilManager::totalStorage = c.capacity;
        OilManager::reconcileWithServer(c.server);
        balance = OilManager::oil;
        gain = OilManager::totalOil;
    }
    EXPECT_EQ(balance, c.expected);
    EXPECT_EQ(gain, c.totalGain);
    const std::string full = Lang::getString(resource == Resource::Money ? "bank_full" : "oil_full");
    EXPECT_EQ(toasts, c.fullMessage ? std::vector<std::string>{full} : std::vector<std::string>{});
    // A told change sends the final count, after the capping, and not the server's own number.
    const std::vector<Pair> told = c.told ? std::vector<Pair>{{c.expected, c.capacity}} : std::vector<Pair>{};
    EXPECT_EQ(resource == Resource::Money ? money : oil, told);
}

INSTANTIATE_TEST_SUITE_P(Table, ReconcileTest,
                         ::testing::Combine(::testing::Values(Resource::Money, Resource::Oil),
                                            ::testing::ValuesIn(kReconcileCases)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) == Resource::Money ? "money_"
                                                                                           : "oil_") +
                                    std::get<1>(info.param).name;
                         });

// ---- Table lookups --------------------------------------------------------------------------------

TEST(UpgradeLookupTest, MissingPiecesReadAsZero) {
    // Each level is broken in its own way: level 2 has a fraction and a text, level 3 a null, and
    // level 4 is a bare number where an object belongs.
    rapidjson::Document entry;
    entry.Parse(R"({"upgrades": {"1": {"cost": 250, "time": 60},
                                  "2": {"cost": 1200.9, "time": "soon"},
                                  "3": {"cost": null},
                                  "4": 7}})");
    ASSERT_FALSE(entry.HasParseError());
    // The level is passed as a number but found under its text, so 1 reads the member "1". The
    // lookups of the three managers are expected to agree on the same entry.
    EXPECT_EQ(OilManager::getCostForStructureUpgrade(&entry, 1), 250);
    EXPECT_EQ(FundManager::getCostForUnitUpgrade(&entry, 1), 250);
    EXPECT_EQ(JobManager::getTimeForUnitUpgrade(&entry, 1), 60);
    EXPECT_EQ(OilManager::getCostForStructureUpgrade(&entry, 2), 1200) << "a float is truncated";
    {
        // The inner block limits the capture to this one lookup, so the message can come from
        // nowhere else.
        eng::LogCapture capture;
        EXPECT_EQ(JobManager::getTimeForUnitUpgrade(&entry, 2), 0) << "a text is not a time";
        EXPECT_TRUE(capture.contains("\"time\" is not a number"));
    }
    EXPECT_EQ(OilManager::getCostForStructureUpgrade(&entry, 3), 0);
    EXPECT_EQ(OilManager::getCostForStructureUpgrade(&entry, 4), 0) << "a level that is not an object";
    // Neither a level that is not in the table nor a null entry is an error for the caller: both
    // read as a cost of 0.
    EXPECT_EQ(OilManager::getCostForStructureUpgrade(&entry, 9), 0);
    EXPECT_EQ(OilManager::getCostForStructureUpgrade(nullptr, 1), 0);

    rapidjson::Document noUpgrades;
    noUpgrades.Parse(R"({"maxLevel": 3})");
    EXPECT_EQ(OilManager::getCostForStructureUpgrade(&noUpgrades, 1), 0);
    rapidjson::Document notAnObject;
    // An array has no members, and RapidJSON asserts when asked to find one in it, so the lookup
    // has to test the type of the entry first.
    notAnObject.Parse("[1, 2]");
    EXPECT_EQ(FundManager::getCostForUnitUpgrade(&notAnObject, 1), 0);
}

}  // namespace
