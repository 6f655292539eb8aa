/*
 * Finds the home, the error layer and the popup windows of the running game, then taps, builds and
 * compares on behalf of the session's steps. Lookups start at scenesNow, which keeps its last
 * answer for the current pair of scenes; openWindows walks on from the home to its popup layer.
 * The tapping helpers do not block: they answer false until the box has stood open long enough, so
 * a caller repeats the call and keeps the time of first sight in its own variable.
 * baseDisagreement reads the game's managers and the server's account side by side.
 */
#include "app/SessionWords.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <mutex>
#include <tuple>

#include "base/Building.h"
#include "base/BuildingFactory.h"
#include "base/FundManager.h"
#include "base/GemManager.h"
#include "base/Job.h"
#include "base/JobManager.h"
#include "base/OilManager.h"
#include "base/StructureManager.h"
#include "core/Comm.h"
#include "core/ErrorLayer.h"
#include "core/ErrorScene.h"
#include "core/ModalLayer.h"
#include "core/PanZoomLayer.h"
#include "core/SceneHelper.h"
#include "core/SceneLoader.h"
#include "core/SceneManager.h"
#include "devserver/BaseRoutes.h"
#include "engine/InputDispatcher.h"
#include "engine/Json.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Scene.h"
#include "engine/ui/UiInjection.h"
#include "village/VillageScene.h"

namespace app {
namespace {

// Windows grow open before their buttons take touches.
constexpr double kWindowOpenSeconds = 2;

// The question box's accept button: the last item of its menu (the cancel
// button comes first).
eng::MenuItem* acceptButtonOf(ModalLayer* window) {
    // The first menu that has items decides: if its last child is no MenuItem the answer is null,
    // and later menus are not tried.
    if (!window) return nullptr;
    for (eng::Node* child : window->children()) {
        auto* menu = dynamic_cast<eng::Menu*>(child);
        if (!menu || menu->children().empty()) continue;
        return dynamic_cast<eng::MenuItem*>(menu->children().back());
    }
    return nullptr;
}

// One building as both sides can describe it, for comparing.
using BuildingRecord = std::tuple<int, std::string, int, int, int>;  // id, type, level, x, y

std::string describe(const BuildingRecord& b) {
    return std::get<1>(b) + " #" + std::to_string(std::get<0>(b)) + " level " +
           std::to_string(std::get<2>(b)) + " at " + std::to_string(std::get<3>(b)) + "," +
           std::to_string(std::get<4>(b));
}

}  // namespace

// Looks at direct children only, so a home nested deeper in the scene is not found.
VillageScene* homeOf(eng::Scene* scene) {
    if (!scene) return nullptr;
    for (eng::Node* child : scene->children())
        if (auto* home = dynamic_cast<VillageScene*>(child)) return home;
    return nullptr;
}

namespace {

// Which layer a scene is shows only by walking its children with casts, and
// the watchdogs ask every frame; the answer changes only with the scenes, so
// it is kept for the pair of scenes it was found in. Weak handles: a new
// scene made where a freed one lived reads as new.
struct SceneLookup {
    // Tells an unfilled lookup from one made while both scenes were null; without it the empty
    // handles would match two null scenes at the very first call.
    bool valid = false;
    eng::WeakRef<eng::Scene> current;
    eng::WeakRef<eng::Scene> pending;
    eng::WeakRef<VillageScene> home;
    eng::WeakRef<ErrorScene> error;
};

ErrorScene* errorOf(eng::Scene* scene) {
    if (!scene) return nullptr;
    for (eng::Node* child : scene->children())
        if (auto* error = dynamic_cast<ErrorScene*>(child)) return error;
    return nullptr;
}

// Compares the two scene pointers with the kept handles and searches again only when one differs.
// The handles are replaced before the search, so the next call with the same pair returns at once.
// The reference points to the one static record, whose contents change with a later call.
const SceneLookup& scenesNow() {
    static SceneLookup lookup;
    eng::Scene* current = SceneLoader::currentScene();
    eng::Scene* pending = SceneLoader::pendingScene();
    if (lookup.valid && lookup.current.get() == current && lookup.pending.get() == pending) return lookup;
    lookup.valid = true;
    lookup.current = current;
    lookup.pending = pending;
    // For the home the incoming scene wins over the shown one, so during a switch between two
    // homes callers get the new one. The error layer below is looked up the other way round, shown
    // scene first.
    VillageScene* home = homeOf(pending);
    lookup.home = home ? home : homeOf(current);
    ErrorScene* error = errorOf(current);
    lookup.error = error ? error : errorOf(pending);
    return lookup;
}

}  // namespace

VillageScene* currentHome() {
    return scenesNow().home.get();
}

ErrorScene* shownErrorScene() {
    return scenesNow().error.get();
}

std::vector<ModalLayer*> openWindows(VillageScene* home) {
    std::vector<ModalLayer*> windows;
    if (!home || !home->sceneManager || !home->sceneManager->getPopupLayer()) return windows;
    for (eng::Node* child : home->sceneManager->getPopupLayer()->children())
        // A page that keeps its window hidden between openings is not open.
        if (auto* window = dynamic_cast<ModalLayer*>(child); window && window->isVisible())
            windows.push_back(window);
    return windows;
}

// currentHome also finds a home in a scene still coming in, so the switching check is what holds
// this back until the change of scenes is over.
bool homeReady(Runner& r) {
    return r.homesReady() > 0 && currentHome() && !SceneLoader::isSwitching();
}

// Meant to be called repeatedly with the same state. The first call that sees a window stores the
// time, say 10.0, and calls before 12.0 answer false. A failed tap leaves acceptTapped unset, so
// the next call tries again; after a successful one every further call answers true without
// tapping.
bool acceptQuestion(Runner& r, QuestionState& question) {
    if (question.acceptTapped) return true;
    std::vector<ModalLayer*> windows = openWindows(currentHome());
    if (windows.empty()) return false;
    if (question.windowSeenAt < 0) question.windowSeenAt = r.simulatedSeconds();
    if (r.simulatedSeconds() - question.windowSeenAt < kWindowOpenSeconds) return false;
    if (!eng::ui::tapMenuItem(acceptButtonOf(windows.back()))) return false;
    question.acceptTapped = true;
    r.note("accepted the gem price");
    return true;
}

ModalLayer* topWindow() {
    const std::vector<ModalLayer*> windows = openWindows(currentHome());
    return windows.empty() ? nullptr : windows.back();
}

// Unlike acceptQuestion this answers true once per tap and keeps no memory of it, so one variable
// can serve several boxes in turn. The window's close menu is skipped, and a menu with any other
// count than two is not taken for a question.
bool acceptTopQuestion(Runner& r, double& seenAt) {
    ModalLayer* box = topWindow();
    if (!box) return false;
    if (seenAt < 0) seenAt = r.simulatedSeconds();
    if (r.simulatedSeconds() - seenAt < kWindowOpenSeconds) return false;
    for (eng::Node* child : box->children()) {
        auto* menu = dynamic_cast<eng::Menu*>(child);
        if (!menu || menu == box->getCloseMenu() || menu->children().size() != 2) continue;
        if (!eng::ui::tapMenuItem(dynamic_cast<eng::MenuItem*>(menu->children()[1]))) return false;
        seenAt = -1;
        return true;
    }
    return false;
}

// The state is cleared even when there is no building, so an earlier answer cannot pass for this
// one. The gem count is read before the request so that the note shows the balance it started
// from.
void askGemFinish(Runner& r, QuestionState& question, Building* building) {
    question = QuestionState{};
    if (!building) return;
    const int gems = GemManager::gems;
    JobManager::finishJobUsingGem(building, false);
    r.note("asked to finish the job with gems (" + std::to_string(gems) + " gems)");
}

// A missing building answers false, so a wait on a building that could not be placed does not
// count as finished.
bool jobOver(Building* building) {
    return building && !JobManager::isRunning(building->job);
}

Building* placeAndBuild(Runner& r, const std::string& type, int tileX, int tileY) {
    VillageScene* home = currentHome();
    if (!home || !home->sceneManager) return nullptr;
    rapidjson::Document record;
    // The type goes into the JSON text unescaped, so it must hold no quotes or backslashes. The id
    // of -1 keeps the new building out of baseDisagreement for as long as it has it.
    eng::parseJson(record, "{\"type\": \"" + type + "\", \"id\": -1, \"level\": 0, \"loc_x\": " +
                               std::to_string(tileX) + ", \"loc_y\": " + std::to_string(tileY) + "}");
    Building* building = BuildingFactory::newBuilding(home->sceneManager, record);
    if (!building) return nullptr;
    // The scene owns its buildings; the factory's reference goes.
    home->ownBuildings.emplace_back(building);
    // Release comes after the scene's list has taken the building; the other way round the last
    // reference could go while the pointer is still needed.
    building->release();
    building->attach();
    home->sceneManager->buildings.push_back(building);
    const int oil = OilManager::oil;
    // A refused build is only noted: the building stays in the scene and is still returned, so a
    // non-null answer does not mean that a job started.
    const bool started = StructureManager::buildStructure(building);
    r.note("build of a " + type + " " + (started ? "started" : "refused") + " at tile " +
           std::to_string(tileX) + "," + std::to_string(tileY) + ", oil " + std::to_string(oil) + " -> " +
           std::to_string(OilManager::oil));
    return building;
}

// The inner block gives up the first mutex before the second is taken, so the two are not held
// together. The answer is a snapshot that another thread can outdate at once.
bool linkIdle() {
    {
        std::lock_guard<std::mutex> lock(Comm::inUseMutex);
        if (Comm::inUse) return false;
    }
    std::lock_guard<std::mutex> lock(Comm::requestQueueMutex);
    return Comm::requestQueue.empty();
}

// The opening time starts counting only after the scene switch is over. The tap does not reset
// seenAt, so a caller waiting for another error box has to set it back to -1 first.
bool tapErrorOk(Runner& r, double& seenAt) {
    ErrorScene* error = shownErrorScene();
    if (!error || SceneLoader::isSwitching() || !error->getErrorBox()) return false;
    if (seenAt < 0) seenAt = r.simulatedSeconds();
    if (r.simulatedSeconds() - seenAt < kWindowOpenSeconds) return false;
    if (!eng::ui::tapMenuItem(error->getErrorBox()->getOkButton())) return false;
    r.note("pressed OK on the error box: \"" + ErrorScene::message + "\"");
    return true;
}

std::string baseDisagreement(Runner& r) {
    VillageScene* home = currentHome();
    if (!home || !home->sceneManager) return "no home";
    std::vector<BuildingRecord> local;
    for (IGameObj* obj : home->sceneManager->buildings.objects()) {
        auto* b = dynamic_cast<Building*>(obj);
        if (!b || b->getId() <= 0) continue;
        const eng::Vec2 at = b->getLocation();
        // Both sides cut coordinates to whole numbers, so 12.0 and 12.9 compare as the same tile.
        local.emplace_back(b->getId(), b->type, b->level, static_cast<int>(at.x), static_cast<int>(at.y));
    }
    std::vector<BuildingRecord> remote;
    int money = 0, oil = 0, gems = 0;
    {
        // The server's state is locked just while its values are copied; sorting and comparing
        // work on the copies.
        auto state = r.server().lockState();
        devserver::BaseBook& book = state.get<devserver::BaseBook>();
        if (!book.hasAccount(Comm::username)) return "the server has no base for \"" + Comm::username + "\"";
        const devserver::BaseAccount& account = book.account(Comm::username);
        money = account.money;
        oil = account.oil;
        gems = account.gems;
        for (const devserver::BaseBuilding& b : account.buildings)
            remote.emplace_back(b.id, b.type, b.level, static_cast<int>(b.x), static_cast<int>(b.y));
    }
    // The two lists may come in different orders. Tuples sort by id first, so after this equal
    // bases give equal vectors.
    std::sort(local.begin(), local.end());
    std::sort(remote.begin(), remote.end());
    std::string out;
    // Adds one part per differing value, joined by "; ". With oil 500 in the game and 450 in the
    // account it adds "oil 500 here, 450 on the server"; equal values add nothing, which leaves
    // the result empty on full agreement.
    auto differs = [&out](const char* what, int game, int server) {
        if (game == server) return;
        out += std::string(out.empty() ? "" : "; ") + what + " " + std::to_string(game) + " here, " +
               std::to_string(server) + " on the server";
    };
    differs("money", FundManager::funds, money);
    differs("oil", OilManager::oil, oil);
    differs("gems", GemManager::gems, gems);
    if (local != remote) {
        out += std::string(out.empty() ? "" : "; ") + "buildings here:";
        for (const auto& b : local) out += " [" + describe(b) + "]";
        out += ", on the server:";
        for (const auto& b : remote) out += " [" + describe(b) + "]";
    }
    return out;
}

std::string tileText(eng::Vec2 tile) {
    return std::to_string(static_cast<int>(tile.x)) + "," + std::to_string(static_cast<int>(tile.y));
}

bool freeTileFor(SceneManager* world, Building* building, eng::Vec2& tile) {
    // Tries 26,26, then 27,26 and so on to 37,37, at most 144 tiles. On failure the caller's tile
    // keeps its old value.
    for (int y = 26; y < 38; ++y)
        for (int x = 26; x < 38; ++x)
            if (!world->doesFootprintCollide(building,
                                             eng::Vec2(static_cast<float>(x), static_cast<float>(y)))) {
                tile = eng::Vec2(static_cast<float>(x), static_cast<float>(y));
                return true;
            }
    return false;
}

eng::Vec2 screenPointOfTile(PanZoomLayer* map, eng::Vec2 tile) {
    // Half a tile is added before the projection, so tile 26 is taken at 26.5 edges. The map's
    // scale is applied before its offset: an iso x of 40 at scale 2 on a map at 100 lands at 180.
    const eng::Vec2 iso = SceneHelper::twoDToIso(
        eng::Vec2((tile.x + 0.5f) * SceneHelper::kTileEdge, (tile.y + 0.5f) * SceneHelper::kTileEdge));
    return eng::Vec2(map->positionX() + iso.x * map->scale(), map->positionY() + iso.y * map->scale());
}

void tapTile(PanZoomLayer* map, eng::Vec2 tile) {
    eng::InputDispatcher::instance().tap(3, screenPointOfTile(map, tile));
}

}  // namespace app
