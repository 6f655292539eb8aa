#pragma once
// The full-screen error: a scene holding one message box. Pressing OK takes
// the box away, and its leaving starts the retry: the layer the player came
// from is cleaned up (when one was given) and a new home village scene is
// switched in behind the clouds.
//
//   SceneLoader::getInstance()->Switch(ErrorScene::createScene(text, nullptr));
//
// The home and attack scenes are found through SceneRegistry. Main thread
// only.

#include <string>

#include "engine/Layer.h"
#include "engine/Ref.h"

namespace eng {
class Node;
class Scene;
}  // namespace eng

class ErrorLayer;

class ErrorScene : public eng::Layer {
public:
    // The text the next error scene shows.
    static inline std::string message;

    // Stores the text in `message` and makes a scene holding a new error
    // layer that keeps `previous` (may be none) for the retry.
    static eng::Scene* createScene(const std::string& text, eng::Layer* previous);
    static ErrorScene* create(eng::Layer* previous);
    // The base class's own init stays callable beside this one.
    using eng::Layer::init;
    bool init(eng::Layer* previous);

    // What OK leads to, once: the previous layer's clean-up (home first, else
    // attack), then a new home scene through the scene loader.
    void retry();
    // Ends the engine. No button of the box is wired to it.
    void menuCloseCallback(eng::Node* sender);

    ErrorLayer* getErrorBox() const { return box_.get(); }
    eng::Layer* getPrevious() const { return previous_.get(); }
    bool hasRetried() const { return retried_; }

private:
    void onErrorBoxLeft();

    eng::WeakRef<ErrorLayer> box_;
    eng::RefPtr<eng::Layer> previous_;
    bool retried_ = false;
};
