/*
 * Carries a spell to a tile on foot and sets it off there once. Deploy places the robot at the
 * map's edge and starts its walk, and tick waits for that walk to end, then fades the sprite and
 * raises the spell's event. The arrived flag links the two: Deploy clears it to arm the robot, and
 * tick sets it again when the goal is reached.
 */
#include "combat/Robot.h"

#include <cstdlib>
#include <utility>

#include "base/Bridge.h"
#include "combat/ISoldier.h"
#include "core/EventManager.h"
#include "core/IArg.h"
#include "core/SceneManager.h"
#include "engine/ActionsComposite.h"
#include "engine/ActionsInstant.h"
#include "engine/ActionsInterval.h"
#include "engine/Sprite.h"

namespace {
constexpr double kFadeSeconds = 0.3;
}

Robot::Robot(SceneManager* scene, std::string type, int id, std::string title, int level, eng::Vec2 location)
    : Unit(scene, id, std::move(type), std::move(title), level, location) {
    speed = kSpeed;
    SetTotalHealth(kHealth);
    SetCurrentHealth(kHealth);
}

void Robot::tick(float dt) {
    if (destroyed) return;
    Unit::tick(dt);
    if (walking || arrived) return;
    // Set before the fade starts, so later ticks return early and the spell goes off once per
    // deployment.
    arrived = true;
    Stop();
    if (!sprite) return;
    sprite->stopAllActionsByTag(kFadeTag);
    // The robot stays alive until its sequence has run.
    eng::RefPtr<Robot> self(this);
    sprite->runAction(eng::Sequence::create({eng::FadeOut::create(kFadeSeconds), eng::Call::create([self] {
                                                 // Every type other than "freeze" heals.
                                                 const std::string& spell =
                                                     self->type == "freeze" ? EventManager::FreezeAll
                                                                            : EventManager::HealMySoldiers;
                                                 EventManager::Raise(spell, new Vec2Arg(self->getLocation()));
                                                 self->Stop();
                                                 self->Destruct();
                                             })}),
                      kFadeTag);
}

bool Robot::Deploy(eng::Vec2 tile) {
    arrived = false;
    if (!sceneManager) return false;
    IGameObj* target = nullptr;
    // If several standing buildings share the tile, the last one listed becomes the target.
    if (sceneManager->doesCollide(this, tile))
        for (IGameObj* obj : sceneManager->getObjectsAt(tile))
            if (obj && obj->isBuilding() && !obj->isGround() && !obj->destroyed) target = obj;
    Bridge* entry = ISoldier::nearestBridge(sceneManager, tile);
    if (!entry) return false;
    init();
    // The entry position must be set before GetAccessPoint, which measures from the robot's
    // current location.
    setLocation(eng::Vec2(0, entry->getLocation().y));
    joinWorld();
    goTo(target ? GetAccessPoint(target) : tile);
    return true;
}

eng::Vec2 Robot::GetAccessPoint(IGameObj* building) {
    const eng::Vec2 at = getLocation();
    const eng::Vec2 origin = building->getLocation();
    const eng::Vec2 size = building->getSize();
    const auto distance = [at](eng::Vec2 p) {
        return (p.x - at.x) * (p.x - at.x) + (p.y - at.y) * (p.y - at.y);
    };
    // Starting from the origin gives an answer even for a footprint of zero size.
    eng::Vec2 best = origin;
    float bestDistance = distance(origin);
    const int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
    for (int i = 0; i < w; ++i)
        for (int j = 0; j < h; ++j) {
            // Inner cells are skipped, so a 3 by 3 building offers 8 cells. For a robot at (0, 5)
            // and an origin of (10, 4), cell (10, 5) wins with a squared distance of 100 against
            // 101 for its neighbours in that column.
            if (i != 0 && i != w - 1 && j != 0 && j != h - 1) continue;
            const eng::Vec2 cell(origin.x + static_cast<float>(i), origin.y + static_cast<float>(j));
            const float d = distance(cell);
            if (d <= bestDistance) {
                best = cell;
                bestDistance = d;
            }
        }
    return best;
}

void Robot::Hit(float) {}

void Robot::SetTeamId(int team) {
    realTeam = std::abs(team);
    teamId = 0;
}
