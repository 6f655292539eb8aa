#pragma once
// Another player's base shown without fighting: the player pans, zooms,
// inspects buildings (read-only menus, no drags, no move requests) and goes
// home. The same loading screen, framing, buildings, roads, path map,
// bridges and townsfolk as the raid, from "setupHomeForVisit"; no soldiers,
// spells, energy, timer, result or replay record, and nothing on the base
// acts (every building keeps its under-construction flag). The ping is off
// while it shows. The visit steps with the frame time: nothing in it decides
// anything a replay must repeat.

#include <rapidjson/document.h>

#include <mutex>

#include "combat/ForeignBaseLayer.h"
#include "engine/Ref.h"

namespace eng {
class Scene;
namespace ui {
class Button;
}
}  // namespace eng

class VisitScene : public ForeignBaseLayer {
public:
    static constexpr const char* kLayerName = "mainLayer";
    static constexpr const char* kSetupRequest = "ns=UserManager&m=setupHomeForVisit&id=";

    static inline int sMapUserId = 0;
    static inline eng::WeakRef<eng::Scene> scene;
    static inline std::mutex loadingMutex_;

    static eng::Scene* createScene(int userId);
    static VisitScene* create();
    bool init() override;
    // Fills the home's visit slot (start-up, through ScoutScene::registerScene).
    static void registerScene();
    static void resetStatics();

    virtual void initHome();
    void setupHome() override;
    void setupHome2(const rapidjson::Value& reply) override;
    void tick(float dt) override;
    // No BeforeSceneChange and the request queue stays, as the visit leaves
    // it.
    void cleanUp() override;
    void update(double dt) override;

    eng::ui::Button* homeButton = nullptr;

protected:
    eng::Scene* engineScene() const override { return scene.get(); }
    std::mutex& loadingMutex() const override { return loadingMutex_; }
    void onLoaded() override;
};
