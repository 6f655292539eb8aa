// Timers and per-frame updates: cadence at any frame rate, replacement in
// place, changes made from inside callbacks, and clean-up.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/ActionsInterval.h"
#include "engine/Director.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/testing/Harness.h"

namespace eng {
namespace {

using testing::Harness;

// The returned pointer is borrowed: the parent keeps the node, so it is good only while the node
// stays attached or something else holds it.
Node* addNode(Node* parent) {
    Node* n = Node::create();
    parent->addChild(n);
    return n;
}

// ---- Cadence --------------------------------------------------------------------

class TimerCadence : public ::testing::TestWithParam<double> {};

// The step length comes from the suite's parameter. Time left over after a firing must carry into
// the next step, and a step longer than the interval must fire several times: at 0.25 one step
// holds five firings, at 1.0 twenty.
TEST_P(TimerCadence, ATwentiethOfASecondTimerFiresOncePerTwentiethAtAnyFrameStep) {
    const double dt = GetParam();
    Harness h(Harness::kDefaultFrame, dt);
    Node* n = addNode(h.pushEmptyScene());
    int fires = 0;
    bool everyDtWasTheInterval = true;
    // Each firing is handed the timer's interval, not the length of the step, even when several
    // firings share one step.
    n->schedule(
        [&](double firedDt) {
            ++fires;
            everyDtWasTheInterval &= firedDt == 0.05;
        },
        "tick", 0.05);
    // Rounding matters where 3 seconds is no whole number of steps: 3.0 / 0.07 is about 42.86, so
    // 43 steps run.
    const int steps = static_cast<int>(std::lround(3.0 / dt));
    // The small 1e-6 in the expected count keeps a quotient that should be whole, such as 5 * 0.07
    // / 0.05 = 7, from being floored to 6 by floating-point error.
    for (int k = 1; k <= steps; ++k) {
        h.stepFrames(1);
        // Never early, never late: the count always matches the time stepped.
        ASSERT_EQ(fires, static_cast<int>(std::floor(k * dt / 0.05 + 1e-6))) << "step " << k;
    }
    EXPECT_TRUE(everyDtWasTheInterval);
}

// The steps are shorter than, equal to and longer than the interval. With 0.03 the firings fall
// unevenly, on steps 2, 4 and 5 (0.06, 0.12, 0.15), which a timer that dropped its remainder would
// miss.
INSTANTIATE_TEST_SUITE_P(FrameSteps, TimerCadence,
                         ::testing::Values(1.0 / 60.0, 1.0 / 30.0, 0.05, 0.1, 0.25, 0.03, 0.07, 1.0));

// Checking after every second, and not just at the end, shows in which second a slow drift would
// begin.
TEST(TimerCadenceAt60, TwentyPerSecond) {
    Harness h;
    Node* n = addNode(h.pushEmptyScene());
    int fires = 0;
    n->schedule([&](double) { ++fires; }, "tick", 0.05);
    for (int second = 1; second <= 5; ++second) {
        h.stepFrames(60);
        EXPECT_EQ(fires, 20 * second);
    }
}

// The first firing comes after the delay plus one interval, 1.0 + 0.5 = 1.5. A repeat count of 2
// means two more after it, three in all, and then the timer takes itself off.
TEST(TimerFiring, DelayThenEveryIntervalAndRepeatCountsExtraFirings) {
    Harness h(Harness::kDefaultFrame, 0.25);
    Node* n = addNode(h.pushEmptyScene());
    std::vector<double> at;
    // Inside a callback the harness clock still reads the start of the step, so one frame is added
    // to get the step's end. Steps of 0.25 are exact in binary, which lets the times be compared
    // with ==.
    n->schedule([&](double) { at.push_back(h.elapsedSeconds() + h.frameSeconds()); }, "t", 0.5, 2, 1.0);
    h.stepSeconds(5.0);
    EXPECT_EQ(at, (std::vector<double>{1.5, 2.0, 2.5}));
    EXPECT_FALSE(n->isScheduled("t"));
}

TEST(TimerFiring, OnceAfterADelay) {
    Harness h(Harness::kDefaultFrame, 0.1);
    Node* n = addNode(h.pushEmptyScene());
    int fires = 0;
    n->scheduleOnce([&](double) { ++fires; }, "once", 0.3);
    h.stepFrames(2);
    EXPECT_EQ(fires, 0);
    h.stepFrames(1);
    EXPECT_EQ(fires, 1);
    h.stepFrames(10);
    EXPECT_EQ(fires, 1);
    EXPECT_FALSE(n->isScheduled("once"));
}

TEST(TimerFiring, ZeroIntervalFiresEveryStepWithTheStepsDt) {
    Harness h(Harness::kDefaultFrame, 0.2);
    Node* n = addNode(h.pushEmptyScene());
    std::vector<double> dts;
    n->schedule([&](double dt) { dts.push_back(dt); }, "each", 0);
    h.stepFrames(3);
    EXPECT_EQ(dts, (std::vector<double>{0.2, 0.2, 0.2}));
}

// ---- Replacement and removal ----------------------------------------------------------

TEST(TimerChanges, ReschedulingReplacesInPlaceAndRestartsTheTime) {
    // Keys belong to a node, so both nodes can use "t". Replacing a timer discards the time it had
    // gathered: a starts again at 0.08 and fires at 0.18 and 0.28, while b, replaced at 0.18,
    // fires next at 0.28 and not at 0.20.
    Harness h(Harness::kDefaultFrame, 0.02);
    Scene* scene = h.pushEmptyScene();
    Node* a = addNode(scene);
    Node* b = addNode(scene);
    std::vector<std::string> order;
    a->schedule([&](double) { order.push_back("a"); }, "t", 0.1);
    b->schedule([&](double) { order.push_back("b"); }, "t", 0.1);
    h.stepFrames(4);  // 0.08 of a's 0.1
    a->schedule([&](double) { order.push_back("A"); }, "t", 0.1);
    h.stepFrames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"b"}));
    h.stepFrames(4);  // a's new 0.1 is up; it still fires before b
    b->schedule([&](double) { order.push_back("B"); }, "t", 0.1);  // b: restarts too
    h.stepFrames(5);
    // In the last step both fire, a first: it kept the place it got first.
    EXPECT_EQ(order, (std::vector<std::string>{"b", "A", "A", "B"}));
    // Replacing adds no entries: four calls to schedule leave two timers.
    EXPECT_EQ(h.director().scheduler().timerCount(), 2u);
}

TEST(TimerChanges, UnschedulingInsideTheCallbackStopsFurtherFirings) {
    Harness h(Harness::kDefaultFrame, 0.25);  // room for five firings in one step
    Node* n = addNode(h.pushEmptyScene());
    int fires = 0;
    n->schedule(
        [&](double) {
            // The third firing drops the fourth and fifth, which were already due in the same
            // step.
            if (++fires == 3) n->unschedule("t");
        },
        "t", 0.05);
    h.stepFrames(3);
    EXPECT_EQ(fires, 3);
}

TEST(TimerChanges, ReschedulingInsideTheCallbackWaitsForTheNextStep) {
    Harness h(Harness::kDefaultFrame, 0.25);
    Node* n = addNode(h.pushEmptyScene());
    std::vector<std::string> fired;
    // Five old firings are due in this step. The first replaces the timer, so the other four are
    // dropped, and the new one starts counting with the next step, where its 0.25 is used up at
    // once.
    n->schedule(
        [&](double) {
            fired.push_back("old");
            n->schedule([&](double) { fired.push_back("new"); }, "t", 0.25);
        },
        "t", 0.05);
    h.stepFrames(1);
    EXPECT_EQ(fired, (std::vector<std::string>{"old"}));
    h.stepFrames(1);
    EXPECT_EQ(fired, (std::vector<std::string>{"old", "new"}));
}

TEST(TimerChanges, AOneShotRearmingItselfKeepsFiring) {
    Harness h(Harness::kDefaultFrame, 0.1);
    Node* n = addNode(h.pushEmptyScene());
    int fires = 0;
    // The lambda passes itself on by name, which needs a declared std::function; auto can't be
    // used inside its own initializer. When a one-shot ends, it must not take away the new timer
    // just registered under the same key.
    std::function<void(double)> rearm = [&](double) {
        ++fires;
        n->scheduleOnce(rearm, "again", 0.1);
    };
    n->scheduleOnce(rearm, "again", 0.1);
    h.stepFrames(5);
    EXPECT_EQ(fires, 5);  // each re-armed timer fires 0.1 s after its own firing
    EXPECT_TRUE(n->isScheduled("again"));
}

TEST(TimerChanges, RemovedLaterInTheStepIsSkippedAndAddedDuringTheStepWaits) {
    Harness h(Harness::kDefaultFrame, 0.1);
    Scene* scene = h.pushEmptyScene();
    Node* a = addNode(scene);
    Node* b = addNode(scene);
    std::vector<std::string> fired;
    // Repeat 0 gives a single firing, so the second step logs only "late". Both a and b are due in
    // the first step, and a goes first because it was registered first.
    a->schedule(
        [&](double) {
            fired.push_back("a");
            b->unschedule("b");
            a->schedule([&](double) { fired.push_back("late"); }, "late", 0);
        },
        "a", 0.1, 0);
    b->schedule([&](double) { fired.push_back("b"); }, "b", 0.1);
    h.stepFrames(1);
    EXPECT_EQ(fired, (std::vector<std::string>{"a"}));
    h.stepFrames(1);
    EXPECT_EQ(fired, (std::vector<std::string>{"a", "late"}));
}

TEST(TimerChanges, ACallbackMayRemoveItsOwnTarget) {
    Harness h;
    Scene* scene = h.pushEmptyScene();
    Node* n = addNode(scene);
    n->setName("self-removing");
    std::string nameAfterRemoval;
    n->schedule(
        [&](double) {
            // This drops the scene's hold on the node while its own callback is running, so the
            // node has to be kept alive by something else for the name to be read. The second step
            // shows that the timer went with it.
            n->removeFromParent(true);
            nameAfterRemoval = n->name();  // alive until the step ends
        },
        "t", 0);
    h.stepFrames(2);
    EXPECT_EQ(nameAfterRemoval, "self-removing");
    EXPECT_EQ(scene->childCount(), 0u);
    EXPECT_EQ(h.liveNow(), h.liveBaseline() + 1);  // just the scene
}

// ---- Stage, pause and clean-up --------------------------------------------------------

TEST(TimerStage, ANeverAddedNodesTimerFires) {
    Harness h(Harness::kDefaultFrame, 0.1);
    // No scene is pushed and the node has no parent, so the RefPtr is what the test owns it by.
    // Its timer runs all the same.
    RefPtr<Node> music = Node::create();
    int fires = 0;
    music->schedule([&](double) { ++fires; }, "fade", 0.1);
    h.stepFrames(3);
    EXPECT_EQ(fires, 3);
    // The scheduler holds a reference while a node has entries, so without this the node would
    // outlive the RefPtr.
    music->unscheduleAll();
}

TEST(TimerStage, PausedNodesTimerWaitsWithoutBuildingUpTime) {
    Harness h(Harness::kDefaultFrame, 0.1);
    Node* n = addNode(h.pushEmptyScene());
    int fires = 0;
    n->schedule([&](double) { ++fires; }, "t", 0.25);
    // This gathers 0.2 of the 0.25, and the step after resuming completes it. Had the paused
    // second counted too, 1.3 seconds would have given five firings.
    h.stepFrames(2);
    n->pause();
    h.stepFrames(10);
    EXPECT_EQ(fires, 0);
    n->resume();
    h.stepFrames(1);
    EXPECT_EQ(fires, 1);
}

TEST(TimerStage, CleanedUpTimersNeverFireButMovedNodesKeepTheirs) {
    Harness h(Harness::kDefaultFrame, 0.1);
    Scene* scene = h.pushEmptyScene();
    Node* cleaned = addNode(scene);
    RefPtr<Node> moved = addNode(scene);
    int cleanedFires = 0, movedFires = 0;
    cleaned->schedule([&](double) { ++cleanedFires; }, "t", 0.1);
    cleaned->scheduleUpdate();
    moved->schedule([&](double) { ++movedFires; }, "t", 0.1);
    // The argument decides: true cleans up the node's timer and its per-frame update, false leaves
    // the timer running while the node is off the stage.
    cleaned->removeFromParent(true);
    moved->removeFromParent(false);
    h.stepFrames(3);
    EXPECT_EQ(cleanedFires, 0);
    EXPECT_EQ(movedFires, 3);
    EXPECT_FALSE(h.director().scheduler().hasUpdate(cleaned));
    moved->unscheduleAll();
}

TEST(TimerStage, AOneShotOnAPoppedSceneNeverFires) {
    Harness h(Harness::kDefaultFrame, 0.1);
    Scene* scene = h.pushEmptyScene();
    Node* n = addNode(scene);
    bool fired = false;
    n->scheduleOnce([&](double) { fired = true; }, "later", 1.0);
    scene->schedule([&](double) { fired = true; }, "sceneTimer", 0.5);
    // Stops short of both timers, due at 0.5 and 1.0; the 2 seconds after the pop go past both.
    h.stepSeconds(0.4);
    h.director().popScene();
    h.stepSeconds(2.0);
    EXPECT_FALSE(fired);
    EXPECT_EQ(h.director().scheduler().timerCount(), 0u);
    EXPECT_EQ(h.liveNow(), h.liveBaseline());
}

TEST(TimerStage, HoldsOneReferenceOnATargetWhileItHasEntries) {
    Harness h;
    Node* n = addNode(h.pushEmptyScene());
    // The count is read after a full step, here and at the end, so a release that waits for the
    // end of a step affects neither reading.
    h.stepFrames(1);
    const unsigned before = n->referenceCount();
    n->schedule([](double) {}, "a", 1);
    n->schedule([](double) {}, "b", 1);
    n->scheduleUpdate();
    // Two timers and an update share one reference. It is given back when the last entry goes, not
    // when "a" does.
    EXPECT_EQ(n->referenceCount(), before + 1);
    n->unschedule("a");
    n->unscheduleAll();
    h.stepFrames(1);
    EXPECT_EQ(n->referenceCount(), before);
}

// ---- Per-frame updates ----------------------------------------------------------------

class Ticker : public Node {
public:
    // The log is borrowed and update() uses it unchecked, so it must outlive the node. The tests
    // declare it before the harness for that reason: locals are destroyed in reverse order.
    static Ticker* create(std::vector<std::string>* log, std::string name) {
        Ticker* t = makeObject<Ticker>();
        t->log_ = log;
        t->setName(std::move(name));
        return t;
    }
    void update(double dt) override {
        log_->push_back(name());
        lastDt = dt;
    }
    double lastDt = 0;

private:
    std::vector<std::string>* log_ = nullptr;
};

TEST(PerFrameUpdates, ByPriorityThenRegistrationWithTheStepsDt) {
    std::vector<std::string> log;
    Harness h(Harness::kDefaultFrame, 0.04);
    Scene* scene = h.pushEmptyScene();
    std::vector<Ticker*> tickers;
    for (const char* name : {"p5", "m1", "zeroA", "zeroB"}) {
        tickers.push_back(Ticker::create(&log, name));
        scene->addChild(tickers.back());
    }
    // Lower priorities run first, and equal ones in the order they were registered.
    tickers[0]->scheduleUpdate(5);
    tickers[1]->scheduleUpdate(-1);
    tickers[2]->scheduleUpdate(0);
    tickers[3]->scheduleUpdate(0);
    h.stepFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"m1", "zeroA", "zeroB", "p5"}));
    EXPECT_EQ(tickers[0]->lastDt, 0.04);
    // A new priority moves it; registering again keeps its registration rank.
    log.clear();
    tickers[2]->scheduleUpdate(0);
    tickers[0]->scheduleUpdate(-5);
    h.stepFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"p5", "m1", "zeroA", "zeroB"}));
}

TEST(PerFrameUpdates, ChangesDuringAStepApplyFromTheNextStep) {
    std::vector<std::string> log;
    Harness h;
    Scene* scene = h.pushEmptyScene();
    Ticker* first = Ticker::create(&log, "first");
    Ticker* second = Ticker::create(&log, "second");
    Ticker* joiner = Ticker::create(&log, "joiner");
    for (Node* n : {static_cast<Node*>(first), static_cast<Node*>(second), static_cast<Node*>(joiner)}) {
        scene->addChild(n);
    }
    first->scheduleUpdate();
    second->scheduleUpdate();
    // Registering first again replaces its plain update with this callback and keeps its place
    // ahead of second; otherwise "first" would be logged twice. The callback runs again in the
    // second step, where repeating both calls changes nothing.
    h.director().scheduler().scheduleUpdate(first, 0, [&](double) {
        log.push_back("first");
        second->unscheduleUpdate();
        // Priority -100 sorts ahead of first, but the running step doesn't go back for it.
        joiner->scheduleUpdate(-100);
    });
    h.stepFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"first"}));
    log.clear();
    h.stepFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"joiner", "first"}));
}

TEST(PerFrameUpdates, PausedNodeIsSkipped) {
    std::vector<std::string> log;
    Harness h;
    Ticker* t = Ticker::create(&log, "t");
    h.pushEmptyScene()->addChild(t);
    t->scheduleUpdate();
    t->pause();
    h.stepFrames(2);
    EXPECT_TRUE(log.empty());
    // The two skipped steps are not made up for: one step gives one entry.
    t->resume();
    h.stepFrames(1);
    EXPECT_EQ(log.size(), 1u);
}

TEST(ActionManagerEntry, TakingItOffAndPuttingItBackAreIdempotent) {
    Harness h(Harness::kDefaultFrame, 0.1);
    Scheduler& s = h.director().scheduler();
    Node* n = addNode(h.pushEmptyScene());
    // 10 units in 1 second is 1 unit per step of 0.1, so a manager attached twice would show up as
    // 2.
    n->runAction(MoveBy::create(1.0, Vec2{10, 0}));
    s.attachActionManager(&h.director().actionManager());
    s.attachActionManager(&h.director().actionManager());
    h.stepFrames(1);
    EXPECT_FLOAT_EQ(n->positionX(), 1);  // stepped once, not twice
    s.detachActionManager();
    s.detachActionManager();
    EXPECT_FALSE(s.isActionManagerAttached());
    h.stepFrames(1);
    EXPECT_FLOAT_EQ(n->positionX(), 1);
    s.attachActionManager(&h.director().actionManager());
    // The move goes on from where it stopped; the step spent detached is not caught up, which
    // would give 3.
    h.stepFrames(1);
    EXPECT_FLOAT_EQ(n->positionX(), 2);
}

TEST(SchedulerInput, MissingCallbackAndBadTimesAreSafe) {
    Harness h(Harness::kDefaultFrame, 0.1);
    Node* n = addNode(h.pushEmptyScene());
    n->schedule(nullptr, "none", 1);
    EXPECT_FALSE(n->isScheduled("none"));
    int fires = 0;
    // NaN compares false with everything, so a timer that kept it could never find its time
    // reached.
    n->schedule([&](double) { ++fires; }, "nan", std::nan(""), 0, -5);
    h.stepFrames(1);
    EXPECT_EQ(fires, 1);  // read as interval 0, no delay: once, on the first step
}

}  // namespace
}  // namespace eng
