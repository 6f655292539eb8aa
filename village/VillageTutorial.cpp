// The entry of the home tutorial chain. A new player starts it when the name
// dialog accepts a name; until the world's tutorial services and the HUD
// buttons that the chain points at exist, starting it records the mode and
// the step name, which the attack button and the build shop read.

#include "engine/Log.h"
#include "village/VillageScene.h"

void VillageScene::SetupTutorialMode(bool mode, const std::string& state) {
    tutorialMode = mode;
    tutorialState = state;
    eng::Log::info("tutorial", std::string(mode ? "on" : "off") + " at \"" + state + "\"");
}
