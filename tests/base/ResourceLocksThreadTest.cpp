// No notification runs while its resource's mutex is held. Another thread
// probes the mutex from inside the listener: every change of money, oil and
// gems, and OnJobStarted, is told after the lock is released, so a listener
// may wait for a thread that needs the same lock.

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "base/FundManager.h"
#include "base/GemManager.h"
#include "base/Job.h"
#include "base/JobManager.h"
#include "base/OilManager.h"
#include "core/EventManager.h"
#include "core/IArg.h"
#include "engine/MainThread.h"

namespace {

enum class Lock { Funds, Oil, Gems, Jobs };

// True when another thread cannot take the mutex right now.
bool heldElsewhere(Lock which) {
    // Written by the probe thread and read only after join(), which orders the two accesses.
    bool held = false;
    // A second thread is needed because a thread must not call try_lock on a std::mutex it already
    // holds, and a recursive mutex would simply let its owner in.
    std::thread probe([which, &held] {
        const auto tryIt = [&held](auto& mutex) {
            // try_lock does not wait, so a held mutex is reported as held. A plain lock() would
            // hang here, with the listener waiting in join() for this thread.
            if (mutex.try_lock()) {
                // Given back at once and by the same thread, so that the probe leaves the mutex as
                // it found it.
                mutex.unlock();
            } else {
                held = true;
            }
        };
        switch (which) {
            case Lock::Funds:
                tryIt(FundManager::fundsMutex);
                break;
            case Lock::Oil:
                tryIt(OilManager::oilMutex);
                break;
            case Lock::Gems:
                tryIt(GemManager::gemsMutex);
                break;
            case Lock::Jobs:
                tryIt(JobManager::jobsMutex);
                break;
        }
    });
    probe.join();
    return held;
}

// One row: the mutex to probe and a change that must send exactly one notice, counted over the
// four listeners of the test.
struct LockCase {
    const char* name;
    Lock lock;
    std::function<void()> action;
};

class ResourceLocksThreadTest : public ::testing::TestWithParam<LockCase> {
protected:
    void SetUp() override {
        eng::MainThread::bindToCurrentThread();
        EventManager::clearAll();
        JobManager::reset();
        // Half full, so that adding 10, taking 10, and server values of 600 and 400 are all real
        // changes with a notice to send.
        FundManager::setupFunds(500, 1000, 0);
        OilManager::setupOil(500, 1000, 0);
        GemManager::setupGems(500);
        // The set-ups register storage handlers of their own. This second clearing removes them,
        // so the test's listeners are the first ones in.
        EventManager::clearAll();
    }
    void TearDown() override {
        // Comes first because the listeners refer to local variables of the test body, which are
        // gone by now. Nothing raised by the resets may reach them.
        EventManager::clearAll();
        JobManager::reset();
        FundManager::reset();
        OilManager::reset();
        GemManager::reset();
    }
};

TEST_P(ResourceLocksThreadTest, ToldAfterTheLock) {
    const LockCase& c = GetParam();
    int told = 0;
    bool held = false;
    // Runs inside the notification, on the thread that made the change. If that thread still held
    // the lock, the probe thread would find it taken.
    const auto probe = [&] {
        ++told;
        held = heldElsewhere(c.lock);
    };
    EventManager::onFundChangeListeners.push_back([&](int, int) { probe(); });
    EventManager::onGemChangeListeners.push_back([&](int) { probe(); });
    EventManager::Listen(EventManager::OilChanged, [&](IArg*) { probe(); });
    EventManager::Listen(EventManager::OnJobStarted, [&](IArg*) { probe(); });

    c.action();
    // Without this count a change that told nobody would pass, since held starts as false. Exactly
    // one call also means that held was not overwritten by a later notice.
    EXPECT_EQ(told, 1);
    EXPECT_FALSE(held) << "the listener ran with the lock held";
}

// Server values are tried in both directions, 600 as a rise from 500 and 400 as a fall, so that
// each way of changing the count is probed.
INSTANTIATE_TEST_SUITE_P(
    Table, ResourceLocksThreadTest,
    ::testing::Values(LockCase{"addMoney", Lock::Funds, [] { FundManager::addMoney(10, false); }},
                      LockCase{"addMoneyForced", Lock::Funds, [] { FundManager::addMoney(10, true); }},
                      LockCase{"deductMoney", Lock::Funds, [] { FundManager::deductMoney(10); }},
                      LockCase{"setupFunds", Lock::Funds, [] { FundManager::setupFunds(1, 2, 3); }},
                      LockCase{"moneyFromServer", Lock::Funds, [] { FundManager::reconcileWithServer(600); }},
                      LockCase{"moneySpentOnServer", Lock::Funds,
                               [] { FundManager::reconcileWithServer(400); }},
                      LockCase{"addOil", Lock::Oil, [] { OilManager::addOil(10, false); }},
                      LockCase{"setupOil", Lock::Oil, [] { OilManager::setupOil(1, 2, 3); }},
                      LockCase{"oilFromServer", Lock::Oil, [] { OilManager::reconcileWithServer(600); }},
                      LockCase{"oilSpentOnServer", Lock::Oil, [] { OilManager::reconcileWithServer(400); }},
                      LockCase{"addGem", Lock::Gems, [] { GemManager::addGem(10); }},
                      LockCase{"deductGem", Lock::Gems, [] { GemManager::deductGem(10); }},
                      LockCase{"setupGems", Lock::Gems, [] { GemManager::setupGems(7); }},
                      LockCase{"addJob", Lock::Jobs,
                               [] {
                                   // addJob receives the only pointer to this job, and the test
                                   // does not delete it. Both callbacks are empty, so running them
                                   // would change nothing.
                                   JobManager::addJob(new Job(
                                       1, nullptr, 5, 5, Job::emptyData(), "t", [] {}, [] {}));
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
