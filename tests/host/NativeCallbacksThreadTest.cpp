/*
 * Checks how callbacks cross from the host's thread to the game's. The host::on... functions only
 * queue their work on eng::MainThread; drain() later runs it on the main thread, in arrival order,
 * and there the handler set in NativeCallbacks is called. Each test plays the host with a
 * std::thread and is itself the main thread. The queue and the handlers are shared by the whole
 * process, so both are emptied before and after each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/Log.h"
#include "engine/MainThread.h"
#include "host/NativeCallbacks.h"

namespace {

using host::NativeCallbacks;

class NativeCallbacksThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The thread running the test takes the part of the main thread, so drain() may be called
        // straight from the test body.
        eng::MainThread::bindToCurrentThread();
        eng::MainThread::discardAll();
        NativeCallbacks::clearAll();
    }
    void TearDown() override {
        // The handlers capture this fixture or locals of a test body, so neither they nor queued
        // callbacks that would call them may outlive the test.
        eng::MainThread::discardAll();
        NativeCallbacks::clearAll();
    }

    void installRecorders() {
        NativeCallbacks::setGemRewardGranted([this] { seen_.push_back("gemRewardGranted"); });
        NativeCallbacks::setGemRewardFailed([this] { seen_.push_back("gemRewardFailed"); });
        NativeCallbacks::setGemPurchaseSucceeded([this](int amount, const std::string& token,
                                                        const std::string& service) {
            // The strings go into the entry as they are when the handler runs, which is how the
            // tests see whether the text survived the wait.
            seen_.push_back("gemPurchaseSucceeded " + std::to_string(amount) + " " + token + " " + service);
        });
        NativeCallbacks::setMoneyAdRewardGranted([this] { seen_.push_back("moneyAdRewardGranted"); });
        NativeCallbacks::setOilAdRewardGranted([this] { seen_.push_back("oilAdRewardGranted"); });
    }

    // Main thread only: the handlers run there.
    std::vector<std::string> seen_;
};

// The host calls back on its own thread; the game must not see anything
// until its next step, and then every callback in the order it came.
TEST_F(NativeCallbacksThreadTest, CallbacksFromTheHostThreadWaitForTheNextStepThenRunInOrder) {
    installRecorders();
    std::thread hostThread([] {
        host::onGemRewardGranted();
        host::onGemRewardFailed();
        // The host frees its strings when the call returns: wipe them to
        // show the game kept its own copies.
        char token[] = "purchase-token-123";
        char service[] = "bazaar";
        host::onGemPurchaseSucceeded(500, token, service);
        // One byte less than the array, so the terminator stays and the buffer is still a valid
        // string. Had the queue kept the pointer, the entry checked below would show # signs or
        // worse.
        std::memset(token, '#', sizeof token - 1);
        std::memset(service, '#', sizeof service - 1);
        host::onMoneyAdRewardGranted();
        host::onOilAdRewardGranted();
    });
    hostThread.join();

    EXPECT_TRUE(seen_.empty());
    EXPECT_EQ(eng::MainThread::pending(), 5u);

    EXPECT_EQ(eng::MainThread::drain(), 5u);
    EXPECT_EQ(seen_, (std::vector<std::string>{"gemRewardGranted", "gemRewardFailed",
                                               "gemPurchaseSucceeded 500 purchase-token-123 bazaar",
                                               "moneyAdRewardGranted", "oilAdRewardGranted"}));
}

TEST_F(NativeCallbacksThreadTest, CallbacksRacingTheMainThreadAreNeitherLostNorReordered) {
    installRecorders();
    std::thread hostThread([] {
        for (int i = 0; i < 200; ++i) host::onGemPurchaseSucceeded(i, "t", "s");
    });
    // drain() returns how many callbacks it ran, so the sum shows when all 200 have come through,
    // however the two threads interleave. A single drain may run none or many.
    std::size_t ran = 0;
    while (ran < 200) ran += eng::MainThread::drain();  // the director's steps, meanwhile
    hostThread.join();
    ASSERT_EQ(seen_.size(), 200u);
    // The amount doubles as a sequence number: entry i must carry amount i, which shows both a
    // lost and a swapped callback.
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(seen_[static_cast<std::size_t>(i)], "gemPurchaseSucceeded " + std::to_string(i) + " t s");
}

TEST_F(NativeCallbacksThreadTest, WithoutAHandlerOnlyALogLine) {
    eng::LogCapture log;
    std::thread hostThread([] {
        host::onGemRewardGranted();
        host::onGemPurchaseSucceeded(100, "secret-token", nullptr);
        host::onOilAdRewardGranted();
    });
    hostThread.join();
    EXPECT_TRUE(log.lines().empty());  // nothing logged from the host's thread
    eng::MainThread::drain();
    // The log uses the host's own callback names, not those of the C++ functions:
    // onGemRewardGranted is reported as gemRewardCallBack.
    EXPECT_TRUE(log.contains("gemRewardCallBack arrived with no handler"));
    EXPECT_TRUE(log.contains("buyGemSuccessCallBack arrived with no handler"));
    EXPECT_TRUE(log.contains("adRewardOilCallBack arrived with no handler"));
    EXPECT_FALSE(log.contains("secret-token"));
}

TEST_F(NativeCallbacksThreadTest, TheHandlerInPlaceWhenTheStepRunsIsCalled) {
    std::thread hostThread([] {
        host::onMoneyAdRewardGranted();
        host::onMoneyAdRewardGranted();
        host::onGemPurchaseSucceeded(5, nullptr, nullptr);
    });
    hostThread.join();
    // Installed after the callbacks came, before the step: it gets them. A
    // handler good for one ad removes itself while it runs.
    int money = 0;
    NativeCallbacks::setMoneyAdRewardGranted([&money] {
        ++money;
        NativeCallbacks::setMoneyAdRewardGranted(nullptr);
    });
    std::string purchase = "?";
    NativeCallbacks::setGemPurchaseSucceeded(
        [&purchase](int amount, const std::string& token, const std::string& service) {
            purchase = std::to_string(amount) + "[" + token + "][" + service + "]";
        });
    eng::LogCapture log;
    eng::MainThread::drain();
    // The handler is looked up when each callback runs, not when it arrives. The first of the two
    // money callbacks counts to 1 and removes the handler; the second, in the same drain, finds
    // none and is only logged.
    EXPECT_EQ(money, 1);
    EXPECT_TRUE(log.contains("adRewardMoneyCallBack arrived with no handler"));
    // Null strings from the host reach the handler as empty ones, so a handler need not check for
    // null.
    EXPECT_EQ(purchase, "5[][]");
}

}  // namespace
