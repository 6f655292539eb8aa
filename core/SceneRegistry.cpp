#include "core/SceneRegistry.h"

#include <string>

#include "core/HHelper.h"

#include "core/Comm.h"
#include "core/EventManager.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/Ref.h"
#include "engine/Scene.h"

namespace {

constexpr const char* kLogTag = "scenes";
// The name callers look the battle layer up by.
constexpr const char* kAttackLayerName = "mainLayer";

// The stand-in's battle layer: empty, but of its own type, so the error
// scene's retry can tell it from a home layer.
class AttackStandInLayer : public eng::Layer {};

}  // namespace

void SceneRegistry::registerHomeScene(CreateHomeScene create, CleanUpLayer cleanUp) {
    createHome_ = std::move(create);
    cleanUpHome_ = std::move(cleanUp);
}

void SceneRegistry::registerAttackScene(CreateAttackScene create, CleanUpLayer cleanUp) {
    createAttack_ = std::move(create);
    cleanUpAttack_ = std::move(cleanUp);
}

void SceneRegistry::registerReplayScene(CreateReplayScene create) {
    createReplay_ = std::move(create);
}

bool SceneRegistry::hasReplayScene() {
    return static_cast<bool>(createReplay_);
}

eng::Scene* SceneRegistry::createReplayScene(int logId, int replayType) {
    if (!createReplay_) {
        eng::Log::warn(kLogTag, "no replay scene to show log " + std::to_string(logId));
        return nullptr;
    }
    eng::Scene* scene = createReplay_(logId, replayType);
    if (!scene) eng::Log::warn(kLogTag, "the replay scene could not be created");
    return scene;
}

bool SceneRegistry::hasHomeScene() {
    return static_cast<bool>(createHome_);
}

eng::Scene* SceneRegistry::createHomeScene() {
    if (!createHome_) {
        eng::Log::warn(kLogTag, "no home scene is registered; staying on the current scene");
        return nullptr;
    }
    eng::Scene* scene = createHome_();
    if (!scene) eng::Log::warn(kLogTag, "the home scene could not be created");
    return scene;
}

eng::Scene* SceneRegistry::createAttackScene(bool tutorial) {
    if (!createAttack_) return createStandInAttackScene(tutorial);
    eng::Scene* scene = createAttack_(tutorial);
    if (!scene) eng::Log::warn(kLogTag, "the attack scene could not be created");
    return scene;
}

bool SceneRegistry::cleanUpHomeLayer(eng::Layer* layer) {
    if (!layer || !cleanUpHome_) return false;
    return cleanUpHome_(layer);
}

bool SceneRegistry::cleanUpAttackLayer(eng::Layer* layer) {
    if (!layer) return false;
    if (!cleanUpAttack_) return cleanUpStandInAttackLayer(layer);
    return cleanUpAttack_(layer);
}

void SceneRegistry::reset() {
    createHome_ = nullptr;
    cleanUpHome_ = nullptr;
    createAttack_ = nullptr;
    cleanUpAttack_ = nullptr;
    createReplay_ = nullptr;
    standInTutorial_ = false;
}

eng::Scene* SceneRegistry::createStandInAttackScene(bool tutorial) {
    eng::Scene* scene = eng::Scene::create();
    eng::Layer* layer = eng::makeObject<AttackStandInLayer>();
    if (!scene || !layer) return nullptr;
    standInTutorial_ = tutorial;
    // A battle never pings: the home scene turns the ping on again.
    Comm::doPing = false;
    scene->addChild(layer, 0, kAttackLayerName);
    return scene;
}

bool SceneRegistry::isStandInAttackLayer(const eng::Layer* layer) {
    return dynamic_cast<const AttackStandInLayer*>(layer) != nullptr;
}

bool SceneRegistry::cleanUpStandInAttackLayer(eng::Layer* layer) {
    if (!isStandInAttackLayer(layer)) return false;
    // The core half of leaving a battle: the pages forget their widgets, the
    // bus is emptied and queued requests are dropped. The object lists live
    // above core; the battle code's own clean-up empties them.
    EventManager::Raise(EventManager::BeforeSceneChange);
    EventManager::clearAll();
    HHelper::ClearAll();
    Comm::cleanUp();
    return true;
}

bool SceneRegistry::standInTutorialMode() {
    return standInTutorial_;
}
