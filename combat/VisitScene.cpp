/*
 * Shows another player's base without a fight, from the request to the running scene. Creating the
 * scene stores the user id, and the layer's init sends the request; the reply callback then fills
 * in funds and oil, builds the base and adds a home button. Progress is reported part by part
 * through loadingPartFinished. Once loaded, each frame steps the engine's actions and then the
 * world's objects.
 */
#include "combat/VisitScene.h"

#include "base/Building.h"
#include "base/FundManager.h"
#include "base/JobManager.h"
#include "base/OilManager.h"
#include "base/Unit.h"
#include "combat/IDefense.h"
#include "combat/VictimBase.h"
#include "core/Comm.h"
#include "core/ImplicitError.h"
#include "core/Lang.h"
#include "core/SceneManager.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "village/PageServices.h"

namespace {
constexpr const char* kTag = "visit";
}  // namespace

eng::Scene* VisitScene::createScene(int userId) {
    eng::Scene* engineScene = eng::Scene::create();
    if (!engineScene) return nullptr;
    // Both statics are set before the layer is created, because setupHome puts sMapUserId into its
    // request.
    sMapUserId = userId;
    scene = engineScene;
    if (VisitScene* layer = create())
        engineScene->addChild(layer, 0, kLayerName);
    else
        eng::Log::error(kTag, "the visit layer could not be built; the scene stays empty");
    return engineScene;
}

VisitScene* VisitScene::create() {
    return eng::makeObject<VisitScene>();
}

void VisitScene::registerScene() {
    resetStatics();
    PageServices::VisitSceneCreate = [](int userId) { return createScene(userId); };
}

void VisitScene::resetStatics() {
    sMapUserId = 0;
    scene = nullptr;
}

bool VisitScene::init() {
    if (!initForeignBase()) return false;
    initHome();
    loadingPartFinished(0);
    setupHome();
    return true;
}

void VisitScene::initHome() {}

void VisitScene::setupHome() {
    // The reply may come after the layer has gone; the weak reference then gives null and the
    // callback leaves without touching it.
    eng::WeakRef<VisitScene> self(this);
    Comm::get(kSetupRequest + std::to_string(sMapUserId), [self](rapidjson::Document* reply) {
        VisitScene* visit = self.get();
        if (!visit) return;
        if (!reply) {
            visit->showSetupFailure("no reply");
            return;
        }
        visit->setupHome2(*reply);
    });
    // Part 1 means that the request was handed over, not that it was answered.
    loadingPartFinished(1);
}

void VisitScene::setupHome2(const rapidjson::Value& reply) {
    // The record points into the reply, so it must not be kept beyond this call.
    VictimBaseRecord record;
    std::string why;
    if (!VictimBase::read(reply, record, why)) {
        showSetupFailure(why);
        return;
    }
    loadingPartFinished(2);
    FundManager::setupFunds(record.funds, record.totalStorage, 0);
    OilManager::setupOil(record.oil, record.totalOilStorage, 0);
    loadingPartFinished(3);
    VictimBase::Options options;
    options.tutorial = SceneManager::GetTutorialMode();
    options.battle = false;
    buildBase(record, options);
    loadCurrentTextures();
    loadingPartFinished(4);

    eng::WeakRef<VisitScene> self(this);
    homeButton = eng::ui::Button::create("buttons/btn_yellow.png", "buttons/btn_yellow_selected.png");
    if (homeButton && world->popupLayer) {
        homeButton->setTitleFontName("BerlinBFixed.ttf");
        homeButton->setTitleColor(eng::Color3B(0, 0, 0));
        homeButton->setTitleText(Lang::getString("home"));
        homeButton->setTitleFontSize(60);
        const float natural = homeButton->contentSize().width;
        // Brings the button to a width of 200: a picture 400 wide is scaled by 0.5. A width of 0
        // is left alone, as it cannot be divided by.
        if (natural > 0) homeButton->setScale(200 / natural);
        homeButton->setPosition(470, 50);
        homeButton->setTouchEnabled(true);
        homeButton->setTouchCallback([self](eng::ui::Widget*, eng::ui::TouchEventType type) {
            VisitScene* visit = self.get();
            if (visit && type == eng::ui::TouchEventType::Ended) visit->goHome();
        });
        world->popupLayer->addChild(homeButton);
    }
    // The last parts are reported even when no button could be made, so its absence does not hold
    // back loading.
    loadingPartFinished(6);
    loadingPartFinished(5);
}

void VisitScene::onLoaded() {
    eng::Director& director = eng::Director::instance();
    // From here update steps the actions itself; without the detaching they would advance twice
    // per frame.
    director.scheduler().detachActionManager();
    steppingActions = true;
}

void VisitScene::update(double dt) {
    if (loaded && steppingActions) eng::Director::instance().actionManager().step(dt);
    tick(static_cast<float>(dt));
}

void VisitScene::tick(float dt) {
    // Runs before the loaded test because the set-up request is still waiting for its reply while
    // loaded is false.
    Comm::tick(dt);
    if (!loaded || !world) return;
    if (world->implicitError) world->implicitError->tick(dt);
    // The loops go over snapshots, so an object may join or leave the world's lists during a tick.
    for (Building* building : world->buildings.snapshot())
        if (dynamic_cast<IDefense*>(building)) building->tick(dt);
    for (Unit* unit : world->units.snapshot()) unit->tick(dt);
    JobManager::tick(dt);
}

void VisitScene::cleanUp() {
    cleanUpLists();
    // With the flag down, tick stops at its guard and no longer reaches the world's objects.
    loaded = false;
}
