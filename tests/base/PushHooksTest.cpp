// The ping reply's oil and money reaching the village's economy through the
// handlers the economy installs: oil before money, each capped by its own
// storage, and nothing reaching them once the handlers are gone.

#include "base/PushHooks.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "base/FundManager.h"
#include "base/OilManager.h"
#include "core/Comm.h"
#include "core/EventManager.h"
#include "core/IArg.h"
#include "core/Lang.h"

namespace {

// Runs ping replies through the installed handlers. Each test sets the local counts, feeds a reply
// and compares the transcript, one shared list of oil, money and toast lines, so the order between
// the different kinds of notice is tested too.
class PushHooksTest : public ::testing::Test {
protected:
    void SetUp() override {
        Comm::reset();
        // Must come before the listeners below are added, because it would drop them as well.
        EventManager::clearAll();
        FundManager::reset();
        OilManager::reset();
        // Installed after the resets, so that none of them can undo it.
        PushHooks::install();
        EventManager::onErrorListeners.push_back(
            [this](const std::string& text) { transcript.push_back("toast " + text); });
        EventManager::onFundChangeListeners.push_back([this](int funds, int cap) {
            transcript.push_back("money " + std::to_string(funds) + "/" + std::to_string(cap));
        });
        EventManager::Listen(EventManager::OilChanged, [this](IArg* arg) {
            auto* values = dynamic_cast<Int2Arg*>(arg);
            // A payload of another type shows up as "oil ?" and fails the comparison, where
            // reading it through the null pointer would crash.
            transcript.push_back(values ? "oil " + std::to_string(values->value1) + "/" +
                                              std::to_string(values->value2)
                                        : "oil ?");
        });
    }
    void TearDown() override {
        // One test has already uninstalled the handlers by itself, so a second call has to be
        // harmless.
        PushHooks::uninstall();
        Comm::reset();
        EventManager::clearAll();
        FundManager::reset();
        OilManager::reset();
    }

    // The document dies when this returns, so the handlers have to finish with it during the call.
    // The tests rely on that too: they read the counts right after.
    static void reply(const char* json) {
        rapidjson::Document document;
        document.Parse(json);
        // ASSERT needs a function that returns void and leaves only this helper. The calling test
        // goes on and fails at its own comparisons.
        ASSERT_FALSE(document.HasParseError());
        Comm::onPingReply(&document);
    }

    // Writes the fields directly, so no listener is told and the transcript stays empty. The
    // lifetime totals start at 0, which makes a later total equal to the gain of the reply.
    static void setCounts(int funds, int fundCap, int oil, int oilCap) {
        FundManager::funds = funds;
        FundManager::totalStorage = fundCap;
        FundManager::totalFunds = 0;
        OilManager::oil = oil;
        OilManager::totalStorage = oilCap;
        OilManager::totalOil = 0;
    }

    std::vector<std::string> transcript;
};

TEST_F(PushHooksTest, RisesAreCappedByStorageOilFirst) {
    setCounts(100, 500, 100, 300);
    // The text names "fund" first, yet oil is told first: the order comes from the handlers and
    // not from the document. Oil gains 250 - 100 = 150. Money asks for 800 but has room for 500 -
    // 100 = 400, so it stops at 500 and the toast follows its notice.
    reply(R"({"success":true,"fund":900,"oil":250})");
    EXPECT_EQ(transcript, (std::vector<std::string>{"oil 250/300", "money 500/500",
                                                    "toast " + Lang::getString("bank_full")}));
    EXPECT_EQ(FundManager::totalFunds, 400);
    EXPECT_EQ(OilManager::totalOil, 150);
}

TEST_F(PushHooksTest, FallsApplyOnlyWhenCovered) {
    setCounts(100, 500, 100, 300);
    // Going from 100 to -5 would take 105 out of 100, so the money stays and nothing is told. Oil
    // going from 100 to 40 takes 60, which is covered.
    reply(R"({"success":true,"fund":-5,"oil":40})");
    EXPECT_EQ(transcript, (std::vector<std::string>{"oil 40/300"}));
    EXPECT_EQ(FundManager::funds, 100) << "a negative server count would need more than the player has";
    EXPECT_EQ(OilManager::oil, 40);
    EXPECT_EQ(OilManager::totalOil, 0) << "spending never lowers the lifetime total";
}

TEST_F(PushHooksTest, OilOverflowToastsOilFull) {
    setCounts(10, 500, 290, 300);
    // The money equals the server's 10 and is not told. Oil asks for 110 more but has room for
    // only 10.
    reply(R"({"success":true,"fund":10,"oil":400})");
    EXPECT_EQ(transcript, (std::vector<std::string>{"oil 300/300", "toast " + Lang::getString("oil_full")}));
}

TEST_F(PushHooksTest, UninstalledHandlersLeaveTheCountsAlone) {
    setCounts(100, 500, 100, 300);
    PushHooks::uninstall();
    // With the handlers in place both counts would rise to 200, since both storages have room for
    // it.
    reply(R"({"success":true,"fund":200,"oil":200})");
    EXPECT_TRUE(transcript.empty());
    EXPECT_EQ(FundManager::funds, 100);
    EXPECT_EQ(OilManager::oil, 100);
}

// The server answers a ping before the requests queued behind it: a payment
// the game made locally after the ping went out is not in the reply's
// counts, which must not undo it. The next ping, with nothing queued since,
// reconciles as before.
TEST_F(PushHooksTest, CountsOfAPingOvertakenByALocalChangeAreKeptLocal) {
    setCounts(161, 4000, 50, 300);
    Comm::ping();
    ASSERT_TRUE(FundManager::deductMoney(3));
    // This request is queued behind the ping, and that is what marks the ping's counts as out of
    // date.
    Comm::get("ns=StructureManager&m=execCommandOnStructure&op=addToHealingQueue", nullptr);
    // Drops the notice that deductMoney itself sent, so an empty transcript below speaks for the
    // reply alone.
    transcript.clear();
    reply(R"({"success":true,"fund":161,"oil":80})");
    EXPECT_TRUE(transcript.empty());
    EXPECT_EQ(FundManager::funds, 158);
    // Only money was spent, yet the 80 oil is not taken either: an overtaken reply brings neither
    // count.
    EXPECT_EQ(OilManager::oil, 50);

    // This ping goes out after the payment's request, so its 158 already contains the payment and
    // matches the local value.
    Comm::ping();
    reply(R"({"success":true,"fund":158,"oil":80})");
    EXPECT_EQ(FundManager::funds, 158);
    EXPECT_EQ(OilManager::oil, 80) << "a ping with nothing queued after it brings the counts";
}

TEST_F(PushHooksTest, RequestsQueuedBeforeThePingDoNotHoldItsCounts) {
    setCounts(100, 500, 100, 300);
    // Queued first, so the ping behind it reports counts that include this request. The order of
    // queuing decides, not whether an answer to the request has come.
    Comm::get("ns=StructureManager&m=execCommandOnStructure&op=releaseFunds", nullptr);
    Comm::ping();
    reply(R"({"success":true,"fund":140,"oil":100})");
    EXPECT_EQ(FundManager::funds, 140);
}

// The reconciliation table of the ping: each row is the local value, its
// storage, the server's value, and what follows (value, lifetime total
// gained, the notice, the "full" toast).
struct ReconcileRow {
    // Becomes part of the test's name, so it must be unique and use only letters, digits and
    // underscores.
    const char* name;
    int local;
    int storage;
    const char* serverMember;  // the JSON of "fund"/"oil", or nullptr for none
    int after;
    // May be negative, when a value above its storage is brought down.
    int totalGained;
    bool told;
    bool fullToast;
};

class PushReconcileTable : public PushHooksTest, public ::testing::WithParamInterface<ReconcileRow> {};

TEST_P(PushReconcileTable, OilAndMoneyFollowTheServerWithinStorage) {
    const ReconcileRow& row = GetParam();
    for (const bool oil : {true, false}) {
        SCOPED_TRACE(oil ? "oil" : "money");
        transcript.clear();
        // The other resource starts at 0 of 0 and the reply also says 0 for it, so it adds nothing
        // to the transcript.
        setCounts(oil ? 0 : row.local, oil ? 0 : row.storage, oil ? row.local : 0, oil ? row.storage : 0);
        // The value is pasted in as raw JSON, so a row can give a wrong type: "\"9\"" arrives as a
        // text. For the first row and oil, the reply reads {"success":true,"oil":1200,"fund":0}.
        const std::string member =
            row.serverMember ? std::string(",\"") + (oil ? "oil" : "fund") + "\":" + row.serverMember
                             : std::string();
        const std::string other = oil ? ",\"fund\":0" : ",\"oil\":0";
        // The joined string is a temporary that lives until the end of this statement, so its
        // pointer is valid for the whole call.
        reply(("{\"success\":true" + member + other + "}").c_str());
        EXPECT_EQ(oil ? OilManager::oil : FundManager::funds, row.after);
        EXPECT_EQ(oil ? OilManager::totalOil : FundManager::totalFunds, row.totalGained);
        const std::string notice =
            oil ? "oil " + std::to_string(row.after) + "/" + std::to_string(row.storage)
                : "money " + std::to_string(row.after) + "/" + std::to_string(row.storage);
        std::vector<std::string> expected;
        if (row.told) expected.push_back(notice);
        if (row.fullToast) expected.push_back("toast " + Lang::getString(oil ? "oil_full" : "bank_full"));
        EXPECT_EQ(transcript, expected);
    }
}

// CappedRise asks for 300 more at 900 of 1000, gets 100 and toasts. Falls are not cut to the
// storage: 1200 goes to 1100 although only 1000 fit. AboveStorageBroughtDown has a room of 1000 -
// 1200 = -200, and that is added to both the value and the lifetime total.
INSTANTIATE_TEST_SUITE_P(
    Rows, PushReconcileTable,
    ::testing::Values(ReconcileRow{"CappedRise", 900, 1000, "1200", 1000, 100, true, true},
                      ReconcileRow{"Fall", 500, 1000, "300", 300, 0, true, false},
                      ReconcileRow{"Rise", 200, 1000, "300", 300, 100, true, false},
                      ReconcileRow{"Equal", 100, 1000, "100", 100, 0, false, false},
                      // Above a lowered storage: the rise is capped below the
                      // local value, which comes down to the storage.
                      ReconcileRow{"AboveStorageBroughtDown", 1200, 1000, "1300", 1000, -200, true, true},
                      ReconcileRow{"AboveStorageFallKept", 1200, 1000, "1100", 1100, 0, true, false},
                      ReconcileRow{"NegativeServerIgnored", 100, 1000, "-5", 100, 0, false, false},
                      ReconcileRow{"MissingLeavesTheValue", 700, 1000, nullptr, 700, 0, false, false},
                      ReconcileRow{"WrongTypeLeavesTheValue", 700, 1000, "\"9\"", 700, 0, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
