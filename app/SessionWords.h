#pragma once
// The small vocabulary the session's flows share: where the home and its
// windows are, "tap this, wait for that", and whether the game and the
// stand-in server agree on the player's base.

#include <cstdint>
#include <string>
#include <vector>

#include "app/Runner.h"
#include "core/SceneLoader.h"
#include "engine/Scene.h"
#include "engine/Types.h"

class Building;
class SceneManager;
class ErrorScene;
class ModalLayer;
class PanZoomLayer;
class VillageScene;

namespace eng {
class Scene;
class MenuItem;
}  // namespace eng

namespace app {

VillageScene* homeOf(eng::Scene* scene);

// The middle of a tile as a point of the screen (the map's own transform).
eng::Vec2 screenPointOfTile(PanZoomLayer* map, eng::Vec2 tile);
// One finger's tap on the tile.
void tapTile(PanZoomLayer* map, eng::Vec2 tile);

// The scene's layer named "mainLayer" of the kind, shown or coming.
template <class Layer>
Layer* shownLayer() {
    for (eng::Scene* scene : {SceneLoader::pendingScene(), SceneLoader::currentScene()}) {
        if (!scene) continue;
        if (auto* layer = dynamic_cast<Layer*>(scene->childByName("mainLayer"))) return layer;
    }
    return nullptr;
}
// The home the player sees, or the one a running switch brings in.
VillageScene* currentHome();
ErrorScene* shownErrorScene();
// The windows shown on the home's popup layer, oldest first.
std::vector<ModalLayer*> openWindows(VillageScene* home);
// A home has finished loading since the last reset of the runner's count.
bool homeReady(Runner& r);

// A question box (the gem price of a job) answered with its accept button
// once it has opened.
struct QuestionState {
    double windowSeenAt = -1;
    bool acceptTapped = false;
};
bool acceptQuestion(Runner& r, QuestionState& question);
// The shown window on top of the home's popup layer, if any.
ModalLayer* topWindow();
// Taps the accept button of the question box on top (a window whose menu
// holds two buttons) once it has settled; `seenAt` starts at -1 and is set
// back to it by the tap.
bool acceptTopQuestion(Runner& r, double& seenAt);

// Asks to finish the building's job with gems; the question box follows.
void askGemFinish(Runner& r, QuestionState& question, Building* building);
// The building has no running job.
bool jobOver(Building* building);

// Places a building of that type on the home at the tile, as the build shop
// does, and asks the server to build it; answers it, or none.
Building* placeAndBuild(Runner& r, const std::string& type, int tileX, int tileY);

// "x,y" of a tile.
std::string tileText(eng::Vec2 tile);
// The first tile of the map's far corner (26..37 both ways, row by row) where
// the building's footprint touches nothing; false when there is none.
bool freeTileFor(SceneManager* world, Building* building, eng::Vec2& tile);
// No request is queued or in flight on the server link.
bool linkIdle();

// The error box's OK, tapped once the box has opened; answers whether it was.
bool tapErrorOk(Runner& r, double& seenAt);

// "" when the game's money, oil, gems and buildings equal the server's
// account of the player, else what differs.
std::string baseDisagreement(Runner& r);

}  // namespace app
