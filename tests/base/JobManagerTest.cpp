// The running jobs: client ids, the countdown with one completion per tick,
// cancel and gem finish with their requests through the server queue, the
// confirmation windows that may be answered after the job is gone, the job
// pointers of the target and the hosting building, and the standard actions
// of jobs restored from the home record.

#include "base/JobManager.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>
#include <utility>
#include <vector>

#include "base/Building.h"
#include "base/GemManager.h"
#include "base/Job.h"
#include "base/Office.h"
#include "base/Weaponry.h"
#include "core/Comm.h"
#include "core/EventManager.h"
#include "core/HHelper.h"
#include "core/IArg.h"
#include "core/IGameObj.h"
#include "core/Lang.h"
#include "engine/Director.h"
#include "engine/HttpScriptedTransport.h"
#include "engine/Layer.h"
#include "engine/ProgressTimer.h"
#include "engine/Ref.h"
#include "host/DesktopHost.h"
#include "support/ScriptedServerWorld.h"

namespace {

using servertests::kTick;
using servertests::make;

// Everything the tests watch lands in one ordered log.
using Log = std::vector<std::string>;

// A target that records its hooks.
class FakeTarget : public servertests::InertObject {
public:
    // The log is borrowed, not copied: the pointer leads to the fixture's `log`, so a target's
    // hooks may run only while the fixture lives. The name tells several targets apart in the one
    // log.
    FakeTarget(Log* log, std::string name)
        : InertObject("fake-icon.png"), log_(log), name_(std::move(name)) {}

    // These hooks show up only in the tests of restored jobs. A job made by `addJob` below logs
    // through its own two actions, so a line such as "t.onBuildComplete" in its log would mean
    // that the manager had called the target directly.
    void onBuildComplete() override { log_->push_back(name_ + ".onBuildComplete"); }
    void onBuildCancelled() override { log_->push_back(name_ + ".onBuildCancelled"); }
    void onUpgradeComplete() override { log_->push_back(name_ + ".onUpgradeComplete"); }
    void onUpgradeCancelled() override { log_->push_back(name_ + ".onUpgradeCancelled"); }

private:
    Log* log_;
    std::string name_;
};

// The manager is watched from three sides: its events go to `log`, its confirmation window is
// replaced by a callback the test holds, and its requests end up in the scripted transport. A test
// can therefore let time pass between a question and its answer, or between a request and its
// reply.
class JobManagerTest : public servertests::ScriptedServerWorld {
protected:
    // An ASSERT that fails in the base fixture leaves only that function, so the check for a fatal
    // failure keeps this one from going on with a half-built world.
    void SetUp() override {
        ScriptedServerWorld::SetUp();
        if (HasFatalFailure()) return;
        GemManager::reset();

        // The listener reads `clientJid` from the job it is given, so the job must still exist
        // when the listeners are called. Since it shares the log with the job's own actions, the
        // order of the two can be compared.
        EventManager::onJobFinishListeners.push_back(
            [this](Job* job) { log.push_back("jobFinish " + std::to_string(job->clientJid)); });
        EventManager::onConsistencyFailedListeners.push_back([this] { log.push_back("consistencyFailed"); });
        EventManager::Listen(EventManager::NotEnoughGem, [this](IArg*) { log.push_back("NotEnoughGem"); });
        JobManager::askConfirmation = [this](SceneManager*, const std::string& title, const std::string& text,
                                             std::function<void()> onAccept) {
            asked.push_back(title + " | " + text);
            pendingAccept = std::move(onAccept);
        };
    }

    void resetManagers() override { GemManager::reset(); }

    // A listed job on `target`, whose actions write to the log.
    Job* addJob(IGameObj* target, float seconds, int clientJid, float remaining = -1) {
        // A negative `remaining` stands for "not given" and starts the job with its whole
        // duration. An overdue job can't be made through this parameter; its `remainingSeconds`
        // has to be set afterwards.
        const std::string id = std::to_string(clientJid);
        // The reference that `new` creates is not released here. The jobs are nevertheless gone
        // once they have ended, as the weak references in the tests show, so the manager takes it
        // over, and a raw pointer kept by a test must not be followed after the end.
        Job* job = new Job(
            clientJid, target, seconds, remaining < 0 ? seconds : remaining, Job::emptyData(), "test",
            [this, id] { log.push_back("onFinish " + id); }, [this, id] { log.push_back("onCancel " + id); });
        EXPECT_TRUE(JobManager::addJob(job));
        // The helper links the target to the job itself. The tests then check that the manager
        // clears this pointer at the end of the job.
        if (target) target->job = job;
        return job;
    }

    // Sends what waits in the queue and answers it.
    std::string answerNext(const char* reply = R"({"success":true})") {
        // Requests wait in a queue until `Comm::tick`, so nothing reaches the transport before
        // this call. The step after the delivery lets the reply take effect before the test looks
        // at the log.
        eng::Director::instance().step(kTick);
        Comm::tick(kTick);
        // No new request gives an empty string, which is how the tests prove that the server was
        // told nothing. Otherwise `answered` is the index of the oldest request without a reply,
        // and it moves on by one.
        if (transport->requestCount() == answered) return "";
        const std::size_t index = answered++;
        transport->deliver(index, 200, reply);
        eng::Director::instance().step(kTick);
        return transport->request(index).body;
    }

    // Notifications are matched by the job's client id. The argument count is checked first
    // because the first argument is read right after it.
    std::size_t notificationsCancelled(int id) const {
        std::size_t n = 0;
        for (const auto& call : desktop->calls())
            if (call.call.method == "cancelLocalNotification" && call.call.args.size() == 1 &&
                std::get<int>(call.call.args[0]) == id)
                ++n;
        return n;
    }

    // Requests answered so far, and so also the index of the next one to answer.
    std::size_t answered = 0;
    Log log;
    std::vector<std::string> asked;
    std::function<void()> pendingAccept;
};

// ---- Ids and the list -------------------------------------------------------------------------------

TEST_F(JobManagerTest, ClientIdsCountOnFromTheLogin) {
    // `clientJid` holds the last id handed out, not the next free one: from 41 the first new id is
    // 42, and after the second the field itself reads 43.
    JobManager::clientJid = 41;
    EXPECT_EQ(JobManager::getNewJid(), 42);
    EXPECT_EQ(JobManager::getNewJid(), 43);
    EXPECT_EQ(JobManager::clientJid, 43);
}

// The start event carries no argument, so a listener has to look at the job list to learn what
// began. A refused job, be it a duplicate or null, returns false and raises no event, which is why
// the count is checked again after both attempts.
TEST_F(JobManagerTest, AddingRaisesJobStartedOnce) {
    int started = 0;
    EventManager::Listen(EventManager::OnJobStarted, [&started](IArg* arg) {
        EXPECT_EQ(arg, nullptr);
        ++started;
    });
    auto target = make<FakeTarget>(&log, "t");
    Job* job = addJob(target.get(), 10, 1);
    EXPECT_EQ(started, 1);
    EXPECT_FALSE(JobManager::addJob(job)) << "a job listed twice would end twice";
    EXPECT_FALSE(JobManager::addJob(nullptr));
    EXPECT_EQ(started, 1);
    EXPECT_EQ(JobManager::jobs, (std::vector<Job*>{job}));
    EXPECT_EQ(JobManager::getJobByClientJid(1), job);
    EXPECT_EQ(JobManager::getJobByClientJid(2), nullptr);
}

// ---- The countdown -----------------------------------------------------------------------------------

TEST_F(JobManagerTest, UpdatesOnWholeSecondChangesOnly) {
    // The table fits seconds that are rounded up. 10.2 to 9.7 goes from 11 to 10 and updates; 10.9
    // to 10.4 stays at 11. 10.0 to 9.9 stays at 10, where cutting off the fraction would have seen
    // a change from 10 to 9.
    const struct {
        float from;
        float dt;
        bool updates;
    } cases[] = {{10.2f, 0.5f, true},
                 {10.9f, 0.5f, false},
                 {10.0f, 0.1f, false},
                 {1.05f, 0.1f, true},
                 {0.3f, 0.1f, false}};
    for (const auto& c : cases) {
        // The reset drops the job of the previous case, whose callback refers to a counter that
        // ended with its loop pass. It would otherwise still be called by the next tick.
        JobManager::reset();
        int updates = 0;
        Job* job = new Job(
            1, nullptr, 100, c.from, Job::emptyData(), "test", [] {}, [] {}, [&updates](Job*) { ++updates; });
        JobManager::addJob(job);
        JobManager::tick(c.dt);
        EXPECT_EQ(updates, c.updates ? 1 : 0) << c.from << " - " << c.dt;
    }
}

TEST_F(JobManagerTest, OneCompletionPerTick) {
    auto a = make<FakeTarget>(&log, "a");
    auto b = make<FakeTarget>(&log, "b");
    auto c = make<FakeTarget>(&log, "c");
    // The job added first is due last, so the result depends on the time left and not on the place
    // in the list. After one tick 0.15 s is not yet used up while 0.05 s is; the second tick ends
    // the other.
    Job* first = addJob(a.get(), 0.15f, 1);
    Job* second = addJob(b.get(), 0.05f, 2);
    addJob(c.get(), 5, 3);
    // Weak references are needed because the jobs are destroyed at their end; the raw pointers
    // can't tell whether that has happened.
    const eng::WeakRef<Job> firstAlive(first), secondAlive(second);

    JobManager::tick(kTick);  // only the second is due: it goes
    EXPECT_EQ(log, (Log{"onFinish 2", "jobFinish 2"}));
    EXPECT_EQ(b->job, nullptr);
    EXPECT_TRUE(secondAlive.expired());

    log.clear();
    JobManager::tick(kTick);
    EXPECT_EQ(log, (Log{"onFinish 1", "jobFinish 1"}));
    EXPECT_TRUE(firstAlive.expired());
    EXPECT_EQ(JobManager::jobs.size(), 1u);
    EXPECT_NE(c->job, nullptr);
}

// With equal times the place in the list decides, so the job added first goes first.
TEST_F(JobManagerTest, JobsDueTogetherCompleteOnConsecutiveTicks) {
    auto a = make<FakeTarget>(&log, "a");
    auto b = make<FakeTarget>(&log, "b");
    addJob(a.get(), 0.1f, 1);
    addJob(b.get(), 0.1f, 2);
    JobManager::tick(kTick);
    EXPECT_EQ(log, (Log{"onFinish 1", "jobFinish 1"}));
    ASSERT_EQ(JobManager::jobs.size(), 1u);
    // The countdown reaches all jobs in a tick even though just one completes. The waiting job is
    // therefore at or below zero already, and code that reads `remainingSeconds` must expect that.
    EXPECT_LE(JobManager::jobs[0]->remainingSeconds, 0) << "still due, waiting for its tick";
    JobManager::tick(kTick);
    EXPECT_EQ(log, (Log{"onFinish 1", "jobFinish 1", "onFinish 2", "jobFinish 2"}));
    EXPECT_TRUE(JobManager::jobs.empty());
}

TEST_F(JobManagerTest, ZeroLengthJobCompletesOnTheNextTick) {
    auto target = make<FakeTarget>(&log, "t");
    // A remaining time of 0 is not negative, so the helper passes it on as it is. Adding such a
    // job doesn't complete it: the actions run from the tick, and until then the bar has to cope
    // with a duration of zero and stays at 99.
    Job* job = addJob(target.get(), 0, 4);
    job->configureJob();
    job->showsProgress = true;
    job->update();
    EXPECT_EQ(job->bar->percentage(), 99);
    JobManager::tick(kTick);
    EXPECT_EQ(log, (Log{"onFinish 4", "jobFinish 4"}));
}

TEST_F(JobManagerTest, FinishThatStartsTheNextJobKeepsIt) {
    auto target = make<FakeTarget>(&log, "t");
    Job* next = nullptr;
    // The finish action adds a new job to the same target while the old one is still being ended.
    // The manager may therefore clear `target->job` only if it still points at the ended job, and
    // its list must bear an addition in the middle of a tick.
    Job* job = new Job(
        1, target.get(), 0.1f, 0.1f, Job::emptyData(), "first", [&] { next = addJob(target.get(), 30, 2); },
        [] {});
    JobManager::addJob(job);
    target->job = job;
    JobManager::tick(kTick);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(target->job, next) << "the end of a job cleared its successor";
}

TEST_F(JobManagerTest, TheBarLeavesTheWorldWhenTheJobEnds) {
    auto world = eng::RefPtr<eng::Layer>(eng::Layer::create());
    auto a = make<FakeTarget>(&log, "a");
    auto b = make<FakeTarget>(&log, "b");
    auto c = make<FakeTarget>(&log, "c");
    Job* completed = addJob(a.get(), 0.1f, 1);
    Job* cancelled = addJob(b.get(), 50, 2);
    Job* removed = addJob(c.get(), 50, 3);
    // The three jobs leave the list in the three possible ways used here: completion, cancel and
    // silent removal. Each bar is a child of the world, which keeps it alive on its own, so ending
    // the job has to detach it. The count of 3 before the tick proves that the bars were there.
    for (Job* job : {completed, cancelled, removed}) {
        job->configureJob();
        world->addChild(job->barNode.get(), 11000);
    }
    ASSERT_EQ(world->children().size(), 3u);
    JobManager::tick(kTick);
    JobManager::cancelJob(cancelled, false);
    JobManager::removeJob(removed);
    EXPECT_TRUE(world->children().empty());
}

// ---- Cancel --------------------------------------------------------------------------------------------

TEST_F(JobManagerTest, CancelTellsTheServerThenEndsTheJob) {
    auto target = make<FakeTarget>(&log, "t");
    Job* job = addJob(target.get(), 50, 12);
    // The server's `jid` is separate from the client id and is set after the job was made. The
    // cancel request carries both.
    job->jid = 4711;
    job->showsProgress = true;
    // The display is switched on first so that this check means something: by the time the finish
    // listeners run, `showsProgress` must already be off again.
    EventManager::onJobFinishListeners.push_back([](Job* ending) { EXPECT_FALSE(ending->showsProgress); });

    // The job ends locally at once, before the request has even left the queue. The reply is
    // looked at later and can't hold up or undo the cancel.
    JobManager::cancelJob(job, true);
    EXPECT_EQ(log, (Log{"onCancel 12", "jobFinish 12"}))
        << "the listeners hear a cancel once, after onCancel";
    EXPECT_EQ(target->job, nullptr);
    EXPECT_TRUE(JobManager::jobs.empty());
    EXPECT_EQ(notificationsCancelled(12), 1u);
    EXPECT_EQ(answerNext(), "ns=JobManager&m=cancelJob&clientjid=12&jid=4711");
    EXPECT_EQ(log.size(), 2u) << "a successful reply changes nothing";

    // Ending twice does nothing.
    log.clear();
    // The log stays empty after the removal too: `removeJob` runs neither the cancel action nor
    // the finish listeners, and a later cancel adds no request.
    Job* other = addJob(target.get(), 50, 13);
    JobManager::removeJob(other);
    JobManager::cancelJob(other, true);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(answerNext(), "");
}

TEST_F(JobManagerTest, RefusedCancelIsAConsistencyFailure) {
    auto target = make<FakeTarget>(&log, "t");
    JobManager::cancelJob(addJob(target.get(), 50, 3), true);
    // The cancel has already written its own two lines by now. After clearing them, the single
    // line left shows that a refusal raises the failure event and doesn't run the job's actions
    // again.
    log.clear();
    answerNext(R"({"success":false})");
    EXPECT_EQ(log, (Log{"consistencyFailed"}));
}

TEST_F(JobManagerTest, CancelWindowAcceptedAfterTheJobEndedDoesNothing) {
    auto target = make<FakeTarget>(&log, "t");
    // Short enough to end on the first tick, while the question asked on the next line is still
    // open.
    addJob(target.get(), 0.1f, 5);
    JobManager::askToCancelJob(target.get());
    ASSERT_EQ(asked, (std::vector<std::string>{Lang::getString("cancel_confirmation") + " | " +
                                               Lang::getString("cancel_job_confirm")}));
    JobManager::tick(kTick);  // the job completes while the window is open
    log.clear();
    pendingAccept();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(answerNext(), "") << "no cancel request for a finished job";

    // The same window over a running job cancels it.
    Job* job = addJob(target.get(), 50, 6);
    job->jid = 9;
    JobManager::askToCancelJob(target.get());
    pendingAccept();
    EXPECT_EQ(log, (Log{"onCancel 6", "jobFinish 6"}));
    EXPECT_EQ(answerNext(), "ns=JobManager&m=cancelJob&clientjid=6&jid=9");
}

// The test gives up its handle to the target while the window is open, so the accept callback must
// find out whether the target still exists before it reads its job.
TEST_F(JobManagerTest, CancelWindowOverAReleasedTargetDoesNothing) {
    auto target = make<FakeTarget>(&log, "t");
    Job* job = addJob(target.get(), 50, 5);
    JobManager::askToCancelJob(target.get());
    JobManager::removeJob(job);
    target.reset();
    pendingAccept();
    EXPECT_TRUE(log.empty());
}

// ---- Finish with gems ------------------------------------------------------------------------------------

TEST_F(JobManagerTest, GemFinishAsksThenPaysAndCompletesOnTheNextTick) {
    // The prices in these tests fit one gem for each begun 180 seconds of the remaining time:
    // 3599.8 / 180 = 19.99 makes 20, and 181 / 180 = 1.006 makes 2. The full duration of 7200 s
    // plays no part; it would cost 40.
    GemManager::gems = 50;
    std::vector<int> gemCounts;
    EventManager::onGemChangeListeners.push_back([&gemCounts](int gems) { gemCounts.push_back(gems); });
    auto target = make<FakeTarget>(&log, "t");
    addJob(target.get(), 7200, 21, 3599.8f);

    JobManager::finishJobUsingGem(target.get(), false);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0],
              Lang::getString("are_you_sure") + " | " +
                  HHelper::ReplaceStringPieceBy(Lang::getString("finish_job_using_gem"), "%XXX%", "20"));
    EXPECT_EQ(GemManager::gems, 50) << "nothing is paid before the player accepts";

    // Accepting does everything but complete the job: it takes 20 of the 50 gems, reports the new
    // balance once, cancels the notification and queues the request. Completion is left to the
    // next tick, so the job ends along the same path as one whose time ran out.
    pendingAccept();
    EXPECT_EQ(GemManager::gems, 30);
    EXPECT_EQ(gemCounts, (std::vector<int>{30}));
    EXPECT_EQ(notificationsCancelled(21), 1u);
    EXPECT_EQ(answerNext(), "ns=JobManager&m=finishJob&clientjid=21&gemAmount=20");
    EXPECT_TRUE(log.empty()) << "the job completes on a tick of its own";
    JobManager::tick(kTick);
    EXPECT_EQ(log, (Log{"onFinish 21", "jobFinish 21"}));
}

TEST_F(JobManagerTest, TooFewGemsChangeNothing) {
    // One gem short of the 20 that 3600 s cost.
    GemManager::gems = 19;
    auto target = make<FakeTarget>(&log, "t");
    Job* job = addJob(target.get(), 7200, 2, 3600);
    JobManager::finishJobUsingGem(target.get(), false);
    // The balance is checked on acceptance, not when the window opens: the question was asked even
    // though the gems don't suffice, or there would be no callback to call. The event is then the
    // sole effect, and the job keeps its time and its notification.
    pendingAccept();
    EXPECT_EQ(log, (Log{"NotEnoughGem"}));
    EXPECT_EQ(GemManager::gems, 19);
    EXPECT_FLOAT_EQ(job->remainingSeconds, 3600);
    EXPECT_EQ(answerNext(), "");
    EXPECT_EQ(notificationsCancelled(2), 0u);
}

TEST_F(JobManagerTest, GemWindowAcceptedAfterTheJobEndedDoesNothing) {
    GemManager::gems = 100;
    auto target = make<FakeTarget>(&log, "t");
    addJob(target.get(), 0.1f, 3);
    JobManager::finishJobUsingGem(target.get(), false);
    // The job ends by itself while the purchase is still being considered. The acceptance must
    // look for the job before it takes any gems, or the player would pay for something already
    // finished.
    JobManager::tick(kTick);
    log.clear();
    pendingAccept();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(GemManager::gems, 100);
    EXPECT_EQ(answerNext(), "");
}

TEST_F(JobManagerTest, ConfirmedGemFinishOnlyTellsTheServer) {
    GemManager::gems = 100;
    auto target = make<FakeTarget>(&log, "t");
    Job* job = addJob(target.get(), 600, 8, 181);
    // With true as the second argument the call skips the window and leaves both the gems and the
    // remaining time alone. A caller that passes true must have dealt with these itself.
    JobManager::finishJobUsingGem(target.get(), true);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(GemManager::gems, 100);
    EXPECT_FLOAT_EQ(job->remainingSeconds, 181);
    EXPECT_EQ(answerNext(R"({"success":"yes"})"), "ns=JobManager&m=finishJob&clientjid=8&gemAmount=2");
    EXPECT_EQ(log, (Log{"consistencyFailed"})) << "only the JSON literal true is a success";
}

TEST_F(JobManagerTest, OverdueJobPricesAtZero) {
    auto target = make<FakeTarget>(&log, "t");
    // The time is set after the job was added because the helper reads a negative value as "not
    // given". The price must not fall below zero, since a negative one would add gems.
    addJob(target.get(), 600, 8)->remainingSeconds = -0.5f;
    JobManager::finishJobUsingGem(target.get(), true);
    EXPECT_EQ(answerNext(), "ns=JobManager&m=finishJob&clientjid=8&gemAmount=0");
    auto other = make<FakeTarget>(&log, "o");
    other->job = nullptr;
    JobManager::finishJobUsingGem(other.get(), false);
    EXPECT_TRUE(asked.empty()) << "nothing to buy without a job";
}

TEST_F(JobManagerTest, WithoutAWindowNothingIsBoughtOrCancelled) {
    // An empty `std::function` throws when called, so the manager has to test it first. A missing
    // window counts as no consent: neither the purchase nor the cancel goes ahead.
    JobManager::askConfirmation = nullptr;
    GemManager::gems = 100;
    auto target = make<FakeTarget>(&log, "t");
    addJob(target.get(), 600, 8);
    JobManager::finishJobUsingGem(target.get(), false);
    JobManager::askToCancelJob(target.get());
    EXPECT_EQ(GemManager::gems, 100);
    EXPECT_EQ(JobManager::jobs.size(), 1u);
    EXPECT_EQ(answerNext(), "");
}

// ---- Hosts and their job pointers ------------------------------------------------------------------

class JobHostTest : public JobManagerTest {
protected:
    void SetUp() override {
        JobManagerTest::SetUp();
        office = make<Office>(nullptr, 1, 1, eng::Vec2(10, 10));
        weaponry = make<Weaponry>(nullptr, 2, 1, eng::Vec2(20, 20));
        gym = make<Building>(nullptr, 3, 1, "gym", eng::Vec2(30, 30));
    }
    // Jobs are dropped before the buildings, so none is left whose `parent` has been released, and
    // the buildings go before the base fixture takes its world down.
    void TearDown() override {
        JobManager::reset();
        office.reset();
        weaponry.reset();
        gym.reset();
        JobManagerTest::TearDown();
    }

    // A unit or weapon job: the host and the target both point at it.
    Job* addHostedJob(Building* host, IGameObj* target, float seconds, int clientJid) {
        // `addJob` links the target; the host needs its own two links, one in each direction. The
        // host's pointer holds a single job, so a later hosted job replaces what stood there.
        Job* job = addJob(target, seconds, clientJid);
        job->parent = host;
        host->job = job;
        return job;
    }

    eng::RefPtr<Office> office;
    eng::RefPtr<Weaponry> weaponry;
    eng::RefPtr<Building> gym;
};

// Each host loses its job in a different way: the office by completion, the weaponry by cancel,
// the gym by removal. Both ends of each link are checked, as a pointer left behind would lead to a
// destroyed job.
TEST_F(JobHostTest, EveryEndClearsTheHostsPointer) {
    auto unit = make<FakeTarget>(&log, "unit");
    auto weapon = make<FakeTarget>(&log, "weapon");
    auto trainee = make<FakeTarget>(&log, "trainee");
    addHostedJob(office.get(), unit.get(), 0.1f, 1);
    Job* weaponJob = addHostedJob(weaponry.get(), weapon.get(), 60, 2);
    Job* upgradeJob = addHostedJob(gym.get(), trainee.get(), 60, 3);

    JobManager::tick(kTick);
    JobManager::cancelJob(weaponJob, false);
    JobManager::removeJob(upgradeJob);
    for (IGameObj* object : {static_cast<IGameObj*>(office.get()), static_cast<IGameObj*>(weaponry.get()),
                             static_cast<IGameObj*>(gym.get()), static_cast<IGameObj*>(unit.get()),
                             static_cast<IGameObj*>(weapon.get()), static_cast<IGameObj*>(trainee.get())})
        EXPECT_EQ(object->job, nullptr) << object->getIconAddress();
}

// Cleaning up runs no action and calls no listener, so nothing is refunded or completed when the
// scene goes. The links of host and target are still cleared, because those objects can outlive
// the jobs.
TEST_F(JobHostTest, SceneCleanUpEndsEveryJobSilently) {
    auto unit = make<FakeTarget>(&log, "unit");
    Job* job = addHostedJob(office.get(), unit.get(), 60, 1);
    const eng::WeakRef<Job> alive(job);
    JobManager::cleanUp();
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(alive.expired());
    EXPECT_TRUE(JobManager::jobs.empty());
    EXPECT_EQ(office->job, nullptr);
    EXPECT_EQ(unit->job, nullptr);
}

TEST_F(JobHostTest, ActiveJobsOfABuildingAsTargetOrHost) {
    auto unit = make<FakeTarget>(&log, "unit");
    // The office is the target of this job and the host of the next, whose link then overwrites
    // `office->job`. Following that pointer would find just the hire, so the search has to go
    // through the list and compare both target and parent. The result keeps the order of the list.
    Job* upgrade = addJob(office.get(), 60, 1);
    Job* hire = addHostedJob(office.get(), unit.get(), 60, 2);
    addJob(gym.get(), 60, 3);
    EXPECT_EQ(JobManager::getActiveJobsByStructure(office.get()), (std::vector<Job*>{upgrade, hire}));
    EXPECT_TRUE(JobManager::getActiveJobsByStructure(weaponry.get()).empty());
    EXPECT_TRUE(JobManager::getActiveJobsByStructure(nullptr).empty());
}

// ---- Jobs restored from the home record ------------------------------------------------------------

enum class Host { None, Office, Weaponry, Gym };

// One row is a job record with the lines both of its actions must write. An id of 0 means that the
// record has none. `hostFreed` holds for finish and cancel alike.
struct RestoreCase {
    const char* name;
    int structureId;
    const char* op;
    int unitId;
    int weaponId;
    Host host;
    Log onFinish;
    Log onCancel;
    bool hostFreed;  // the host's construction sign goes off
};

// The op counts with or without a class name in front: "upgradeStatic" and
// "UnitManager::upgradeStatic" both reach the unit upgrade when a unit id is given. In the last
// row the ids 5 and 7 satisfy the structure and the unit line together, so the target's hook runs
// twice, and the unit line frees the gym.
const RestoreCase kRestoreCases[] = {
    {"build",
     5,
     "StructureManager::buildStructureFinalize",
     0,
     0,
     Host::None,
     {"t.onBuildComplete"},
     {"t.onBuildCancelled"},
     false},
    {"upgrade",
     5,
     "upgradeStatic",
     0,
     0,
     Host::None,
     {"t.onUpgradeComplete"},
     {"t.onUpgradeCancelled"},
     false},
    {"hire",
     0,
     "UnitManager::buildUnitFinalize",
     7,
     0,
     Host::Office,
     {"t.onBuildComplete"},
     {"t.onBuildCancelled"},
     true},
    {"unit_upgrade",
     0,
     "UnitManager::upgradeStatic",
     7,
     0,
     Host::Gym,
     {"t.onUpgradeComplete"},
     {"t.onUpgradeCancelled"},
     true},
    {"weapon",
     0,
     "WeaponManager::buildWeaponFinalize",
     0,
     3,
     Host::Weaponry,
     {"t.onBuildComplete"},
     {"t.onBuildCancelled"},
     true},
    // The ids gate the lines: an op without its id does nothing.
    {"build_without_structure_id", 0, "buildStructureFinalize", 0, 0, Host::None, {}, {}, false},
    {"hire_without_unit_id", 0, "buildUnitFinalize", 0, 0, Host::Office, {}, {}, false},
    {"unknown_op", 5, "somethingElse", 0, 0, Host::None, {}, {}, false},
    // Several lines may hold: all of them run, in table order.
    {"structure_and_unit_upgrade",
     5,
     "upgradeStatic",
     7,
     0,
     Host::Gym,
     {"t.onUpgradeComplete", "t.onUpgradeComplete"},
     {"t.onUpgradeCancelled", "t.onUpgradeCancelled"},
     true},
};

class RestoredJobTest : public JobHostTest, public ::testing::WithParamInterface<RestoreCase> {
protected:
    // The table is built before any fixture exists and can't hold pointers to its buildings, so
    // each row names its host and the pointer is looked up here.
    Building* host(Host which) {
        switch (which) {
            case Host::Office:
                return office.get();
            case Host::Weaponry:
                return weaponry.get();
            case Host::Gym:
                return gym.get();
            case Host::None:
                break;
        }
        return nullptr;
    }
};

TEST_P(RestoredJobTest, EndsWithTheActionsOfItsRecord) {
    const RestoreCase& c = GetParam();
    for (const bool finish : {true, false}) {
        log.clear();
        auto target = make<FakeTarget>(&log, "t");
        Building* parent = host(c.host);
        // The building is shared by both passes, and the finish pass may have cleared the flag, so
        // it is set again before the cancel pass.
        if (parent) parent->underConstruction = true;
        const JobManager::JobActions actions =
            JobManager::restoredJobActions({c.structureId, c.op, target.get(), c.unitId, parent, c.weaponId});
        // Rows that do nothing must still yield callable actions, since callers run them without a
        // check and an empty `std::function` would throw.
        ASSERT_TRUE(actions.onFinish);
        ASSERT_TRUE(actions.onCancel);
        (finish ? actions.onFinish : actions.onCancel)();
        EXPECT_EQ(log, finish ? c.onFinish : c.onCancel) << (finish ? "finish" : "cancel");
        if (parent) {
            EXPECT_EQ(parent->underConstruction, !c.hostFreed) << (finish ? "finish" : "cancel");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, RestoredJobTest, ::testing::ValuesIn(kRestoreCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(JobHostTest, RestoredActionsSkipReleasedObjects) {
    auto target = make<FakeTarget>(&log, "t");
    const JobManager::JobActions actions =
        JobManager::restoredJobActions({0, "buildUnitFinalize", target.get(), 7, office.get(), 0});
    // The actions were made while both objects lived and are run after the test's handles are
    // gone. They may not keep plain pointers to the target or the host, and they must not keep the
    // target alive either, or its hook would appear in the log.
    target.reset();
    office.reset();
    actions.onFinish();
    actions.onCancel();
    EXPECT_TRUE(log.empty());
}

}  // namespace
