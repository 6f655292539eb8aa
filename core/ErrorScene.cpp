#include "core/ErrorScene.h"

#include "core/ErrorLayer.h"
#include "core/SceneLoader.h"
#include "core/SceneRegistry.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scene.h"

namespace {
constexpr const char* kLogTag = "error scene";
}

eng::Scene* ErrorScene::createScene(const std::string& text, eng::Layer* previous) {
    message = text;
    eng::Scene* scene = eng::Scene::create();
    ErrorScene* layer = create(previous);
    if (!scene || !layer) return nullptr;
    scene->addChild(layer);
    return scene;
}

ErrorScene* ErrorScene::create(eng::Layer* previous) {
    return eng::makeObject<ErrorScene>(previous);
}

bool ErrorScene::init(eng::Layer* previous) {
    if (!eng::Layer::init()) return false;
    previous_ = previous;
    ErrorLayer* box = ErrorLayer::create();
    if (!box) {
        eng::Log::error(kLogTag, "the error box could not be built");
        return false;
    }
    addChild(box);
    box->setText(message);
    box_ = box;
    eng::WeakRef<ErrorScene> self(this);
    box->setExitCallback([self] {
        if (ErrorScene* scene = self.get()) scene->onErrorBoxLeft();
    });
    return true;
}

void ErrorScene::onErrorBoxLeft() {
    // The box also leaves the stage when this whole scene is popped (the
    // next switch, the end of the run); only the box going while its scene
    // is still the one shown is the player's OK.
    if (retried_ || !parent() || eng::Director::instance().runningScene() != parent()) return;
    retry();
}

void ErrorScene::retry() {
    if (retried_) return;
    retried_ = true;
    if (previous_) {
        eng::RefPtr<eng::Layer> previous = std::move(previous_);
        if (!SceneRegistry::cleanUpHomeLayer(previous.get()))
            SceneRegistry::cleanUpAttackLayer(previous.get());
    }
    if (eng::Scene* home = SceneRegistry::createHomeScene()) SceneLoader::getInstance()->Switch(home);
}

void ErrorScene::menuCloseCallback(eng::Node* sender) {
    eng::Director::instance().end();
}
