// The guided first raid the home's tutorial leads to: billboard messages and
// pointer arrows walk the player through the start, the first soldier, the
// flare and its drop on the office. Each step is armed by the one before,
// so an event that comes too early is missed and the chain waits for the
// next one it listens to. The messages and arrows act only while the
// tutorial mode is on, so outside it the chain shows nothing.

#include "base/Building.h"
#include "base/StructureManager.h"
#include "combat/ScoutScene.h"
#include "core/EventManager.h"
#include "core/IArg.h"
#include "core/Lang.h"
#include "core/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"

namespace {

void say(SceneManager* world, const char* key, bool leftSide) {
    if (world) world->ShowTutorialMessage(Lang::getString(key), false, leftSide, nullptr);
}

void point(SceneManager* world, eng::Node* node, eng::Vec2 offset) {
    if (world && node) world->ShowTutorialPointerArrow(node, offset, false, 1, 0);
}

}  // namespace

void ScoutScene::startTutorialChain() {
    if (!tutorialMode || !world) return;
    say(world, "tut_push_start_Attack", true);
    point(world, startButton, eng::Vec2(0, 0));
    eng::WeakRef<ScoutScene> self(this);
    EventManager::Listen(EventManager::PushOnStartAttack, [self](IArg*) {
        if (ScoutScene* raid = self.get()) raid->tutorialStep(2, nullptr);
    });
    EventManager::Listen(
        EventManager::FirstWinLose,
        [self](IArg* payload) {
            auto* arg = dynamic_cast<NodeNameArg*>(payload);
            if (ScoutScene* raid = self.get()) raid->tutorialStep(6, arg ? arg->node : nullptr);
        },
        true);
}

void ScoutScene::tutorialStep(int step, eng::Node* node) {
    if (!world) return;
    eng::WeakRef<ScoutScene> self(this);
    const auto next = [self](int to) {
        return [self, to](IArg*) {
            if (ScoutScene* raid = self.get()) raid->tutorialStep(to, nullptr);
        };
    };
    switch (step) {
        case 2:
            say(world, "tut_click_blank_area", true);
            point(world, this, eng::Vec2(-800, 0));
            EventManager::Listen(EventManager::FirstUnitPlacement, next(3), true);
            break;
        case 3:
            world->hideTutorialPointerArrow();
            say(world, "tut_push_flare", false);
            point(world, flareButton, eng::Vec2(0, 10));
            EventManager::Listen(EventManager::SelectFlare, next(4), true);
            break;
        case 4: {
            world->hideTutorialPointerArrow();
            say(world, "tut_push_flare_on_office", false);
            Building* office = StructureManager::getOffice();
            point(world, office ? office->getSprite() : nullptr, eng::Vec2(0, 10));
            EventManager::Listen(EventManager::FlareOnOffice, next(5), true);
            break;
        }
        case 5:
            world->hideTutorialPointerArrow();
            say(world, "tut_enjoy_game", false);
            break;
        case 6:
            say(world, "tut_goodluck", false);
            point(world, node, eng::Vec2(0, 10));
            break;
        default:
            break;
    }
}
