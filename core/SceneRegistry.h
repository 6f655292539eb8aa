#pragma once
// Where the scenes of the higher folders meet the start-up code. The home
// village scene and the attack scene live above core, so core cannot name
// them: each registers how it is created and how a layer of its kind is
// cleaned up, once, when the program starts (before the application object
// is launched). Start-up creates the first scene through the home slot and
// the error scene's retry uses both clean-up slots.
//
// Nothing registered is a state the program can be in (the headless runner
// before the home scene exists, tests): the home slot then answers no scene,
// with a log line, and the caller stays where it is. The attack slot is
// filled from the start by a small stand-in until the battle code registers
// its own: an empty scene whose layer is named "mainLayer", and the core half
// of the attack scene's tear-down. Main thread only.

#include <functional>

namespace eng {
class Layer;
class Scene;
}  // namespace eng

class SceneRegistry {
public:
    using CreateHomeScene = std::function<eng::Scene*()>;
    using CreateAttackScene = std::function<eng::Scene*(bool tutorial)>;
    // The replay of a stored battle: the log id and the replay type (0 an
    // attack or defence log, 1 a challenge, 2 a war, 3 a duel).
    using CreateReplayScene = std::function<eng::Scene*(int logId, int replayType)>;
    // Answers false, and does nothing, when the layer is not of its kind;
    // otherwise runs the layer's clean-up and answers true.
    using CleanUpLayer = std::function<bool(eng::Layer* layer)>;

    // A later registration replaces the earlier one. An empty function
    // empties the slot (the attack slot goes back to the stand-in).
    static void registerHomeScene(CreateHomeScene create, CleanUpLayer cleanUp);
    static void registerAttackScene(CreateAttackScene create, CleanUpLayer cleanUp);
    static void registerReplayScene(CreateReplayScene create);

    static bool hasHomeScene();
    // A new home village scene, or none (logged) when nothing is registered
    // or the registered function made none.
    static eng::Scene* createHomeScene();
    // A new attack scene; the stand-in when the battle code registered none.
    static eng::Scene* createAttackScene(bool tutorial);
    static bool hasReplayScene();
    // A new replay scene, or none (logged) while the battle code has
    // registered none: the caller then stays where it is.
    static eng::Scene* createReplayScene(int logId, int replayType);
    static bool cleanUpHomeLayer(eng::Layer* layer);
    static bool cleanUpAttackLayer(eng::Layer* layer);

    // Back to nothing registered (tests).
    static void reset();

    // ---- The attack-scene stand-in ----------------------------------------
    static eng::Scene* createStandInAttackScene(bool tutorial);
    static bool cleanUpStandInAttackLayer(eng::Layer* layer);
    // Whether the layer is the stand-in's "mainLayer".
    static bool isStandInAttackLayer(const eng::Layer* layer);
    // The last tutorial flag the stand-in was created with.
    static bool standInTutorialMode();

private:
    static inline CreateHomeScene createHome_;
    static inline CleanUpLayer cleanUpHome_;
    static inline CreateAttackScene createAttack_;
    static inline CleanUpLayer cleanUpAttack_;
    static inline CreateReplayScene createReplay_;
    static inline bool standInTutorial_ = false;
};
