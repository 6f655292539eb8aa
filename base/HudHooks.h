#pragma once
// Connects the HUD counters of a world (core) to the player's record and the
// resource managers (this folder): the level and respect the counters compute
// become UserManager::Level and Respect, which the building rules test, and a
// tap on the money or oil icon tells the managers' storage totals. Every
// scene that builds a HUD installs them when it wires its counters.

#include <functional>

class SceneManager;

class HudHooks {
public:
    // Sets SceneManager::onHudLevelComputed, onHudRespectComputed,
    // fundTotalStorage and oilTotalStorage. Calling it again changes nothing.
    static void install();
    // Empties the four hooks (tests, and a process that tears the game down).
    static void uninstall();
    // The listeners every scene with a HUD wires: oil, funds, level, gems
    // and respect update the counters of the world `world` answers, error
    // texts show as its toasts, and a finished job's bar leaves the map. The
    // world is asked again on every event (the scene may be gone: none).
    static void listenToCounters(std::function<SceneManager*()> world);
};
