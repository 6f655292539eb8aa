#pragma once
// Scene switching behind clouds. A master scene sits at the bottom of the
// engine's scene stack for the whole run and is never popped; the scene the
// player sees is always the one scene above it, so the stack holds exactly
// two scenes once the game has started. Two cloud pictures, kept on one
// layer that travels from scene to scene, close over the screen, the shown
// scene is swapped for the next while they cover it, and they open again.
//
//   SetDefaultMasterScene(s)  once: s becomes the master, clouds closed on it
//   Start(first)              the clouds open on the first real scene
//   Switch(next)              2.0 s closing, the swap (Test), 2.0 s opening
//
// The callers run the leaving scene's clean-up before they call Switch.
// Engine thread only.

#include "engine/Layer.h"
#include "engine/Node.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"

class SceneLoader : public eng::Node {
public:
    static constexpr const char* kCloudPicture = "transition/cloud.png";
    static constexpr float kCloudScale = 1.2f;
    // Above everything the first scene shows.
    static constexpr int kCloudLayerZ = 9999999;
    // How far past the screen edge an open cloud rests.
    static constexpr float kOpenMargin = 100;
    // The clouds' moves run under this tag, so a new move replaces one still
    // under way instead of fighting it; the swap timer runs under its own.
    static constexpr int kCloudMoveTag = 4101;
    static constexpr int kSwapTimerTag = 4102;

    // Created on first use; the loader keeps the one reference to it.
    static SceneLoader* getInstance();
    // Drops the instance and everything the loader holds (application exit,
    // tests). The next getInstance starts from the empty state.
    static void releaseInstance();

    // Installs the master scene, once: a second call or none does nothing.
    static void SetDefaultMasterScene(eng::Scene* scene);
    // Shows the first real scene; only while the master is still current.
    void Start(eng::Scene* scene);
    // Changes to another scene behind the clouds; only after Start. A Switch
    // given while the clouds are still closing retargets that switch: the
    // later scene wins and one swap happens.
    void Switch(eng::Scene* scene);
    // The swap under full cover; the switch's timer calls it.
    void Test(eng::Scene* scene);

    // ---- State, for the scenes and tests ----------------------------------
    static eng::Scene* masterScene() { return _loadingScene.get(); }
    static eng::Scene* currentScene() { return _currentScene; }
    // The scene a running close will swap in, or none.
    static eng::Scene* pendingScene() { return _pendingScene.get(); }
    static bool isSwitching() { return static_cast<bool>(_pendingScene); }
    static eng::Layer* cloudLayer() { return _cloudLayer.get(); }
    static eng::Sprite* cloudTop() { return _cloudTop; }
    static eng::Sprite* cloudDown() { return _cloudDown; }
    static float transitionTime() { return _transitionTime; }
    // Where a cloud rests when the clouds cover the screen.
    static eng::Vec2 closedPosition(const eng::Sprite* cloud);

private:
    bool ready() const;
    // The cloud layer leaves the scene it is on and joins `to` at z.
    static void moveCloudLayer(eng::Node* to, int z);
    void openClouds();
    void closeClouds();

    static inline eng::RefPtr<SceneLoader> instance_;
    static inline eng::RefPtr<eng::Scene> _loadingScene;
    // Held by the engine's scene stack, never by the loader.
    static inline eng::Scene* _currentScene = nullptr;
    static inline eng::RefPtr<eng::Scene> _pendingScene;
    static inline eng::RefPtr<eng::Layer> _cloudLayer;
    // Children of the cloud layer, which owns them.
    static inline eng::Sprite* _cloudTop = nullptr;
    static inline eng::Sprite* _cloudDown = nullptr;
    static inline float _transitionTime = 2.0f;
};
