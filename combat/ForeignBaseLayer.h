#pragma once
// What the attack scene and the visit scene share: another player's base on
// the pannable map, behind the same loading screen, with the same HUD
// counters, listeners, framing and taps. Both scenes derive from it; neither
// derives from the other.
//
// Loading is counted in seven parts: 0..5 add 14 each and 6 adds 16, which
// makes exactly 100. The loading screen goes when the sum reaches 100; the
// map then zooms in, touches and the music start, and `onLoaded` runs.
//
// Another player's base is read-only: the world refuses drags (no building
// moves, no move request goes out) and taps only inspect.
//
// Leaving: `goHome` gives the action manager back to the scheduler (a scene
// that stepped it itself took it off), ends a tutorial, runs the scene's
// clean-up and switches to a new home. A set-up the server refused, a
// request that failed for good and maintenance never leave the player on a
// loading screen: the first shows an error box whose button leads home, the
// other two leave for the error scene, whose button builds a new home.
//
// Reply callbacks and listeners hold the layer weakly: a reply that comes
// after the scene is gone touches nothing. Main thread only; the loading sum
// is guarded by its mutex as the other scenes' are.

#include <rapidjson/document.h>

#include <mutex>
#include <string>
#include <vector>

#include "combat/VictimBase.h"
#include "core/PanZoomLayer.h"
#include "engine/InputListener.h"
#include "engine/Layer.h"
#include "engine/ProgressTimer.h"
#include "engine/Ref.h"

namespace eng {
class Scene;
class Sprite;
namespace ui {
class Button;
}
}  // namespace eng

class InfoLayer;
class MusicManager;
class SceneManager;

class ForeignBaseLayer : public PanZoomLayer {
public:
    static constexpr int kLoadingTotal = 100;
    static constexpr int kLoadingLayerZ = 100000;
    static constexpr int kMenuLayerZ = 3000;
    static constexpr int kHudLayerZ = 4000;
    static constexpr int kPopupLayerZ = 200000;
    static constexpr int kToastLayerZ = 300000;
    static constexpr float kTapSlop = 10;
    static constexpr const char* kInconsistencyText =
        "There is an inconsistency between server and client. Please restart the game to continue.";

    // The loading sum after a part (0..6; other numbers add nothing).
    static int loadingShare(int part);

    // ---- Life cycle ------------------------------------------------------------
    virtual void loadingPartFinished(int part);
    virtual void goHome();
    // The scene's tear-down before another scene is switched in.
    virtual void cleanUp() = 0;
    virtual void tick(float dt) = 0;
    virtual void setupHome() = 0;
    virtual void setupHome2(const rapidjson::Value& reply) = 0;

    // Builds the record into the world: the shared part of both set-ups.
    void buildBase(const VictimBaseRecord& record, const VictimBase::Options& options);
    // The set-up reply that could not be used: an error box whose button
    // leads home.
    void showSetupFailure(const std::string& why);

    // ---- Texture preloading ----------------------------------------------------
    // Queue the buildings' pictures (the present types' icons and first frames,
    // or every level's) and the shared ones; `loadTextures` then loads them.
    virtual void loadCurrentTextures();
    virtual void loadTextures();
    // Empties the queue into the texture cache, synchronously.
    virtual void _loadTextures();

    void onBackKeyClicked() override;
    void onKeyReleased(eng::KeyCode key) override;
    void onTouchesBegan(const std::vector<eng::Touch*>& touches) override;
    void onTouchesMoved(const std::vector<eng::Touch*>& touches) override;
    void onTouchesEnded(const std::vector<eng::Touch*>& touches) override;
    void onTouchesCancelled(const std::vector<eng::Touch*>& touches) override;
    // The tile under a screen point, each coordinate floored.
    eng::Vec2 screenToTile(eng::Vec2 screenPoint) const;
    // A tap the HUD did not take, at a tile (inspects the building there).
    virtual void onMapTap(eng::Vec2 tile, const std::vector<eng::Touch*>& touches);

    // ---- State -------------------------------------------------------------------
    SceneManager* world = nullptr;
    bool loaded = false;
    int loadingProgress = 0;
    int enemyId = 0;
    // The base this scene built; the scene owns it.
    BuiltBase built;
    MusicManager* music = nullptr;
    eng::RefPtr<eng::Layer> loadingLayer;
    eng::RefPtr<eng::ProgressTimer> loadingBar;
    // The set-up failed; its error box is shown.
    bool setupFailed = false;
    // This layer took the action manager off the scheduler.
    bool steppingActions = false;
    // Picture files waiting for _loadTextures, taken from the back.
    std::vector<std::string> pendingTextures;

protected:
    ForeignBaseLayer() = default;
    ~ForeignBaseLayer() override;
    // The engine scene this layer lives in (set before init).
    virtual eng::Scene* engineScene() const = 0;
    virtual std::mutex& loadingMutex() const = 0;
    // The shared part of init: layers, world, loading screen, HUD listeners,
    // framing and the key listener. False when the base layer fails.
    bool initForeignBase();
    // After the loading screen went.
    virtual void onLoaded() {}
    // Touches stay off until the base has loaded.
    void onEnter() override;
    // Gives the action manager back to the scheduler when this layer had it.
    void returnActionManager();
    // The common half of both clean-ups: the bus, the label map, the object
    // lists and the jobs; the units stop.
    void cleanUpLists();

    eng::RefPtr<eng::KeyListener> keyListener_;

private:
    void buildLoadingScreen();
    void listenToCounters();
    void finishLoading();

    bool touchMoved_ = false;
};
