// The error scene and its retry, and the scene registry it finds the home
// and attack scenes through (with the attack scene's stand-in).

#include "core/ErrorScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Comm.h"
#include "core/ErrorLayer.h"
#include "core/EventManager.h"
#include "core/SceneLoader.h"
#include "core/SceneRegistry.h"
#include "engine/Director.h"
#include "engine/InputDispatcher.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/MenuItemSprite.h"
#include "engine/Scene.h"
#include "engine/testing/Harness.h"

namespace {

// Stands in for the home village layer: the registry recognises it by type.
class FakeHomeLayer : public eng::Layer {};

class ErrorSceneTest : public ::testing::Test {
protected:
    // Fills the home slot with a factory and a clean-up that bump the fixture's counters, then
    // starts the loader on a first scene. Both callbacks capture this, so they must not outlive
    // the fixture.
    void SetUp() override {
        SceneRegistry::reset();
        SceneRegistry::registerHomeScene(
            [this] {
                eng::Scene* scene = eng::Scene::create();
                // The counter goes up before the name is built, so the first home is "home 1" and
                // homesCreated is also the number in the newest home's name.
                scene->setName("home " + std::to_string(++homesCreated));
                scene->addChild(eng::makeObject<FakeHomeLayer>(), 0, "mainLayer");
                return scene;
            },
            [this](eng::Layer* layer) {
                if (!dynamic_cast<FakeHomeLayer*>(layer)) return false;
                ++homeCleanUps;
                return true;
            });
        SceneLoader::SetDefaultMasterScene(eng::Scene::create());
        first = eng::Scene::create();
        first->setName("first");
        SceneLoader::getInstance()->Start(first);
        harness.stepSeconds(2);
        // Listening starts only after the first scene has had its two seconds, so nothing raised
        // during start-up reaches the counter.
        EventManager::Listen(EventManager::BeforeSceneChange, [this](IArg*) { ++beforeSceneChanges; });
    }
    // The loader, registry, bus and Comm are static and pass from one test to the next. Emptying
    // them here also drops the callbacks that point into this fixture.
    void TearDown() override {
        SceneLoader::releaseInstance();
        SceneRegistry::reset();
        EventManager::clearAll();
        Comm::reset();
    }

    eng::Director& director() { return harness.director(); }

    // Switches to an error scene and waits until it is shown and its box has
    // finished opening.
    ErrorScene* showError(const std::string& text, eng::Layer* previous) {
        eng::Scene* scene = ErrorScene::createScene(text, previous);
        SceneLoader::getInstance()->Switch(scene);
        harness.stepSeconds(4);
        EXPECT_EQ(director().runningScene(), scene);
        // The error layer is expected as the scene's first child. Another type gives null here,
        // which is why callers that go on to use the layer check it with ASSERT_NE first.
        return dynamic_cast<ErrorScene*>(scene->children().front());
    }

    // The player presses OK.
    void pressOk(ErrorScene* layer) {
        eng::MenuItemImage* ok = layer->getErrorBox()->getOkButton();
        // The button's position is given in its parent's space, so the conversion to world
        // coordinates goes through the parent and not through the button itself.
        eng::Vec2 centre = ok->parent()->localToWorld(ok->position());
        eng::InputDispatcher::instance().tap(1, centre);
    }

    eng::testing::Harness harness;
    eng::Scene* first = nullptr;
    int homesCreated = 0;
    int homeCleanUps = 0;
    int beforeSceneChanges = 0;
};

TEST_F(ErrorSceneTest, TheBoxShowsTheStoredText) {
    ErrorScene* layer = showError("connection lost", nullptr);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(ErrorScene::message, "connection lost");
    ASSERT_NE(layer->getErrorBox(), nullptr);
    EXPECT_EQ(layer->getErrorBox()->getMessageLabel()->string(), "connection lost");
    EXPECT_EQ(layer->getErrorBox()->parent(), layer);
}

TEST_F(ErrorSceneTest, OkCleansUpThePreviousLayerAndSwitchesToANewHome) {
    struct Case {
        const char* name;
        eng::Layer* previous;
        int homeCleanUps;
        int attackCleanUps;  // seen as BeforeSceneChange raised by the stand-in
    };
    FakeHomeLayer* home = eng::makeObject<FakeHomeLayer>();
    eng::Scene* attack = SceneRegistry::createAttackScene(false);
    eng::Layer* attackLayer = static_cast<eng::Layer*>(attack->childByName("mainLayer"));
    eng::Layer* unknown = eng::Layer::create();
    const std::vector<Case> cases = {
        {"no previous layer", nullptr, 0, 0},
        {"a home layer", home, 1, 0},
        {"an attack layer", attackLayer, 0, 1},
        {"a layer of no known kind", unknown, 0, 0},
    };
    // The cases hold raw pointers that are used after many harness steps, so a reference to each
    // layer is kept until the loop is done.
    eng::RefPtr<eng::Layer> keepHome(home), keepAttack(attackLayer), keepUnknown(unknown);
    // The four cases share one bus and one loader. The listener is set again with replace on at
    // the end of each turn, so a case that did not empty the bus does not end up counting a raise
    // twice.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        homeCleanUps = 0;
        beforeSceneChanges = 0;
        // homesCreated is not reset between cases because it numbers the scene names; the check
        // below compares it with the value before the press.
        const int homesBefore = homesCreated;
        ErrorScene* layer = showError("try again", c.previous);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->getPrevious(), c.previous);

        pressOk(layer);
        EXPECT_TRUE(layer->hasRetried());
        EXPECT_EQ(layer->getErrorBox(), nullptr);
        // Pressing OK does the clean-up, creates the home and starts the switch before it returns,
        // so these counts are read without stepping the harness.
        EXPECT_EQ(homeCleanUps, c.homeCleanUps);
        EXPECT_EQ(beforeSceneChanges, c.attackCleanUps);
        EXPECT_EQ(homesCreated, homesBefore + 1);
        ASSERT_TRUE(SceneLoader::isSwitching());

        harness.stepSeconds(2.1);
        EXPECT_EQ(director().runningScene()->name(), "home " + std::to_string(homesCreated));
        // The depth is 2 after each of the four turns, although every turn makes two switches, so
        // replaced scenes do not pile up on the stack.
        EXPECT_EQ(director().stackDepth(), 2u);
        // The stand-in's clean-up emptied the bus; listen again for the next case.
        EventManager::Listen(
            EventManager::BeforeSceneChange, [this](IArg*) { ++beforeSceneChanges; }, true);
    }
}

TEST_F(ErrorSceneTest, LeavingTheErrorSceneWithoutOkRetriesNothing) {
    ErrorScene* layer = showError("maintenance", nullptr);
    // A weak reference lets the test see the layer's release without keeping it alive.
    eng::WeakRef<ErrorScene> alive(layer);
    eng::Scene* elsewhere = eng::Scene::create();
    SceneLoader::getInstance()->Switch(elsewhere);
    harness.stepSeconds(2.1);
    ASSERT_EQ(director().runningScene(), elsewhere);
    EXPECT_EQ(homesCreated, 0);
    EXPECT_FALSE(SceneLoader::isSwitching());
    // The release is checked only after one more frame beyond the end of the switch.
    harness.stepFrames(1);
    EXPECT_TRUE(alive.expired());
    // Nor does the end of the run with an error scene on stage.
    showError("bye", nullptr);
    director().popAllScenes();
    EXPECT_EQ(homesCreated, 0);
}

TEST_F(ErrorSceneTest, OkWithoutAHomeSceneStaysOnTheErrorScene) {
    ErrorScene* layer = showError("no home", nullptr);
    // The home slot is emptied only once the error scene is on stage, so it is the press that
    // finds no home to create.
    SceneRegistry::registerHomeScene(nullptr, nullptr);
    eng::LogCapture log;
    pressOk(layer);
    // The retry counts as used even though no switch could start.
    EXPECT_TRUE(layer->hasRetried());
    EXPECT_TRUE(log.contains("no home scene is registered"));
    EXPECT_FALSE(SceneLoader::isSwitching());
    // Three seconds is longer than the 2.1 a switch needs in the tests above, so a late change of
    // scene would show here.
    harness.stepSeconds(3);
    EXPECT_EQ(director().runningScene(), layer->parent());
}

// ---- Scene registry -----------------------------------------------------------

TEST_F(ErrorSceneTest, TheAttackStandInIsAnEmptyBattleSceneWithTheCoreTearDown) {
    // The reset also drops the home callbacks from SetUp, so the scene below depends on nothing
    // that was registered.
    SceneRegistry::reset();
    // Set to true first, so that the false below proves that creating the attack scene turned
    // pinging off.
    Comm::doPing = true;
    eng::Scene* scene = SceneRegistry::createAttackScene(true);
    ASSERT_NE(scene, nullptr);
    auto* layer = dynamic_cast<eng::Layer*>(scene->childByName("mainLayer"));
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(SceneRegistry::isStandInAttackLayer(layer));
    EXPECT_TRUE(SceneRegistry::standInTutorialMode());
    EXPECT_FALSE(Comm::doPing);

    int heard = 0;
    // Replace drops the fixture's own listener for this event, leaving only the one that counts
    // into heard.
    EventManager::Listen(
        EventManager::BeforeSceneChange, [&heard](IArg*) { ++heard; }, true);
    // A second event name and a queued request give the clean-up something to clear beyond the
    // event it raises itself.
    EventManager::Listen("SomePageEvent", [](IArg*) {});
    Comm::get("ns=UserManager&m=setupHome", [](rapidjson::Document*) {});
    ASSERT_EQ(Comm::requestQueue.size(), 1u);

    EXPECT_FALSE(SceneRegistry::cleanUpAttackLayer(eng::Layer::create()));
    EXPECT_EQ(heard, 0);
    EXPECT_TRUE(SceneRegistry::cleanUpAttackLayer(layer));
    // The listener was heard although the bus is empty afterwards, so the event is raised before
    // the listeners are dropped. The other order would leave pages without their notice.
    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(EventManager::namedEventsLisneters.empty());
    EXPECT_TRUE(Comm::requestQueue.empty());
}

TEST_F(ErrorSceneTest, ARegisteredAttackSceneReplacesTheStandIn) {
    int created = 0;
    int cleaned = 0;
    bool tutorialSeen = false;
    SceneRegistry::registerAttackScene(
        [&](bool tutorial) {
            ++created;
            tutorialSeen = tutorial;
            return eng::Scene::create();
        },
        [&](eng::Layer*) {
            ++cleaned;
            return true;
        });
    eng::Scene* scene = SceneRegistry::createAttackScene(true);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->childByName("mainLayer"), nullptr);
    EXPECT_EQ(created, 1);
    EXPECT_TRUE(tutorialSeen);
    EXPECT_TRUE(SceneRegistry::cleanUpAttackLayer(eng::Layer::create()));
    EXPECT_EQ(cleaned, 1);
    // The registered clean-up returns true for whatever it is given, so false for null means that
    // the registry answers without relying on it.
    EXPECT_FALSE(SceneRegistry::cleanUpAttackLayer(nullptr));

    // Emptying the slot brings the stand-in back.
    SceneRegistry::registerAttackScene(nullptr, nullptr);
    eng::Scene* standIn = SceneRegistry::createAttackScene(false);
    ASSERT_NE(standIn, nullptr);
    EXPECT_NE(standIn->childByName("mainLayer"), nullptr);
    // Still 1: the emptied slot no longer calls the old factory.
    EXPECT_EQ(created, 1);
}

}  // namespace
