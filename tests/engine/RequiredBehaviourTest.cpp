// What the game leans on hardest, seen from the game's side: every easing as
// an action sees it, callbacks that tear down what is running, and labels
// measured by the text model.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ProbeAction.h"
#include "engine/ActionsComposite.h"
#include "engine/ActionsInstant.h"
#include "engine/ActionsInterval.h"
#include "engine/Director.h"
#include "engine/Easing.h"
#include "engine/Label.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/testing/Harness.h"

namespace eng {
namespace {

using testing::Harness;

// ---- Easings through their actions -------------------------------------------------

// The curves written out again here, in double, so a wrapper wired to the
// wrong curve or a clone that forgets its rate shows.
double closedIn(double t, double r) {
    return std::pow(t, r);
}
double closedOut(double t, double r) {
    // The inverse of the curve above: with rate 2, a quarter of the time already gives half of the
    // way.
    return std::pow(t, 1 / r);
}
double closedCircleIn(double t) {
    // A quarter circle that starts flat: halfway through the time, only about 0.134 of the way is
    // done.
    return 1 - std::sqrt(1 - t * t);
}
double closedCircleOut(double t) {
    return std::sqrt(1 - (t - 1) * (t - 1));
}
double closedBackOut(double t) {
    // The constant s sets how far the curve overshoots. At t = 0.5, u is -0.5 and the result is
    // about 1.088, so the move passes its end before it comes back.
    const double s = 1.70158, u = t - 1;
    return u * u * ((s + 1) * u + s) + 1;
}
double closedElasticOut(double t, double p) {
    // The formula does not land on 1 by itself: with a period of 0.3 it gives about 1.0005 at t =
    // 1, which is half a unit too far over a distance of 1000.
    if (t == 0 || t == 1) return t;
    const double pi = std::acos(-1.0);
    // The shift by a quarter period puts the sine at -1 when t = 0, so the curve starts from 0;
    // the power of two then damps the swing.
    return std::pow(2.0, -10 * t) * std::sin((t - p / 4) * 2 * pi / p) + 1;
}

// Pairs a way to wrap an action with the curve it should follow. The name becomes part of the
// test's name, so it must be unique and made of letters and digits.
struct EaseCase {
    const char* name;
    std::function<IntervalAction*(IntervalAction*)> wrap;
    std::function<double(double)> curve;
};

class EasedActions : public ::testing::TestWithParam<EaseCase> {};

TEST_P(EasedActions, AMoveFollowsTheCurveAtEveryQuarterAndSoDoesItsClone) {
    constexpr float kDistance = 1000;
    // Steps of 0.25 s over a move of 1 s land exactly on the quarters, since 0.25 has no rounding
    // error in binary.
    Harness h(Harness::kDefaultFrame, 0.25);
    Scene* scene = h.pushEmptyScene();
    Node* original = Node::create();
    Node* copied = Node::create();
    scene->addChild(original);
    scene->addChild(copied);
    IntervalAction* eased = GetParam().wrap(MoveBy::create(1.0, Vec2{kDistance, 0}));
    ASSERT_NE(eased, nullptr);
    // Cloned before the original runs, so the copy starts from the settings alone and not from
    // half-finished progress.
    RefPtr<Action> clone = eased->clone();
    original->runAction(eased);
    copied->runAction(clone.get());

    // Running an action does not move the node yet; the first step does.
    EXPECT_EQ(original->positionX(), 0) << "t = 0";
    for (int quarter = 1; quarter <= 4; ++quarter) {
        h.stepFrames(1);
        const double t = quarter * 0.25;
        // The slack covers float rounding in the engine against the doubles here. For the square
        // curve, t = 0.5 expects 250.
        EXPECT_NEAR(original->positionX(), kDistance * GetParam().curve(t), 2e-3) << "t = " << t;
        // The clone must match exactly, without slack, because it should go through the same
        // arithmetic on the same steps.
        EXPECT_EQ(copied->positionX(), original->positionX()) << "clone at t = " << t;
    }
    EXPECT_EQ(original->positionX(), kDistance) << "ends exactly on the end value";
    // Finished actions must have left both nodes by the step that ends them.
    EXPECT_EQ(original->runningActionCount() + copied->runningActionCount(), 0u);
}

// Powers and elastic curves each appear with two parameters, so a wrapper that ignores its
// argument fails at least one row. The default elastic period is checked as 0.3.
INSTANTIATE_TEST_SUITE_P(
    Table, EasedActions,
    ::testing::Values(
        EaseCase{"InRate2", [](IntervalAction* a) { return EaseIn::create(a, 2); },
                 [](double t) { return closedIn(t, 2); }},
        EaseCase{"InRateTwoAndAHalf", [](IntervalAction* a) { return EaseIn::create(a, 2.5f); },
                 [](double t) { return closedIn(t, 2.5); }},
        EaseCase{"OutRate2", [](IntervalAction* a) { return EaseOut::create(a, 2); },
                 [](double t) { return closedOut(t, 2); }},
        EaseCase{"OutRate3", [](IntervalAction* a) { return EaseOut::create(a, 3); },
                 [](double t) { return closedOut(t, 3); }},
        EaseCase{"CircleIn", [](IntervalAction* a) { return EaseCircleIn::create(a); }, closedCircleIn},
        EaseCase{"CircleOut", [](IntervalAction* a) { return EaseCircleOut::create(a); }, closedCircleOut},
        EaseCase{"BackOut", [](IntervalAction* a) { return EaseBackOut::create(a); }, closedBackOut},
        EaseCase{"ElasticOutDefaultPeriod", [](IntervalAction* a) { return EaseElasticOut::create(a); },
                 [](double t) { return closedElasticOut(t, 0.3); }},
        EaseCase{"ElasticOutPeriod045", [](IntervalAction* a) { return EaseElasticOut::create(a, 0.45f); },
                 [](double t) { return closedElasticOut(t, 0.45); }}),
    [](const ::testing::TestParamInfo<EaseCase>& info) { return info.param.name; });

// ---- Callbacks that tear down what is running ------------------------------------------

using probes::addNode;
using probes::HookLog;
using probes::Probe;

// One teardown story. The function gets a running harness and does its own stepping and checks;
// the rules common to the cases are checked after it returns.
struct TeardownCase {
    const char* name;
    // Builds the case on top of the bottom scene, steps it and checks it.
    std::function<void(Harness&, Scene* bottom, HookLog&)> run;
};

class TeardownTable : public ::testing::TestWithParam<TeardownCase> {};

TEST_P(TeardownTable, EveryStartMeetsOneStopAndNothingOutlivesTheScenes) {
    // Declared outside the block so that it outlives the harness: probes still write their stops
    // while the scenes are taken down.
    HookLog log;
    {
        Harness h(Harness::kDefaultFrame, 0.1);
        Scene* bottom = h.pushEmptyScene();
        GetParam().run(h, bottom, log);
        h.director().popAllScenes();
        // Objects removed during a step can stay alive until that step ends, so one more step
        // passes before the live count is compared.
        h.stepFrames(1);
        EXPECT_EQ(h.liveNow(), h.liveBaseline());
    }
    std::vector<std::string> names;
    for (const auto& e : log.events) {
        // Takes the name after the six characters of "start ". A probe started twice is listed
        // twice, which only repeats the same check.
        if (e.rfind("start ", 0) == 0) names.push_back(e.substr(6));
    }
    // Compares totals by name, so a missed stop and a doubled stop both show.
    for (const auto& name : names) EXPECT_EQ(log.starts(name), log.stops(name)) << name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TeardownTable,
    ::testing::Values(
        TeardownCase{"CallRemovesItsTargetsParent",
                     [](Harness& h, Scene* scene, HookLog& log) {
                         // The callback runs on the child and removes the parent, so it cuts away
                         // the branch it is standing on, along with a sibling action on the same
                         // node.
                         Node* holder = addNode(scene, "holder");
                         Node* n = addNode(holder, "n");
                         n->runAction(Probe::create(&log, "sibling", 5.0));
                         std::string seenInside;
                         n->runAction(Call::create([holder, n, &seenInside] {
                             holder->removeFromParent(true);
                             // Read after the removal: the node and its link to the parent must
                             // both still be usable while the callback runs.
                             seenInside = n->name() + " in " + n->parent()->name();
                         }));
                         // Run after the child's actions, so its turn comes later in the same
                         // step. It has started but must never be updated, and still gets its one
                         // stop.
                         holder->runAction(Probe::create(&log, "holderLater", 5.0));
                         h.stepFrames(1);
                         EXPECT_EQ(seenInside, "n in holder") << "both alive until the step ends";
                         EXPECT_EQ(scene->childCount(), 0u);
                         EXPECT_EQ(log.stops("sibling"), 1);
                         EXPECT_EQ(log.updates("holderLater"), 0) << "removed earlier in the step";
                         EXPECT_EQ(log.stops("holderLater"), 1);
                     }},
        TeardownCase{"CallPopsTheSceneItRunsIn",
                     [](Harness& h, Scene*, HookLog& log) {
                         Scene* top = h.pushEmptyScene();
                         Node* okButton = addNode(top);
                         Node* other = addNode(top);
                         bool timerFired = false;
                         // Due after 0.1 s, the length of one step, so it would fire in the very
                         // step that pops the scene if its timers were left running.
                         top->schedule([&timerFired](double) { timerFired = true; }, "late", 0.1);
                         okButton->runAction(Call::create([&h] { h.director().popScene(); }));
                         other->runAction(Probe::create(&log, "later", 1.0));
                         h.stepFrames(1);
                         EXPECT_EQ(h.director().stackDepth(), 1u);
                         EXPECT_EQ(log.updates("later"), 0);
                         EXPECT_EQ(log.stops("later"), 1);
                         // Ten more steps give a timer that was left behind plenty of chances to
                         // fire.
                         h.stepSeconds(1.0);
                         EXPECT_FALSE(timerFired) << "the popped scene's timer went with it";
                     }},
        TeardownCase{"TimerRemovesANodeInTheMiddleOfItsMove",
                     [](Harness& h, Scene* scene, HookLog& log) {
                         Node* unit = addNode(scene);
                         Node* killer = addNode(scene);
                         unit->runAction(Probe::create(&log, "walk", 1.0));
                         // Due in the third step of 0.1 s. The walk is updated in that step before
                         // the timer removes its node, hence three updates and not two.
                         killer->scheduleOnce([unit](double) { unit->removeFromParent(true); }, "kill", 0.3);
                         h.stepSeconds(1.0);
                         EXPECT_EQ(log.updates("walk"), 3) << "actions run before timers in a step";
                         EXPECT_EQ(log.stops("walk"), 1);
                         EXPECT_EQ(scene->childCount(), 1u);
                     }},
        TeardownCase{"RemoveSelfInsideARepeatForever",
                     [](Harness& h, Scene* scene, HookLog& log) {
                         Node* n = addNode(scene);
                         int loops = 0;
                         bool pastRemoval = false;
                         n->runAction(Probe::create(&log, "other", 5.0));
                         // Each round lasts 0.1 s, so the second of stepping below would allow
                         // about ten rounds. The removal must end both the repeat and the rest of
                         // the current round, including the instant call right behind it.
                         n->runAction(RepeatForever::create(Sequence::create(
                             {Delay::create(0.1), Call::create([&loops] { ++loops; }), RemoveSelf::create(),
                              Call::create([&pastRemoval] { pastRemoval = true; })})));
                         h.stepSeconds(1.0);
                         EXPECT_EQ(loops, 1);
                         EXPECT_FALSE(pastRemoval);
                         EXPECT_EQ(scene->childCount(), 0u);
                         EXPECT_EQ(log.stops("other"), 1);
                     }},
        TeardownCase{"CallRunsAFreshActionThenRemovesItsTarget",
                     [](Harness& h, Scene* scene, HookLog& log) {
                         Node* n = addNode(scene);
                         n->runAction(Call::create([n, &log] {
                             // The new action joins the node while the node's own actions are
                             // being stepped, and the next line removes that node at once.
                             n->runAction(Probe::create(&log, "fresh", 1.0));
                             n->removeFromParent(true);
                         }));
                         // The first step runs the call; the second shows that the new action does
                         // not come alive afterwards.
                         h.stepFrames(2);
                         EXPECT_EQ(log.starts("fresh"), 1) << "started when run";
                         EXPECT_EQ(log.updates("fresh"), 0) << "cleaned up before its first advance";
                         EXPECT_EQ(log.stops("fresh"), 1);
                     }},
        TeardownCase{"CallMovesItsTargetWithoutCleanUp",
                     [](Harness& h, Scene* scene, HookLog& log) {
                         Node* from = addNode(scene);
                         Node* to = addNode(scene);
                         Node* n = addNode(from);
                         n->runAction(Probe::create(&log, "kept", 1.0));
                         n->runAction(Call::create([n, to] {
                             // Removal gives up the parent's reference, which may be the last one,
                             // so this holds the node until the new parent has taken it.
                             RefPtr<Node> keep(n);
                             n->removeFromParent(false);
                             to->addChild(n);
                         }));
                         h.stepFrames(3);
                         EXPECT_EQ(n->parent(), to);
                         // Three steps, three updates: not even the step with the move is lost.
                         // The stop comes only when the scenes are popped, where the shared check
                         // counts it.
                         EXPECT_EQ(log.updates("kept"), 3) << "a move keeps the node's actions running";
                         EXPECT_EQ(log.stops("kept"), 0);
                     }},
        TeardownCase{"SequenceStoppedByAnotherNodesCall",
                     [](Harness& h, Scene* scene, HookLog& log) {
                         Node* door = addNode(scene);
                         Node* guard = addNode(scene);
                         bool opened = false;
                         door->runAction(Sequence::create({Probe::create(&log, "knock", 0.2),
                                                           Call::create([&opened] { opened = true; })}));
                         // Stops the door after 0.1 s, halfway through its 0.2 s knock. The stop
                         // must reach the action inside the sequence, and the call waiting behind
                         // it must be dropped.
                         guard->runAction(Sequence::create(
                             {Delay::create(0.1), Call::create([door] { door->stopAllActions(); })}));
                         h.stepSeconds(1.0);
                         EXPECT_FALSE(opened) << "a stopped sequence never runs its pending calls";
                         EXPECT_EQ(log.stops("knock"), 1);
                     }}),
    [](const ::testing::TestParamInfo<TeardownCase>& info) { return info.param.name; });

// ---- Labels measured by the text model ------------------------------------------------

// At size 20 a code point advances 10 and a line is 24 high.
struct LabelCase {
    const char* name;
    std::string text;
    // A zero width or height leaves that side to the text, and a positive one fixes it.
    Size dimensions;
    float maxLineWidth;
    Size size;
    std::size_t lines;
};

class LabelMetrics : public ::testing::TestWithParam<LabelCase> {};

TEST_P(LabelMetrics, SizeAndLineCountFollowTheModel) {
    Harness h;
    const LabelCase& c = GetParam();
    Label* label = Label::createWithSystemFont(c.text, "Arial", 20, c.dimensions);
    ASSERT_NE(label, nullptr);
    // Zero in the table means no maximum, so the setter is not called at all for those rows.
    if (c.maxLineWidth > 0) label->setMaxLineWidth(c.maxLineWidth);
    EXPECT_EQ(label->contentSize(), c.size);
    EXPECT_EQ(label->lineCount(), c.lines);
}

// Four letters here and four below, each two bytes in UTF-8. A width counted in bytes would come
// out at twice the expected 40.
const std::string kSalam = "\u0633\u0644\u0627\u0645";
const std::string kDonya = "\u062f\u0646\u06cc\u0627";

// With a space between them, the two Persian words are 9 code points, so 90 wide; the
// right-to-left mark adds nothing. A maximum of 35 fits three letters, so "abcdefgh" breaks into
// three lines, 30 wide and 72 high. In a box 60 wide, "aa bb" takes 50 and adding " cc" would need
// 80, so there are two lines, yet the size reports the box's 60. The last row would need four
// lines if its maximum of 30 applied, so two lines show that the box width decides.
INSTANTIATE_TEST_SUITE_P(
    Table, LabelMetrics,
    ::testing::Values(LabelCase{"Ascii", "Hello", {}, 0, {50, 24}, 1},
                      LabelCase{"Persian", kSalam + " " + kDonya, {}, 0, {90, 24}, 1},
                      LabelCase{"RightToLeftMarkPrefix", "\u200F" + kSalam, {}, 0, {40, 24}, 1},
                      LabelCase{"Newline", "ab\ncde", {}, 0, {30, 48}, 2},
                      LabelCase{"OverLongWordUnderAMaximumWidth", "abcdefgh", {}, 35, {30, 72}, 3},
                      LabelCase{"PersianWrapsUnderAMaximumWidth", kSalam + " " + kDonya, {}, 50, {40, 48}, 2},
                      LabelCase{"FixedBox", "Hello", {200, 100}, 0, {200, 100}, 1},
                      LabelCase{"FixedWidthFreeHeight", "aa bb cc dd", {60, 0}, 0, {60, 48}, 2},
                      LabelCase{"BoxWidthBeatsMaximumWidth", "aa bb cc dd", {60, 0}, 30, {60, 48}, 2}),
    [](const ::testing::TestParamInfo<LabelCase>& info) { return info.param.name; });

}  // namespace
}  // namespace eng
