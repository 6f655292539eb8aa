// The attack's three spells: the flare orders every attacker to the tapped
// tile, the heal and freeze robots carry their effect there. The flare acts
// when cast; the heal and freeze act where their robot stopped, which a
// replay computes again, so only the tap is recorded.

#include <cmath>
#include <memory>
#include <vector>

#include "base/Building.h"
#include "base/Unit.h"
#include "base/UnitFactory.h"
#include "combat/ISoldier.h"
#include "combat/Robot.h"
#include "combat/ScoutScene.h"
#include "core/EventManager.h"
#include "core/IArg.h"
#include "core/InfoLayer.h"
#include "core/Lang.h"
#include "core/SceneHelper.h"
#include "core/SceneManager.h"
#include "engine/ActionsComposite.h"
#include "engine/ActionsInstant.h"
#include "engine/ActionsInterval.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/ParticleSystem.h"
#include "engine/Sprite.h"
#include "engine/ui/ImageView.h"

namespace {

constexpr const char* kTag = "spells";
constexpr int kSpellRadiusTiles = 3;
// Applied per second for kHealSeconds, so a soldier who stays inside the whole time gets about 40
// x 6 = 240 health.
constexpr float kHealPerSecond = 40;
constexpr float kHealSeconds = 6;
constexpr float kFreezeSeconds = 3;
constexpr double kFlareSeconds = 5;
// The largest 32-bit integer, which draws the particles above their siblings.
constexpr int kEffectZ = 2147483647;

// Returns null when the particle file cannot be loaded, so callers must check. The system removes
// itself when its particles run out.
eng::ParticleSystem* effect(const char* file) {
    eng::ParticleSystem* particles = eng::ParticleSystem::create(file);
    if (!particles) return nullptr;
    particles->setAutoRemoveOnFinish(true);
    particles->setPosition(0, 0);
    return particles;
}

// The heal and freeze clouds: 252 by 184.8 units whatever the file's
// particle size.
eng::Node* spellCloud(SceneManager* world, eng::Vec2 tile, const char* file) {
    // The node is returned even if the particles could not be made, so callers can time and remove
    // it without a null check.
    eng::Node* node = eng::Node::create();
    // The tile is turned into flat world units by the tile edge first, and then into the isometric
    // view.
    node->setPosition(SceneHelper::twoDToIso(tile * static_cast<float>(SceneHelper::kTileEdge)));
    if (eng::ParticleSystem* particles = effect(file)) {
        const eng::Vec2 scale = ScoutScene::spellCloudScale(particles->startSize());
        particles->setScale(scale.x, scale.y);
        node->addChild(particles, kEffectZ);
    }
    if (world && world->worldLayer) world->worldLayer->addChild(node, 2);
    return node;
}

void showCost(eng::ui::ImageView* button, int cost) {
    if (!button) return;
    if (auto* label = dynamic_cast<eng::Label*>(button->childByName("label")))
        label->setString(std::to_string(cost));
}

// One heal under way: who blinks, how long it has left.
struct HealEffect {
    // The node is held by a counted reference, so it can still be detached when the heal ends.
    // Soldiers are held weakly because they may die and be freed while the heal runs.
    eng::Vec2 tile;
    float remaining = kHealSeconds;
    eng::RefPtr<eng::Node> node;
    std::vector<eng::WeakRef<ISoldier>> blinking;
    int tag = 0;
};

}  // namespace

// ---- Buttons ----------------------------------------------------------------------

void ScoutScene::showSpellButtons() {
    // Safe to repeat: a button that exists is kept. The flare is offered in each raid with an info
    // layer, while the heal and freeze buttons appear only in debug mode.
    eng::Layer* hud = world ? world->infoLayer : nullptr;
    if (!hud) return;
    eng::WeakRef<ScoutScene> self(this);
    // Builds one button for a spell mode. The cost label is named "label" because showCost looks
    // it up by that name when the price rises.
    const auto make = [&](int mode, eng::Vec2 at, int cost) -> eng::ui::ImageView* {
        eng::ui::ImageView* button = eng::ui::ImageView::create("flare.png");
        if (!button) return nullptr;
        const float width = button->contentSize().width;
        // Brings the button to 100 units wide; a picture without width keeps its own scale, as the
        // division would fail.
        if (width > 0) button->setScale(100 / width);
        button->setPosition(at);
        button->setTouchEnabled(true);
        button->setName("spell" + std::to_string(mode));
        if (eng::Sprite* energyIcon = eng::Sprite::createWithFrameName("energy.png")) {
            if (energyIcon->contentSize().width > 0)
                energyIcon->setScale(60 / energyIcon->contentSize().width);
            energyIcon->setPosition(100, 50);
            button->addChild(energyIcon);
        }
        if (eng::Label* label =
                eng::Label::createWithTTF(std::to_string(cost), "fonts/BerlinBFixed.ttf", 40)) {
            label->setName("label");
            label->enableShadow(eng::Color4B(0, 0, 0, 255), eng::Vec2(2, -2));
            label->setPosition(70, 40);
            button->addChild(label);
        }
        // The mode is copied into the callback and the scene is held weakly, since the button sits
        // on the HUD layer and not in this scene's own care.
        button->setTouchCallback([self, mode](eng::ui::Widget*, eng::ui::TouchEventType type) {
            if (type != eng::ui::TouchEventType::Ended) return;
            if (ScoutScene* raid = self.get()) raid->selectSpell(mode);
        });
        hud->addChild(button);
        return button;
    };
    if (!flareButton) flareButton = make(1, eng::Vec2(770, 60), flareCost);
    if (SceneHelper::DEBUGMODE) {
        if (!healButton) healButton = make(2, eng::Vec2(660, 120), healCost);
        if (!freezeButton) freezeButton = make(3, eng::Vec2(560, 120), freezeCost);
    }
}

void ScoutScene::selectSpell(int mode) {
    // A soldier and a spell are not chosen together, so the soldier is dropped before the mode is
    // set.
    selectedSoldier = nullptr;
    spellMode = mode;
    onSpellSelected();
    eng::ui::ImageView* buttons[3] = {flareButton, healButton, freezeButton};
    // Button i stands for mode i + 1. Mode 2, for example, highlights only the heal button; a mode
    // outside 1 to 3 shows them all unselected. Buttons that were not made are skipped.
    for (int i = 0; i < 3; ++i)
        if (buttons[i]) buttons[i]->loadPicture(i + 1 == mode ? "flare_selected.png" : "flare.png");
    if (mode == 1) EventManager::Raise(EventManager::SelectFlare);
}

void ScoutScene::onSpellSelected() {
    if (selectedGroup) showCardBox(selectedGroup, false);
}

bool ScoutScene::deductEnergy(int n) {
    // All or nothing: with 5 energy a cost of 5 goes through, while a cost of 6 returns false and
    // takes nothing.
    if (energy < n) return false;
    addEnergy(-n);
    return true;
}

void ScoutScene::castSpell(eng::Vec2 tile) {
    // The price is read before the spell acts, because the deploy and start methods raise it for
    // the next cast. An unknown mode leaves before any energy is touched.
    int cost = 0;
    switch (spellMode) {
        case 1:
            cost = flareCost;
            break;
        case 2:
            cost = healCost;
            break;
        case 3:
            cost = freezeCost;
            break;
        default:
            return;
    }
    // Payment comes first; the deploy methods do not check energy themselves, so they should be
    // reached through here.
    if (!deductEnergy(cost)) {
        EventManager::showError(Lang::getString("not_enough_energy"));
        return;
    }
    if (spellMode == 1)
        deployFlare(tile);
    else if (spellMode == 2)
        deployHeal(tile);
    else
        deployFreeze(tile);
}

eng::Vec2 ScoutScene::spellCloudScale(float startSize) {
    // A file whose particles start at no size (or a broken one) keeps its own
    // scale rather than dividing by it.
    if (!(startSize > 0) || !std::isfinite(startSize)) return eng::Vec2(1, 1);
    // The scale stretches the file's start size to the fixed cloud: a start size of 84 gives 252 /
    // 84 = 3 across and 184.8 / 84 = 2.2 down. The test above is written as a negation so that it
    // catches NaN as well.
    return eng::Vec2(252 / startSize, 184.8f / startSize);
}

// ---- Flare ----------------------------------------------------------------------------

void ScoutScene::deployFlare(eng::Vec2 tile) {
    if (spellMode != 1 || !world) return;
    // Each flare makes the next one 2 dearer. This cast was already paid at the old price in
    // castSpell.
    flareCost += 2;
    showCost(flareButton, flareCost);
    eventLog.addFlare(tile);
    eventLogCopy.addFlare(tile);
    // One marker node serves all flares. Its old actions must be stopped first: with flares at 0
    // and 3 seconds, the first one's pending hide would otherwise remove the second at 5 seconds
    // instead of 8.
    if (flareMarker) {
        flareMarker->stopAllActions();
        flareMarker->removeAllChildren();
        flareMarker->setPosition(SceneHelper::twoDToIso(tile * static_cast<float>(SceneHelper::kTileEdge)));
        flareMarker->setVisible(true);
        if (eng::ParticleSystem* particles = effect("particles/flare.plist")) {
            particles->setScale(0.3f);
            flareMarker->addChild(particles, kEffectZ);
        }
        eng::WeakRef<ScoutScene> self(this);
        // A move by nothing serves as a plain five second wait before the marker is hidden.
        flareMarker->runAction(eng::Sequence::create({eng::MoveBy::create(kFlareSeconds, eng::Vec2(0, 0)),
                                                      eng::CallWithNode::create([self](eng::Node* node) {
                                                          if (ScoutScene* raid = self.get())
                                                              raid->removeFlare(node);
                                                      })}));
    }

    // The first live, active object on the tile that is not ground decides the order. If it is a
    // building, the soldiers attack it; if it is anything else, or the tile is empty, they are
    // sent to the tile.
    IGameObj* decider = nullptr;
    for (IGameObj* obj : world->getObjectsAt(tile)) {
        if (!obj || obj->destroyed || !obj->active || obj->isGround()) continue;
        decider = obj;
        break;
    }
    auto* building = decider && decider->isBuilding() ? dynamic_cast<Building*>(decider) : nullptr;
    for (Unit* unit : world->units.snapshot()) {
        auto* soldier = dynamic_cast<ISoldier*>(unit);
        // Soldiers of team 1 do not follow the flare; the robots sent by this side are given team
        // 2.
        if (!soldier || soldier->GetTeamId() == 1) continue;
        if (building) {
            soldier->attackTarget(building);
        } else {
            // The current order is dropped before the new one to the tile is given.
            soldier->Stop();
            soldier->attackTarget(tile);
        }
    }
    if (building && building->type == "office") EventManager::Raise(EventManager::FlareOnOffice);
}

void ScoutScene::removeFlare(eng::Node*) {
    // The marker is hidden rather than removed, so the next flare can use it again.
    if (flareMarker) flareMarker->setVisible(false);
}

// ---- Heal and freeze robots -------------------------------------------------------------

namespace {

void sendRobot(ScoutScene* raid, const char* type, eng::Vec2 tile) {
    // The factory builds units from a JSON record, so a small one is made up here. StringRef keeps
    // a pointer and copies nothing, so the type must outlive the record; both callers pass string
    // literals.
    rapidjson::Document record(rapidjson::kObjectType);
    auto& a = record.GetAllocator();
    record.AddMember("type", rapidjson::StringRef(type), a);
    record.AddMember("id", 0, a);
    record.AddMember("level", 1, a);
    // The record takes whole tiles, cutting off fractions: 12.7 becomes 12. Deploy below still
    // gets the tile as tapped.
    record.AddMember("loc_x", static_cast<int>(tile.x), a);
    record.AddMember("loc_y", static_cast<int>(tile.y), a);
    auto* robot = dynamic_cast<Robot*>(UnitFactory::newRobot(raid->world, record));
    if (!robot) {
        eng::Log::error(kTag, std::string("no ") + type + " robot could be made");
        return;
    }
    robot->SetTeamId(2);
    // The world takes its own reference when the robot joins it; a robot
    // that could not enter (no bridge) goes with this one.
    robot->Deploy(tile);
    robot->release();
}

}  // namespace

void ScoutScene::deployHeal(eng::Vec2 tile) {
    // The price is not raised here but in startHeal, once the effect begins, so a second cast
    // while the robot is under way costs the same.
    if (spellMode != 2 || !world) return;
    sendRobot(this, "heal", tile);
    eventLog.addHeal(tile);
    eventLogCopy.addHeal(tile);
}

void ScoutScene::deployFreeze(eng::Vec2 tile) {
    if (spellMode != 3 || !world) return;
    sendRobot(this, "freeze", tile);
    eventLog.addFreeze(tile);
    eventLogCopy.addFreeze(tile);
}

void ScoutScene::listenToSpells() {
    // The listeners stay on the event bus, so they hold the scene weakly. A payload that is not a
    // position is ignored.
    eng::WeakRef<ScoutScene> self(this);
    EventManager::Listen(EventManager::HealMySoldiers, [self](IArg* payload) {
        auto* at = dynamic_cast<Vec2Arg*>(payload);
        if (ScoutScene* raid = self.get(); raid && at) raid->startHeal(at->value);
    });
    EventManager::Listen(EventManager::FreezeAll, [self](IArg* payload) {
        auto* at = dynamic_cast<Vec2Arg*>(payload);
        if (ScoutScene* raid = self.get(); raid && at) raid->startFreeze(at->value);
    });
}

void ScoutScene::startHeal(eng::Vec2 tile) {
    if (!world) return;
    healCost += 2;
    showCost(healButton, healCost);
    // The listener keeps this state alive through the shared pointer, even after this method has
    // returned.
    auto heal = std::make_shared<HealEffect>();
    heal->tile = tile;
    heal->node = spellCloud(world, tile, "particles/heal.plist");
    // Each heal gets its own tag, so several can overlap and one can be removed without touching
    // the others.
    heal->tag = kSpellTagBase + nextSpellTag++;
    eng::WeakRef<ScoutScene> self(this);
    EventManager::ListenByTag(
        EventManager::EventTick,
        [self, heal](IArg* payload) {
            ScoutScene* raid = self.get();
            auto* step = dynamic_cast<Float1Arg*>(payload);
            // An ended heal stays registered until removeEndedSpells runs, so a dispatch in
            // between must do nothing.
            if (!raid || !raid->world || !step || heal->remaining <= 0) return;
            const float dt = step->value;
            std::vector<ISoldier*> inside;
            for (const SceneManager::Cell& cell :
                 raid->world->GetObjectsOfTilesInCircleArea(heal->tile, kSpellRadiusTiles))
                for (IGameObj* obj : cell) {
                    auto* soldier = dynamic_cast<ISoldier*>(obj);
                    if (!soldier || soldier->destroyed || soldier->GetTeamId() != 2) continue;
                    // The same soldier may turn up in more than one cell of the circle. Without
                    // this check he would be healed several times in one step.
                    bool counted = false;
                    for (ISoldier* s : inside) counted = counted || s == soldier;
                    if (counted) continue;
                    // Scaled by the step length, so the rate does not depend on the frame rate: a
                    // step of 0.05 seconds gives 2 health.
                    soldier->SetCurrentHealth(soldier->GetCurrentHealth() + dt * kHealPerSecond);
                    soldier->healBlink(true);
                    inside.push_back(soldier);
                }
            // Builds the new blink list in two passes. Those who blinked before either stay listed
            // or, having left the circle, stop blinking; then newcomers are added. Freed soldiers
            // drop out because their handle reads null.
            std::vector<eng::WeakRef<ISoldier>> still;
            for (const auto& handle : heal->blinking) {
                ISoldier* soldier = handle.get();
                if (!soldier) continue;
                bool in = false;
                for (ISoldier* s : inside) in = in || s == soldier;
                if (in)
                    still.push_back(handle);
                else
                    soldier->healBlink(false);
            }
            for (ISoldier* soldier : inside) {
                bool listed = false;
                for (const auto& handle : still) listed = listed || handle.get() == soldier;
                if (!listed) still.emplace_back(soldier);
            }
            heal->blinking = std::move(still);
            heal->remaining -= dt;
            // Past this point the heal is over: its cloud goes and the soldiers still inside stop
            // blinking.
            if (heal->remaining > 0) return;
            if (heal->node) {
                heal->node->stopAllActions();
                heal->node->removeFromParent();
            }
            for (const auto& handle : heal->blinking)
                if (ISoldier* soldier = handle.get()) soldier->healBlink(false);
            heal->blinking.clear();
            // Removed after this dispatch: the bus walks its list by position.
            raid->endedSpellTags.push_back(heal->tag);
        },
        heal->tag);
}

void ScoutScene::startFreeze(eng::Vec2 tile) {
    if (!world) return;
    // Raised when the freeze takes effect, as with the heal.
    freezeCost += 2;
    showCost(freezeButton, freezeCost);
    eng::Node* node = spellCloud(world, tile, "particles/freeze.plist");
    // The freeze is applied once, to what stands in the circle at this moment; whoever walks in
    // later is not caught by it. No team is checked, so buildings and soldiers of both sides
    // freeze. Ground and robots are left out.
    for (const SceneManager::Cell& cell : world->GetObjectsOfTilesInCircleArea(tile, kSpellRadiusTiles))
        for (IGameObj* obj : cell) {
            if (!obj || obj->destroyed || obj->isGround() || dynamic_cast<Robot*>(obj)) continue;
            obj->SetFreeze(kFreezeSeconds);
        }
    // The cloud stays for the same 3 seconds as the freeze it shows.
    node->runAction(eng::Sequence::create(
        {eng::Delay::create(kFreezeSeconds), eng::CallWithNode::create([](eng::Node* n) {
             n->stopAllActions();
             n->removeFromParent();
         })}));
}

void ScoutScene::removeEndedSpells() {
    // Called from tick before the next event is raised. Clearing the list afterwards keeps a tag
    // from being cleaned twice.
    for (int tag : endedSpellTags) EventManager::CleanByTag(EventManager::EventTick, tag);
    endedSpellTags.clear();
}
