/*
 * Shows a recorded attack by running the battle scene with inputs from the record instead of the
 * viewer's taps. createScene stores the log id and type in static fields, setupHome uses them to
 * request the record, and onRecord loads the events before the rest of the set-up runs. After
 * loading, update cuts the frame time into fixed steps; in each step the due events reach the
 * handlers from listenToRecord, which deploy or cast, and then the battle ticks. The overrides for
 * taps and attack requests keep the viewer from changing or reporting the fight.
 */
#include "combat/ReplayScene.h"

#include "base/Unit.h"
#include "base/UnitManager.h"
#include "combat/ISoldier.h"
#include "core/Comm.h"
#include "core/EventManager.h"
#include "core/IArg.h"
#include "core/InfoLayer.h"
#include "core/Lang.h"
#include "core/SceneManager.h"
#include "core/SceneRegistry.h"
#include "engine/ActionManager.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "village/VillageScene.h"

namespace {

constexpr const char* kTag = "replay";
constexpr int kMaxSpeed = 4;
// Indexed by the replay type; entry 0 also serves types outside 1 to 3.
constexpr const char* kSources[] = {"UserManager", "ChallengeManager", "WarManager", "DuelManager"};

// The caller must pass a real hud node. When no button can be made, the result is null and nothing
// is added.
eng::ui::Button* replayButton(eng::Node* hud, const char* picture, const char* pressed,
                              const std::string& title, eng::Vec2 at, std::function<void()> action) {
    eng::ui::Button* button = eng::ui::Button::create(picture, pressed);
    if (!button) return nullptr;
    button->setTitleText(title);
    button->setTitleFontSize(60);
    button->setTitleColor(eng::Color3B(0, 0, 0));
    const float natural = button->contentSize().width;
    // Brings the button to a width of 120 whatever its picture: one 240 wide gets scale 0.5. A
    // width of 0 keeps its scale, which avoids a division by zero.
    if (natural > 0) button->setScale(120 / natural);
    button->setPosition(at);
    button->setTouchCallback([action](eng::ui::Widget*, eng::ui::TouchEventType type) {
        if (type == eng::ui::TouchEventType::Ended && action) action();
    });
    hud->addChild(button);
    return button;
}

}  // namespace

eng::Scene* ReplayScene::createScene(int id, int type) {
    eng::Scene* engineScene = eng::Scene::create();
    if (!engineScene) return nullptr;
    // These static fields must be set before the layer is created, because setupHome reads the id
    // and type from them to build its request.
    scene = engineScene;
    logId = id;
    replayType = type;
    tutorialMode = false;
    if (ReplayScene* layer = create())
        engineScene->addChild(layer, 0, kLayerName);
    else
        eng::Log::error(kTag, "the replay layer could not be built; the scene stays empty");
    return engineScene;
}

ReplayScene* ReplayScene::create() {
    return eng::makeObject<ReplayScene>();
}

void ReplayScene::registerScene() {
    resetStatics();
    SceneRegistry::registerReplayScene([](int id, int type) { return createScene(id, type); });
}

void ReplayScene::resetStatics() {
    logId = 0;
    replayType = 0;
    replaySpeed = 1;
}

// Type 2 with id 57 gives "ns=WarManager&m=setupHomeForReplay&logid=57"; type 7 would ask
// UserManager.
std::string ReplayScene::requestFor(int type, int id) {
    const char* source = type >= 1 && type <= 3 ? kSources[type] : kSources[0];
    return std::string("ns=") + source + "&m=setupHomeForReplay&logid=" + std::to_string(id);
}

bool ReplayScene::init() {
    // The speed is static and would otherwise carry over from the replay watched before.
    replaySpeed = 1;
    replayState = 1;
    listenToRecord();
    if (!ScoutScene::init()) return false;
    eventLog.playing = true;
    eventLogCopy.playing = true;
    return true;
}

void ReplayScene::listenToRecord() {
    // The handlers may still be registered after this scene has gone; the weak reference then
    // turns them into no-ops.
    eng::WeakRef<ReplayScene> self(this);
    // Wraps an action as a listener that runs it only while the scene lives and the payload really
    // is a ReplayArg.
    const auto on = [self](void (*act)(ReplayScene*, const ReplayArg&)) {
        return [self, act](IArg* payload) {
            auto* arg = dynamic_cast<ReplayArg*>(payload);
            if (ReplayScene* replay = self.get(); replay && arg) act(replay, *arg);
        };
    };
    EventManager::Listen(EventManager::DeployFlare, on([](ReplayScene* r, const ReplayArg& a) {
                             // The selection left by an earlier deployment is cleared first, so
                             // that deploy2 acts on the spell mode and not on that soldier.
                             r->selectedSoldier = nullptr;
                             r->spellMode = 1;
                             r->deploy2(eng::Vec2(a.x, a.y));
                         }));
    EventManager::Listen(EventManager::DeployUnit, on([](ReplayScene* r, const ReplayArg& a) {
                             // A record naming no soldier of this army is dropped:
                             // acting with the previous selection would cast the
                             // last spell again or place another soldier.
                             Unit* chosen = nullptr;
                             // The search runs to the end of the list, so with equal ids the last
                             // soldier wins; units that are not soldiers are passed over.
                             for (Unit* unit : UnitManager::units)
                                 if (dynamic_cast<ISoldier*>(unit) && unit->getId() == a.unitId)
                                     chosen = unit;
                             if (!chosen) {
                                 eng::Log::warn(kTag, "a deployment names no soldier of the army: " +
                                                          std::to_string(a.unitId));
                                 return;
                             }
                             r->selectedSoldier = chosen;
                             r->deploy2(eng::Vec2(a.x, a.y));
                         }));
    EventManager::Listen(EventManager::DeployHeal, on([](ReplayScene* r, const ReplayArg& a) {
                             r->selectedSoldier = nullptr;
                             r->spellMode = 2;
                             r->deployHeal(eng::Vec2(a.x, a.y));
                         }));
    EventManager::Listen(EventManager::DeployFreeze, on([](ReplayScene* r, const ReplayArg& a) {
                             r->selectedSoldier = nullptr;
                             r->spellMode = 3;
                             r->deployFreeze(eng::Vec2(a.x, a.y));
                         }));
    EventManager::Listen(EventManager::FinishAttack,
                         on([](ReplayScene* r, const ReplayArg&) { r->finishAttack(); }));
}

void ReplayScene::setupHome() {
    for (eng::ui::Button* button : {homeButton, nextButton, startButton})
        if (button) button->setVisible(false);
    // Without a world there are no buttons, but the record is still requested.
    eng::Layer* hud = world ? world->infoLayer : nullptr;
    eng::WeakRef<ReplayScene> self(this);
    if (hud) {
        replayHomeButton = replayButton(hud, "buttons/btn_yellow.png", "buttons/btn_yellow_selected.png",
                                        Lang::getString("home"), eng::Vec2(900, 60), [self] {
                                            if (ReplayScene* replay = self.get()) replay->leave();
                                        });
        speedButton = replayButton(hud, "buttons/btn_red.png", "buttons/btn_red_selected.png",
                                   std::to_string(replaySpeed) + "X", eng::Vec2(760, 60), [self] {
                                       if (ReplayScene* replay = self.get()) replay->nextSpeed();
                                   });
    }
    // The reply can arrive after the viewer has left, so the callback checks that the scene still
    // exists. A missing reply, or a "success" that is anything but the boolean true (the number 1,
    // say), counts as a refusal.
    Comm::get(requestFor(replayType, logId), [self](rapidjson::Document* reply) {
        ReplayScene* replay = self.get();
        if (!replay) return;
        const bool ok = reply && reply->IsObject() && reply->HasMember("success") &&
                        (*reply)["success"].IsBool() && (*reply)["success"].GetBool();
        if (!ok) {
            // As written the scene would stay on its loading screen for good.
            replay->showSetupFailure("the replay was refused");
            return;
        }
        replay->onRecord(*reply);
    });
    loadingPartFinished(1);
    // The start button is hidden above, so the scene marks the start as pressed by itself.
    startPressed = true;
    if (energyNode) energyNode->setVisible(true);
}

void ReplayScene::onRecord(const rapidjson::Value& reply) {
    // Stands in for an absent "replayInfo": a null is no list, so the reader returns no events and
    // the set-up goes on with an empty record.
    static const rapidjson::Value none;
    const rapidjson::Value& record = reply.HasMember("replayInfo") ? reply["replayInfo"] : none;
    const ReplayReadResult read = ReplayManager::readEvents(record);
    if (read.dropped > 0)
        eng::Log::warn(kTag, std::to_string(read.dropped) + " events of the record were dropped");
    // The events are loaded before setupHome2 so that they are in place when the battle starts
    // ticking.
    eventLog.load(read);
    eventLog.playing = true;
    // The copy records the repeated inputs, as the raid's did.
    eventLogCopy.playing = false;
    setupHome2(reply);
}

void ReplayScene::update(double dt) {
    // The move from state 1 to 2 makes this run once, on the first frame after the fight has
    // ended.
    if (replayState == 1 && attackState == 2) {
        replayState = 2;
        // The result page animates on the frame time from here on.
        returnActionManager();
    }
    // Network replies still have to be pumped while loading, or the record would never arrive; the
    // battle stands still meanwhile.
    if (!loaded) {
        Comm::tick(static_cast<float>(dt));
        return;
    }
    // After the end there are no more events or fixed steps: one tick per frame, on plain frame
    // time and without the speed factor.
    if (attackState == 2) {
        tick(static_cast<float>(dt));
        return;
    }
    // The first frame after loading only starts the clock. Its time may include the loading, which
    // would otherwise turn into a burst of battle steps.
    if (!battleClockRunning) {
        battleClockRunning = true;
        return;
    }
    // The speed changes how many steps run, not how long a step is, so the fight comes out the
    // same at every speed. At 3X a frame of 0.02 s hands over 0.06 s of battle time.
    const int steps = fixedStep.advance(dt * replaySpeed);
    eng::ActionManager& actions = eng::Director::instance().actionManager();
    for (int i = 0; i < steps; ++i) {
        // Events come before the tick because they are compared with the count the previous tick
        // left: an input stamped 120 was made after the 120th advance and has to act before the
        // 121st.
        eventLog.runEvent();
        // A handler may have ended or unloaded the battle, so this is checked again before
        // anything touches the world, and once more after the tick.
        if (!loaded || !world) return;
        // Actions advance by the same fixed step as the battle, so animations keep pace with it at
        // every speed.
        if (steppingActions) actions.step(FixedStep::kStepSeconds);
        tick(static_cast<float>(FixedStep::kStepSeconds));
        if (!loaded || !world) return;
        if (onTicked) onTicked(*this);
    }
}

// Sends no request; it only hides the attacker's controls, which have no use for a viewer.
void ReplayScene::startAttackReq(int) {
    for (eng::Node* node : {static_cast<eng::Node*>(surrenderButton), static_cast<eng::Node*>(flareButton),
                            static_cast<eng::Node*>(healButton), static_cast<eng::Node*>(freezeButton)})
        if (node) node->setVisible(false);
}

// Empty on purpose, so that watching a fight reports no result.
void ReplayScene::finishAttackReq(const std::string&) {}

// Taps are ignored, as an extra input would make the fight differ from the record.
void ReplayScene::onMapTap(eng::Vec2, const std::vector<eng::Touch*>&) {}

void ReplayScene::nextSpeed() {
    // Goes 1, 2, 3, 4 and back to 1, since 4 % 4 + 1 is 1. The next update picks up the new value.
    replaySpeed = replaySpeed % kMaxSpeed + 1;
    if (speedButton) speedButton->setTitleText(std::to_string(replaySpeed) + "X");
}

void ReplayScene::leave() {
    // The button and touches are switched off before going home, so a second tap cannot ask to
    // leave again.
    if (replayHomeButton) replayHomeButton->setEnabled(false);
    setTouchEnabled(false);
    goHome();
}
