// The home tutorial chain of a new player: the build shop, a turret, its
// construction finished, the unit management page, then the attack button.
// Each step shows its message and arrow and listens to the event the game
// raises once the player has done what the step asked; that event runs the
// next step.
//
// Every listener of the chain carries kTutorialTag, and a step replaces only
// the chain's own listeners of its event (CleanByTag), never what the home
// set-up or the achievements registered for the same event. A step's
// listener is also taken away once its step has run: the completion of a
// later building does not show the unit-management message again.
//
// The flag and the step name are the world's (SceneManager), so the attack
// button, the build shop, the buildings and the unit page all read the same
// values.

#include <memory>
#include <string>
#include <vector>

#include "core/EventManager.h"
#include "core/IArg.h"
#include "core/Lang.h"
#include "core/SceneManager.h"
#include "engine/Log.h"
#include "engine/ui/Button.h"
#include "village/VillageScene.h"

namespace {

constexpr const char* kTag = "tutorial";

// The chain's own listeners on the bus.
constexpr int kTutorialTag = 31500;

using Step = std::function<void(VillageScene* home, IArg* payload)>;

// Listens to the event with the step, in place of the chain's earlier
// listener of that event. The step runs at most once: a second raise of an
// event that is raised in normal mode (a building completing again) finds
// it spent. It is taken off the bus by the next step (a listener must not
// remove itself while the bus walks its list by position).
void listenOnce(VillageScene* home, const std::string& event, Step step) {
    EventManager::CleanByTag(event, kTutorialTag);
    eng::WeakRef<VillageScene> self(home);
    auto spent = std::make_shared<bool>(false);
    EventManager::ListenByTag(
        event,
        [self, spent, step = std::move(step)](IArg* payload) {
            if (*spent) return;
            VillageScene* scene = self.get();
            if (!scene || !scene->sceneManager) return;
            *spent = true;
            step(scene, payload);
        },
        kTutorialTag);
}

// Takes a spent step's listener away.
void forget(const std::string& event) {
    EventManager::CleanByTag(event, kTutorialTag);
}

std::string text(const char* key) {
    return Lang::getString(key);
}

eng::Node* nodeOf(IArg* payload) {
    auto* named = dynamic_cast<NodeNameArg*>(payload);
    return named ? named->node : nullptr;
}

void goAttack(VillageScene* home, IArg*) {
    forget(EventManager::UnitManagerClick);
    SceneManager::SetTutorialState(VillageScene::kTutorialAttackState);
    SceneManager* world = home->sceneManager;
    world->ShowTutorialMessage(text("tut_go_attack"), false, false, nullptr);
    world->ShowTutorialPointerArrow(home->attackButton, eng::Vec2(0, 0), false, 1, 0);
}

void editUnitManager(VillageScene* home, IArg* payload) {
    SceneManager* world = home->sceneManager;
    world->ShowTutorialMessage(text("tut_edit_unit_manager"), false, true, nullptr);
    if (eng::Node* close = nodeOf(payload))
        world->ShowTutorialPointerArrow(close, eng::Vec2(-100, -70), true, 1, -90);
    // Registered after the window's own resume handler, so both run when it
    // closes (the resume first).
    listenOnce(home, EventManager::AfterModalClosed, goAttack);
}

void selectUnitManager(VillageScene* home, IArg*) {
    forget(EventManager::BuildingCreationComplete);
    SceneManager::SetTutorialState(VillageScene::kTutorialUnitManagerState);
    SceneManager* world = home->sceneManager;
    world->ShowTutorialPointerArrow(home->unitsButton, eng::Vec2(0, 0), false, 1, 0);
    world->ShowTutorialMessage(text("tut_select_unit_manager"), false, true, nullptr);
    listenOnce(home, EventManager::UnitManagerClick, editUnitManager);
}

void useGem(VillageScene* home, IArg*) {
    home->sceneManager->ShowTutorialMessage(text("tut_use_gem"), false, true, nullptr);
    listenOnce(home, EventManager::BuildingCreationComplete, selectUnitManager);
}

void buildTick(VillageScene* home, IArg*) {
    home->sceneManager->ShowTutorialMessage(text("tut_build_tick"), false, true, nullptr);
    listenOnce(home, EventManager::StartBuilding, useGem);
}

void selectTurret(VillageScene* home, IArg* payload) {
    SceneManager* world = home->sceneManager;
    world->ShowTutorialMessage(text("tut_select_turret"), false, true, nullptr);
    world->ShowTutorialPointerArrow(nodeOf(payload), eng::Vec2(-170, -80), true, 0.5f, 0);
    listenOnce(home, EventManager::afterClickOnTurretIcon, buildTick);
}

void defenseTab(VillageScene* home, IArg* payload) {
    SceneManager* world = home->sceneManager;
    world->ShowTutorialMessage(text("tut_tab_defenses"), false, true, nullptr);
    world->ShowTutorialPointerArrow(nodeOf(payload), eng::Vec2(0, 0), true, 1.5f, 0);
    // Closing the shop takes the arrow away before its tab goes.
    EventManager::CleanByTag(EventManager::BeforeModalClosed, kTutorialTag);
    eng::WeakRef<VillageScene> self(home);
    EventManager::ListenByTag(
        EventManager::BeforeModalClosed,
        [self](IArg*) {
            VillageScene* scene = self.get();
            if (scene && scene->sceneManager) scene->sceneManager->hideTutorialPointerArrow();
        },
        kTutorialTag);
    listenOnce(home, EventManager::TabClickOnDefenseToSelectItem, selectTurret);
}

void pushOnShop(VillageScene* home) {
    SceneManager::SetTutorialState(VillageScene::kTutorialDefenseState);
    home->sceneManager->ShowTutorialPointerArrow(home->shopButton, eng::Vec2(0, 0), false, 1, 0);
    listenOnce(home, EventManager::ShopTabFunctionDefense, defenseTab);
}

}  // namespace

void VillageScene::SetupTutorialMode(bool mode, const std::string& state) {
    SceneManager::SetTutorialMode(mode, state);
    eng::Log::info(kTag,
                   std::string(mode ? "on" : "off") + " at \"" + SceneManager::GetTutorialState() + "\"");
    if (!SceneManager::GetTutorialMode() || SceneManager::GetTutorialState() != kTutorialStartState) return;
    SceneManager::SetTutorialState(kTutorialFirstState);
    if (!sceneManager) {
        eng::Log::warn(kTag, "no world to show the tutorial in");
        return;
    }
    const std::vector<std::string> texts = {text("tut_start01"), text("tut_start02"), text("tut_start03"),
                                            text("tut_please_push_on_shop")};
    eng::WeakRef<VillageScene> self(this);
    sceneManager->ShowTutorialMessages(texts, false, true, [self] {
        if (VillageScene* home = self.get(); home && home->sceneManager) pushOnShop(home);
    });
}
