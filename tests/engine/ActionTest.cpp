// Actions: the timing rules replays depend on, re-entrant callbacks, and what
// each timed action does to its node.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ProbeAction.h"
#include "engine/ActionManager.h"
#include "engine/ActionsComposite.h"
#include "engine/ActionsInstant.h"
#include "engine/ActionsInterval.h"
#include "engine/Director.h"
#include "engine/Easing.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/testing/Harness.h"

namespace eng {
namespace {

using testing::Harness;

using probes::addNode;
using probes::HookLog;
using probes::Probe;

// ---- Timing ---------------------------------------------------------------------

class TimingTable : public ::testing::TestWithParam<double> {};

// The move and the delay run on separate nodes and share nothing but their length. Two seconds
// take 120, 40 or 8 steps for the three step sizes, and both must end on that same step.
TEST_P(TimingTable, EasedMoveAndDelayedCallEndOnTheSameStepAtTwoSeconds) {
    const double dt = GetParam();
    Harness h(Harness::kDefaultFrame, dt);
    Scene* scene = h.pushEmptyScene();
    Node* cloud = addNode(scene);
    Node* loader = addNode(scene);
    cloud->runAction(EaseCircleOut::create(MoveTo::create(2.0, Vec2{300, -50})));
    int callStep = -1;
    int step = 0;
    // The call captures step by reference and the loop raises it before stepping, so callStep
    // holds the number of the step in which the call ran.
    loader->runAction(Sequence::create({Delay::create(2.0), Call::create([&] { callStep = step; })}));

    int moveEndStep = -1;
    // A value of -1 means not seen yet. The limit of 1000 steps ends the loop if one of the two
    // never finishes.
    while (step < 1000 && (moveEndStep < 0 || callStep < 0)) {
        ++step;
        h.stepFrames(1);
        // The move has no callback, so its end is read from the node's action count falling to
        // zero.
        if (moveEndStep < 0 && cloud->runningActionCount() == 0) moveEndStep = step;
    }
    EXPECT_EQ(moveEndStep, callStep);
    // Agreement alone would also pass if both ended a step early or late; this pins the step to
    // two seconds.
    EXPECT_NEAR(moveEndStep * dt, 2.0, 1e-9);
    EXPECT_EQ(cloud->position(), (Vec2{300, -50}));
    EXPECT_EQ(loader->runningActionCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(FrameSteps, TimingTable, ::testing::Values(1.0 / 60.0, 0.05, 0.25));

TEST(ActionTiming, StartRunsWhenRunAndTheFirstAdvanceCountsTheWholeStep) {
    HookLog log;
    Harness h(Harness::kDefaultFrame, 0.25);
    Node* n = addNode(h.pushEmptyScene());
    Probe* probe = Probe::create(&log, "p", 1.0);
    n->runAction(probe);
    // runAction() starts the action at once but doesn't advance it: there is a start and no update
    // until the next step.
    EXPECT_EQ(log.events, (std::vector<std::string>{"start p"}));
    n->runAction(MoveTo::create(1.0, Vec2{100, 0}));
    EXPECT_EQ(n->position(), (Vec2{0, 0}));
    h.stepFrames(1);
    // The first step counts in full, 0.25 of 1.0 s, and isn't spent on starting. The move agrees:
    // a quarter of 100 is 25.
    EXPECT_FLOAT_EQ(probe->lastT, 0.25f);
    EXPECT_FLOAT_EQ(n->positionX(), 25);
}

TEST(ActionTiming, CompletionGetsUpdateOneOnceThenStop) {
    HookLog log;
    Harness h(Harness::kDefaultFrame, 0.3);
    Node* n = addNode(h.pushEmptyScene());
    // The manager gives up its reference when the action ends, so the test holds one to read lastT
    // afterwards.
    RefPtr<Probe> probe = Probe::create(&log, "p", 0.5);
    n->runAction(probe.get());
    h.stepFrames(1);
    EXPECT_FLOAT_EQ(probe->lastT, 0.6f);
    h.stepFrames(1);  // elapsed 0.6 > 0.5: clamped to 1
    // Compared exactly: 0.6 of 0.5 s would be 1.2, and an action must see precisely 1 at its end,
    // or end values would overshoot or fall short.
    EXPECT_EQ(probe->lastT, 1.0f);
    EXPECT_EQ(log.updates("p"), 2);
    EXPECT_EQ(log.events.back(), "stop p");
    // Steps after the end must bring neither another update nor a second stop.
    h.stepFrames(3);
    EXPECT_EQ(log.updates("p"), 2);
    EXPECT_EQ(log.stops("p"), 1);
}

TEST(ActionTiming, ZeroDurationCompletesOnItsFirstStep) {
    Harness h;
    Node* n = addNode(h.pushEmptyScene());
    n->runAction(MoveTo::create(0, Vec2{7, 8}));
    // Even without a duration the action waits for a step; running it changes nothing on the node
    // yet.
    EXPECT_EQ(n->runningActionCount(), 1u);
    h.stepFrames(1);
    EXPECT_EQ(n->position(), (Vec2{7, 8}));
    EXPECT_EQ(n->runningActionCount(), 0u);
}

TEST(ActionTiming, EndIsReachedWithinOneMicrosecond) {
    // 0.3 s in steps of 0.1 sums to 0.30000000000000004 or 0.2999999999999999
    // depending on the order; either way the third step ends the action.
    Harness h(Harness::kDefaultFrame, 0.1);
    Node* n = addNode(h.pushEmptyScene());
    // The two delays add up to 0.2999996 s. Two steps reach 0.2 s and leave the sequence running;
    // the third, at about 0.3 s, ends it.
    n->runAction(Sequence::create({Delay::create(0.3 - 5e-7), Delay::create(1e-7)}));
    h.stepFrames(2);
    EXPECT_EQ(n->runningActionCount(), 1u);
    h.stepFrames(1);
    EXPECT_EQ(n->runningActionCount(), 0u);
}

TEST(SequenceTimeline, LeftoverFlowsIntoTheNextChild) {
    Harness h(Harness::kDefaultFrame, 0.15);
    Node* n = addNode(h.pushEmptyScene());
    // The first step of 0.15 s uses 0.1 on the first move and passes 0.05 to the second, half of
    // its length, which gives (10, 5). Without the carry, y would still be 0 and sequences would
    // take longer than their children's sum.
    n->runAction(Sequence::create({MoveBy::create(0.1, Vec2{10, 0}), MoveBy::create(0.1, Vec2{0, 10})}));
    h.stepFrames(1);
    EXPECT_FLOAT_EQ(n->positionX(), 10);
    EXPECT_FLOAT_EQ(n->positionY(), 5);
    h.stepFrames(1);
    EXPECT_EQ(n->position(), (Vec2{10, 10}));
    EXPECT_EQ(n->runningActionCount(), 0u);
}

TEST(SequenceTimeline, InstantChildrenFireWhenTheirTimeComesInOneLongStep) {
    Harness h(Harness::kDefaultFrame, 0.25);
    Node* n = addNode(h.pushEmptyScene());
    std::vector<std::string> fired;
    n->runAction(Sequence::create({Delay::create(0.1), Call::create([&] { fired.push_back("a"); }),
                                   Delay::create(0.1), Call::create([&] { fired.push_back("b"); }),
                                   Delay::create(0.1), Call::create([&] { fired.push_back("c"); })}));
    // The calls are due at 0.1, 0.2 and 0.3 s. A single step of 0.25 s passes two of them and must
    // fire both, in order; the third waits for the next step.
    h.stepFrames(1);
    EXPECT_EQ(fired, (std::vector<std::string>{"a", "b"}));
    h.stepFrames(1);
    EXPECT_EQ(fired, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(n->runningActionCount(), 0u);
}

TEST(SequenceTimeline, LeftoverNeverFlowsIntoAnActionRunByACallback) {
    Harness h(Harness::kDefaultFrame, 0.25);
    Node* n = addNode(h.pushEmptyScene());
    n->runAction(Sequence::create({Delay::create(0.1), Call::create([n] {
                                       n->runAction(MoveBy::create(1.0, Vec2{100, 0}));
                                   })}));
    // The call fires at 0.1 s with 0.15 s of the step left. The move it runs is a new action of
    // the manager and no child of the sequence, so it gets none of that and stays at 0. Its first
    // advance is the next whole step, 0.25 s.
    h.stepFrames(1);
    EXPECT_EQ(n->positionX(), 0);
    h.stepFrames(1);
    EXPECT_FLOAT_EQ(n->positionX(), 25);
}

TEST(SequenceTimeline, RepeatForeverCarriesLeftoverIntoTheNextLoop) {
    Harness h(Harness::kDefaultFrame, 0.25);
    Node* n = addNode(h.pushEmptyScene());
    int loops = 0;
    n->runAction(RepeatForever::create(
        Sequence::create({MoveBy::create(0.1, Vec2{10, 0}), Call::create([&] { ++loops; })})));
    // A loop lasts 0.1 s, so one step of 0.25 s holds two full loops and half of a third: 10 + 10
    // + 5 = 25. Four steps make 1 s, ten loops and 100 units. Each loop's move starts where the
    // last ended, so rounding adds up and the positions are compared with a tolerance.
    h.stepFrames(1);
    EXPECT_EQ(loops, 2);
    EXPECT_NEAR(n->positionX(), 25, 1e-4);
    h.stepFrames(3);
    EXPECT_EQ(loops, 10);
    EXPECT_NEAR(n->positionX(), 100, 1e-3);
}

TEST(SequenceTimeline, RepeatOfInstantActionsLoopsOncePerStep) {
    Harness h;
    Node* n = addNode(h.pushEmptyScene());
    int calls = 0;
    // A loop without duration uses up no time, so carrying the leftover on would never finish. It
    // runs once in each step instead: five steps, five calls.
    n->runAction(RepeatForever::create(Call::create([&] { ++calls; })));
    h.stepFrames(5);
    EXPECT_EQ(calls, 5);
}

TEST(SequenceTimeline, ParallelLastsAsLongAsItsLongestChild) {
    Harness h(Harness::kDefaultFrame, 0.25);
    Node* n = addNode(h.pushEmptyScene());
    // Stays -1 until the call runs. Inside a step the harness hasn't yet counted that step, so the
    // lambda adds one frame: 0.75 + 0.25 = 1.0.
    double calledAt = -1;
    n->runAction(
        Sequence::create({Parallel::create({MoveBy::create(0.5, Vec2{10, 0}), ScaleTo::create(1.0, 3.0f)}),
                          Call::create([&] { calledAt = h.elapsedSeconds() + h.frameSeconds(); })}));
    // At 0.5 s the move has ended exactly on 10 while the scale is half way from 1 to 3. The call
    // must still wait, because the parallel lasts until its longer child ends at 1 s.
    h.stepFrames(2);
    EXPECT_EQ(n->positionX(), 10);
    EXPECT_FLOAT_EQ(n->scale(), 2);
    EXPECT_LT(calledAt, 0);
    h.stepFrames(2);
    EXPECT_EQ(n->scale(), 3);
    EXPECT_DOUBLE_EQ(calledAt, 1.0);
    EXPECT_EQ(n->runningActionCount(), 0u);
}

TEST(ActionOrder, ActionsStepInTheOrderTheyWereRunAcrossTargets) {
    Harness h;
    Scene* scene = h.pushEmptyScene();
    std::vector<Node*> nodes;
    for (int i = 0; i < 6; ++i) nodes.push_back(addNode(scene, std::to_string(i)));
    std::vector<std::string> order;
    // Run order deliberately differs from creation (and address) order.
    for (int i : {4, 1, 5, 0, 3, 2, 1}) {
        nodes[i]->runAction(Call::create([&order, i] { order.push_back(std::to_string(i)); }));
    }
    h.stepFrames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"4", "1", "5", "0", "3", "2", "1"}));
}

// ---- Re-entrancy ---------------------------------------------------------------------

struct ReentrancyCase {
    // Also becomes the name of the generated test, so it must be unique and made of letters,
    // digits and underscores.
    const char* name;
    // Builds the case in the scene, steps it and checks what it must.
    std::function<void(Harness&, Scene*, HookLog&)> run;
};

class ReentrancyTable : public ::testing::TestWithParam<ReentrancyCase> {};

// Moves its node onto another node that may itself move; when the aim
// changes it stops, re-initialises with a duration scaled to the distance
// left, and starts again, keeping its place in the run order.
class ChaseTo : public IntervalAction {
public:
    // A speed of 0 marks an action that has not started yet. The autorelease hands the creation
    // reference to the pool, so a caller who wants to keep the action must retain it.
    static ChaseTo* create(double seconds, Node* quarry, HookLog* log) {
        auto* a = new ChaseTo();
        a->initInterval(seconds);
        a->quarry_ = quarry;
        a->log_ = log;
        a->speed_ = 0;
        a->autorelease();
        return a;
    }
    ChaseTo* clone() const override { return create(durationSeconds(), quarry_, log_); }
    // Runs for the first start and for each restart. The speed is worked out just once, from the
    // first distance and duration, such as 100 units in 1 s; a restart keeps it, so the node
    // doesn't speed up or slow down when its aim moves.
    void start(Node* target) override {
        IntervalAction::start(target);
        log_->events.push_back("start chase");
        from_ = target->position();
        aim_ = quarry_->position();
        if (speed_ == 0) speed_ = from_.distance(aim_) / static_cast<float>(durationSeconds());
    }
    void update(float t) override {
        log_->events.push_back("update chase");
        // Kept in a local because the restart below needs the node after stop() has run.
        Node* node = target();
        if (quarry_->position() != aim_) {
            const float left = node->position().distance(quarry_->position());
            // The order matters: stop the old run, set the new duration, then start from the
            // current position. With 80 units left at a speed of 100 the new run lasts 0.8 s. The
            // return drops this step's t, which belongs to the old run.
            stop();
            initInterval(left / speed_);
            start(node);
            return;
        }
        // Interpolates from the recorded start point and not from the current position, so
        // rounding doesn't build up and t = 1 lands on the aim.
        node->setPosition(from_ + (aim_ - from_) * t);
    }
    void stop() override {
        log_->events.push_back("stop chase");
        IntervalAction::stop();
    }

private:
    // Plain pointers without a reference: the quarry and the log must both outlive the action.
    Node* quarry_ = nullptr;
    HookLog* log_ = nullptr;
    Vec2 from_, aim_;
    float speed_ = 0;
};

// Each case gets a harness, an empty scene already pushed and a fresh log. The test that runs them
// pops the scene and checks for leaks, so a case needn't tidy up its nodes.
const ReentrancyCase kReentrancyCases[] = {
    {"CallRemovesItsOwnTarget",
     [](Harness& h, Scene* scene, HookLog& log) {
         Node* n = addNode(scene, "victim");
         bool aliveInside = false;
         // Run before the call so that it's already active on the node; removing the node must
         // stop this action as well as the one doing the removing.
         n->runAction(Probe::create(&log, "sibling", 5.0));
         n->runAction(Call::create([n, &aliveInside] {
             n->removeFromParent(true);
             // Still alive until the step ends: the manager's reference went
             // to the pool.
             aliveInside = n->name() == "victim" && n->parent() == nullptr;
         }));
         h.stepFrames(1);
         EXPECT_TRUE(aliveInside);
         EXPECT_EQ(scene->childCount(), 0u);
         EXPECT_EQ(log.stops("sibling"), 1);
     }},
    {"RemoveSelfInsideASequence",
     [](Harness& h, Scene* scene, HookLog& log) {
         Node* n = addNode(scene);
         bool pendingCallRan = false;
         n->runAction(Probe::create(&log, "other", 5.0));
         // RemoveSelf stops the very sequence that is advancing it. The call behind it has no
         // length and would be due in the same step, so the sequence must notice the stop and go
         // no further.
         n->runAction(Sequence::create(
             {Delay::create(0.05), RemoveSelf::create(), Call::create([&] { pendingCallRan = true; })}));
         h.stepSeconds(0.5);
         EXPECT_EQ(scene->childCount(), 0u);
         EXPECT_FALSE(pendingCallRan);
         EXPECT_EQ(log.stops("other"), 1);
     }},
    {"CallStopsActionsBeforeAndAfterItself",
     [](Harness& h, Scene* scene, HookLog& log) {
         Node* a = addNode(scene);
         Node* b = addNode(scene);
         Node* c = addNode(scene);
         Probe* before = Probe::create(&log, "before", 5.0);
         a->runAction(before);
         // Sits between the two probes in the run order, so it stops one action the step has
         // already passed and one it has still to reach.
         b->runAction(Call::create([a, c] {
             a->stopAllActions();
             c->stopAllActions();
         }));
         Probe* after = Probe::create(&log, "after", 5.0);
         c->runAction(after);
         h.stepFrames(1);
         EXPECT_EQ(log.updates("before"), 1);  // it had already advanced
         EXPECT_EQ(log.updates("after"), 0);   // removed: skipped for the rest of the step
         EXPECT_EQ(log.stops("before"), 1);
         EXPECT_EQ(log.stops("after"), 1);
         h.stepFrames(2);
         EXPECT_EQ(a->runningActionCount() + b->runningActionCount() + c->runningActionCount(), 0u);
     }},
    {"CallStopsItsOwnSequence",
     [](Harness& h, Scene* scene, HookLog& log) {
         Node* n = addNode(scene);
         bool lateCall = false;
         // The callback stops its own sequence from within. The time left in that step must not
         // flow on into the next child, so "never" isn't even started.
         n->runAction(
             Sequence::create({Probe::create(&log, "first", 0.01), Call::create([n] { n->stopAllActions(); }),
                               Probe::create(&log, "never", 1.0), Call::create([&] { lateCall = true; })}));
         h.stepSeconds(1.0);
         EXPECT_EQ(log.stops("first"), 1);
         EXPECT_EQ(log.starts("never"), 0);
         EXPECT_FALSE(lateCall);
     }},
    {"CallRemovesAnotherNodeWhoseActionIsLaterInTheStep",
     [](Harness& h, Scene* scene, HookLog& log) {
         Node* killer = addNode(scene);
         Node* other = addNode(scene);
         // The killer's action was run first, so the other node goes away before its own action
         // has its turn. The probe must get its stop without a single update.
         killer->runAction(Call::create([other] { other->removeFromParent(true); }));
         other->runAction(Probe::create(&log, "doomed", 1.0));
         h.stepFrames(1);
         EXPECT_EQ(log.updates("doomed"), 0);
         EXPECT_EQ(log.stops("doomed"), 1);
     }},
    {"ChasingMoveFollowsAMovingTarget",
     [](Harness& h, Scene* scene, HookLog& log) {
         h.setFrameSeconds(0.1);
         Node* bullet = addNode(scene, "bullet");
         Node* quarry = addNode(scene, "quarry");
         quarry->setPosition(Vec2{100, 0});
         bullet->runAction(ChaseTo::create(1.0, quarry, &log));  // speed 100 units/s
         Probe* later = Probe::create(&log, "later", 10.0);
         bullet->runAction(later);
         // Five steps of 0.1 s at 100 units/s bring the bullet to x = 50. The quarry then moves
         // straight above that point, which makes the distance left exactly 80.
         h.stepSeconds(0.5);
         EXPECT_NEAR(bullet->positionX(), 50, 1e-3);
         quarry->setPosition(Vec2{50, 80});  // 80 units left: 0.8 s more
         // Remembers how long the log is, so that just the events of the next step are compared.
         const std::size_t mark = log.events.size();
         h.stepFrames(1);
         // The restart keeps its place: it still runs before the later action.
         EXPECT_EQ(std::vector<std::string>(log.events.begin() + mark, log.events.end()),
                   (std::vector<std::string>{"update chase", "stop chase", "start chase", "update later"}));
         // The restart itself used up one step without moving. Of the 0.8 s that follow, seven
         // steps leave both actions running and the eighth brings the bullet onto its aim.
         h.stepSeconds(0.7);
         EXPECT_EQ(bullet->runningActionCount(), 2u);
         h.stepFrames(1);
         EXPECT_EQ(bullet->position(), (Vec2{50, 80}));
         EXPECT_EQ(bullet->runningActionCount(), 1u);
         EXPECT_EQ(log.stops("chase"), 2);  // one for the restart, one at the end
         // The 10 s probe is still running after 1.4 s; stopping it here gives it the stop that
         // the test checks for.
         bullet->stopAllActions();
     }},
};

TEST_P(ReentrancyTable, HooksRunOnceAndNothingLeaks) {
    // Declared outside the block so that it outlives the harness: actions stopped during teardown
    // still write to it.
    HookLog log;
    {
        Harness h;
        Scene* scene = h.pushEmptyScene();
        GetParam().run(h, scene, log);
        // Popping the scene drops its nodes, and the step after it empties the pool. Only then can
        // the count of live objects be back at its baseline; anything above it is a reference that
        // was never given back.
        h.director().popScene();
        h.stepFrames(1);
        EXPECT_EQ(h.liveNow(), h.liveBaseline()) << GetParam().name;
    }
    // Each start is matched by exactly one stop, whatever the case did.
    for (const char* name : {"sibling", "other", "before", "after", "first", "doomed", "later"}) {
        // Names a case doesn't use count zero on both sides and pass, so one list serves the whole
        // table. A new case with another probe name must add it here.
        EXPECT_EQ(log.starts(name), log.stops(name)) << GetParam().name << " " << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ReentrancyTable, ::testing::ValuesIn(kReentrancyCases),
                         [](const ::testing::TestParamInfo<ReentrancyCase>& info) {
                             return info.param.name;
                         });

// ---- Manager ----------------------------------------------------------------------

TEST(ActionManagerApi, TagsIdentityAndCounts) {
    HookLog log;
    Harness h;
    Node* n = addNode(h.pushEmptyScene());
    // runAction() returns the action it was given, so the lookups below can be checked by
    // identity. Tags needn't be unique: a and b share 7.
    Action* a = n->runAction(Probe::create(&log, "a", 1.0), 7);
    Action* b = n->runAction(Probe::create(&log, "b", 1.0), 7);
    Action* c = n->runAction(Probe::create(&log, "c", 1.0), 8);
    EXPECT_EQ(n->runningActionCount(), 3u);
    EXPECT_EQ(n->actionByTag(7), a);
    EXPECT_EQ(n->actionByTag(8), c);
    EXPECT_EQ(n->actionByTag(9), nullptr);
    n->stopActionByTag(7);  // the first with the tag
    EXPECT_EQ(n->actionByTag(7), b);
    n->runAction(Probe::create(&log, "d", 1.0), 7);
    // Stops b and d, the two still tagged 7, and leaves c with its tag 8.
    n->stopAllActionsByTag(7);
    EXPECT_EQ(n->runningActionCount(), 1u);
    n->stopAction(c);
    EXPECT_EQ(n->runningActionCount(), 0u);
    n->stopAction(c);  // not running: nothing
    // The list has a single "stop c", so stopping it a second time did nothing, and there is no
    // update because the test takes no step.
    EXPECT_EQ(log.events, (std::vector<std::string>{"start a", "start b", "start c", "stop a", "start d",
                                                    "stop b", "stop d", "stop c"}));
}

TEST(ActionManagerApi, AKeptActionRunsAgainFromTheStart) {
    HookLog log;
    Harness h(Harness::kDefaultFrame, 0.25);
    Node* n = addNode(h.pushEmptyScene());
    // Held by the test, because the manager releases the action when it stops and it is run again
    // afterwards.
    RefPtr<Action> move = MoveBy::create(1.0, Vec2{100, 0});
    n->runAction(move.get());
    h.stepFrames(2);
    n->stopAction(move.get());
    EXPECT_FLOAT_EQ(n->positionX(), 50);
    n->runAction(move.get());
    h.stepFrames(4);
    // The second run begins where the first was stopped and makes the full move: 50 + 100.
    // Resuming the old run would have ended at 100.
    EXPECT_FLOAT_EQ(n->positionX(), 150);

    // Running a running action starts it over, with one stop in between.
    RefPtr<Probe> probe = Probe::create(&log, "p", 1.0);
    n->runAction(probe.get());
    h.stepFrames(2);
    n->runAction(probe.get());
    EXPECT_EQ(log.events, (std::vector<std::string>{"start p", "update p", "update p", "stop p", "start p"}));
    h.stepFrames(1);
    // One step into the new run, 0.25; had the time of the first run been kept it would read 0.75.
    EXPECT_FLOAT_EQ(probe->lastT, 0.25f);
}

TEST(ActionManagerApi, HoldsOneReferenceOnATargetWhileItHasActions) {
    Harness h;
    Node* n = addNode(h.pushEmptyScene());
    h.stepFrames(1);  // the creation reference leaves the pool
    // Taken after a step has emptied the pool, so the later counts differ only by what the manager
    // holds.
    const unsigned before = n->referenceCount();
    n->runAction(Delay::create(1));
    n->runAction(Delay::create(2));
    // One reference for the target, not one per action. It keeps the node alive while the manager
    // still has work for it.
    EXPECT_EQ(n->referenceCount(), before + 1);
    n->stopAllActions();
    h.stepFrames(1);  // the reference goes back through the pool
    EXPECT_EQ(n->referenceCount(), before);
}

TEST(ActionManagerApi, PausedNodeActionsWaitAndOffStageNodesRun) {
    Harness h(Harness::kDefaultFrame, 0.25);
    Node* onStage = addNode(h.pushEmptyScene());
    // Has no parent to hold it, so the test keeps the reference.
    RefPtr<Node> offStage = Node::create();
    onStage->runAction(MoveBy::create(1.0, Vec2{100, 0}));
    offStage->runAction(MoveBy::create(1.0, Vec2{100, 0}));
    onStage->pause();
    h.stepFrames(2);
    EXPECT_EQ(onStage->positionX(), 0);
    EXPECT_FLOAT_EQ(offStage->positionX(), 50);
    onStage->resume();
    // The two paused steps aren't made up for: the move goes on from the beginning with one step,
    // a quarter of the way.
    h.stepFrames(1);
    EXPECT_FLOAT_EQ(onStage->positionX(), 25);
    // The manager holds a reference on the node while it has actions, so the unfinished move must
    // be stopped for the node to go.
    offStage->stopAllActions();
}

TEST(ActionManagerApi, StepsByHandSeveralTimesPerFrame) {
    Harness h(Harness::kDefaultFrame, 0.1);
    Director& d = h.director();
    Node* n = addNode(h.pushEmptyScene());
    n->runAction(MoveBy::create(1.0, Vec2{100, 0}));
    // Detaching twice must be harmless. With the manager detached, a frame no longer advances
    // actions by itself, so the manual steps below are the only ones.
    d.scheduler().detachActionManager();
    d.scheduler().detachActionManager();
    // A replay at triple speed steps the actions three times per frame.
    n->schedule(
        [&](double) {
            // Two frames with three steps of 0.1 s each advance the move by 0.6 s, to x = 60.
            for (int i = 0; i < 3; ++i) d.actionManager().step(0.1);
        },
        "replay", 0);
    h.stepFrames(2);
    EXPECT_FLOAT_EQ(n->positionX(), 60);
    n->unschedule("replay");
    // Attaching twice must not step the actions twice per frame: the next frame adds 10 and gives
    // 70, where a double attachment would give 80.
    d.scheduler().attachActionManager(&d.actionManager());
    d.scheduler().attachActionManager(&d.actionManager());
    h.stepFrames(1);
    EXPECT_FLOAT_EQ(n->positionX(), 70);
}

TEST(ActionManagerApi, ActionsRunDuringAManualStepAdvanceOnTheNextManualStep) {
    Harness h(Harness::kDefaultFrame, 0.1);
    Director& d = h.director();
    Node* n = addNode(h.pushEmptyScene());
    d.scheduler().detachActionManager();
    // The call runs a new action while the manager is going through its list. That action is added
    // but has to wait for the next step, as it would in a normal frame.
    n->runAction(Call::create([n] { n->runAction(MoveBy::create(1.0, Vec2{10, 0})); }));
    d.actionManager().step(0.1);
    EXPECT_EQ(n->positionX(), 0);
    d.actionManager().step(0.1);
    EXPECT_FLOAT_EQ(n->positionX(), 1);
}

TEST(ActionManagerApi, CleanUpStopsEveryActionOfTheSubtreeOnce) {
    HookLog log;
    Harness h;
    Scene* scene = h.pushEmptyScene();
    Node* parent = addNode(scene);
    Node* child = addNode(parent);
    parent->runAction(Probe::create(&log, "parent", 1.0));
    // The probe is a child of the sequence and unknown to the manager, so its stop has to be
    // passed down by the sequence.
    child->runAction(Sequence::create({Probe::create(&log, "child", 1.0), Delay::create(1)}));
    parent->removeFromParent(true);
    EXPECT_EQ(log.stops("parent"), 1);
    EXPECT_EQ(log.stops("child"), 1);
    // More steps must not deliver a second stop to either action.
    h.stepFrames(3);
    EXPECT_EQ(log.stops("parent") + log.stops("child"), 2);
}

TEST(ActionManagerApi, RemovalWithoutCleanUpKeepsActionsRunning) {
    Harness h(Harness::kDefaultFrame, 0.25);
    Scene* scene = h.pushEmptyScene();
    // Keeps the node in hand after the scene has dropped its reference.
    RefPtr<Node> n = addNode(scene);
    n->runAction(MoveBy::create(1.0, Vec2{100, 0}));
    // With false the node leaves the scene but keeps its actions, and the manager goes on stepping
    // them. They must be stopped by hand at the end, or the manager would hold on to the node.
    n->removeFromParent(false);
    h.stepFrames(1);
    EXPECT_FLOAT_EQ(n->positionX(), 25);
    n->stopAllActions();
}

TEST(ActionManagerApi, MissingActionOrTargetIsRefusedWithALogLine) {
    Harness h;
    LogCapture capture;
    Node* n = addNode(h.pushEmptyScene());
    EXPECT_EQ(n->runAction(nullptr), nullptr);
    EXPECT_TRUE(capture.contains("no action"));
    // One missing child makes the whole sequence fail; it isn't built from the rest, which would
    // quietly change its timing.
    EXPECT_EQ(Sequence::create({nullptr}), nullptr);
    EXPECT_EQ(n->runningActionCount(), 0u);
}

// ---- Custom actions ---------------------------------------------------------------

class Stretchable : public IntervalAction {
public:
    static Stretchable* create(double seconds) {
        auto* a = new Stretchable();
        a->initInterval(seconds);
        a->autorelease();
        return a;
    }
    Stretchable* clone() const override { return create(durationSeconds()); }
    void update(float t) override { lastT = t; }
    // Holds the last t the action was given; -1 means no update has come yet.
    float lastT = -1;
};

TEST(CustomAction, ReinitialisedWhileRunningStartsItsTimeOver) {
    Harness h(Harness::kDefaultFrame, 0.25);
    Node* n = addNode(h.pushEmptyScene());
    RefPtr<Stretchable> a = Stretchable::create(1.0);
    n->runAction(a.get());
    h.stepFrames(2);
    EXPECT_FLOAT_EQ(a->lastT, 0.5f);
    // Setting the interval again also clears the elapsed time, without stopping the action. The
    // next step gives 0.25 / 2 = 0.125; keeping the old 0.5 s would give 0.375. Eight steps of the
    // new run then make its 2 s.
    a->initInterval(2.0);
    h.stepFrames(1);
    EXPECT_FLOAT_EQ(a->lastT, 0.125f);
    h.stepFrames(7);
    EXPECT_EQ(a->lastT, 1.0f);
    EXPECT_EQ(n->runningActionCount(), 0u);
}

TEST(CustomAction, CloneIsAFreshUnstartedCopy) {
    Harness h(Harness::kDefaultFrame, 0.5);
    Node* n = addNode(h.pushEmptyScene());
    RefPtr<Action> original =
        Sequence::create({MoveBy::create(1.0, Vec2{10, 0}), MoveBy::create(1.0, Vec2{0, 10})});
    n->runAction(original.get());
    h.stepFrames(1);
    // Cloned half way through the first move, yet the copy has the full 2 s ahead of it and none
    // of the original's progress.
    RefPtr<Action> copy = original->clone();
    EXPECT_FALSE(copy->isStarted());
    EXPECT_DOUBLE_EQ(copy->durationSeconds(), 2.0);
    // Takes the original off and puts the node back at the origin, so the final position comes
    // from the copy alone.
    n->stopAllActions();
    n->setPosition(Vec2{0, 0});
    n->runAction(copy.get());
    h.stepFrames(4);
    EXPECT_EQ(n->position(), (Vec2{10, 10}));
}

// ---- What each action does ------------------------------------------------------------

// Counts what reaches the virtual setters, the way a subclass would see it.
class WatchedNode : public Node {
public:
    static WatchedNode* create() { return makeObject<WatchedNode>(); }
    // Counts the call and passes it on, so the node still moves as usual.
    void setPosition(Vec2 p) override {
        ++positionSets;
        Node::setPosition(p);
    }
    // Counts the one-argument form alone. Overriding it hides the two-argument setScale of Node
    // for calls made through a WatchedNode pointer.
    void setScale(float s) override {
        ++uniformScaleSets;
        Node::setScale(s);
    }
    int positionSets = 0;
    int uniformScaleSets = 0;
};

TEST(IntervalActions, MovesAndScalesGoThroughTheVirtualSetters) {
    Harness h(Harness::kDefaultFrame, 0.25);
    WatchedNode* n = WatchedNode::create();
    h.pushEmptyScene()->addChild(n);
    n->runAction(MoveBy::create(1.0, Vec2{4, 0}));
    n->runAction(ScaleTo::create(1.0, 2.0f));
    h.stepFrames(4);
    // Four steps, four calls: each step sets the value once and starting the action sets nothing.
    // Writing past the setters would leave subclasses that override them unaware of the change.
    EXPECT_EQ(n->positionSets, 4);
    EXPECT_EQ(n->uniformScaleSets, 4);
    EXPECT_EQ(n->scale(), 2.0f);
}

struct ActionEffectCase {
    const char* name;
    std::function<void(Node*)> prepare;
    // A function and not a ready action, because the table is built before any harness exists and
    // each test needs an action of its own. The length must be 1 s, or the two checks won't fall
    // at the half and the end.
    std::function<Action*()> make;  // 1 s long
    std::function<void(const Node*)> atHalf;
    std::function<void(const Node*)> atEnd;
};

class ActionEffects : public ::testing::TestWithParam<ActionEffectCase> {};

TEST_P(ActionEffects, HalfWayAndAtTheEnd) {
    // Steps of 0.25 s add up exactly in binary, so two make precisely 0.5 and four precisely 1,
    // and many of the checks can compare without a tolerance.
    Harness h(Harness::kDefaultFrame, 0.25);
    Node* n = addNode(h.pushEmptyScene());
    GetParam().prepare(n);
    n->runAction(GetParam().make());
    h.stepFrames(2);
    GetParam().atHalf(n);
    h.stepFrames(2);
    GetParam().atEnd(n);
    EXPECT_EQ(n->runningActionCount(), 0u);
}

const ActionEffectCase kEffectCases[] = {
    {"MoveTo3DMovesTheDepth",
     [](Node* n) {
         n->setPosition(Vec2{10, 10});
     },
     [] {
         // The three-part target moves the depth along with the position: from 0 to -40, which is
         // -20 half way.
         return MoveTo::create(1.0, Vec3{20, 30, -40});
     },
     [](const Node* n) {
         EXPECT_EQ(n->position(), (Vec2{15, 20}));
         EXPECT_EQ(n->positionZ(), -20);
     },
     [](const Node* n) {
         EXPECT_EQ(n->position(), (Vec2{20, 30}));
         EXPECT_EQ(n->positionZ(), -40);
     }},
    {"BezierStartsAtThePositionAtStart",
     [](Node* n) {
         n->setPosition(Vec2{0, 0});
     },
     [] {
         return BezierTo::create(1.0, Vec2{0, 100}, Vec2{100, 100}, Vec2{100, 0});
     },
     // (1/8) p0 + (3/8) c1 + (3/8) c2 + (1/8) p3
     [](const Node* n) {
         // With the start at the origin, x is 3/8 of 100 plus 1/8 of 100 = 50, and y is twice 3/8
         // of 100 = 75.
         EXPECT_FLOAT_EQ(n->positionX(), 50);
         EXPECT_FLOAT_EQ(n->positionY(), 75);
     },
     [](const Node* n) {
         EXPECT_EQ(n->position(), (Vec2{100, 0}));
     }},
    {"ScaleToPerAxis", [](Node* n) { n->setScale(1, 3); }, [] { return ScaleTo::create(1.0, 2.0f, -1.0f); },
     [](const Node* n) {
         // Each axis runs on its own: x from 1 to 2 passes 1.5, y from 3 to -1 passes 1. A target
         // below zero is allowed and mirrors the node.
         EXPECT_FLOAT_EQ(n->scaleX(), 1.5f);
         EXPECT_FLOAT_EQ(n->scaleY(), 1.0f);
     },
     [](const Node* n) {
         EXPECT_EQ(n->scaleX(), 2.0f);
         EXPECT_EQ(n->scaleY(), -1.0f);
     }},
    {"ScaleByMultipliesTheStartScale", [](Node* n) { n->setScale(2); },
     [] { return ScaleBy::create(1.0, 3.0f); }, [](const Node* n) { EXPECT_FLOAT_EQ(n->scale(), 4.0f); },
     [](const Node* n) {
         // The factor applies to the scale at the start: 2 times 3 is 6, reached by way of 4.
         EXPECT_EQ(n->scaleX(), 6.0f);
         EXPECT_EQ(n->scaleY(), 6.0f);
     }},
    {"RotateToGoesStraightWithoutWrapping", [](Node* n) { n->setRotation(350); },
     [] { return RotateTo::create(1.0, 10); }, [](const Node* n) { EXPECT_FLOAT_EQ(n->rotation(), 180); },
     [](const Node* n) { EXPECT_EQ(n->rotation(), 10); }},
    {"RotateByAddsToTheStartAngle", [](Node* n) { n->setRotation(30); },
     [] { return RotateBy::create(1.0, 360); }, [](const Node* n) { EXPECT_FLOAT_EQ(n->rotation(), 210); },
     [](const Node* n) { EXPECT_FLOAT_EQ(n->rotation(), 390); }},
    {"RotateTo3DMovesTheStoredRotationOnly", [](Node* n) {},
     [] {
         return RotateTo3D::create(1.0, Vec3{120, 0, 0});
     },
     [](const Node* n) {
         EXPECT_EQ(n->rotation3D(), (Vec3{60, 0, 0}));
         // The 3D rotation is kept apart from the plain angle, which must stay at 0.
         EXPECT_EQ(n->rotation(), 0);
     },
     [](const Node* n) {
         EXPECT_EQ(n->rotation3D(), (Vec3{120, 0, 0}));
     }},
    {"TintToTruncatesChannels",
     [](Node* n) {
         n->setColor(Color3B{255, 0, 100});
     },
     [] {
         return TintTo::create(1.0, Color3B{0, 255, 101});
     },
     [](const Node* n) {
         // Half way, 255 to 0 gives 127.5 and 100 to 101 gives 100.5. Both are cut off and not
         // rounded, so the channels read 127 and 100.
         EXPECT_EQ(n->color(), (Color3B{127, 127, 100}));
     },
     [](const Node* n) {
         EXPECT_EQ(n->color(), (Color3B{0, 255, 101}));
     }},
    {"FadeInStartsFromTheCurrentOpacity", [](Node* n) { n->setOpacity(100); },
     [] { return FadeIn::create(1.0); }, [](const Node* n) { EXPECT_EQ(n->opacity(), 177); },
     [](const Node* n) { EXPECT_EQ(n->opacity(), 255); }},
    {"FadeOutStartsFromTheCurrentOpacity", [](Node* n) { n->setOpacity(101); },
     [] { return FadeOut::create(1.0); }, [](const Node* n) { EXPECT_EQ(n->opacity(), 50); },
     [](const Node* n) { EXPECT_EQ(n->opacity(), 0); }},
    {"FadeTo", [](Node* n) {}, [] { return FadeTo::create(1.0, 55); },
     [](const Node* n) { EXPECT_EQ(n->opacity(), 155); }, [](const Node* n) { EXPECT_EQ(n->opacity(), 55); }},
    {"HideAndShowInASequence", [](Node* n) {},
     [] {
         // Show comes at 0.75 s, after the check at the half. The last delay fills the sequence up
         // to 1 s, the length the table requires.
         return Sequence::create({Hide::create(), Delay::create(0.75), Show::create(), Delay::create(0.25)});
     },
     [](const Node* n) { EXPECT_FALSE(n->isVisible()); }, [](const Node* n) { EXPECT_TRUE(n->isVisible()); }},
    {"CallWithNodePassesTheTarget", [](Node* n) { n->setName("me"); },
     [] {
         return Sequence::create({Delay::create(1.0), CallWithNode::create([](Node* target) {
                                      // Changes the name it finds, so the final "me!" shows both
                                      // that the right node was passed in and that the call ran
                                      // exactly once.
                                      target->setName(target->name() + "!");
                                  })});
     },
     [](const Node* n) { EXPECT_EQ(n->name(), "me"); }, [](const Node* n) { EXPECT_EQ(n->name(), "me!"); }},
};

INSTANTIATE_TEST_SUITE_P(Table, ActionEffects, ::testing::ValuesIn(kEffectCases),
                         [](const ::testing::TestParamInfo<ActionEffectCase>& info) {
                             return info.param.name;
                         });

// A node that can show frames is one that also implements FrameTarget; the animation passes it
// frame names. It keeps each name it gets, so showing a frame twice would be visible in the list.
class FilmStrip : public Node, public FrameTarget {
public:
    static FilmStrip* create() { return makeObject<FilmStrip>(); }
    void showFrame(const std::string& frameName) override { shown.push_back(frameName); }
    std::vector<std::string> shown;
};

TEST(FrameAnimationAction, FrameKShowsFromKTimesTheDelayAndTheLastStays) {
    Harness h(Harness::kDefaultFrame, 0.05);
    FilmStrip* strip = FilmStrip::create();
    h.pushEmptyScene()->addChild(strip);
    FrameAnimation* anim = FrameAnimation::create({"a", "b", "c"}, 0.1);
    EXPECT_DOUBLE_EQ(anim->durationSeconds(), 0.3);
    strip->runAction(anim);
    // The first frame is shown as soon as the action runs, before any step, so the node doesn't
    // keep its old picture for a frame.
    EXPECT_EQ(strip->shown, (std::vector<std::string>{"a"}));
    h.stepFrames(1);
    EXPECT_EQ(strip->shown.back(), "a");
    h.stepFrames(1);  // 0.1
    EXPECT_EQ(strip->shown.back(), "b");
    h.stepFrames(2);  // 0.2
    // The whole list is compared: six calls to show a frame would also end on "c", but a name is
    // passed on only when the frame changes.
    EXPECT_EQ(strip->shown, (std::vector<std::string>{"a", "b", "c"}));
    // Runs past the end at 0.3 s. The last frame stays and nothing is shown after it.
    h.stepFrames(4);
    EXPECT_EQ(strip->shown, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(strip->runningActionCount(), 0u);
}

TEST(FrameAnimationAction, RepeatedAnimationStartsOverAtFrameZero) {
    Harness h(Harness::kDefaultFrame, 0.1);
    FilmStrip* strip = FilmStrip::create();
    h.pushEmptyScene()->addChild(strip);
    strip->runAction(RepeatForever::create(FrameAnimation::create({"a", "b"}, 0.1)));
    h.stepFrames(4);
    // A loop takes 0.2 s. The names come at 0, 0.1, 0.2, 0.3 and 0.4 s, and the "a" at 0.2 belongs
    // to the second loop, which begins in the step that ends the first.
    EXPECT_EQ(strip->shown, (std::vector<std::string>{"a", "b", "a", "b", "a"}));
}

TEST(FrameAnimationAction, OnANodeThatCannotShowFramesItLogsAndDoesNothing) {
    Harness h;
    LogCapture capture;
    Node* n = addNode(h.pushEmptyScene(), "plain");
    n->runAction(FrameAnimation::create({"a"}, 0.1));
    // The line is logged when the action is run, before any step.
    EXPECT_TRUE(capture.contains("cannot show frames"));
    // The action still runs for its 0.1 s and then ends, so on a node of the wrong kind it doesn't
    // stay in the manager for good.
    h.stepSeconds(0.2);
    EXPECT_EQ(n->runningActionCount(), 0u);
}

}  // namespace
}  // namespace eng
