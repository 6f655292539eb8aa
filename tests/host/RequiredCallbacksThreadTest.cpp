// The host's callbacks meet the game only inside a frame step: a purchase or
// an ad reward reported on the host's thread changes nothing until the
// director steps (and nothing while it sits in the background), then every
// callback runs on the main thread in the order it came.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/Director.h"
#include "engine/MainThread.h"
#include "engine/testing/Harness.h"
#include "host/NativeCallbacks.h"

namespace {

using host::NativeCallbacks;

// Runs the callbacks through whole director frames instead of draining the queue by hand, which
// also brings the director's pause into play.
class RequiredCallbacksThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        NativeCallbacks::clearAll();
        // Taken on the test's thread, which is also the one that steps the harness. Any handler
        // run on another thread ends up in offMain as well as in seen.
        const auto main = std::this_thread::get_id();
        auto record = [this, main](const std::string& what) {
            seen.push_back(what);
            if (std::this_thread::get_id() != main) offMain.push_back(what);
        };
        // Each handler holds its own copy of `record`, so it stays valid after SetUp returns. The
        // copy still points at this fixture, which is why TearDown clears the handlers.
        NativeCallbacks::setGemRewardGranted([record] { record("gemReward"); });
        NativeCallbacks::setGemRewardFailed([record] { record("gemRewardError"); });
        NativeCallbacks::setGemPurchaseSucceeded(
            [record](int amount, const std::string& token, const std::string& service) {
                record("buyGem " + std::to_string(amount) + " " + token + " " + service);
            });
        NativeCallbacks::setMoneyAdRewardGranted([record] { record("adRewardMoney"); });
        NativeCallbacks::setOilAdRewardGranted([record] { record("adRewardOil"); });
    }
    void TearDown() override {
        NativeCallbacks::clearAll();
        eng::MainThread::discardAll();
    }

    eng::testing::Harness harness;
    // Touched on the main thread only: the handlers run there.
    std::vector<std::string> seen;
    std::vector<std::string> offMain;
};

TEST_F(RequiredCallbacksThreadTest, FiveCallbacksFromTheHostThreadWaitForAStepThenRunInOrder) {
    std::thread hostThread([] {
        host::onOilAdRewardGranted();
        host::onGemRewardFailed();
        char token[] = "tok-42";
        char service[] = "myket";
        host::onGemPurchaseSucceeded(1200, token, service);
        std::memset(token, 'x', sizeof token - 1);  // the host frees its strings on return
        std::memset(service, 'x', sizeof service - 1);
        host::onGemRewardGranted();
        host::onMoneyAdRewardGranted();
    });
    hostThread.join();
    EXPECT_TRUE(seen.empty()) << "nothing runs inside the host's call";

    // Pausing must hold the callbacks back, not drop them: two frames run none, and the first
    // frame after resume() runs all five.
    harness.director().pause();
    harness.stepFrames(2);
    EXPECT_TRUE(seen.empty()) << "a director in the background runs none of them";

    harness.director().resume();
    harness.stepFrames(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"adRewardOil", "gemRewardError", "buyGem 1200 tok-42 myket",
                                              "gemReward", "adRewardMoney"}));
    EXPECT_TRUE(offMain.empty());
    // A second frame finds the queue empty. Had callbacks stayed queued after running, `seen`
    // would grow past five.
    harness.stepFrames(1);
    EXPECT_EQ(seen.size(), 5u) << "each runs once";
}

TEST_F(RequiredCallbacksThreadTest, CallbacksArrivingWhileTheDirectorStepsKeepTheirOrder) {
    constexpr int kPurchases = 150;
    std::thread hostThread([] {
        for (int i = 0; i < kPurchases; ++i) {
            host::onGemPurchaseSucceeded(i, "t", "s");
            // The reward follows the purchase with the same i, for i = 0, 10, ... 140, so 15
            // rewards are mixed in among the 150 purchases.
            if (i % 10 == 0) host::onMoneyAdRewardGranted();
        }
    });
    int steps = 0;
    // Waits for 150 + 15 = 165 entries. The limit on steps ends the loop if a callback gets lost,
    // and the comparison below then fails instead of the test hanging.
    while (seen.size() < kPurchases + kPurchases / 10 && steps < 1000000) {
        harness.stepFrames(1);
        ++steps;
    }
    // After the join nothing more can arrive, so the extra frame would bring out any callback
    // queued twice or left over.
    hostThread.join();
    harness.stepFrames(1);

    std::vector<std::string> expected;
    // Rebuilds the order from the same loop as the host thread's: purchase 0, a reward, purchases
    // 1 to 10, a reward, and so on.
    for (int i = 0; i < kPurchases; ++i) {
        expected.push_back("buyGem " + std::to_string(i) + " t s");
        if (i % 10 == 0) expected.push_back("adRewardMoney");
    }
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(offMain.empty());
}

}  // namespace
