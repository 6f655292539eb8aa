// The application object's life cycle, the screen constants and HUD points
// it computes, and the HUD layer's clickable items.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/AppDelegate.h"
#include "core/InfoLayer.h"
#include "core/Lang.h"
#include "core/MusicManager.h"
#include "core/SceneHelper.h"
#include "core/SceneLoader.h"
#include "core/SceneRegistry.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/TextureCache.h"
#include "engine/testing/Harness.h"
#include "host/Analytics.h"
#include "host/DesktopHost.h"

namespace {

class StartupTest : public ::testing::Test {
protected:
    // Each setActive call hands back the object it replaces, which is kept so that TearDown can
    // restore it. Audio and the scene registry are shared between tests, so they are reset here
    // before anything is registered or played.
    void SetUp() override {
        desktop = std::make_shared<host::DesktopHost>();
        previousBridge = host::setActiveBridge(desktop);
        analytics = std::make_shared<host::RecordingAnalytics>();
        previousAnalytics = host::setActiveAnalytics(analytics);
        eng::Audio::shared().reset();
        SceneRegistry::reset();
    }
    // Runs while the harness is still alive, since members are destroyed only after TearDown. The
    // loader, language and music releases are repeated even after a test that has already sent
    // notifyDestroy, so they have to tolerate a second call. Clearing the exit releases matters
    // because a test may have registered callbacks that refer to its own local variables, which
    // are gone by now.
    void TearDown() override {
        SceneLoader::releaseInstance();
        SceneRegistry::reset();
        AppDelegate::clearExitReleases();
        MusicManager::DeleteInstance();
        Lang::release();
        host::setActiveBridge(previousBridge);
        host::setActiveAnalytics(previousAnalytics);
    }

    eng::Director& director() { return harness.director(); }

    // Call this before launch(). The factory counts its runs, so a test can tell that launch built
    // exactly one home scene. It captures the fixture, and the registry reset in TearDown drops it
    // before the fixture goes away.
    void registerHome() {
        SceneRegistry::registerHomeScene(
            [this] {
                ++homesCreated;
                eng::Scene* scene = eng::Scene::create();
                scene->setName("home");
                return scene;
            },
            [](eng::Layer*) { return false; });
    }

    // A failed ASSERT here returns from this helper only, so the calling test carries on with the
    // failure recorded.
    void launch() {
        director().setAppListener(std::make_unique<AppDelegate>());
        ASSERT_TRUE(director().notifyLaunch());
    }

    // Declared first and therefore destroyed last, after the shared pointers below.
    eng::testing::Harness harness;  // a 1280 x 720 view
    std::shared_ptr<host::DesktopHost> desktop;
    std::shared_ptr<host::HostBridge> previousBridge;
    std::shared_ptr<host::RecordingAnalytics> analytics;
    std::shared_ptr<host::Analytics> previousAnalytics;
    int homesCreated = 0;
};

// The label names the HUD point in the failure message, because the reported line is in this
// helper and is the same for every point.
void expectPoint(eng::Vec2 actual, float x, float y, const char* what) {
    EXPECT_FLOAT_EQ(actual.x, x) << what;
    EXPECT_FLOAT_EQ(actual.y, y) << what;
}

// ---- Screen size and HUD points --------------------------------------------

TEST_F(StartupTest, ScreenSizeAndHudPointsFollowTheViewAtFixedWidth) {
    struct Case {
        eng::Size frame;
        int height;  // design units; the width is always 1024
    };
    // 1280 x 720 is the case the HUD was laid out for: 1024 x 576.
    // 1200 x 720 gives 614.4, which the screen constants truncate.
    const std::vector<Case> cases = {
        {{1280, 720}, 576}, {{1024, 600}, 600}, {{1200, 720}, 614}, {{800, 600}, 768}, {{2960, 1440}, 498},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.frame.width) + " x " + std::to_string(c.frame.height));
        director().setFrameSize(c.frame);
        // The points are recomputed only on request, so this has to follow the new frame size. The
        // height is 1024 times the frame's height over its width: 800 x 600 gives 768, and 2960 x
        // 1440 gives 498.16, cut to 498.
        SceneHelper::refreshLocations();
        EXPECT_EQ(SceneHelper::CAMERA_WIDTH, 1024);
        EXPECT_EQ(SceneHelper::CAMERA_HEIGHT, c.height);
        // The points hang from the truncated height, not the exact one: for 1200 x 720 the fund
        // point is at 614 - 50 = 564, where 564.4 would fail.
        const float h = static_cast<float>(c.height);
        expectPoint(SceneHelper::FundLocation, 864, h - 50, "fund");
        expectPoint(SceneHelper::OilLocation, 864, h - 100, "oil");
        expectPoint(SceneHelper::GemLocation, 864, h - 150, "gem");
        expectPoint(SceneHelper::LevelLocation, 250, h - 50, "level");
        expectPoint(SceneHelper::RespectLocation, 450, h - 50, "respect");
    }
}

TEST_F(StartupTest, AbsoluteLocationFollowsTheLayersPanAndZoom) {
    eng::RefPtr<eng::Node> layer(eng::Node::create());
    layer->setPosition(100, 50);
    layer->setScale(2);
    // The point is scaled first and the layer's position added unscaled: 100 + 10 * 2 = 120 and 50
    // + 10 * 2 = 70. At half scale, 100 - 40 * 0.5 = 80 and 50 + 20 * 0.5 = 60.
    expectPoint(SceneHelper::absoluteLocationToScreenLocation(layer.get(), {10, 10}), 120, 70, "zoomed");
    layer->setScale(0.5f);
    expectPoint(SceneHelper::absoluteLocationToScreenLocation(layer.get(), {-40, 20}), 80, 60, "zoomed out");
}

// ---- Launch ------------------------------------------------------------------

TEST_F(StartupTest, LaunchOpensTheCloudsOnTheRegisteredHomeScene) {
    registerHome();
    launch();

    EXPECT_EQ(analytics->calls(), (std::vector<std::string>{"initialise", "startSession"}));
    EXPECT_EQ(desktop->countOf("connectToPlayGames"), 1u);
    EXPECT_DOUBLE_EQ(director().animationInterval(), 1.0 / 60.0);
    EXPECT_FALSE(director().isDisplayingStats());
    const eng::ContextAttributes& attributes = director().contextAttributes();
    EXPECT_EQ(attributes.redBits, 8);
    EXPECT_EQ(attributes.alphaBits, 8);
    EXPECT_EQ(attributes.depthBits, 16);
    EXPECT_EQ(attributes.stencilBits, 8);
    // The platform made the view already: launch keeps it.
    EXPECT_EQ(director().frameSize().width, 1280);
    EXPECT_EQ(SceneHelper::CAMERA_HEIGHT, 576);

    ASSERT_EQ(homesCreated, 1);
    eng::Scene* home = director().runningScene();
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->name(), "home");
    // The master scene stays on the stack underneath the home scene.
    EXPECT_EQ(director().stackDepth(), 2u);
    EXPECT_EQ(SceneLoader::currentScene(), home);
    ASSERT_NE(SceneLoader::masterScene(), nullptr);
    EXPECT_NE(SceneLoader::masterScene(), home);
    // The cloud layer is handed over to the scene being shown; without a home scene it stays on
    // the master scene, as the next test checks.
    EXPECT_EQ(SceneLoader::cloudLayer()->parent(), home);
    EXPECT_EQ(SceneLoader::cloudLayer()->localZ(), SceneLoader::kCloudLayerZ);

    harness.stepSeconds(2.0 + 1.0 / 60.0);
    // Open: each cloud 100 units past its screen edge.
    const float half = SceneLoader::cloudTop()->contentSize().height * 0.5f;
    // The position is the cloud's centre, so half its height is added to bring its near edge 100
    // past the screen. A cloud 200 units high would stand at 776 above and -200 below.
    EXPECT_FLOAT_EQ(SceneLoader::cloudTop()->positionY(), 576 + half + 100);
    EXPECT_FLOAT_EQ(SceneLoader::cloudDown()->positionY(), -(half + 100));
}

TEST_F(StartupTest, LaunchWithoutAHomeSceneStaysOnTheMasterScene) {
    // The capture has to exist before launch, which is when the message is logged.
    eng::LogCapture log;
    launch();
    EXPECT_TRUE(log.contains("no home scene is registered"));
    EXPECT_EQ(director().stackDepth(), 1u);
    EXPECT_EQ(director().runningScene(), SceneLoader::masterScene());
    EXPECT_EQ(SceneLoader::currentScene(), SceneLoader::masterScene());
    // The clouds stay closed over the empty master scene.
    EXPECT_EQ(SceneLoader::cloudLayer()->parent(), SceneLoader::masterScene());
}

TEST_F(StartupTest, BackgroundPausesEverythingAndForegroundStartsItAllAgain) {
    registerHome();
    launch();
    // The loop and the music must be running first, or the stopped and paused checks after going
    // to the background would prove nothing.
    director().startFrameLoop();
    eng::Audio::shared().playMusic("sounds/bg.mp3", true);

    director().notifyBackground();
    EXPECT_FALSE(director().isFrameLoopRunning());
    EXPECT_TRUE(director().isPaused());
    EXPECT_TRUE(eng::Audio::shared().isMusicPaused());
    EXPECT_FALSE(analytics->sessionActive());
    // Nothing moves while in the background: the clouds stay closed.
    const float closedY = SceneLoader::cloudTop()->positionY();
    // One second falls within the time the clouds take to open, so an unpaused director would have
    // moved them.
    harness.stepSeconds(1.0);
    EXPECT_FLOAT_EQ(SceneLoader::cloudTop()->positionY(), closedY);

    director().notifyForeground();
    EXPECT_TRUE(director().isFrameLoopRunning());
    EXPECT_FALSE(director().isPaused());
    EXPECT_TRUE(eng::Audio::shared().isMusicPlaying());
    // Coming back counts as a new analytics session.
    EXPECT_TRUE(analytics->sessionActive());
    EXPECT_EQ(analytics->sessionsStarted(), 2);
    // Initialising happens once; coming back to the foreground only starts another session.
    EXPECT_EQ(analytics->calls(),
              (std::vector<std::string>{"initialise", "startSession", "stopSession", "startSession"}));
}

// The game's own releases (the three tables) are registered by the game's
// start-up and checked by the home scene's tests; here stand-ins show when
// the application runs whatever was registered.
TEST_F(StartupTest, DestroyReleasesTheLoaderTablesAndMusicPlayer) {
    // The texture cache outlives tests; count without it.
    eng::TextureCache::clear();
    // Taken before anything is registered or launched, so that whatever start-up creates counts
    // against it.
    const std::size_t baseline = harness.liveNow();
    registerHome();
    launch();
    Lang::initLang();
    ASSERT_GT(Lang::textCount(), 0u);
    // A weak reference watches the music player without keeping it alive, so it can show both that
    // the player outlasts the exit releases and that it is gone afterwards.
    eng::WeakRef<MusicManager> music(MusicManager::GetSingleInstance());
    std::vector<std::string> released;
    AppDelegate::addExitRelease([&released] { released.push_back("structures"); });
    AppDelegate::addExitRelease([&released] { released.push_back("units"); });
    // The music player is still there when the tables go.
    AppDelegate::addExitRelease([&released, music] { released.push_back(music ? "weapons" : "too late"); });

    director().notifyDestroy();
    // Exit releases run in the order they were added.
    EXPECT_EQ(released, (std::vector<std::string>{"structures", "units", "weapons"}));
    EXPECT_EQ(Lang::textCount(), 0u);
    EXPECT_EQ(SceneLoader::masterScene(), nullptr);
    EXPECT_EQ(SceneLoader::cloudLayer(), nullptr);
    EXPECT_TRUE(music.expired());

    // Once the engine lets its scenes go, nothing of the start-up is left.
    director().popAllScenes();
    // Textures loaded since the baseline would count as live objects, so the cache is emptied
    // again before comparing.
    eng::TextureCache::clear();
    EXPECT_EQ(harness.liveNow(), baseline);
}

// ---- HUD layer ----------------------------------------------------------------

class InfoLayerTest : public ::testing::Test {
protected:
    // A clickable item whose node covers the rectangle (x, y, w, h) of the
    // layer; its callback records the tap and answers `takes`.
    HMenuItem* item(const std::string& name, eng::Rect box, bool takes) {
        eng::Node* node = eng::Node::create();
        node->setName(name);
        // With the anchor at the lower left corner, the position is the rectangle's origin: {800,
        // 500} with size {100, 50} covers x 800 to 900 and y 500 to 550.
        node->setAnchor({0, 0});
        node->setPosition(box.origin);
        node->setContentSize(box.size);
        // The name and answer are captured by value because the callback runs long after this call
        // has returned.
        return HMenuItem::create(node, [this, name, takes] {
            ran.push_back(name);
            return takes;
        });
    }

    eng::testing::Harness harness;
    std::vector<std::string> ran;
};

TEST_F(InfoLayerTest, ItemsAreKeptInOrderAndRemovedWithTheirNodes) {
    InfoLayer* hud = InfoLayer::create();
    HMenuItem* a = item("a", {{0, 0}, {10, 10}}, false);
    HMenuItem* b = item("b", {{0, 0}, {10, 10}}, false);
    EXPECT_TRUE(hud->addObject(a));
    EXPECT_TRUE(hud->addObject(b));
    // Adding an item twice gives it a second list entry but not a second child, hence three items
    // and two children.
    EXPECT_TRUE(hud->addObject(a));
    ASSERT_EQ(hud->items().size(), 3u);
    EXPECT_EQ(hud->childCount(), 2u);
    EXPECT_EQ(a->getNode()->parent(), hud);

    // Removal takes out both entries of the item, not just the first, and detaches its node.
    EXPECT_TRUE(hud->removeObject(a));
    ASSERT_EQ(hud->items().size(), 1u);
    EXPECT_EQ(hud->items()[0].get(), b);
    EXPECT_EQ(a->getNode()->parent(), nullptr);
    EXPECT_EQ(hud->childCount(), 1u);
}

TEST_F(InfoLayerTest, ATapRunsEveryItemUnderItAndIsTakenWhenOneSaysSo) {
    InfoLayer* hud = InfoLayer::create();
    hud->addObject(item("fund", {{800, 500}, {100, 50}}, false));
    hud->addObject(item("gem", {{850, 520}, {100, 50}}, true));
    hud->addObject(item("level", {{200, 500}, {100, 50}}, false));

    struct Case {
        eng::Vec2 point;
        std::vector<std::string> ran;
        bool taken;
    };
    // The fund box spans x 800 to 900 and y 500 to 550, the gem box x 850 to 950 and y 520 to 570.
    // So {860, 530} lies in both, while {900, 560} is above the fund box and reaches gem alone.
    const std::vector<Case> cases = {
        {{860, 530}, {"fund", "gem"}, true},  // both boxes: both run, in list order
        {{810, 505}, {"fund"}, false},        // one that declines
        {{900, 560}, {"gem"}, true},
        {{250, 525}, {"level"}, false},
        {{10, 10}, {}, false},  // nothing there: the map gets the tap
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.point.x) + ", " + std::to_string(c.point.y));
        ran.clear();
        // The result is true if at least one item that ran said so: at {860, 530} fund declines,
        // yet gem still runs and takes the tap.
        EXPECT_EQ(hud->offerTap(c.point), c.taken);
        EXPECT_EQ(ran, c.ran);
    }
}

TEST_F(InfoLayerTest, AnItemMayRemoveItselfAndOthersDuringATap) {
    InfoLayer* hud = InfoLayer::create();
    // These references keep both items alive after the layer has dropped them, since the callback
    // and the checks still use them.
    eng::RefPtr<HMenuItem> second(item("second", {{0, 0}, {50, 50}}, false));
    eng::RefPtr<HMenuItem> first;
    // The callback captures `first` by reference, so it sees the item assigned here once the tap
    // comes, although the variable is still empty when the lambda is made.
    first = HMenuItem::create(eng::Node::create(), [&] {
        ran.push_back("first");
        hud->removeObject(first.get());
        hud->removeObject(second.get());
        return true;
    });
    first->getNode()->setAnchor({0, 0});
    first->getNode()->setContentSize({50, 50});
    hud->addObject(first.get());
    hud->addObject(second.get());

    // The tap lies in both boxes, and the true comes from the first item, which still counts
    // although it removed itself while running.
    EXPECT_TRUE(hud->offerTap({25, 25}));
    // The second item's node left the layer before its turn came.
    EXPECT_EQ(ran, (std::vector<std::string>{"first"}));
    EXPECT_TRUE(hud->items().empty());
    first.reset();
}

TEST_F(InfoLayerTest, BadItemsAreRefusedWithALogLine) {
    eng::LogCapture log;
    InfoLayer* hud = InfoLayer::create();
    EXPECT_FALSE(hud->addObject(nullptr));
    EXPECT_EQ(HMenuItem::create(nullptr, [] { return true; }), nullptr);
    InfoLayer* other = InfoLayer::create();
    HMenuItem* shownElsewhere = item("x", {{0, 0}, {1, 1}}, false);
    // A node that already has another layer as its parent makes the item unacceptable. Being a
    // child of the same layer is no obstacle, as the repeated add in the order test shows.
    other->addChild(shownElsewhere->getNode());
    EXPECT_FALSE(hud->addObject(shownElsewhere));
    EXPECT_TRUE(hud->items().empty());
    EXPECT_TRUE(log.contains("addObject"));
    // Removing null counts as success, unlike adding it.
    EXPECT_TRUE(hud->removeObject(nullptr));
}

}  // namespace
