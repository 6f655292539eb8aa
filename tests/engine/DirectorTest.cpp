// The director: screen size, the scene stack, the order of a frame step and
// the application hooks.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ActionsComposite.h"
#include "engine/ActionsInstant.h"
#include "engine/ActionsInterval.h"
#include "engine/Director.h"
#include "engine/Easing.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/testing/Harness.h"

namespace eng {
namespace {

using testing::Harness;

// ---- Screen -------------------------------------------------------------------

struct ScreenCase {
    Size frame;
    // Expected height for a design width of 1024, which is 1024 * frame.height / frame.width. A
    // 1280 x 720 frame gives 1024 * 720 / 1280 = 576.
    float designHeight;
};

class FixedWidthResolution : public ::testing::TestWithParam<ScreenCase> {};

// Design, visible and window size must all agree and the visible origin must be zero, so no
// letterbox or crop is allowed for any aspect ratio.
TEST_P(FixedWidthResolution, WidthIs1024AndHeightFollowsTheAspectUntruncated) {
    Harness h(GetParam().frame);
    Director& d = h.director();
    EXPECT_TRUE(d.hasView());
    EXPECT_EQ(d.frameSize(), GetParam().frame);
    const Size expected{1024, GetParam().designHeight};
    EXPECT_EQ(d.designSize(), expected);
    EXPECT_EQ(d.visibleSize(), expected);
    EXPECT_EQ(d.windowSize(), expected);
    EXPECT_EQ(d.visibleOrigin(), (Vec2{0, 0}));
}

// The 1200 x 720 and 800 x 1280 frames are the ones that catch rounding: they give 614.4 and
// 1638.4, which a height cut to a whole number would miss. The last frame also covers a portrait
// screen.
INSTANTIATE_TEST_SUITE_P(Frames, FixedWidthResolution,
                         ::testing::Values(ScreenCase{{1280, 720}, 576}, ScreenCase{{1200, 720}, 614.4f},
                                           ScreenCase{{1024, 768}, 768}, ScreenCase{{2560, 1080}, 432},
                                           ScreenCase{{800, 1280}, 1638.4f}));

// The frame is 1.25 times the design size in both directions (1280 / 1024 and 720 / 576). View y
// runs down and design y runs up, so view (0, 0) becomes (0, 576) and view y 720 becomes 576 - 720
// / 1.25 = 0. The middle point is its own mirror image, which makes it a plain check of the scale
// in both directions.
TEST(DirectorScreen, ViewPointsMapToDesignPointsWithTheOriginFlipped) {
    Harness h(Size{1280, 720});
    Director& d = h.director();
    EXPECT_EQ(d.viewToDesign(Vec2{0, 0}), (Vec2{0, 576}));
    EXPECT_EQ(d.viewToDesign(Vec2{1280, 720}), (Vec2{1024, 0}));
    EXPECT_EQ(d.viewToDesign(Vec2{640, 360}), (Vec2{512, 288}));
    EXPECT_EQ(d.designToView(Vec2{512, 288}), (Vec2{640, 360}));
}

// A zero width and a negative width are both refused with a log message, through createView as
// well as setFrameSize, and the frame size given to the harness stays in force.
TEST(DirectorScreen, ABadFrameSizeLeavesTheViewAlone) {
    Harness h(Size{1200, 720});
    LogCapture capture;
    h.director().createView("Dravolune", Size{0, 720});
    h.director().setFrameSize(Size{-5, 5});
    EXPECT_EQ(h.director().frameSize(), (Size{1200, 720}));
    EXPECT_TRUE(capture.contains("frame size must be positive"));
}

TEST(DirectorSettings, StoredOnlyValuesRoundTripAndResetToDefaults) {
    {
        Harness h;
        Director& d = h.director();
        EXPECT_DOUBLE_EQ(d.animationInterval(), 1.0 / 60.0);
        EXPECT_FALSE(d.isDisplayingStats());
        ContextAttributes attributes;
        attributes.depthBits = 16;
        // Only depthBits was changed in the struct, so the stencilBits check below reads the
        // default of 8 back through the director.
        d.setContextAttributes(attributes);
        d.setDisplayStats(true);
        d.setAnimationInterval(1.0 / 30.0);
        EXPECT_EQ(d.contextAttributes().depthBits, 16);
        EXPECT_EQ(d.contextAttributes().stencilBits, 8);
        EXPECT_TRUE(d.isDisplayingStats());
        EXPECT_DOUBLE_EQ(d.animationInterval(), 1.0 / 30.0);
    }
    // The first harness has been destroyed at the end of the block above, so this one must start
    // from the defaults and not from the values stored before.
    Harness h;
    EXPECT_FALSE(h.director().isDisplayingStats());
    EXPECT_EQ(h.director().contextAttributes().depthBits, 24);
}

// ---- Scene stack ------------------------------------------------------------------

class LoggingScene : public Scene {
public:
    // The scene borrows the log and writes to it from its hooks, so the vector must outlive the
    // scene. The test below declares it ahead of the harness for that reason, as locals are
    // destroyed in reverse order.
    static LoggingScene* create(std::vector<std::string>* log, const std::string& name) {
        LoggingScene* s = makeObject<LoggingScene>();
        s->log_ = log;
        s->setName(name);
        return s;
    }

protected:
    void onEnter() override { log_->push_back("enter " + name()); }
    void onExit() override { log_->push_back("exit " + name()); }
    void onCleanup() override { log_->push_back("cleanup " + name()); }

private:
    std::vector<std::string>* log_ = nullptr;
};

// No frame is stepped here: the hooks have to run inside pushScene and popScene themselves. A
// covered scene only exits, since it will come back; a popped one exits and is cleaned up before
// the scene below enters again.
TEST(SceneStack, PushAndPopRunTheHooksAtOnce) {
    std::vector<std::string> log;
    Harness h;
    Director& d = h.director();
    LoggingScene* master = LoggingScene::create(&log, "master");
    LoggingScene* village = LoggingScene::create(&log, "village");
    d.pushScene(master);
    d.pushScene(village);
    EXPECT_EQ(log, (std::vector<std::string>{"enter master", "exit master", "enter village"}));
    EXPECT_EQ(d.runningScene(), village);
    EXPECT_EQ(d.stackDepth(), 2u);
    log.clear();
    d.popScene();
    EXPECT_EQ(log, (std::vector<std::string>{"exit village", "cleanup village", "enter master"}));
    EXPECT_EQ(d.runningScene(), master);
    EXPECT_EQ(d.stackDepth(), 1u);
}

TEST(SceneStack, ThePoppedScenesActionsAndTimersAreGoneAndItIsReleased) {
    Harness h(Harness::kDefaultFrame, 0.1);
    Director& d = h.director();
    h.pushEmptyScene();
    Scene* old = h.pushEmptyScene();
    Node* unit = Node::create();
    old->addChild(unit);
    int fires = 0;
    // This action never finishes by itself, so the zero action count after the pop can only come
    // from the pop.
    unit->runAction(RepeatForever::create(MoveBy::create(1, Vec2{1, 0})));
    unit->schedule([&](double) { ++fires; }, "tick", 0.1);
    old->runAction(Sequence::create({Delay::create(0.5), Call::create([&] { ++fires; })}));
    // Two frames of 0.1 s stop short of the 0.5 s delay, so the sequence is still pending when its
    // scene is popped. The ten frames after the pop cover a full second, enough for both the delay
    // and the 0.1 s timer to fire if either had survived.
    h.stepFrames(2);
    const int firesBefore = fires;
    d.popScene();
    EXPECT_EQ(d.actionManager().count(), 0u);
    EXPECT_EQ(d.scheduler().timerCount(), 0u);
    h.stepFrames(10);
    EXPECT_EQ(fires, firesBefore);
    EXPECT_EQ(h.liveNow(), h.liveBaseline() + 1);  // only the scene below
}

TEST(SceneStack, AnErrorBoxsExitCallbackRunsWhenItsSceneIsPopped) {
    Harness h;
    Director& d = h.director();
    h.pushEmptyScene();
    Scene* errorScene = h.pushEmptyScene();
    Layer* box = Layer::create();
    errorScene->addChild(box);
    std::vector<std::string> retries;
    // The callback compares the running scene at the moment it is called, so it records whether
    // the stack has already moved on. Code that retries from an exit callback can then push a new
    // scene without the old one still being on top.
    box->setExitCallback(
        [&] { retries.push_back(d.runningScene() == errorScene ? "still on top" : "popped"); });
    d.popScene();
    EXPECT_EQ(retries, (std::vector<std::string>{"popped"}));
}

TEST(SceneStack, EndPopsEverySceneAndExitGoesThroughTheHook) {
    Harness h;
    Director& d = h.director();
    h.pushEmptyScene();
    Scene* top = h.pushEmptyScene();
    int exits = 0;
    Node* box = Node::create();
    top->addChild(box);
    box->setExitCallback([&] { ++exits; });
    // Ending empties the whole stack at once and still runs the exit callbacks of the nodes in it,
    // here exactly once for the box.
    d.end();
    EXPECT_TRUE(d.hasEnded());
    EXPECT_EQ(d.stackDepth(), 0u);
    EXPECT_EQ(d.runningScene(), nullptr);
    EXPECT_EQ(exits, 1);
    int exitCode = -1;
    // With a hook installed, exitProcess hands it the code, so the test carries on and can check
    // the value. The initial -1 differs from the 3 passed in, so a hook that was never called
    // would show.
    d.setExitHook([&](int code) { exitCode = code; });
    d.exitProcess(3);
    EXPECT_EQ(exitCode, 3);
    EXPECT_EQ(h.liveNow(), h.liveBaseline());
}

TEST(SceneStack, PushingNothingOrTwiceIsRefused) {
    Harness h;
    LogCapture capture;
    Director& d = h.director();
    Scene* s = h.pushEmptyScene();
    d.pushScene(nullptr);
    // The scene is already on the stack, so pushing it again is refused and the depth stays at 1.
    // Of the two pops below, the first empties the stack and the second only logs.
    d.pushScene(s);
    EXPECT_EQ(d.stackDepth(), 1u);
    d.popScene();
    d.popScene();
    EXPECT_TRUE(capture.contains("the stack is empty"));
}

// The game's scene switch: a master scene stays at the bottom; the clouds
// close over 2 s, the scenes are swapped under them, and they open over 2 s.
class CloudSwitcher {
public:
    static constexpr double kTransitionSeconds = 2.0;

    // The switcher keeps its own references to the master scene, the layer and both halves, so
    // they survive while the layer is moved from scene to scene.
    explicit CloudSwitcher(Director& d) : director_(d) {
        master_ = Scene::create();
        cloudLayer_ = Layer::create();
        top_ = Node::create();
        bottom_ = Node::create();
        top_->setContentSize({1024, 400});
        bottom_->setContentSize({1024, 400});
        cloudLayer_->addChild(top_.get());
        cloudLayer_->addChild(bottom_.get());
        master_->addChild(cloudLayer_.get());
        director_.pushScene(master_.get());
    }
    // Removing the layer with cleanup also stops a pending switch, whose callback holds a bare
    // pointer to this object.
    ~CloudSwitcher() {
        if (cloudLayer_) cloudLayer_->removeFromParent(true);
    }

    // The layer is attached before the push, so it enters together with the scene. Opening comes
    // last because the move cleans up the layer and would stop actions already running on it.
    void start(Scene* first) {
        moveLayerTo(first, 9999999);
        director_.pushScene(first);
        open();
    }

    void switchTo(Scene* next) {
        // Nothing else owns the next scene until it is pushed two seconds later. The callback
        // copies this reference and so keeps the scene alive through the frames in between.
        RefPtr<Scene> keep(next);
        close();
        // The delay equals the closing time, so the swap falls on the step where the clouds finish
        // closing. It runs on the layer and not on the halves, which keeps it out of isMoving().
        cloudLayer_->runAction(Sequence::create(
            {Delay::create(kTransitionSeconds), Call::create([this, keep] { swap(keep.get()); })}));
    }

    // Covers only the two halves. A caller waiting for a switch to end must also watch swaps, as
    // the test below does.
    bool isMoving() const { return top_->runningActionCount() + bottom_->runningActionCount() > 0; }
    int swaps = 0;

private:
    // The order matters. The layer is parked under the master first, so popping the old scene does
    // not take it along; the pop and push then bring the stack back to two scenes. Opening waits
    // until the layer has reached its final parent, since each move cleans up running actions.
    void swap(Scene* next) {
        moveLayerTo(master_.get(), 0);
        director_.popScene();
        director_.pushScene(next);
        moveLayerTo(next, 0);
        open();
        ++swaps;
    }
    void moveLayerTo(Node* parent, int z) {
        RefPtr<Layer> keep = cloudLayer_;
        cloudLayer_->removeFromParent(true);
        parent->addChild(cloudLayer_.get(), z);
    }
    void open() {
        // Easing bends the path but not the duration, so opening takes exactly kTransitionSeconds,
        // as closing does.
        top_->runAction(EaseCircleOut::create(MoveTo::create(kTransitionSeconds, Vec2{512, 576 + 300})));
        bottom_->runAction(EaseCircleOut::create(MoveTo::create(kTransitionSeconds, Vec2{512, -300})));
    }
    void close() {
        top_->runAction(EaseCircleOut::create(MoveTo::create(kTransitionSeconds, Vec2{512, 200})));
        bottom_->runAction(EaseCircleOut::create(MoveTo::create(kTransitionSeconds, Vec2{512, 200})));
    }

    Director& director_;
    RefPtr<Scene> master_;
    RefPtr<Layer> cloudLayer_;
    RefPtr<Node> top_, bottom_;
};

class CloudSwitchTiming : public ::testing::TestWithParam<double> {};

// Closing and opening take 2 s each, which is 240, 80 or 16 steps for the three frame lengths. The
// opening moves are created during the swap step and must finish exactly 2 s later: one frame lost
// at the handover would give about 4.017 s at 1/60.
TEST_P(CloudSwitchTiming, ASwitchTakesFourSecondsAndTwoScenesRemain) {
    const double dt = GetParam();
    Harness h(Harness::kDefaultFrame, dt);
    Director& d = h.director();
    std::size_t liveWithOneScene = 0;
    {
        CloudSwitcher loader(d);
        loader.start(Scene::create());
        h.stepSeconds(2.0);
        EXPECT_FALSE(loader.isMoving());
        // Taken once the clouds have come to rest, so the count holds the master, the first scene
        // and the cloud nodes, but no moves in progress.
        liveWithOneScene = h.liveNow();

        for (int round = 1; round <= 3; ++round) {
            Scene* next = Scene::create();
            next->addChild(Node::create());
            Node* busy = Node::create();
            next->addChild(busy);
            busy->schedule([](double) {}, "tick", 0.1);
            loader.switchTo(next);
            int steps = 0;
            while (loader.swaps < round || loader.isMoving()) {
                // Stops the loop if a switch never completes; the longest expected run is 240
                // steps.
                ASSERT_LT(steps, 1000);
                h.stepFrames(1);
                ++steps;
                // Until the swap is counted, the next scene must not show, even though the switch
                // has already been asked for.
                if (loader.swaps < round) {
                    EXPECT_NE(d.runningScene(), next);
                }
            }
            EXPECT_NEAR(steps * dt, 4.0, 1e-9);
            EXPECT_EQ(d.runningScene(), next);
            EXPECT_EQ(d.stackDepth(), 2u);
            busy->unscheduleAll();
        }
        // The scenes switched away from are gone; the one shown has two nodes.
        EXPECT_EQ(h.liveNow(), liveWithOneScene + 2);
    }
    // The switcher is gone by now and the stack holds the last references to both scenes, so
    // emptying it must bring the live count back to the baseline.
    d.popAllScenes();
    EXPECT_EQ(h.liveNow(), h.liveBaseline());
}

// Each frame length divides 2 s into whole steps (120, 40 and 8), which is what allows the exact
// time check.
INSTANTIATE_TEST_SUITE_P(FrameSteps, CloudSwitchTiming, ::testing::Values(1.0 / 60.0, 0.05, 0.25));

// ---- Frame step ------------------------------------------------------------------

class Tracer : public Ref {
public:
    explicit Tracer(std::vector<std::string>* log) : log_(log) {}
    // The entry is written on destruction, so its place in the log shows when the object was
    // released.
    ~Tracer() override { log_->push_back("pool"); }

private:
    std::vector<std::string>* log_;
};

TEST(FrameStep, QueueThenActionsThenUpdatesThenTimersThenPool) {
    std::vector<std::string> log;
    Harness h;
    Scene* scene = h.pushEmptyScene();
    Node* n = Node::create();
    scene->addChild(n);
    // Registered in the opposite order to the one they run in.
    n->schedule(
        [&](double) {
            // The object made next belongs to the autorelease pool alone. Its "pool" entry can
            // therefore only appear when the pool is drained, which has to come after the timers
            // of the same frame.
            log.push_back("timer");
            (new Tracer(&log))->autorelease();
        },
        "t", 0, 0);
    h.director().scheduler().scheduleUpdate(n, 0, [&](double) { log.push_back("update"); });
    n->runAction(Call::create([&] { log.push_back("action"); }));
    MainThread::post([&] { log.push_back("queue"); });
    h.stepFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"queue", "action", "update", "timer", "pool"}));
    n->unscheduleUpdate();
}

TEST(FrameStep, APausedDirectorDoesNothingNotEvenTheQueue) {
    Harness h(Harness::kDefaultFrame, 0.1);
    Director& d = h.director();
    Node* n = Node::create();
    h.pushEmptyScene()->addChild(n);
    n->runAction(MoveBy::create(1, Vec2{10, 0}));
    bool posted = false;
    // The posted call is held back during the pause, not dropped: it must run on the first step
    // after resume.
    MainThread::post([&] { posted = true; });
    d.pause();
    h.stepFrames(3);
    EXPECT_FALSE(posted);
    EXPECT_EQ(n->positionX(), 0);
    EXPECT_EQ(d.frameCount(), 0u);
    d.resume();
    h.stepFrames(1);
    EXPECT_TRUE(posted);
    // One step of 0.1 s moves a tenth of the 10 units. If the three paused steps had counted, the
    // node would stand at 4.
    EXPECT_FLOAT_EQ(n->positionX(), 1);
    EXPECT_EQ(d.frameCount(), 1u);
}

TEST(FrameStep, NestedStepsAndBadDtAreRefused) {
    Harness h;
    LogCapture capture;
    Director& d = h.director();
    Node* n = Node::create();
    h.pushEmptyScene()->addChild(n);
    int calls = 0;
    n->schedule(
        [&](double) {
            ++calls;
            // The timer has interval 0 and fires on every step, so accepting this call would
            // recurse without end. It must be refused with a log message, leaving calls at 1.
            d.step(0.1);
        },
        "reenter", 0);
    d.step(1.0 / 60.0);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(capture.contains("step called from inside a step"));
    d.step(-1);
    // One value checks both refusals: neither the nested 0.1 nor the -1 may be added to the
    // elapsed time.
    EXPECT_DOUBLE_EQ(d.elapsedSeconds(), 1.0 / 60.0);
    n->unscheduleAll();
}

// Starting and stopping only sets the flag. Stepping does not depend on it, as the tests above
// step frames without ever starting the loop.
TEST(FrameStep, TheFrameLoopIsAFlagTheRunnerObeys) {
    Harness h;
    Director& d = h.director();
    EXPECT_FALSE(d.isFrameLoopRunning());
    d.startFrameLoop();
    EXPECT_TRUE(d.isFrameLoopRunning());
    d.stopFrameLoop();
    EXPECT_FALSE(d.isFrameLoopRunning());
}

// ---- Application hooks ---------------------------------------------------------------

class RecordingApp : public AppListener {
public:
    explicit RecordingApp(std::vector<std::string>* log) : log_(log) {}
    bool onLaunch() override {
        log_->push_back("launch");
        // False is the opposite of what notifyLaunch returns with no listener, so the test can
        // tell that the listener's answer is passed through.
        return false;
    }
    // Acts on Director::instance(), which must be the same director the harness hands out, because
    // the test reads the paused and loop flags from there. Coming to the foreground undoes both
    // steps in reverse order.
    void onBackground() override {
        log_->push_back("background");
        Director::instance().stopFrameLoop();
        Director::instance().pause();
    }
    void onForeground() override {
        log_->push_back("foreground");
        Director::instance().resume();
        Director::instance().startFrameLoop();
    }
    void onRendererRecreated() override { log_->push_back("renderer"); }
    void onDestroy() override { log_->push_back("destroy"); }

private:
    std::vector<std::string>* log_;
};

TEST(ApplicationHooks, TheRunnerCallsTheInstalledListener) {
    Harness h;
    Director& d = h.director();
    EXPECT_TRUE(d.notifyLaunch());  // nothing installed
    std::vector<std::string> log;
    // The director takes ownership of the listener, while the log stays with the test and is only
    // borrowed.
    d.setAppListener(std::make_unique<RecordingApp>(&log));
    EXPECT_FALSE(d.notifyLaunch());
    d.notifyBackground();
    EXPECT_TRUE(d.isPaused());
    d.notifyForeground();
    EXPECT_FALSE(d.isPaused());
    EXPECT_TRUE(d.isFrameLoopRunning());
    d.notifyRendererRecreated();
    d.notifyDestroy();
    EXPECT_EQ(log, (std::vector<std::string>{"launch", "background", "foreground", "renderer", "destroy"}));
}

}  // namespace
}  // namespace eng
