#include "core/SceneLoader.h"

#include "engine/ActionsComposite.h"
#include "engine/ActionsInstant.h"
#include "engine/ActionsInterval.h"
#include "engine/Director.h"
#include "engine/Easing.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"

namespace {

constexpr const char* kLogTag = "scene loader";

eng::Sprite* makeCloud() {
    eng::Sprite* cloud = eng::Sprite::create(SceneLoader::kCloudPicture);
    if (cloud) return cloud;
    // Without its picture a cloud covers nothing, but the switches it paces
    // must still happen: an empty sprite keeps the timing and the swap.
    eng::Log::warn(kLogTag, std::string("cloud picture \"") + SceneLoader::kCloudPicture +
                                "\" is missing; switching without clouds");
    return eng::Sprite::create();
}

void moveCloud(eng::Sprite* cloud, eng::Vec2 to, float seconds) {
    cloud->stopAllActionsByTag(SceneLoader::kCloudMoveTag);
    cloud->runAction(eng::EaseCircleOut::create(eng::MoveTo::create(seconds, to)),
                     SceneLoader::kCloudMoveTag);
}

}  // namespace

SceneLoader* SceneLoader::getInstance() {
    if (!instance_) instance_ = eng::makeObject<SceneLoader>();
    return instance_.get();
}

void SceneLoader::releaseInstance() {
    // A swap timer left running would call back into a loader that is gone.
    if (_cloudLayer) _cloudLayer->stopAllActions();
    if (_cloudTop) _cloudTop->stopAllActions();
    if (_cloudDown) _cloudDown->stopAllActions();
    _pendingScene.reset();
    _cloudTop = nullptr;
    _cloudDown = nullptr;
    _cloudLayer.reset();
    _currentScene = nullptr;
    _loadingScene.reset();
    instance_.reset();
}

eng::Vec2 SceneLoader::closedPosition(const eng::Sprite* cloud) {
    // Both clouds rest on the same point, the top one turned half a turn, so
    // together they cover the whole screen at their scale.
    eng::Size size = cloud->contentSize();
    return {size.width * 0.5f, size.height * 0.5f};
}

void SceneLoader::SetDefaultMasterScene(eng::Scene* scene) {
    if (_loadingScene) return;
    if (!scene) {
        eng::Log::warn(kLogTag, "no master scene given");
        return;
    }
    _loadingScene = scene;
    _currentScene = scene;
    _cloudLayer = eng::Layer::create();
    _cloudTop = makeCloud();
    _cloudDown = makeCloud();
    _cloudTop->setScale(kCloudScale);
    _cloudDown->setScale(kCloudScale);
    _cloudTop->setRotation(180);
    _cloudTop->setPosition(closedPosition(_cloudTop));
    _cloudDown->setPosition(closedPosition(_cloudDown));
    _cloudLayer->addChild(_cloudTop);
    _cloudLayer->addChild(_cloudDown);
    scene->addChild(_cloudLayer.get());
    eng::Director::instance().pushScene(scene);
}

bool SceneLoader::ready() const {
    return _loadingScene && _cloudLayer && _cloudTop && _cloudDown;
}

void SceneLoader::moveCloudLayer(eng::Node* to, int z) {
    eng::Layer* layer = _cloudLayer.get();
    if (eng::Node* from = layer->parent()) from->removeChild(layer, true);
    to->addChild(layer, z);
}

void SceneLoader::openClouds() {
    float windowHeight = eng::Director::instance().windowSize().height;
    float topHalf = _cloudTop->contentSize().height * 0.5f;
    float downHalf = _cloudDown->contentSize().height * 0.5f;
    moveCloud(_cloudTop, {_cloudTop->positionX(), windowHeight + topHalf + kOpenMargin}, _transitionTime);
    moveCloud(_cloudDown, {_cloudDown->positionX(), -(downHalf + kOpenMargin)}, _transitionTime);
}

void SceneLoader::closeClouds() {
    moveCloud(_cloudTop, closedPosition(_cloudTop), _transitionTime);
    moveCloud(_cloudDown, closedPosition(_cloudDown), _transitionTime);
}

void SceneLoader::Start(eng::Scene* scene) {
    if (!ready()) {
        eng::Log::warn(kLogTag, "Start before the master scene is installed; nothing shown");
        return;
    }
    if (!scene) {
        eng::Log::warn(kLogTag, "Start without a scene");
        return;
    }
    if (_currentScene != _loadingScene.get()) {
        eng::Log::warn(kLogTag, "this might be confusing!");
        return;
    }
    _currentScene = scene;
    moveCloudLayer(scene, kCloudLayerZ);
    eng::Director::instance().pushScene(scene);
    openClouds();
}

void SceneLoader::Switch(eng::Scene* scene) {
    if (!ready()) {
        eng::Log::warn(kLogTag, "Switch before the master scene is installed; nothing changes");
        return;
    }
    if (!scene) {
        eng::Log::warn(kLogTag, "Switch without a scene");
        return;
    }
    if (_currentScene == _loadingScene.get()) {
        eng::Log::warn(kLogTag, "it might be confusing!");
        return;
    }
    if (scene == _currentScene) {
        eng::Log::warn(kLogTag, "Switch to the scene already shown; nothing changes");
        return;
    }
    if (_pendingScene) {
        // The clouds are closing already and one swap is due under them: the
        // later target takes its place, so the stack never loses a second
        // scene and the earlier target is never shown.
        eng::Log::info(kLogTag, "a switch is under way; the later scene replaces its target");
        _pendingScene = scene;
        return;
    }
    _pendingScene = scene;
    closeClouds();
    // The swap reads the target when it fires, so a retarget is honoured.
    eng::Action* swap =
        eng::Sequence::create({eng::Delay::create(_transitionTime),
                               eng::Call::create([] { getInstance()->Test(pendingScene()); })});
    _cloudLayer->runAction(swap, kSwapTimerTag);
}

void SceneLoader::Test(eng::Scene* scene) {
    if (!ready() || !scene) return;
    eng::RefPtr<eng::Scene> keep(scene);
    eng::Director& director = eng::Director::instance();
    // Parked on the master while the stack changes, so the old scene's
    // clean-up on popping cannot take the clouds' moves with it.
    moveCloudLayer(_loadingScene.get(), 0);
    // The master is never popped, even if something took the old scene off.
    if (director.runningScene() != _loadingScene.get()) director.popScene();
    director.pushScene(scene);
    moveCloudLayer(scene, 0);
    openClouds();
    _pendingScene.reset();
    _currentScene = scene;
}
