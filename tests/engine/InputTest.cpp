/*
 * Drives the global input dispatcher with made-up touches, wheel turns and keys, and checks who
 * hears them and in what order. Receivers append short text lines to one shared journal, and a
 * test passes when the journal matches the expected list line by line. The dispatcher and director
 * are singletons, so the fixture resets both around each test and pushes a fresh scene before the
 * test body runs. The larger routing tests build one fixed world of nodes, listeners and a
 * multi-touch layer, then vary it through parameter tables. Other tests count live objects, which
 * gives the right result only if the autorelease pool is drained first.
 */
#include "engine/InputDispatcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/InputListener.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/Touch.h"

namespace {

using eng::InputDispatcher;
using eng::KeyCode;
using eng::Layer;
using eng::Node;
using eng::PointSpace;
using eng::RefPtr;
using eng::SingleTouchListener;
using eng::Touch;
using eng::Vec2;

InputDispatcher& input() {
    return InputDispatcher::instance();
}

// Joins the ids with commas and no spaces, in list order, so touches 0 and 2 give "0,2". Expected
// journal lines depend on this exact form.
std::string ids(const std::vector<Touch*>& touches) {
    std::string out;
    for (Touch* t : touches) out += (out.empty() ? "" : ",") + std::to_string(t->id());
    return out;
}

// Everything every receiver heard, as "<name> <phase> <touch ids>".
using Journal = std::vector<std::string>;

// A layer whose handlers write to a journal; single-touch claims are chosen
// per test.
class JournalLayer : public Layer {
public:
    // Borrowed, not owned. While it is null the layer still answers touches but writes nothing.
    Journal* journal = nullptr;
    std::string label;
    // The answer onTouchBegan gives. It starts false, so a one-by-one layer lets touches pass
    // until a test sets it.
    bool claims = false;
    // Runs inside onTouchBegan, after the line is written and before claims is read, so a test can
    // change the scene in the middle of a dispatch.
    std::function<void()> onBegan;

    // Reads claims after onBegan has run. If onBegan drops the last reference to this layer, the
    // caller must still keep the layer alive until this method returns.
    bool onTouchBegan(Touch* t) override {
        note("began", {t});
        if (onBegan) onBegan();
        return claims;
    }
    void onTouchMoved(Touch* t) override { note("moved", {t}); }
    void onTouchEnded(Touch* t) override { note("ended", {t}); }
    void onTouchCancelled(Touch* t) override { note("cancelled", {t}); }
    void onTouchesBegan(const std::vector<Touch*>& ts) override { note("began", ts); }
    void onTouchesMoved(const std::vector<Touch*>& ts) override { note("moved", ts); }
    void onTouchesEnded(const std::vector<Touch*>& ts) override { note("ended", ts); }
    void onTouchesCancelled(const std::vector<Touch*>& ts) override { note("cancelled", ts); }

private:
    // Single touches arrive here as a list of one, so both kinds of handler share one format, such
    // as "map moved 0,2".
    void note(const char* phase, const std::vector<Touch*>& ts) {
        if (journal) journal->push_back(label + " " + phase + " " + ids(ts));
    }
};

class InputTest : public ::testing::Test {
protected:
    // The 1280-pixel width shows 1024 design units, so one unit is 1.25 pixels and the design
    // height is 720 / 1.25 = 576. Points in the tests are in design units unless PointSpace::View
    // is passed. The resets come first because the singletons outlive each test.
    void SetUp() override {
        director().reset();
        director().createView("input", {1280, 720});
        input().reset();
        scene = eng::Scene::create();
        director().pushScene(scene.get());
    }

    // The pool is drained last, after the dispatcher and director have let go of their objects.
    // The fixture's own reference to the scene goes later still, when the fixture is destroyed.
    void TearDown() override {
        input().reset();
        director().reset();
        eng::AutoreleasePool::drain();
    }

    static eng::Director& director() { return eng::Director::instance(); }

    // A single-touch listener that journals every phase and claims (and
    // swallows) as asked.
    SingleTouchListener* journaling(const std::string& label, bool claims = true, bool swallows = false) {
        // The raw pointer is enough for callers that register the listener at once. A test that
        // needs the listener after removing it must hold it in a RefPtr.
        auto* l = SingleTouchListener::create();
        l->setSwallowsTouches(swallows);
        // The label is a reference parameter, but the capture copies the string, so the handlers
        // stay valid after the caller's temporary is gone. The claim answer is fixed here; a test
        // that wants another one replaces onTouchBegan.
        l->onTouchBegan = [this, label, claims](Touch* t) {
            journal.push_back(label + " began " + std::to_string(t->id()));
            return claims;
        };
        l->onTouchMoved = [this, label](Touch* t) {
            journal.push_back(label + " moved " + std::to_string(t->id()));
        };
        l->onTouchEnded = [this, label](Touch* t) {
            journal.push_back(label + " ended " + std::to_string(t->id()));
        };
        l->onTouchCancelled = [this, label](Touch* t) {
            journal.push_back(label + " cancelled " + std::to_string(t->id()));
        };
        return l;
    }

    // The layer hears touches through its own handlers once touch is enabled, with no listener
    // registered for it. It has no place in the scene yet: the caller adds it with a z order, and
    // sets claims if the mode is OneByOne.
    JournalLayer* journalingLayer(const std::string& label, Layer::TouchMode mode) {
        auto* layer = eng::makeObject<JournalLayer>();
        layer->journal = &journal;
        layer->label = label;
        layer->setTouchMode(mode);
        layer->setTouchEnabled(true);
        return layer;
    }

    // Keeps the scene alive even when another scene covers it or the director is reset.
    RefPtr<eng::Scene> scene;
    Journal journal;
};

// ---- Coordinates -----------------------------------------------------------------------

struct CoordinateCase {
    // Frame size in pixels, then one point written twice: in view pixels with y down from the top,
    // and in design units with y up from the bottom.
    eng::Size frame;
    Vec2 view;
    Vec2 design;
};

// For a 1200 x 720 frame one unit is 1200 / 1024 = 1.171875 pixels, so view (600, 360) becomes
// (512, (720 - 360) / 1.171875) = (512, 307.2). For 2048 x 1536 the factor is 2, so the top edge,
// view y 0, becomes design y 768.
TEST_F(InputTest, TouchesCarryViewAndDesignPointsForEveryFrameSize) {
    // Design = view x 1024 / frame width, with y measured from the bottom.
    const std::vector<CoordinateCase> cases = {
        {{1280, 720}, {0, 0}, {0, 576}},       {{1280, 720}, {640, 360}, {512, 288}},
        {{1280, 720}, {1280, 720}, {1024, 0}}, {{1200, 720}, {600, 360}, {512, 307.2f}},
        {{2048, 1536}, {1024, 0}, {512, 768}},
    };
    Touch* seen = nullptr;
    auto* probe = SingleTouchListener::create();
    // Refusing the touch is enough here, since the probe needs only the offer made when the touch
    // begins.
    probe->onTouchBegan = [&](Touch* t) {
        seen = t;
        return false;
    };
    input().addFixedListener(probe, -1);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.frame.width) + "x" + std::to_string(c.frame.height));
        // The design width stays 1024 while the design height follows the frame: 576, then 614.4,
        // then 768.
        director().setFrameSize(c.frame);
        // Sends the same point in from either space and expects both readings each time, which
        // checks the conversion in both directions.
        for (PointSpace space : {PointSpace::View, PointSpace::Design}) {
            // Cleared so that a tap that reaches nobody fails the check below instead of passing
            // on the previous touch.
            seen = nullptr;
            input().tap(0, space == PointSpace::View ? c.view : c.design, space);
            ASSERT_NE(seen, nullptr);
            EXPECT_NEAR(seen->location().x, c.design.x, 1e-3);
            EXPECT_NEAR(seen->location().y, c.design.y, 1e-3);
            EXPECT_NEAR(seen->locationInView().x, c.view.x, 1e-3);
            EXPECT_NEAR(seen->locationInView().y, c.view.y, 1e-3);
        }
    }
}

TEST_F(InputTest, ATouchKeepsItsStartAndPreviousPoints) {
    RefPtr<Touch> kept;
    auto* probe = SingleTouchListener::create();
    // Holding a reference lets the test read the touch after it has gone up. Claiming it is not
    // needed for its points to be updated by the dispatcher, but makes this probe an ordinary
    // receiver.
    probe->onTouchBegan = [&](Touch* t) {
        kept = t;
        return true;
    };
    input().addFixedListener(probe, 1);
    input().touchDown(4, {100, 100});
    input().touchMove(4, {105, 100});
    // A second move separates the previous point from the start point; after one move they would
    // be equal.
    input().touchMove(4, {113, 96});
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->id(), 4);
    EXPECT_EQ(kept->startLocation(), Vec2(100, 100));
    EXPECT_EQ(kept->previousLocation(), Vec2(105, 100));
    EXPECT_EQ(kept->location(), Vec2(113, 96));
    // Location minus previous location: (113 - 105, 96 - 100) = (8, -4).
    EXPECT_EQ(kept->delta(), Vec2(8, -4));
    // 1280 / 1024 = 1.25 pixels per unit; y counts down from the top (576).
    EXPECT_EQ(kept->startLocationInView(), Vec2(125, 595));
    // 105 x 1.25 = 131.25, and (576 - 100) x 1.25 = 595.
    EXPECT_EQ(kept->previousLocationInView(), Vec2(131.25f, 595));
    // Going up carries a point of its own, so it shifts location and previous location just as a
    // move does.
    input().touchUp(4, {120, 96});
    EXPECT_EQ(kept->location(), Vec2(120, 96));
    EXPECT_EQ(kept->previousLocation(), Vec2(113, 96));
    // The dispatcher forgets the id at once, although the touch object lives on through the test's
    // reference.
    EXPECT_EQ(input().activeTouch(4), nullptr);
}

// ---- The routing table -------------------------------------------------------------------

// scene
//   map    z -10  multi-touch layer (the pan and zoom map)
//   back   z 0    listener "back"
//   mid    z 2    listener "mid"
//   front  z 5    listener "front"
//     frontChild z -1  listener "frontChild" (drawn under its parent)
// plus fixed single-touch listeners at -11, 1 (twice) and 30.
class RoutingWorld : public InputTest {
public:
    // The changes of the skip table.
    void hide(const std::string& n) { nodes[n]->setVisible(false); }
    // Silences this node's own listeners but not those of its children, unlike hiding.
    void pause(const std::string& n) { nodes[n]->pause(); }
    // The nodes map still holds a reference, so the node and its listener survive off stage.
    void takeOffStage(const std::string& n) { nodes[n]->removeFromParent(false); }
    void disable(const std::string& n) { listeners[n]->setEnabled(false); }
    void mapTouchOff() { map->setTouchEnabled(false); }
    void hideMap() { map->setVisible(false); }
    // Puts an empty scene on top. Listeners tied to nodes of the covered scene go quiet, while
    // fixed listeners without a node still hear touches.
    void coverScene() { director().pushScene(eng::Scene::create()); }

protected:
    // The listener named by swallower swallows what it claims; a name that matches none leaves
    // each touch visible to all. With everyoneClaims false, the listeners are offered the touch
    // but refuse it. A test calls this once, before it changes or touches anything.
    void build(const std::string& swallower = "", bool everyoneClaims = true) {
        map = journalingLayer("map", Layer::TouchMode::AllAtOnce);
        scene->addChild(map.get(), -10);
        for (const char* name : {"back", "mid", "front"}) nodes[name] = Node::create();
        nodes["frontChild"] = Node::create();
        scene->addChild(nodes["back"].get(), 0);
        scene->addChild(nodes["mid"].get(), 2);
        scene->addChild(nodes["front"].get(), 5);
        nodes["front"]->addChild(nodes["frontChild"].get(), -1);

        // Stores each listener by name in a RefPtr, so tests can disable it or replace its
        // handlers after registration.
        auto make = [&](const std::string& name) {
            listeners[name] = journaling(name, everyoneClaims, name == swallower);
            return listeners[name].get();
        };
        // Registered out of order on purpose: only priority and the scene
        // decide, apart from ties.
        input().addFixedListener(make("fixed30"), 30);
        input().addSceneGraphListener(make("mid"), nodes["mid"].get());
        input().addFixedListener(make("fixed1a"), 1);
        input().addSceneGraphListener(make("back"), nodes["back"].get());
        input().addSceneGraphListener(make("frontChild"), nodes["frontChild"].get());
        // Shares priority 1 with "fixed1a". It is registered later, so it hears later.
        input().addFixedListener(make("fixed1b"), 1);
        input().addSceneGraphListener(make("front"), nodes["front"].get());
        input().addFixedListener(make("fixed-11"), -11);
    }

    // Every way a receiver can be passed over for a new touch.
    void hideAndSilenceEverything() {
        // "frontChild" falls silent too, because its parent is hidden. What can still begin a
        // touch is "fixed-11", "fixed1b" and "fixed30".
        nodes["front"]->setVisible(false);
        nodes["mid"]->pause();
        listeners["back"]->setEnabled(false);
        listeners["fixed1a"]->setEnabled(false);
        map->setTouchEnabled(false);
    }

    // The full order for touch 0 in the world that build makes. A parent comes before a child with
    // negative z, hence "front" before "frontChild". The map is last because multi-touch layers
    // are served after the single-touch listeners, even those with fixed priority 30. A change to
    // build must be matched here.
    const std::vector<std::string> kEveryone = {"fixed-11 began 0", "front began 0",   "frontChild began 0",
                                                "mid began 0",      "back began 0",    "fixed1a began 0",
                                                "fixed1b began 0",  "fixed30 began 0", "map began 0"};

    RefPtr<JournalLayer> map;
    std::map<std::string, RefPtr<Node>> nodes;
    std::map<std::string, RefPtr<SingleTouchListener>> listeners;
};

// All eight listeners claim without swallowing, so none keeps the touch from the next one or from
// the map.
TEST_F(RoutingWorld, FixedBelowZeroThenFrontMostThenFixedAboveZero) {
    build();
    input().touchDown(0, {10, 10});
    EXPECT_EQ(journal, kEveryone);
}

// The heard list ends with the swallower's own line: it hears the touch, and those after it don't.
struct SwallowCase {
    const char* name;
    const char* swallower;
    Journal heard;
};

class SwallowTable : public RoutingWorld, public ::testing::WithParamInterface<SwallowCase> {};

// The "fixed1a" case shows that swallowing also cuts off a listener of equal priority: "fixed1b"
// hears nothing.
TEST_P(SwallowTable, ASwallowingClaimStopsLaterListenersAndTheMultiTouchLayer) {
    build(GetParam().swallower);
    input().touchDown(0, {10, 10});
    EXPECT_EQ(journal, GetParam().heard);
    // The swallowed touch stays hidden from the map for its whole life.
    journal.clear();
    input().touchMove(0, {20, 20});
    input().touchUp(0, {20, 20});
    // Searching backwards from position 0 can match only at the start of the line, so this tests
    // for a "map" prefix. Lines from earlier claimers may be present and are allowed.
    for (const auto& line : journal) EXPECT_EQ(line.rfind("map", 0), std::string::npos) << line;
}

// The case name becomes part of the test name, where GoogleTest accepts only letters, digits and
// underscores. A listener name such as "fixed-11" would not do.
INSTANTIATE_TEST_SUITE_P(
    InputTest, SwallowTable,
    ::testing::Values(
        SwallowCase{"FixedBelowZero", "fixed-11", {"fixed-11 began 0"}},
        SwallowCase{"SceneGraph", "frontChild", {"fixed-11 began 0", "front began 0", "frontChild began 0"}},
        SwallowCase{"FixedAboveZeroWithATie",
                    "fixed1a",
                    {"fixed-11 began 0", "front began 0", "frontChild began 0", "mid began 0", "back began 0",
                     "fixed1a began 0"}},
        SwallowCase{"LastFixed",
                    "fixed30",
                    {"fixed-11 began 0", "front began 0", "frontChild began 0", "mid began 0", "back began 0",
                     "fixed1a began 0", "fixed1b began 0", "fixed30 began 0"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The change is applied after the world is built. The skipped names are those whose lines must
// drop out of the full order.
struct SkipCase {
    const char* name;
    std::function<void(RoutingWorld&)> change;
    std::vector<std::string> skipped;
};

class SkipTable : public RoutingWorld, public ::testing::WithParamInterface<SkipCase> {};

// Derives the expected journal from the full order, so a case lists only what goes missing.
TEST_P(SkipTable, SkippedTargetsHearNothingAndTheRestKeepTheirOrder) {
    build();
    GetParam().change(*this);
    Journal expected;
    for (const auto& line : kEveryone) {
        // The text before the first space is the receiver's name. Comparing whole names keeps
        // "frontChild" in the list when just "front" is skipped.
        const std::string who = line.substr(0, line.find(' '));
        const auto& skipped = GetParam().skipped;
        if (std::find(skipped.begin(), skipped.end(), who) == skipped.end()) expected.push_back(line);
    }
    input().touchDown(0, {10, 10});
    EXPECT_EQ(journal, expected);
}

INSTANTIATE_TEST_SUITE_P(
    InputTest, SkipTable,
    ::testing::Values(
        SkipCase{"HiddenNodeAndItsChild", [](RoutingWorld& w) { w.hide("front"); }, {"front", "frontChild"}},
        SkipCase{"PausedNodeOnly", [](RoutingWorld& w) { w.pause("front"); }, {"front"}},
        SkipCase{"OffStageNode", [](RoutingWorld& w) { w.takeOffStage("mid"); }, {"mid"}},
        SkipCase{"DisabledSceneGraphListener", [](RoutingWorld& w) { w.disable("back"); }, {"back"}},
        SkipCase{"DisabledFixedListener", [](RoutingWorld& w) { w.disable("fixed1a"); }, {"fixed1a"}},
        SkipCase{"LayerWithTouchOff", [](RoutingWorld& w) { w.mapTouchOff(); }, {"map"}},
        SkipCase{"HiddenLayer", [](RoutingWorld& w) { w.hideMap(); }, {"map"}},
        SkipCase{"CoveredScene",
                 [](RoutingWorld& w) { w.coverScene(); },
                 {"front", "frontChild", "mid", "back", "map"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Refusing listeners hear no moves or end, but a multi-touch layer needs no claim to follow the
// touch.
TEST_F(RoutingWorld, UnclaimedTouchesMoveOnlyTheMultiTouchLayer) {
    build("", false);
    input().touchDown(0, {10, 10});
    journal.clear();
    input().touchMove(0, {12, 10});
    input().touchUp(0, {12, 10});
    EXPECT_EQ(journal, (Journal{"map moved 0", "map ended 0"}));
}

// ---- Claims ------------------------------------------------------------------------------

TEST_F(RoutingWorld, MovesEndsAndCancelsGoOnlyToClaimersInClaimOrder) {
    build();
    // Replaced after registration: "mid" is still offered the touch, but now refuses it and writes
    // no line. It must therefore be absent from both lists below.
    listeners["mid"]->onTouchBegan = [](Touch*) { return false; };
    input().touchDown(0, {10, 10});
    journal.clear();
    input().touchMove(0, {11, 10});
    EXPECT_EQ(journal, (Journal{"fixed-11 moved 0", "front moved 0", "frontChild moved 0", "back moved 0",
                                "fixed1a moved 0", "fixed1b moved 0", "fixed30 moved 0", "map moved 0"}));
    journal.clear();
    // Takes only an id, and ends the touch for its claimers as "cancelled" rather than "ended".
    input().touchCancel(0);
    EXPECT_EQ(journal, (Journal{"fixed-11 cancelled 0", "front cancelled 0", "frontChild cancelled 0",
                                "back cancelled 0", "fixed1a cancelled 0", "fixed1b cancelled 0",
                                "fixed30 cancelled 0", "map cancelled 0"}));
    EXPECT_EQ(input().activeTouch(0), nullptr);
}

TEST_F(RoutingWorld, AClaimOutlivesHidingPausingAndDisabling) {
    build();
    input().touchDown(0, {10, 10});
    // Done while touch 0 is down, so it tests claims already made and not the choice of receivers.
    hideAndSilenceEverything();
    journal.clear();
    input().touchMove(0, {11, 10});
    input().touchUp(0, {11, 10});
    // Every single-touch claimer still hears its touch through to the end;
    // the map, a multi-touch layer with no claim, is skipped as usual.
    for (const auto& name :
         {"fixed-11", "front", "frontChild", "mid", "back", "fixed1a", "fixed1b", "fixed30"}) {
        EXPECT_NE(std::find(journal.begin(), journal.end(), std::string(name) + " ended 0"), journal.end())
            << name;
    }
    // Touch was switched off on the map, and with no claim to carry it through, it misses the end.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "map ended 0"), 0);
    // A new touch is judged afresh and finds only the fixed listeners, which
    // have no node, and only the enabled ones among them.
    journal.clear();
    // "fixed1a" shows the difference: disabled, it still got the end of touch 0, but it is not
    // offered touch 1.
    input().touchDown(1, {10, 10});
    EXPECT_EQ(journal, (Journal{"fixed-11 began 1", "fixed1b began 1", "fixed30 began 1"}));
}

// Three ways to lose a claim: the listener is removed, its node leaves the stage but lives on, or
// its node is destroyed. The RefPtrs keep the first listener and the first node alive, so their
// claims can't end merely through destruction.
TEST_F(InputTest, AClaimEndsWhenTheListenerGoesOrItsNodeLeavesTheStage) {
    RefPtr<Node> onStage = Node::create();
    scene->addChild(onStage.get());
    Node* destroyed = Node::create();
    scene->addChild(destroyed);
    RefPtr<SingleTouchListener> removed = journaling("removed");
    input().addFixedListener(removed.get(), 5);
    input().addSceneGraphListener(journaling("offStage"), onStage.get());
    input().addSceneGraphListener(journaling("destroyed"), destroyed);
    input().touchDown(0, {1, 1});
    ASSERT_EQ(journal.size(), 3u);

    input().removeListener(removed.get());
    onStage->removeFromParent();
    destroyed->removeFromParent();  // the scene held its last reference
    // Clears references still waiting in the pool, so the node is really destroyed before the next
    // move.
    eng::AutoreleasePool::drain();
    journal.clear();
    input().touchMove(0, {2, 2});
    input().touchUp(0, {2, 2});
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(input().listenerCount(), 1u);  // "offStage": kept, just not on stage
}

TEST_F(InputTest, LayersInOneByOneModeClaimThroughTheirOwnHandlers) {
    // A plain layer's handlers claim nothing, even with swallowing on.
    Layer* plain = Layer::create();
    plain->setTouchMode(Layer::TouchMode::OneByOne);
    plain->setTouchEnabled(true);
    // This layer lies in front at z 3. If it claimed anything, swallowing would keep the touch
    // from "window" and the journal would be empty.
    plain->setSwallowsTouches(true);
    scene->addChild(plain, 3);
    JournalLayer* window = journalingLayer("window", Layer::TouchMode::OneByOne);
    window->claims = true;
    window->setSwallowsTouches(true);
    scene->addChild(window, 2);
    input().addSceneGraphListener(journaling("onWindow"), window);
    input().addSceneGraphListener(journaling("below"), scene.get());

    input().touchDown(0, {1, 1});
    // The layer's own handler comes before the listeners on the same node.
    EXPECT_EQ(journal, (Journal{"window began 0"}));
    // Swallowing stays on, but it takes effect only with a claim. Touch 1 therefore passes
    // "window" and goes on to "onWindow" and "below".
    window->claims = false;
    input().touchDown(1, {1, 1});
    EXPECT_EQ(journal, (Journal{"window began 0", "window began 1", "onWindow began 1", "below began 1"}));
    journal.clear();
    // Both touches go up in one event, yet each goes to its own claimers: touch 0 to "window",
    // touch 1 to the two listeners behind it.
    input().touchesUp({{0, {1, 1}}, {1, {1, 1}}});
    EXPECT_EQ(journal, (Journal{"window ended 0", "onWindow ended 1", "below ended 1"}));
}

// ---- Multi-touch -------------------------------------------------------------------------

TEST_F(InputTest, MultiTouchLayersGetEveryUnswallowedTouchOfAnEventAsOneList) {
    JournalLayer* map = journalingLayer("map", Layer::TouchMode::AllAtOnce);
    scene->addChild(map);
    // Swallows only touches that begin in the left half: a button strip.
    auto* strip = SingleTouchListener::create();
    strip->setSwallowsTouches(true);
    strip->onTouchBegan = [](Touch* t) { return t->location().x < 512; };
    input().addFixedListener(strip, -1);
    std::vector<Vec2> previous;
    // Attached to the same node as the map layer, so both follow the unswallowed touches; this one
    // records where each touch was before the move.
    auto* pinch = eng::MultiTouchListener::create();
    pinch->onTouchesMoved = [&](const std::vector<Touch*>& ts) {
        for (Touch* t : ts) previous.push_back(t->previousLocation());
    };
    input().addSceneGraphListener(pinch, map);

    // Touch 1 begins at x 100, below 512, so the strip swallows it. Touches 0 and 2 at x 600 and
    // 700 reach the map as one list.
    input().touchesDown({{0, {600, 100}}, {1, {100, 100}}, {2, {700, 100}}});
    // Touch 1 stays hidden because it was swallowed when it began; later positions don't reopen
    // the choice.
    input().touchesMove({{0, {610, 100}}, {1, {110, 100}}, {2, {690, 100}}});
    input().touchesUp({{2, {690, 100}}});
    // Touch 2 has already gone up, so the map hears a cancel for touch 0 alone.
    input().cancelAllTouches();
    EXPECT_EQ(journal, (Journal{"map began 0,2", "map moved 0,2", "map ended 2", "map cancelled 0"}));
    EXPECT_EQ(previous, (std::vector<Vec2>{{600, 100}, {700, 100}}));
    EXPECT_TRUE(input().activeTouches().empty());
}

// ---- Changes during a dispatch -----------------------------------------------------------

TEST_F(InputTest, ChangesMadeDuringADispatchApplyFromTheNextEvent) {
    Node* node = Node::create();
    scene->addChild(node);
    RefPtr<SingleTouchListener> later = journaling("later");
    RefPtr<SingleTouchListener> added = journaling("added");
    auto* self = SingleTouchListener::create();  // only the dispatcher holds it
    // The listener captures itself as a raw pointer. A RefPtr would be stored inside the
    // listener's own handler and keep the listener alive in a cycle.
    self->onTouchBegan = [&, self](Touch* t) {
        journal.push_back("self began " + std::to_string(t->id()));
        // Gives up the dispatcher's reference while this handler is running. The handler goes on
        // using its captures afterwards, so the listener has to stay alive until it returns.
        input().removeListener(self);
        input().removeListener(later.get());
        input().addSceneGraphListener(added.get(), node);
        // Two listeners leave and one joins: 2 - 2 + 1 = 1. The count changes at once, while
        // delivery of the current event still follows the old set.
        EXPECT_EQ(input().listenerCount(), 1u);  // the request counts at once
        return true;
    };
    self->onTouchMoved = [&](Touch*) { journal.push_back("self moved"); };
    input().addFixedListener(self, -5);
    input().addFixedListener(later.get(), 5);

    input().touchDown(0, {1, 1});
    // "later" still hears this touch although its removal was requested before its turn, and
    // "added" does not hear it yet.
    EXPECT_EQ(journal, (Journal{"self began 0", "later began 0"}));
    EXPECT_FALSE(later->isRegistered());
    journal.clear();
    input().touchMove(0, {2, 2});  // "self" and "later" claimed, but are gone now
    input().touchDown(1, {1, 1});
    EXPECT_EQ(journal, (Journal{"added began 1"}));
}

TEST_F(InputTest, ANodeMayRemoveItselfInItsOwnHandler) {
    JournalLayer* popup = journalingLayer("popup", Layer::TouchMode::OneByOne);
    scene->addChild(popup, 1);  // the scene holds its only reference
    // Removes the popup from inside its own onTouchBegan, which still has to read claims before
    // returning.
    popup->onBegan = [popup] { popup->removeFromParent(); };
    input().addSceneGraphListener(journaling("onPopup"), popup);
    input().addSceneGraphListener(journaling("below"), scene.get());
    // Without this drain a pooled reference would keep the popup alive past its removal, and the
    // count below would not drop.
    eng::AutoreleasePool::drain();
    // Live objects are counted by class name, namespace included. Renaming JournalLayer means
    // changing this text here and in the check below.
    const auto liveBefore = eng::LiveObjects::count("(anonymous namespace)::JournalLayer");

    input().touchDown(0, {1, 1});
    // The popup's own listener is skipped: its node left the stage.
    EXPECT_EQ(journal, (Journal{"popup began 0", "below began 0"}));
    // No drain is needed here: the popup is gone as soon as the dispatch is over.
    EXPECT_EQ(eng::LiveObjects::count("(anonymous namespace)::JournalLayer"), liveBefore - 1);
    input().touchUp(0, {1, 1});
    // "onPopup" went with its node, which leaves "below".
    EXPECT_EQ(input().listenerCount(), 1u);
}

TEST_F(InputTest, ADestroyedNodeTakesItsListenersWithIt) {
    eng::AutoreleasePool::drain();
    const auto listenersBefore = eng::LiveObjects::count("eng::SingleTouchListener");
    Node* node = Node::create();
    scene->addChild(node);
    bool heard = false;
    // Priority 0 stands for the scene-graph listener, since a fixed listener may not have it.
    // Priority 7 makes a fixed listener that belongs to the node.
    for (int priority : {0, 7}) {
        auto* l = SingleTouchListener::create();
        // The assignment is also the return value, so the listener would claim the touch if it
        // were still there.
        l->onTouchBegan = [&heard](Touch*) { return heard = true; };
        if (priority == 0) {
            input().addSceneGraphListener(l, node);
        } else {
            input().addFixedListener(l, priority, node);  // owned by the node
        }
    }
    EXPECT_EQ(input().listenerCount(), 2u);
    node->removeFromParent();
    eng::AutoreleasePool::drain();

    EXPECT_EQ(input().listenerCount(), 0u);
    input().tap(0, {1, 1});
    EXPECT_FALSE(heard);
    // Checks that the listener objects themselves were freed, not merely unregistered.
    EXPECT_EQ(eng::LiveObjects::count("eng::SingleTouchListener"), listenersBefore);
}

// The node stays on stage, so the silence comes from the removal alone. The key listener shows
// that the kind of listener makes no difference, and "other", which has no owner, must remain.
TEST_F(InputTest, RemoveListenersForNodeTakesAttachedAndOwnedOnes) {
    Node* node = Node::create();
    scene->addChild(node);
    input().addSceneGraphListener(journaling("a"), node);
    input().addSceneGraphListener(eng::KeyListener::create(), node);
    input().addFixedListener(journaling("owned"), 1, node);
    input().addFixedListener(journaling("other"), 2);
    input().removeListenersForNode(node);
    EXPECT_EQ(input().listenerCount(), 1u);
    input().tap(0, {1, 1});
    EXPECT_EQ(journal, (Journal{"other began 0", "other ended 0"}));
}

// ---- Wheel and keys ----------------------------------------------------------------------

TEST_F(InputTest, WheelListenersFollowTheSameOrderAndGetScrollAndCursor) {
    Node* node = Node::create();
    scene->addChild(node);
    std::vector<std::string> order;
    eng::WheelEvent last;
    // The handler copies name but refers to order and last, which outlive the calls made in this
    // test.
    auto wheelListener = [&](const std::string& name) {
        auto* l = eng::WheelListener::create();
        l->onScroll = [&, name](const eng::WheelEvent& e) {
            order.push_back(name);
            last = e;
        };
        return l;
    };
    input().addFixedListener(wheelListener("map"), 1);  // the map's zoom
    input().addSceneGraphListener(wheelListener("node"), node);
    input().addFixedListener(wheelListener("early"), -3);

    // View (640, 360) is design (640 / 1.25, (720 - 360) / 1.25) = (512, 288). All three listeners
    // hear the event, so last holds the copy given to "map".
    input().wheel({640, 360}, 55, 0, PointSpace::View);
    EXPECT_EQ(order, (std::vector<std::string>{"early", "node", "map"}));
    EXPECT_EQ(last.scrollY, 55);
    EXPECT_EQ(last.cursor, Vec2(512, 288));
    EXPECT_EQ(last.cursorInView, Vec2(640, 360));
}

TEST_F(InputTest, KeysReachTheirListenersWithTheBackKeyAsSix) {
    // Pins the number itself, because the journal lines below print key codes as integers.
    EXPECT_EQ(static_cast<int>(KeyCode::Back), 6);
    EXPECT_EQ(KeyCode::Escape, KeyCode::Back);
    Node* node = Node::create();
    scene->addChild(node);
    std::vector<std::string> heard;
    auto keys = [&](const std::string& name) {
        auto* l = eng::KeyListener::create();
        l->onKeyPressed = [&, name](KeyCode k) {
            heard.push_back(name + " press " + std::to_string(int(k)));
        };
        l->onKeyReleased = [&, name](KeyCode k) {
            heard.push_back(name + " release " + std::to_string(int(k)));
        };
        return l;
    };
    input().addSceneGraphListener(keys("page"), node);
    input().addFixedListener(keys("scene"), -11);
    input().keyPress(KeyCode::Back);
    input().keyRelease(KeyCode::Back);
    node->setVisible(false);
    // A release is delivered without a press before it, and the code arrives unchanged. The page's
    // node is hidden by now, so only the fixed listener hears it.
    input().keyRelease(static_cast<KeyCode>(59));
    EXPECT_EQ(heard, (std::vector<std::string>{"scene press 6", "page press 6", "scene release 6",
                                               "page release 6", "scene release 59"}));
}

// ---- Helpers and bad input ---------------------------------------------------------------

TEST_F(InputTest, DragMovesInEvenStepsAndLetsTheCallerStepBetween) {
    std::vector<Vec2> points;
    auto* l = SingleTouchListener::create();
    l->onTouchBegan = [&](Touch* t) {
        points.push_back(t->location());
        return true;
    };
    l->onTouchMoved = [&](Touch* t) { points.push_back(t->location()); };
    l->onTouchEnded = [&](Touch* t) { points.push_back(t->location()); };
    input().addFixedListener(l, 1);
    int steps = 0;
    // The callback runs once per move. Here it steps the director, so four moves also mean four
    // frames.
    input().drag(3, {0, 0}, {100, 50}, 4, PointSpace::Design, [&] {
        director().step();
        ++steps;
    });
    EXPECT_EQ(points, (std::vector<Vec2>{{0, 0}, {25, 12.5f}, {50, 25}, {75, 37.5f}, {100, 50}, {100, 50}}));
    EXPECT_EQ(steps, 4);
    EXPECT_EQ(director().frameCount(), 4u);
    EXPECT_TRUE(input().activeTouches().empty());
}

// The logged text need only appear somewhere in the captured log, so the rest of the message may
// change freely.
struct BadInputCase {
    const char* name;
    std::function<void()> act;
    const char* logged;
};

class BadInputTable : public InputTest, public ::testing::WithParamInterface<BadInputCase> {};

// Touch 1 goes down before the probe is registered, so the probe holds no claim on it. Any line in
// the journal would mean that the bad call began a touch. The remaining checks compare the
// listener count, the active touches and the touch's point with their values before the call.
TEST_P(BadInputTable, IsLoggedAndChangesNothing) {
    input().touchDown(1, {5, 5});
    input().addFixedListener(journaling("probe"), 1);
    journal.clear();
    // Capture has to start before the bad call, or its message would be missed.
    eng::LogCapture log;
    GetParam().act();
    EXPECT_TRUE(log.contains(GetParam().logged)) << ::testing::PrintToString(log.lines());
    EXPECT_TRUE(journal.empty()) << ::testing::PrintToString(journal);
    EXPECT_EQ(input().listenerCount(), 1u);
    ASSERT_EQ(input().activeTouches().size(), 1u);
    EXPECT_EQ(input().activeTouch(1)->location(), Vec2(5, 5));
}

// At namespace scope, so the table's lambdas can use it without a capture.
const float kNaN = std::nanf("");

INSTANTIATE_TEST_SUITE_P(
    InputTest, BadInputTable,
    ::testing::Values(
        BadInputCase{"MoveOfAnUnknownTouch",
                     [] {
                         input().touchMove(9, {1, 1});
                     },
                     "touch 9 is not down"},
        BadInputCase{"UpOfAnUnknownTouch",
                     [] {
                         input().touchUp(9, {1, 1});
                     },
                     "touch 9 is not down"},
        BadInputCase{"CancelOfAnUnknownTouch", [] { input().touchCancel(9); }, "touch 9 is not down"},
        BadInputCase{"DownOfATouchThatIsDown",
                     [] {
                         input().touchDown(1, {7, 7});
                     },
                     "touch 1 is down already"},
        BadInputCase{"TapWithATouchThatIsDown",
                     [] {
                         // The whole tap is refused, its end included: touch 1 must still be down
                         // afterwards.
                         input().tap(1, {7, 7});
                     },
                     "touch 1 is down already"},
        BadInputCase{"MoveToANonFinitePoint",
                     [] {
                         // The touch is valid and only the point is bad, so it must keep its old
                         // location (5, 5).
                         input().touchMove(1, {kNaN, 1});
                     },
                     "not a finite number"},
        BadInputCase{"WheelAtANonFinitePoint",
                     [] {
                         // One bad coordinate is enough to refuse the event.
                         input().wheel({1, kNaN}, 3);
                     },
                     "not a finite number"},
        BadInputCase{"FixedPriorityZero", [] { input().addFixedListener(SingleTouchListener::create(), 0); },
                     "priority 0"},
        BadInputCase{"SceneGraphListenerWithoutNode",
                     [] { input().addSceneGraphListener(SingleTouchListener::create(), nullptr); },
                     "no node"},
        BadInputCase{"NoListener", [] { input().addFixedListener(nullptr, 3); }, "no listener"}),
    [](const auto& info) { return std::string(info.param.name); });

// The second call asks for the other kind of registration and is still refused. The single pair of
// journal lines shows that the first registration stands and is not doubled.
TEST_F(InputTest, AListenerIsRegisteredOnlyOnce) {
    auto* l = journaling("twice");
    eng::LogCapture log;
    EXPECT_TRUE(input().addFixedListener(l, 1));
    EXPECT_FALSE(input().addSceneGraphListener(l, scene.get()));
    EXPECT_TRUE(log.contains("registered already"));
    input().tap(0, {1, 1});
    EXPECT_EQ(journal, (Journal{"twice began 0", "twice ended 0"}));
}

TEST_F(InputTest, ResetDropsListenersAndTouches) {
    // The RefPtr keeps the listener alive through the reset, so it can still be asked whether it
    // is registered.
    RefPtr<SingleTouchListener> l = journaling("gone");
    input().addFixedListener(l.get(), 1);
    input().touchDown(0, {1, 1});
    input().reset();
    EXPECT_FALSE(l->isRegistered());
    EXPECT_EQ(input().listenerCount(), 0u);
    EXPECT_TRUE(input().activeTouches().empty());
    // Drops the "began" line from before the reset, so a line found below can come only from the
    // new tap.
    journal.clear();
    input().tap(0, {1, 1});  // id 0 is free again
    EXPECT_TRUE(journal.empty());
}

}  // namespace
