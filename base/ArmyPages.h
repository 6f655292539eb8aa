#pragma once
// Puts the army's pages into the slots the buildings and the home's HUD open
// them through: the office's hire page, the weaponry's page, the hospital's
// healing page and the unit management page. The home scene's registration
// calls it once; a second call changes nothing.

#include <functional>

class SceneManager;

class ArmyPages {
public:
    static void install();
    // The unit management page, for the home's HUD slot.
    static void showUnitManager(SceneManager* world);
};
