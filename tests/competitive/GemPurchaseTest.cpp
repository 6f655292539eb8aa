// A store purchase from the store's report to the server's credit: it is
// kept in protected storage until a reply settles it, survives whatever
// loses its request (a scene switch's queue clear, four failed transfers, a
// refusal, a restart), is credited exactly once with the server's figure,
// and is consumed only after the credit.

#include <gtest/gtest.h>

#include "base/GemManager.h"
#include "competitive/GemPurchase.h"
#include "competitive/GemReplies.h"
#include "core/Comm.h"
#include "core/HHelper.h"
#include "core/Lang.h"
#include "host/NativeCallbacks.h"
#include "support/GemWorld.h"
#include "village/PageServices.h"

namespace {

using gemtests::GemWorld;

constexpr const char* kToken = "gpa.7+c01200/store==";
constexpr const char* kService = "bazaar & co";
constexpr const char* kCredited = R"({"success": true, "done": true, "gem": 1200})";

class GemPurchaseTest : public GemWorld {
protected:
    // The store's report, as the host delivers it: on another call stack,
    // posted, run at the next frame.
    void storeReports(int amount, const char* token) {
        host::onGemPurchaseSucceeded(amount, token, kService);
        frame();
    }
    std::size_t consumed() const { return desktop->countOf("consumePurchase"); }
    std::size_t buyRequests() const {
        std::size_t n = 0;
        for (const auto& request : transport->requests())
            if (request.body.rfind("ns=UserManager&m=buyGem&", 0) == 0) ++n;
        return n;
    }
};

TEST_F(GemPurchaseTest, RequestCarriesTheStoreValuesFormEncoded) {
    storeReports(1200, kToken);
    frame();
    ASSERT_EQ(buyRequests(), 1u);
    EXPECT_EQ(lastBody().substr(0, lastBody().find("&t=")),
              "ns=UserManager&m=buyGem&amount=1200&token=" + HHelper::urlEncode(kToken) +
                  "&service=" + HHelper::urlEncode(kService));
    EXPECT_EQ(HHelper::urlEncode(kToken).find_first_of("+/="), std::string::npos);
}

TEST_F(GemPurchaseTest, CreditIsTheServersFigureAndConsumptionComesAfterIt) {
    GemManager::gems = 10;
    storeReports(500, kToken);
    EXPECT_EQ(GemPurchase::pending().size(), 1u) << "stored before the request goes out";
    answerNext(kCredited);
    EXPECT_EQ(GemManager::gems, 1210) << "the server's 1200, not the store's 500";
    EXPECT_EQ(consumed(), 1u);
    EXPECT_TRUE(GemPurchase::pending().empty());
    EXPECT_FALSE(eng::SecureStore::active().has(GemPurchase::kPendingKey));
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(),
              HHelper::ReplaceStringPieceBy(Lang::getString("gem_reward_success"), "%XXX%", "1200"));
}

TEST_F(GemPurchaseTest, WithoutAFigureTheStoreAmountIsCredited) {
    storeReports(500, kToken);
    answerNext(R"({"success": true})");
    EXPECT_EQ(GemManager::gems, 500);
    EXPECT_EQ(consumed(), 1u);
}

// What the server says about a token it will not credit decides whether the
// store purchase is spent; either way it is settled and nothing is credited.
struct Settlement {
    const char* name;
    const char* reply;
    std::size_t consumed;
};

class PurchaseSettlementTest : public GemPurchaseTest, public ::testing::WithParamInterface<Settlement> {};

TEST_P(PurchaseSettlementTest, RefusedTokenIsSettledWithoutGems) {
    storeReports(1200, kToken);
    answerNext(GetParam().reply);
    EXPECT_EQ(GemManager::gems, 0);
    EXPECT_EQ(consumed(), GetParam().consumed);
    EXPECT_TRUE(GemPurchase::pending().empty());
    EXPECT_EQ(consistencyFailures, 0);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), Lang::getString("gem_purchase_refused"));
}

INSTANTIATE_TEST_SUITE_P(
    Replies, PurchaseSettlementTest,
    ::testing::Values(
        Settlement{"AlreadyCredited",
                   R"({"success": true, "done": false, "error_id": "purchase_already_credited"})", 1},
        Settlement{"NotVerified", R"({"success": true, "done": false, "error_id": "purchase_not_verified"})",
                   0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GemPurchaseTest, RefusalKeepsItForTheNextHome) {
    storeReports(1200, kToken);
    answerNext(R"({"success": false})");
    EXPECT_EQ(consistencyFailures, 1);
    EXPECT_EQ(GemManager::gems, 0);
    EXPECT_EQ(consumed(), 0u);
    ASSERT_EQ(GemPurchase::pending().size(), 1u);

    PageServices::homeSetUpComplete(world);
    answerNext(kCredited);
    EXPECT_EQ(GemManager::gems, 1200);
    EXPECT_EQ(consumed(), 1u);
    EXPECT_EQ(buyRequests(), 2u);
}

TEST_F(GemPurchaseTest, SceneSwitchQueueClearLeavesItPending) {
    // Another request is in flight, so the purchase waits in the queue...
    Comm::get("ns=ping", nullptr);
    frame();
    host::onGemPurchaseSucceeded(1200, kToken, kService);
    frame();
    // ...when the scene switches and the queue is emptied.
    Comm::cleanUp();
    ASSERT_TRUE(transport->deliver(0, 200, R"({"success": true})"));
    frames(3);
    EXPECT_EQ(buyRequests(), 0u);
    ASSERT_EQ(GemPurchase::pending().size(), 1u);

    PageServices::homeSetUpComplete(world);
    answerNext(kCredited);
    EXPECT_EQ(GemManager::gems, 1200);
    EXPECT_EQ(consumed(), 1u);
}

TEST_F(GemPurchaseTest, FourFailedTransfersAndARestartThenCreditedOnce) {
    storeReports(1200, kToken);
    for (int i = 0; i < 4; ++i) failNext();
    frames(3);
    EXPECT_EQ(buyRequests(), 4u);
    EXPECT_TRUE(Comm::requestQueue.empty()) << "the link gave the request up";
    EXPECT_EQ(consumed(), 0u);

    restart();
    EXPECT_EQ(GemManager::gems, 0);
    ASSERT_EQ(GemPurchase::pending().size(), 1u) << "read back from the protected file";
    EXPECT_EQ(GemPurchase::pending().front(), (PendingPurchase{1200, kToken, kService}));

    PageServices::homeSetUpComplete(world);
    answerNext(kCredited);
    EXPECT_EQ(GemManager::gems, 1200);
    EXPECT_EQ(consumed(), 1u);

    // Nothing is left to send at the next home.
    PageServices::homeSetUpComplete(world);
    frames(3);
    EXPECT_EQ(buyRequests(), 5u);
}

TEST_F(GemPurchaseTest, DuplicateRequestsCreditOnce) {
    storeReports(1200, kToken);
    // The home finishes loading while the first request is still queued.
    PageServices::homeSetUpComplete(world);
    answerNext(kCredited);
    answerNext(R"({"success": true, "done": false, "error_id": "purchase_already_credited"})");
    EXPECT_EQ(buyRequests(), 2u);
    EXPECT_EQ(GemManager::gems, 1200);
    EXPECT_EQ(consumed(), 1u);
    EXPECT_EQ(GemPurchase::pending().size(), 0u);
}

TEST_F(GemPurchaseTest, ReportedTwiceIsStoredOnceButSentTwice) {
    storeReports(1200, kToken);
    storeReports(1200, kToken);
    EXPECT_EQ(GemPurchase::pending().size(), 1u);
    answerNext(kCredited);
    answerNext(R"({"success": true, "done": false, "error_id": "purchase_already_credited"})");
    EXPECT_EQ(buyRequests(), 2u);
    EXPECT_EQ(GemManager::gems, 1200);
}

TEST_F(GemPurchaseTest, EachPurchaseSettlesOnItsOwn) {
    storeReports(500, "first");
    storeReports(1200, "second");
    EXPECT_EQ(GemPurchase::pending().size(), 2u);
    answerNext(R"({"success": true, "done": true, "gem": 500})");
    ASSERT_EQ(GemPurchase::pending().size(), 1u);
    EXPECT_EQ(GemPurchase::pending().front().token, "second");
    answerNext(kCredited);
    EXPECT_EQ(GemManager::gems, 1700);
    EXPECT_EQ(consumed(), 2u);
}

TEST_F(GemPurchaseTest, MalformedRepliesNeverCredit) {
    storeReports(1200, kToken);
    answerNext(R"({"success": "yes", "gem": 99999})");
    EXPECT_EQ(GemManager::gems, 0);
    EXPECT_EQ(GemPurchase::pending().size(), 1u);
    PageServices::homeSetUpComplete(world);
    answerNext(R"({"success": true, "done": true, "gem": -5})");
    EXPECT_EQ(GemManager::gems, 1200) << "a negative figure is no figure: the store's amount";
}

}  // namespace
