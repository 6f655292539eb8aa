#include "combat/Robot.h"

#include <cstdlib>
#include <utility>

#include "core/EventManager.h"
#include "core/IArg.h"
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
    arrived = true;
    Stop();
    if (!sprite) return;
    sprite->stopAllActionsByTag(kFadeTag);
    // The robot stays alive until its sequence has run.
    eng::RefPtr<Robot> self(this);
    sprite->runAction(eng::Sequence::create({eng::FadeOut::create(kFadeSeconds), eng::Call::create([self] {
                                                 const std::string& spell =
                                                     self->type == "freeze" ? EventManager::FreezeAll
                                                                            : EventManager::HealMySoldiers;
                                                 EventManager::Raise(spell, new Vec2Arg(self->getLocation()));
                                                 self->Stop();
                                                 self->Destruct();
                                             })}),
                      kFadeTag);
}

void Robot::Hit(float) {}

void Robot::SetTeamId(int team) {
    realTeam = std::abs(team);
    teamId = 0;
}
