// The home scene's life cycle: the loading screen and its tip, the loading
// steps and the end of loading, the tick (log-in step, inactivity, the world),
// the handlers that leave for the error and replay scenes, clean-up, the back
// key, the game-services check and the touch routing into the world.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/Job.h"
#include "base/StructureManager.h"
#include "core/ConfirmBox.h"
#include "core/IArg.h"
#include "core/IGameObj.h"
#include "core/ImplicitError.h"
#include "core/InfoLayer.h"
#include "core/ModalLayer.h"
#include "core/SceneHelper.h"
#include "core/SceneManager.h"
#include "engine/InputDispatcher.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/MenuItemSprite.h"
#include "engine/ProgressTimer.h"
#include "engine/Sprite.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/UiInjection.h"
#include "host/DesktopHost.h"
#include "host/HostBridge.h"
#include "village/support/VillageWorld.h"

namespace {

using villagetests::RecordingVillage;
using villagetests::VillageWorld;

// Counts how often an event is raised while its listener lives (until the
// bus is emptied); the count outlives the listener.
std::shared_ptr<int> countEvent(const std::string& name) {
    // Caller and listener each hold a share of the counter. Emptying the bus drops the listener's
    // share, after which raises are no longer counted but the number can still be read.
    auto counter = std::make_shared<int>(0);
    EventManager::Listen(name, [counter](IArg*) { ++*counter; });
    return counter;
}

class VillageSceneTest : public VillageWorld {
protected:
    // Null can mean that there is no tip box or that the box has no such label, so a caller that
    // cares must look at tipSprite itself.
    eng::Label* tipLabel(VillageScene* home) {
        if (!home->tipSprite) return nullptr;
        return dynamic_cast<eng::Label*>(home->tipSprite->childByName("tipTxt"));
    }

    // Sheets, the log-in step, a log-in reply that builds the world, and the
    // home record's three loading steps: the home as it runs after a successful start.
    void reachRunningHome(RecordingVillage* home) {
        // The count runs like this: the sheets bring it to 16, the tick starts the log-in and
        // makes it 17, the reply makes it 18, the loop adds 19 to 22, and the last tick ends the
        // loading and leaves it at 23, above the total of 22.
        loadSheets(home);
        home->tick(0.1f);
        home->loadingPartFinished();
        home->initHome();
        for (int part = 19; part <= 22; ++part) home->loadingPartFinished();
        home->tick(0.1f);
        // A failed ASSERT here returns from this helper and not from the test that called it.
        ASSERT_GT(home->loadingCount, home->loadingTotal);
    }

    // A probe's tile as a point of the screen: the layer's transform of the
    // tile's picture point.
    static eng::Vec2 screenPointOf(VillageScene* home, eng::Vec2 tile) {
        // A tile is 42 units wide in the flat grid, so tile 21.3 lies at 894.6 on each axis before
        // the isometric step. The result holds just for the layer's scale and position at the time
        // of the call, so take it after zooms and pans have ended.
        const eng::Vec2 iso = SceneHelper::twoDToIso(eng::Vec2(tile.x * 42, tile.y * 42));
        return eng::Vec2(home->positionX() + iso.x * home->scale(),
                         home->positionY() + iso.y * home->scale());
    }
};

// ---- Creation and the loading screen -------------------------------------------

TEST_F(VillageSceneTest, CreationBuildsTheLoadingScreenAboveTheMap) {
    RecordingVillage* home = showHome();
    ASSERT_NE(home, nullptr);

    ASSERT_TRUE(home->loadingLayer);
    // The loading screen hangs on the scene beside the home layer, not inside it, so zooming or
    // panning the map does not move it.
    EXPECT_EQ(home->loadingLayer->parent(), homeScene);
    EXPECT_EQ(home->loadingLayer->localZ(), VillageScene::kLoadingLayerZ);
    // The parts are looked up by their index among the children, so a new part added before the
    // label shifts the numbers used below.
    const std::vector<eng::Node*>& screen = home->loadingLayer->children();
    ASSERT_GE(screen.size(), 6u);
    auto* background = dynamic_cast<eng::ui::ImageView*>(screen[0]);
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->pictureName(), "loading.jpg");
    // The full picture takes the touches, so none falls through to the map while it is loading.
    EXPECT_TRUE(background->swallowsTouches());
    auto* version = dynamic_cast<eng::Label*>(screen[1]);
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->string(), Lang::getString("version") + ": 1.04");
    EXPECT_EQ(version->position(), eng::Vec2(20, 20));
    EXPECT_EQ(screen[2], home->tipSprite.get());
    EXPECT_FLOAT_EQ(home->tipSprite->boundingBox().size.width, 460);
    EXPECT_EQ(home->tipSprite->position(), eng::Vec2(512, 5));

    ASSERT_TRUE(home->loadingBar);
    EXPECT_EQ(screen[4], home->loadingBar.get());
    EXPECT_EQ(home->loadingBar->percentage(), 0);
    // Midpoint (0, 0) with a change rate of (1, 0) makes the bar grow from its left edge along x
    // alone, at full height.
    EXPECT_EQ(home->loadingBar->midpoint(), eng::Vec2(0, 0));
    EXPECT_EQ(home->loadingBar->barChangeRate(), eng::Vec2(1, 0));
    EXPECT_FLOAT_EQ(screen[3]->boundingBox().size.width, 300);
    ASSERT_TRUE(home->loadingLabel);
    EXPECT_EQ(screen[5], home->loadingLabel.get());
    // A placeholder, hidden for now; the tick later replaces it with the count in the form "1 /
    // 22".
    EXPECT_EQ(home->loadingLabel->string(), " 0 / 100 1.04");
    EXPECT_FALSE(home->loadingLabel->isVisible());

    EXPECT_EQ(home->loadingCount, 0);
    // -1 stands for "not known yet" in both fields. The count of 0 does not match a log-in step of
    // -1, so no log-in is due before the sheets are listed.
    EXPECT_EQ(home->loadingTotal, -1);
    EXPECT_EQ(home->loginStep, -1);
    EXPECT_TRUE(Comm::doPing);
    EXPECT_EQ(home->lastActivityTime, eng::Clock::monotonicSeconds());
    EXPECT_EQ(home->usernameKey, "username");
    EXPECT_EQ(home->passwordKey, "password");
    EXPECT_DOUBLE_EQ(home->clientVersion, 10.4);
}

TEST_F(VillageSceneTest, CreateSchedulesTheStartOneSecondLater) {
    // Creation works on the static scene, so one has to be set beforehand; keep gives the test a
    // reference of its own to it.
    VillageScene::scene = eng::Scene::create();
    eng::RefPtr<eng::Scene> keep(VillageScene::scene.get());
    VillageScene* home = VillageScene::create();
    ASSERT_NE(home, nullptr);
    EXPECT_TRUE(home->isScheduled(VillageScene::kStartKey));
    // Creation leaves the sheet lists empty; filling them is the work of the start that is
    // scheduled here.
    EXPECT_TRUE(home->sheetImages.empty());
    // Taken off the schedule so that the real start does not run after the test has seen what it
    // wanted.
    home->unschedule(VillageScene::kStartKey);
}

TEST_F(VillageSceneTest, TheTipComesFromThePackagedTipsOnlyOncePerRun) {
    struct Case {
        const char* name;
        // Tips file content; null for no file at all.
        const char* tipsFile;
        // True stands for a home that has been shown before in this run, in which case the list of
        // tips must stay as it is.
        bool firstSceneIsLoaded;
        std::vector<std::string> tipsBefore;
        std::vector<std::string> tipsAfter;
    };
    const std::vector<Case> cases = {
        {"the first home reads the file in member order",
         R"({"a": "first", "b": "second", "c": "third"})",
         false,
         {},
         {"first", "second", "third"}},
        {"a later home does not read it again", R"({"a": "first"})", true, {"kept"}, {"kept"}},
        {"no file leaves the list empty", nullptr, false, {}, {}},
        {"a file that is not an object is ignored", R"(["first"])", false, {}, {}},
        {"members that are not texts are skipped", R"({"a": 3, "b": "only"})", false, {}, {"only"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets a folder of its own, so a tips file written for one case is not found by
        // the next.
        ScratchFolder resources;
        ::mkdir(resources.file("json").c_str(), 0700);
        if (c.tipsFile) resources.write("json/tips.j", c.tipsFile);
        eng::FileUtils::setResourceRoot(resources.path());
        // Both statics outlive a scene, so each case sets them by hand to play the first or a
        // later home of a run.
        VillageScene::firstSceneIsLoaded = c.firstSceneIsLoaded;
        VillageScene::msgTips = c.tipsBefore;

        VillageScene::scene = eng::Scene::create();
        eng::RefPtr<eng::Scene> keep(VillageScene::scene.get());
        eng::RefPtr<VillageScene> home(eng::makeObject<RecordingVillage>());
        // The real resource folder is put back before the ASSERT below, which could leave the test
        // and let later tests read from the scratch folder.
        eng::FileUtils::setResourceRoot(DV_RESOURCE_DIR);
        ASSERT_TRUE(home);
        home->unschedule(VillageScene::kStartKey);

        EXPECT_EQ(VillageScene::msgTips, c.tipsAfter);
        eng::Label* tip = tipLabel(home.get());
        if (!home->tipSprite) continue;  // the scratch folder has no tip picture file
        ASSERT_NE(tip, nullptr);
        // Which tip is shown is left open, so any text from the list passes; an empty list must
        // give an empty label and not a read past its end.
        if (c.tipsAfter.empty())
            EXPECT_EQ(tip->string(), "");
        else
            EXPECT_NE(std::find(c.tipsAfter.begin(), c.tipsAfter.end(), tip->string()), c.tipsAfter.end());
    }
}

TEST_F(VillageSceneTest, ThePackagedTipsFillTheTipBox) {
    RecordingVillage* home = showHome();
    ASSERT_NE(home, nullptr);
    EXPECT_GE(VillageScene::msgTips.size(), 5u);
    eng::Label* tip = tipLabel(home);
    ASSERT_NE(tip, nullptr);
    EXPECT_NE(std::find(VillageScene::msgTips.begin(), VillageScene::msgTips.end(), tip->string()),
              VillageScene::msgTips.end());
    EXPECT_EQ(tip->horizontalAlignment(), eng::TextHAlign::Center);
    EXPECT_EQ(tip->verticalAlignment(), eng::TextVAlign::Center);
}

// ---- Loading steps ----------------------------------------------------------------

TEST_F(VillageSceneTest, TwentyTwoLoadingStepsEndTheLoadingOnceOnTheNextTick) {
    RecordingVillage* home = showHome();
    ASSERT_NE(home, nullptr);
    std::shared_ptr<int> homeComplete = countEvent(EventManager::SetupHomeComplete);
    // With a name and a password stored, the log-in step must take the log-in path and hand over
    // both; the next test covers the empty name.
    eng::Settings::shared().setString("username", "player1");
    eng::SecureStore::active().set("password", "s3cret");

    // Set by hand because start() does not run here. The first finished part then derives the
    // total from it: 16 + 6 = 22.
    home->loginStep = 16;
    home->loadingPartFinished();
    EXPECT_EQ(home->loadingTotal, 22);
    home->tick(0.1f);
    EXPECT_EQ(home->loadingLabel->string(), "1 / 22");
    // One step of 22 is about 4.55 percent.
    EXPECT_NEAR(home->loadingBar->percentage(), 100.0f / 22, 1e-4);

    // Fifteen more parts bring the count to 16. Reaching it starts nothing by itself: the log-in
    // waits for the tick.
    for (int part = 2; part <= 16; ++part) home->loadingPartFinished();
    EXPECT_TRUE(home->signIns.empty());
    home->tick(0.1f);
    // The log-in step counts as a part too. That moves the count past 16, so the following tick
    // does not sign in a second time.
    EXPECT_EQ(home->loadingCount, 17);
    EXPECT_EQ(home->signIns, std::vector<std::string>{"login player1 s3cret"});
    home->tick(0.1f);
    EXPECT_EQ(home->loadingLabel->string(), "17 / 22");
    EXPECT_EQ(home->signIns.size(), 1u) << "the log-in step runs once";

    // Part 18 stands for the log-in reply, which comes before the world is built.
    home->loadingPartFinished();
    home->initHome();
    ASSERT_NE(home->sceneManager, nullptr);
    for (int part = 19; part <= 22; ++part) home->loadingPartFinished();
    // All 22 parts are in, yet the screen is still up, because it is the tick that ends the
    // loading.
    EXPECT_EQ(*homeComplete, 0);
    EXPECT_EQ(home->loadingLayer->parent(), homeScene);

    home->tick(0.1f);
    EXPECT_EQ(*homeComplete, 1);
    // The ending tick pushes the count one past the total. That marks the home as running and
    // keeps the five ticks below from raising the event again.
    EXPECT_EQ(home->loadingCount, 23);
    EXPECT_EQ(home->loadingLayer->parent(), nullptr);
    EXPECT_EQ(home->loadingLabel->string(), "22 / 22");
    EXPECT_FLOAT_EQ(home->loadingBar->percentage(), 100);
    // The map appears at 0.4 and then zooms in by itself; two seconds later the scale has settled
    // at 0.6.
    EXPECT_FLOAT_EQ(home->scale(), 0.4f);
    EXPECT_TRUE(home->isTouchEnabled());

    for (int i = 0; i < 5; ++i) home->tick(0.1f);
    EXPECT_EQ(*homeComplete, 1);
    harness.stepSeconds(2);
    EXPECT_NEAR(home->scale(), 0.6f, 1e-4);
}

TEST_F(VillageSceneTest, AnEmptyStoredNameSignsUpInstead) {
    RecordingVillage* home = showHome();
    ASSERT_NE(home, nullptr);
    loadSheets(home);
    home->tick(0.1f);
    EXPECT_EQ(home->signIns, std::vector<std::string>{"signup"});
}

TEST_F(VillageSceneTest, TheTickRunsEveryTenthOfASecondOnStage) {
    RecordingVillage* home = showHome();
    ASSERT_NE(home, nullptr);
    loadSheets(home);
    // Here the tick comes from the schedule and is not called by hand, so the sign-in proves that
    // the interval has run out once.
    harness.stepSeconds(0.1);
    EXPECT_EQ(home->signIns.size(), 1u);
    EXPECT_TRUE(home->isScheduled(VillageScene::kTickKey));
}

// ---- Inactivity ---------------------------------------------------------------------

TEST_F(VillageSceneTest, MoreThan180SecondsWithoutATouchEndTheScene) {
    struct Case {
        const char* name;
        // 0: before the sheets start; 1: while loading; 2: after loading.
        int phase;
        // The wall clock is set by this much first (the player changes the
        // device's time, the network corrects it); then this much time passes.
        double wallJumpSeconds;
        double idleSeconds;
        bool leaves;
    };
    const std::vector<Case> cases = {
        {"before start, 180 s", 0, 0, 180, false},
        {"before start, 181 s", 0, 0, 181, true},
        {"while loading, 10000 s", 1, 0, 10000, false},
        {"running, 180 s", 2, 0, 180, false},
        {"running, 181 s", 2, 0, 181, true},
        {"running, the clock set a day forward", 2, 86'400, 1, false},
        {"running, the clock set a year forward", 2, 365.0 * 86'400, 1, false},
        {"running, the clock set a day back, then 180 s", 2, -86'400, 180, false},
        {"running, the clock set a day back, then 181 s", 2, -86'400, 181, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture is rebuilt for each case. TearDown comes first because the framework has
        // already called SetUp, and the pairs stay balanced up to the framework's own final
        // TearDown.
        TearDown();
        SetUp();
        RecordingVillage* home = showHome();
        ASSERT_NE(home, nullptr);
        harness.stepSeconds(2.5);  // the clouds open
        // Sixteen of 22 parts leave the home in the middle of loading, where even 10000 idle
        // seconds must not end it.
        if (c.phase == 1) loadSheets(home, 16);
        if (c.phase == 2) reachRunningHome(home);
        std::shared_ptr<int> beforeChange = countEvent(EventManager::BeforeSceneChange);
        // The mark is set to now, so the seconds spent on getting here do not count as idle time.
        home->lastActivityTime = eng::Clock::monotonicSeconds();
        // The wall clock jumps after the mark was taken, so the jump falls inside the measured
        // span. The mark is on the monotonic clock, so a day forward must not add 86400 idle
        // seconds, and a day back must not hide the 181 that really pass.
        eng::Clock::setManual(eng::Clock::nowSecondsPrecise() + c.wallJumpSeconds);
        eng::Clock::elapse(c.idleSeconds);

        home->tick(0.1f);
        ErrorScene* error = errorSceneUnderWay();
        EXPECT_EQ(error != nullptr, c.leaves);
        if (!c.leaves) {
            EXPECT_EQ(*beforeChange, 0);
            EXPECT_TRUE(home->isScheduled(VillageScene::kTickKey));
            continue;
        }
        EXPECT_EQ(ErrorScene::message, Lang::getString("you_are_inactive"));
        // The error scene is given no scene to go back to, since the home has been cleaned up.
        EXPECT_EQ(error->getPrevious(), nullptr);
        EXPECT_FALSE(home->isScheduled(VillageScene::kTickKey));
        // An empty bus shows that the clean-up ran and did not merely schedule the change of
        // scene.
        EXPECT_TRUE(EventManager::namedEventsLisneters.empty());
    }
}

TEST_F(VillageSceneTest, TouchesCountAsActivityButNotWhileNothingTouches) {
    RecordingVillage* home = showHome();
    ASSERT_NE(home, nullptr);
    reachRunningHome(home);
    harness.stepSeconds(2.5);
    home->lastActivityTime = eng::Clock::monotonicSeconds();

    // By the first tick 340 seconds have gone by, but just 170 since the tap, so the home stays.
    // Eleven more make 181 since the tap, and it leaves.
    eng::Clock::elapse(170);
    eng::InputDispatcher::instance().tap(1, eng::Vec2(500, 300));
    eng::Clock::elapse(170);
    home->tick(0.1f);
    EXPECT_EQ(errorSceneUnderWay(), nullptr);
    eng::Clock::elapse(11);
    home->tick(0.1f);
    EXPECT_NE(errorSceneUnderWay(), nullptr);
}

// Frames count as time passed, as they do on a device.
TEST_F(VillageSceneTest, FramesWithoutATouchCountAsIdleTime) {
    RecordingVillage* home = showHome();
    ASSERT_NE(home, nullptr);
    reachRunningHome(home);
    home->lastActivityTime = eng::Clock::monotonicSeconds();
    // The scheduled tick runs during these frames as well, so the home checks its idle time all
    // the way up to the limit; 180 seconds is not yet more than 180.
    harness.stepSeconds(180);
    home->tick(0.1f);
    EXPECT_EQ(errorSceneUnderWay(), nullptr);
    harness.stepSeconds(1.5);
    home->tick(0.1f);
    ASSERT_NE(errorSceneUnderWay(), nullptr);
    EXPECT_EQ(ErrorScene::message, Lang::getString("you_are_inactive"));
}

// ---- Leaving for the error scene ------------------------------------------------------

TEST_F(VillageSceneTest, ServerTroublesLeaveForTheErrorSceneOnce) {
    struct Case {
        const char* name;
        std::vector<std::string> happenings;
        std::string message;
    };
    // The placeholder is filled with the label for 90, the same number the maintenance event
    // carries below.
    const std::string maintenance =
        HHelper::ReplaceStringPieceBy(Lang::getString("server_maintenance"), "%XXX%", Job::createLabel(90));
    const std::vector<Case> cases = {
        {"maintenance, then an inconsistency", {"maintenance", "consistency"}, maintenance},
        {"an inconsistency alone", {"consistency"}, Lang::getString("consistency_failed")},
        {"a request that failed for good", {"connection"}, Lang::getString("connection_fail")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        RecordingVillage* home = showHome();
        ASSERT_NE(home, nullptr);
        harness.stepSeconds(2.5);
        std::shared_ptr<int> beforeChange = countEvent(EventManager::BeforeSceneChange);
        // Cleared so that a text left by the previous case can't make this one pass.
        ErrorScene::message.clear();
        for (const std::string& happening : c.happenings) {
            if (happening == "maintenance") EventManager::Raise(EventManager::Maintenance, new Int1Arg(90));
            if (happening == "consistency") EventManager::onConsistencyFailed();
            if (happening == "connection") EventManager::Raise(EventManager::ConnectionFailed);
            // The count is read after the first trouble alone: the clean-up empties the bus, so a
            // second change would no longer reach the counter. That the second trouble did nothing
            // shows in the message, which must still be the first one's.
            if (happening == c.happenings.front()) {
                EXPECT_EQ(*beforeChange, 1);
            }
        }
        EXPECT_EQ(ErrorScene::message, c.message);
        ErrorScene* error = errorSceneUnderWay();
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->getPrevious(), nullptr);
    }
}

TEST_F(VillageSceneTest, AfterAMaintenanceNoticeTheConsistencyHandlerStaysQuiet) {
    RecordingVillage* home = showHome();
    ASSERT_NE(home, nullptr);
    harness.stepSeconds(2.5);
    // The notice's own clean-up empties the bus; the flag guards a failure
    // that still reaches the handler (one queued before the clean-up ran).
    home->maintenanceShown = true;
    EventManager::onConsistencyFailed();
    // No pending scene and a tick still on the schedule: the handler gave up before it cleaned
    // anything.
    EXPECT_EQ(SceneLoader::pendingScene(), nullptr);
    EXPECT_TRUE(home->isScheduled(VillageScene::kTickKey));
}

TEST_F(VillageSceneTest, CleanUpEmptiesTheSceneStateAndStopsTheTick) {
    RecordingVillage* home = showHome();
    ASSERT_NE(home, nullptr);
    reachRunningHome(home);
    // A plain local is enough here, as the event is raised inside cleanUp(), while this variable
    // is still alive.
    int beforeChange = 0;
    EventManager::Listen(EventManager::BeforeSceneChange, [&](IArg*) { ++beforeChange; });
    // Puts something in the request queue, so that finding it empty afterwards means the clean-up
    // emptied it.
    Comm::get("ns=UserManager&m=something", nullptr);
    ASSERT_FALSE(Comm::requestQueue.empty());

    home->cleanUp();

    // The listener can hear the event just because cleanUp() raises it before it empties the bus;
    // in the other order the count would stay at 0.
    EXPECT_EQ(beforeChange, 1);
    EXPECT_FALSE(home->isScheduled(VillageScene::kTickKey));
    EXPECT_TRUE(EventManager::namedEventsLisneters.empty());
    EXPECT_TRUE(EventManager::onConsistencyFailedListeners.empty());
    EXPECT_TRUE(EventManager::onErrorListeners.empty());
    EXPECT_TRUE(Comm::requestQueue.empty());
    EXPECT_TRUE(StructureManager::buildings.empty());
    EXPECT_TRUE(JobManager::jobs.empty());
}

TEST_F(VillageSceneTest, CleanUpLayerRecognisesOnlyHomeLayers) {
    RecordingVillage* home = showHome();
    ASSERT_NE(home, nullptr);
    eng::RefPtr<eng::Layer> other(eng::Layer::create());
    // A layer of another kind is turned down with false, and the home that is on stage keeps its
    // tick.
    EXPECT_FALSE(VillageScene::cleanUpLayer(other.get()));
    EXPECT_TRUE(home->isScheduled(VillageScene::kTickKey));
    EXPECT_TRUE(VillageScene::cleanUpLayer(home));
    EXPECT_FALSE(home->isScheduled(VillageScene::kTickKey));
}

TEST_F(VillageSceneTest, TheRegisteredHomeSceneIsANewVillage) {
    // The registry has to know the home before it can make one, so the registration comes first.
    VillageScene::registerScene();
    ASSERT_TRUE(SceneRegistry::hasHomeScene());
    eng::RefPtr<eng::Scene> scene(SceneRegistry::createHomeScene());
    ASSERT_TRUE(scene);
    EXPECT_EQ(VillageScene::scene.get(), scene.get());
    VillageScene* home = nullptr;
    for (eng::Node* child : scene->children())
        if (auto* layer = dynamic_cast<VillageScene*>(child)) home = layer;
    ASSERT_NE(home, nullptr);
    // Keeps the scheduled start from loading sheets for a home that is never run here.
    home->unschedule(VillageScene::kStartKey);
    EXPECT_EQ(home->loadingLayer->parent(), scene.get());
    // The registered clean-up must recognise the layer that the registered creation made, so the
    // two are checked as a pair.
    EXPECT_TRUE(SceneRegistry::cleanUpHomeLayer(home));
}

// ---- Other handlers of the scene ---------------------------------------------------------

TEST_F(VillageSceneTest, NotEnoughGemsShowsAToastAndTheGemShop) {
    RecordingVillage* home = showHome();
    ASSERT_NE(home, nullptr);
    reachRunningHome(home);
    SceneManager* shopWorld = nullptr;
    eng::Size shopSize;
    // Stands in for the shop and notes what it was asked to show. It refers to locals of this
    // test, so it must not be called once the test is over.
    PageServices::BuyGemShowView = [&](SceneManager* world, eng::Size size) {
        shopWorld = world;
        shopSize = size;
    };

    EventManager::Raise(EventManager::NotEnoughGem);

    ASSERT_EQ(home->sceneManager->implicitError->liveToasts().size(), 1u);
    // The text is searched and not compared whole, so the toast may hold more than the message.
    EXPECT_NE(home->sceneManager->implicitError->liveToasts()[0].label->string().find(
                  Lang::getString("not_enough_gem")),
              std::string::npos);
    EXPECT_EQ(shopWorld, home->sceneManager);
    EXPECT_EQ(shopSize, eng::Size(880, 500));
}

TEST_F(VillageSceneTest, ReplayEventsWithALogIdSwitchToTheReplayScene) {
    struct Call {
        int logId;
        int type;
    };
    // Each event is paired with the type number the replay scene must be made with, since the type
    // is all that tells the four kinds apart there.
    const std::vector<std::pair<std::string, int>> events = {
        {EventManager::ChangeToWatchReplayScene, 0},
        {EventManager::WatchChallengeReplay, 1},
        {EventManager::WatchWarReplay, 2},
        {EventManager::WatchDuelReplay, 3},
    };
    for (const auto& [event, type] : events) {
        SCOPED_TRACE(event);
        TearDown();
        SetUp();
        RecordingVillage* home = showHome();
        ASSERT_NE(home, nullptr);
        harness.stepSeconds(2.5);
        std::vector<Call> calls;
        eng::Scene* replay = eng::Scene::create();
        // The test holds the replay scene itself, so it is alive when the factory returns it and
        // when the pending scene is compared.
        eng::RefPtr<eng::Scene> keep(replay);
        SceneRegistry::registerReplayScene([&](int logId, int replayType) -> eng::Scene* {
            calls.push_back({logId, replayType});
            return replay;
        });
        std::shared_ptr<int> beforeChange = countEvent(EventManager::BeforeSceneChange);

        // Only a log id leads anywhere.
        EventManager::Raise(event);
        // An Int2Arg also carries numbers, but it is not an Int1Arg: its 4 must not be taken for a
        // log id.
        EventManager::Raise(event, new Int2Arg(4, 5));
        EventManager::Raise(event, new String2Arg("4", "5"));
        EXPECT_TRUE(calls.empty());
        EXPECT_EQ(*beforeChange, 0);

        EventManager::Raise(event, new Int1Arg(77));
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].logId, 77);
        EXPECT_EQ(calls[0].type, type);
        // The scene waiting to be shown is the very one the factory returned.
        EXPECT_EQ(SceneLoader::pendingScene(), replay);
    }
}

TEST_F(VillageSceneTest, WithoutAReplaySceneTheHomeStays) {
    RecordingVillage* home = showHome();
    ASSERT_NE(home, nullptr);
    eng::LogCapture log;
    EventManager::Raise(EventManager::ChangeToWatchReplayScene, new Int1Arg(5));
    EXPECT_TRUE(log.contains("no replay scene to show log 5"));
    // The missing replay scene is noticed before any clean-up, so the home keeps its tick; cleaned
    // up first, it would be left on stage with nothing running.
    EXPECT_TRUE(home->isScheduled(VillageScene::kTickKey));
    EXPECT_EQ(SceneLoader::pendingScene(), nullptr);
}

TEST_F(VillageSceneTest, TheGameServicesCheckReadsThePlayerIdOrAsksToConnect) {
    auto desktop = std::make_shared<host::DesktopHost>();
    // The bridge is shared by the whole process, so the former one is kept and put back at the
    // end.
    auto previous = host::setActiveBridge(desktop);
    RecordingVillage* home = showHome();
    ASSERT_NE(home, nullptr);
    reachRunningHome(home);

    home->scheduleGooglePlayCheck();
    // The check is due after 20 seconds: at 19.9 nothing has been asked, and at 20.1 the one
    // request is there.
    harness.stepSeconds(19.9);
    EXPECT_EQ(desktop->countOf("connectToPlayGames"), 0u);
    harness.stepSeconds(0.2);
    EXPECT_EQ(desktop->countOf("connectToPlayGames"), 1u);
    EXPECT_TRUE(home->playGamesId.empty());
    // Without a player id the home asks to connect and shows no toast.
    EXPECT_TRUE(home->sceneManager->implicitError->liveToasts().empty());

    desktop->setResult("getPlayGamesPlayerId", "g-42");
    // Called directly to skip the wait. With an id to read, it stores the id and shows one toast,
    // and the number of connection requests stays at 1.
    home->checkGooglePlayConnection(0);
    EXPECT_EQ(home->playGamesId, "g-42");
    EXPECT_EQ(desktop->countOf("connectToPlayGames"), 1u);
    EXPECT_EQ(home->sceneManager->implicitError->liveToasts().size(), 1u);
    host::setActiveBridge(previous);
}

TEST_F(VillageSceneTest, TheDestructorReleasesWhatTheSceneOwns) {
    int achievementCleanUps = 0;
    PageServices::AchievementCleanUp = [&] { ++achievementCleanUps; };
    // A weak reference can tell when the world is gone without keeping it alive, which a counted
    // one would do.
    eng::WeakRef<SceneManager> world;
    {
        VillageScene::scene = eng::Scene::create();
        eng::RefPtr<eng::Scene> keep(VillageScene::scene.get());
        eng::RefPtr<VillageScene> home(eng::makeObject<RecordingVillage>());
        home->unschedule(VillageScene::kStartKey);
        home->initHome();
        world = home->sceneManager;
        // Gives the home a log item to own when it is destroyed.
        home->attackLogItems.push_back(
            std::make_unique<AttackLogItem>(1, 2, 3, "e", 50, 10, 20, 99, 5, 6, "w"));
        ASSERT_FALSE(world.expired());
        // Drops the scene's references to its children, so that the home can go when the local
        // references end with this block.
        keep->removeAllChildren();
        home->cleanUp();
    }
    // The pool may still hold references to objects made in the block, so it has to be drained
    // before the world can be expected to be gone.
    eng::AutoreleasePool::drain();
    EXPECT_TRUE(world.expired());
    EXPECT_EQ(achievementCleanUps, 1);
}

// ---- The back key ------------------------------------------------------------------------

TEST_F(VillageSceneTest, TheBackKeyAsksBeforeTheGameEnds) {
    struct Case {
        const char* name;
        bool throughKeyListener;
        bool accept;
        // There are two ways out: the key listener ends the process with code 0 and the engine is
        // not told, while the map's own hook ends the director's main loop and no exit code is
        // recorded.
        std::vector<int> exitCodes;
        bool engineEnded;
    };
    const std::vector<Case> cases = {
        {"back key, accepted: the process ends", true, true, {0}, false},
        {"back key, cancelled", true, false, {}, false},
        {"the map's back hook, accepted: the main loop ends", false, true, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        RecordingVillage* home = showHome();
        ASSERT_NE(home, nullptr);
        reachRunningHome(home);
        // The box is really built and tapped in this test, so the icon sheet is loaded beforehand.
        ASSERT_TRUE(eng::SpriteFrameCache::addFrameList("icons3/icons0.plist"));
        harness.stepSeconds(2.5);
        eng::Layer* popup = home->sceneManager->popupLayer;
        // Taken before the key, so that the box found later is known to be an addition.
        const std::size_t before = popup->childCount();

        if (c.throughKeyListener)
            eng::InputDispatcher::instance().keyRelease(eng::KeyCode::Back);
        else
            home->onBackKeyClicked();
        harness.stepSeconds(1.5);

        ModalLayer* box = nullptr;
        // The popup layer may hold other children, so the search goes by type and keeps the last
        // match.
        for (eng::Node* child : popup->children())
            if (auto* window = dynamic_cast<ModalLayer*>(child)) box = window;
        ASSERT_NE(box, nullptr);
        EXPECT_GT(popup->childCount(), before);
        EXPECT_EQ(box->getTitleLabel()->string(), Lang::getString("are_you_sure"));
        // The box also has a menu for its close button. That one is skipped, and the menu left
        // over holds the two answers.
        eng::Menu* buttons = nullptr;
        for (eng::Node* child : box->children())
            if (auto* menu = dynamic_cast<eng::Menu*>(child); menu && menu != box->getCloseMenu())
                buttons = menu;
        ASSERT_NE(buttons, nullptr);
        ASSERT_EQ(buttons->childCount(), 2u);
        // Cancel is the first button and accept the second.
        auto* button = dynamic_cast<eng::MenuItem*>(buttons->children()[c.accept ? 1 : 0]);
        EXPECT_TRUE(eng::ui::tapMenuItem(button));
        // One frame gives the tapped button's action the chance to run before its effect is
        // checked.
        harness.stepFrames(1);

        EXPECT_EQ(exitCodes, c.exitCodes);
        EXPECT_EQ(eng::Director::instance().hasEnded(), c.engineEnded);
    }
}

TEST_F(VillageSceneTest, OtherKeysAndAnUnbuiltWorldIgnoreTheBackKey) {
    RecordingVillage* home = showHome();
    ASSERT_NE(home, nullptr);
    // No world exists yet, so there is no popup layer to put a box on; both ways in must cope with
    // the null sceneManager.
    home->onKeyReleased(eng::KeyCode::Back);
    home->onBackKeyClicked();
    EXPECT_EQ(home->sceneManager, nullptr);
    reachRunningHome(home);
    const std::size_t before = home->sceneManager->popupLayer->childCount();
    // With the world built, a key other than Back must still add no box.
    home->onKeyReleased(static_cast<eng::KeyCode>(66));
    EXPECT_EQ(home->sceneManager->popupLayer->childCount(), before);
}

// ---- Touch routing -------------------------------------------------------------------------

// A 4 x 4 object on the grid that records what the world offers it.
class TouchProbe : public IGameObj {
public:
    // Together with location this makes the square the probe covers; isFilled() below relies on
    // both.
    TouchProbe() { size = eng::Vec2(4, 4); }
    bool isFilled(eng::Vec2 t) override {
        // The near edges belong to the object and the far ones do not: at location 20 it covers 20
        // up to, but not including, 24, so neighbours never share a tile.
        return location.x <= t.x && t.x < location.x + size.x && location.y <= t.y &&
               t.y < location.y + size.y;
    }
    bool collide(IGameObj*, eng::Vec2) override { return false; }
    bool collideAccurate(eng::Vec2) override { return false; }
    bool collidePixelBased(eng::Vec2) override { return false; }
    bool attach() override { return true; }
    std::string getIconAddress() override { return "probe.png"; }
    // The touch is counted but not claimed.
    bool onTouchBegan(const Touches&, eng::Vec2) override {
        ++began;
        return false;
    }
    bool onTouchMove(const Touches&, eng::Vec2, eng::Vec2) override {
        ++moved;
        // The answer tells the world whether the object takes the drag, and a test can change it
        // in the middle of one.
        return takesDrags;
    }
    bool onTouchMoveFinished(const Touches&, eng::Vec2) override {
        ++dragsFinished;
        return true;
    }
    bool onTouchEnd(const Touches&, eng::Vec2, bool) override {
        ++taps;
        return true;
    }
    bool onDeselect() override { return true; }

    int began = 0, moved = 0, dragsFinished = 0, taps = 0;
    bool takesDrags = false;
};

class VillageTouchTest : public VillageSceneTest {
protected:
    void SetUp() override {
        VillageSceneTest::SetUp();
        home = showHome();
        ASSERT_NE(home, nullptr);
        reachRunningHome(home);
        harness.stepSeconds(2.5);  // the zoom and the clouds are done
        // No action may change the scale or position from here on, because start is worked out
        // once from both.
        home->stopAllActions();
        probe = eng::RefPtr<TouchProbe>(new TouchProbe());
        // The RefPtr took a reference of its own, so the one from new is given up and the probe
        // goes when the RefPtr is reset.
        probe->release();
        probe->location = eng::Vec2(20, 20);
        ASSERT_TRUE(home->sceneManager->put(probe.get(), probe->location, 0, true));
        // Tile 21.3 lies well inside the 20 to 24 the probe covers, so a touch here meets it. The
        // layer's transform has to be final by now.
        start = screenPointOf(home, eng::Vec2(21.3f, 21.3f));
    }
    void TearDown() override {
        // TearDown also runs when SetUp failed part way, so home or its world may be missing. The
        // probe leaves the world before its last reference is dropped and before the world itself
        // goes.
        if (home && home->sceneManager) home->sceneManager->remove(probe.get());
        probe.reset();
        VillageSceneTest::TearDown();
    }

    RecordingVillage* home = nullptr;
    eng::RefPtr<TouchProbe> probe;
    eng::Vec2 start;
};

TEST_F(VillageTouchTest, ATapReachesTheWorldUnlessTheFingerTravelledOrTheHudTookIt) {
    struct Case {
        const char* name;
        eng::Vec2 travel;
        bool hudTakes;
        bool pendingPlacement;
        int worldTaps;
        int hudOffers;
    };
    // The limit holds for each axis by itself: 9.9 on both is about 14 units in a straight line
    // and still a tap, while 10 on one axis is not. The last case shows that a pending placement
    // puts the world ahead of the HUD.
    const std::vector<Case> cases = {
        {"a still tap", {0, 0}, false, false, 1, 0},
        {"9.9 units on both axes", {9.9f, 9.9f}, false, false, 1, 0},
        {"10 units across", {10, 0}, false, false, 0, 0},
        {"10 units up", {0, 10}, false, false, 0, 0},
        {"a tap the HUD takes", {0, 0}, true, false, 0, 1},
        {"a tap while a building waits for its place", {0, 0}, true, true, 1, 0},
    };
    int id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one probe, so its count starts again at 0 each time.
        probe->taps = 0;
        int offers = 0;
        eng::RefPtr<HMenuItem> item;
        home->sceneManager->pendingPlacement = c.pendingPlacement;
        if (c.hudTakes) {
            eng::Node* spot = eng::Node::create();
            spot->setContentSize(eng::Size(80, 80));
            // The HUD item sits where the finger lifts, so the lifted touch meets both the item
            // and the probe, and the routing has to choose.
            spot->setPosition(start + c.travel);
            // Returning true means that the item took the tap, and the world must then not get it.
            item = HMenuItem::create(spot, [&] {
                ++offers;
                return true;
            });
            home->sceneManager->infoLayer->addObject(item.get());
        }
        eng::InputDispatcher::instance().touchDown(id, start);
        eng::InputDispatcher::instance().touchUp(id, start + c.travel);
        ++id;
        EXPECT_EQ(probe->taps, c.worldTaps);
        EXPECT_EQ(offers, c.hudOffers);
        // Removed before the pass ends, because its callback refers to offers, which ends with the
        // pass, and because it would take the next case's tap.
        if (item) home->sceneManager->infoLayer->removeObject(item.get());
    }
}

TEST_F(VillageTouchTest, ADragTheWorldTakesKeepsTheMapStillUntilTheFingerLifts) {
    // Set by hand: the drag is offered to the selected object, so without one the probe would not
    // be asked.
    home->sceneManager->selectedObject = probe.get();
    probe->takesDrags = true;
    const eng::Vec2 mapBefore = home->position();
    eng::InputDispatcher& input = eng::InputDispatcher::instance();

    input.touchDown(1, start);
    EXPECT_EQ(probe->began, 1);
    input.touchMove(1, start + eng::Vec2(30, 0));
    EXPECT_TRUE(home->touchMoving);
    // Once taken, the drag stays the world's even when the object lets go.
    probe->takesDrags = false;
    input.touchMove(1, start + eng::Vec2(60, 0));
    EXPECT_TRUE(home->touchMoving);
    EXPECT_EQ(home->position(), mapBefore);
    input.touchUp(1, start + eng::Vec2(60, 0));
    // The lift is reported as the end of a drag and not also as a tap, though the finger came up
    // over the map.
    EXPECT_EQ(probe->dragsFinished, 1);
    EXPECT_EQ(probe->taps, 0);
    EXPECT_FALSE(home->touchMoving);
    // Cleared while the probe is alive, so the world does not go on pointing at it after TearDown
    // lets it go.
    home->sceneManager->selectedObject = nullptr;
}

TEST_F(VillageTouchTest, AnUntakenDragPansTheMap) {
    const eng::Vec2 mapBefore = home->position();
    // With nothing selected the world does not take the drag, so it moves the map. Where the map
    // ends up is left open, just that it moved; at 200 units across, the lift is too far off to be
    // a tap.
    eng::InputDispatcher::instance().drag(1, start, start + eng::Vec2(-200, -100), 5);
    EXPECT_FALSE(home->touchMoving);
    EXPECT_NE(home->position(), mapBefore);
    EXPECT_EQ(probe->taps, 0);
}

TEST_F(VillageTouchTest, ACancelledDragStaysMarkedUntilTheNextTouchEnds) {
    home->sceneManager->selectedObject = probe.get();
    probe->takesDrags = true;
    eng::InputDispatcher& input = eng::InputDispatcher::instance();
    input.touchDown(1, start);
    input.touchMove(1, start + eng::Vec2(30, 0));
    ASSERT_TRUE(home->touchMoving);
    // A cancel is not an end: it neither clears the mark nor tells the object that its drag is
    // over.
    input.touchCancel(1);
    EXPECT_TRUE(home->touchMoving);
    EXPECT_EQ(probe->dragsFinished, 0);

    // The mark belongs to the layer and not to one finger, so touch 2, which does not move at all,
    // finishes the drag that touch 1 began.
    input.touchDown(2, start);
    input.touchUp(2, start);
    EXPECT_FALSE(home->touchMoving);
    EXPECT_EQ(probe->dragsFinished, 1) << "the next end finishes the drag the world had";
    home->sceneManager->selectedObject = nullptr;
}

}  // namespace
