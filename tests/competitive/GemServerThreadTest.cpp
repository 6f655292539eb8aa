// Gems and achievements against the stand-in server, through a real home:
// the store's report on the host's thread, the real HTTP client, the error
// scene and a restart of the app on the same device.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

#include "base/FundManager.h"
#include "base/GemManager.h"
#include "competitive/AchievementManager.h"
#include "competitive/CompetitivePages.h"
#include "competitive/GemPurchase.h"
#include "competitive/GemRewards.h"
#include "devserver/BaseRoutes.h"
#include "devserver/DevServer.h"
#include "devserver/GameRoutes.h"
#include "devserver/GemRoutes.h"
#include "engine/HttpClient.h"
#include "host/NativeCallbacks.h"
#include "village/support/ServerHomeWorld.h"

namespace {

class GemServerTest : public ServerHomeWorld {
protected:
    // The competitive folder registers beside the home, as at start-up.
    void connectToServer() override {
        CompetitivePages::registerAll();
        ServerHomeWorld::connectToServer();
    }

    void startHomeAndWait() {
        homesReady = 0;
        ASSERT_NE(startHome(), nullptr);
        ASSERT_TRUE(runUntil([&] { return homesReady > 0; })) << "the home never finished loading";
        // Listeners of the bus go with every home; count the next one.
        EventManager::Listen(EventManager::SetupHomeComplete, [this](IArg*) { ++homesReady; });
    }

    int serverGems() {
        auto state = server.lockState();
        return state.get<devserver::BaseBook>().account(Comm::username).gems;
    }
    std::string issueToken(const std::string& product) {
        auto state = server.lockState();
        return state.get<devserver::GemBook>().issuePurchaseToken(product);
    }
    static void storeReports(int amount, const std::string& token) {
        std::thread([amount, token] {
            host::onGemPurchaseSucceeded(amount, token.c_str(), "desktop-store");
        }).join();
    }
};

TEST_F(GemServerTest, PurchaseIsCreditedOnceAndCouponsOncePerAccount) {
    startHomeAndWait();
    const int start = GemManager::gems;
    ASSERT_EQ(start, serverGems());

    const std::string token = issueToken("c01200");
    storeReports(500, token);
    ASSERT_TRUE(runUntil([&] { return GemManager::gems == start + 1200; }, 50));
    EXPECT_TRUE(GemPurchase::pending().empty());
    EXPECT_EQ(desktop->countOf("consumePurchase"), 1u);

    // The same token again: refused, nothing more, and spent in the store.
    storeReports(1200, token);
    ASSERT_TRUE(runUntil([&] { return desktop->countOf("consumePurchase") == 2; }, 50));
    // A token the store never issued.
    storeReports(14000, "gpa.999+c14000/store==");
    ASSERT_TRUE(runUntil([&] { return GemPurchase::pending().empty(); }, 50));
    frames(5);
    EXPECT_EQ(GemManager::gems, start + 1200);

    ASSERT_TRUE(GemRewards::claimCoupon(nullptr, "WELCOME-GEMS"));
    ASSERT_TRUE(runUntil([&] { return GemManager::gems == start + 1250; }, 50));
    ASSERT_TRUE(GemRewards::claimCoupon(nullptr, "WELCOME-GEMS"));
    frames(10);
    EXPECT_EQ(GemManager::gems, start + 1250) << "a coupon is redeemed once";
    EXPECT_EQ(serverGems(), GemManager::gems);
    EXPECT_EQ(desktop->countOf("consumePurchase"), 2u);
}

TEST_F(GemServerTest, PurchaseSurvivesFourFailedTransfersAndARestart) {
    startHomeAndWait();
    const int start = GemManager::gems;
    server.armFault(
        devserver::FaultRule::matching(devserver::Fault::CloseConnection, "UserManager", "buyGem", 4));
    storeReports(500, issueToken("c00500"));
    ASSERT_TRUE(runUntil([&] { return shownErrorScene() != nullptr; }, 200)) << "four failures end the link";
    EXPECT_EQ(GemPurchase::pending().size(), 1u);
    EXPECT_EQ(desktop->countOf("consumePurchase"), 0u);
    EXPECT_EQ(serverGems(), start);

    // The player gives up and starts the app again.
    secondStart();
    startHomeAndWait();
    ASSERT_TRUE(runUntil([&] { return GemPurchase::pending().empty(); }, 50));
    frames(3);
    EXPECT_EQ(serverGems(), start + 500);
    EXPECT_EQ(GemManager::gems, start + 500);
    EXPECT_EQ(desktop->countOf("consumePurchase"), 1u);
}

TEST_F(GemServerTest, ClaimIsCheckedAgainstTheAccountAndRemembered) {
    startHomeAndWait();
    {
        // Money the account earned that the server settled.
        auto state = server.lockState();
        state.get<devserver::BaseBook>().account(Comm::username).totalMoney = 60000;
    }
    secondStart();
    startHomeAndWait();
    ASSERT_NE(AchievementManager::_item01, nullptr);
    EXPECT_EQ(AchievementManager::_item01->GetGainedStar(), 2);
    const int start = GemManager::gems;
    AchievementManager::_item01->Claim();
    ASSERT_TRUE(runUntil([&] { return AchievementManager::_item01->GetUsedStar() == 1; }, 50));
    EXPECT_EQ(GemManager::gems, start + 10);
    EXPECT_EQ(serverGems(), GemManager::gems);

    secondStart();
    startHomeAndWait();
    ASSERT_NE(AchievementManager::_item01, nullptr);
    EXPECT_EQ(AchievementManager::_item01->GetUsedStar(), 1) << "the home record remembers the claim";
}

}  // namespace
