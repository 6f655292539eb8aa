// The defenses whose damage is not one shot at one target: the canon's
// splash, the dynamite's fuse and blast and the barrel's blast, and the
// turret's every-other-shot sound.
//
// A blast gathers its victims first and hits them afterwards through weak
// references: a soldier that dies of it may take itself off the lists and
// cells the blast was found in, and a chain (a barrel that falls to a shot
// and blasts the shooter) must not walk anything a hit changes.

#include <algorithm>
#include <string>
#include <vector>

#include "combat/Barrel.h"
#include "combat/Canon.h"
#include "combat/Dynamite.h"
#include "combat/ISoldier.h"
#include "combat/Turret.h"
#include "core/MusicManager.h"
#include "core/SceneManager.h"
#include "engine/ActionsComposite.h"
#include "engine/ActionsInstant.h"
#include "engine/ActionsInterval.h"
#include "engine/Layer.h"
#include "engine/ParticleSystem.h"
#include "engine/Sprite.h"

namespace {

// The cast yields null for anything that is not a soldier, and for a null entry, so both drop out
// here.
std::vector<eng::WeakRef<ISoldier>> soldiersOf(const std::vector<IGameObj*>& objects) {
    std::vector<eng::WeakRef<ISoldier>> found;
    for (IGameObj* obj : objects)
        if (auto* soldier = dynamic_cast<ISoldier*>(obj)) found.emplace_back(soldier);
    return found;
}

// Each reference is resolved right before its own hit, because an earlier hit may have removed a
// later victim.
void hitAll(const std::vector<eng::WeakRef<ISoldier>>& victims, float damage) {
    for (const eng::WeakRef<ISoldier>& victim : victims)
        if (ISoldier* soldier = victim.get()) soldier->Hit(damage);
}

}  // namespace

// ---- Canon --------------------------------------------------------------------------

void Canon::Shoot(IGameObj* aim) {
    if (aim == nullptr) return;
    // The base part runs first; the damage itself waits for the shell to land.
    IDefense::Shoot(aim);
    const int x = static_cast<int>(aim->getLocation().x);
    const int y = static_cast<int>(aim->getLocation().y);
    // The shell's flight can outlast the canon, so the callback holds a weak reference and does
    // nothing once the canon is gone.
    eng::WeakRef<Canon> self(this);
    PlayBulletAnimation(aim, [self, x, y] {
        if (Canon* canon = self.get()) canon->DestroyTargetIn5in5Tiles(x, y);
    });
    // Looked up after the shell is launched, so a missing world layer costs only the smoke.
    eng::Layer* layer = sceneManager ? sceneManager->worldLayer : nullptr;
    if (!layer) return;
    if (eng::ParticleSystem* smoke = eng::ParticleSystem::create("particles/canon_smoke/particle.plist")) {
        smoke->setAutoRemoveOnFinish(true);
        smoke->setScale(0.5f);
        smoke->setPosition(getIsoLocation() + eng::Vec2(0, size.y * 0.5f * 44 + smokeHeight));
        layer->addChild(smoke);
    }
}

void Canon::DestroyTargetIn5in5Tiles(int x, int y) {
    if (!sceneManager) return;
    const int last = SceneManager::kGridSize - 1;
    std::vector<std::pair<eng::WeakRef<ISoldier>, float>> victims;
    // The ranges are cut at the grid's edges: for x = 1 the columns run from 0 to 3, and a shot at
    // the corner 0,0 covers 3 x 3 cells.
    for (int i = std::max(0, x - 2); i <= std::min(last, x + 2); ++i)
        for (int j = std::max(0, y - 2); j <= std::min(last, y + 2); ++j) {
            // The larger of the two distances makes square rings: one tile off diagonally is full
            // damage, while two across and none down is half.
            const float factor = std::max(std::abs(i - x), std::abs(j - y)) < 2 ? 1.0f : 0.5f;
            for (IGameObj* obj :
                 sceneManager->grid[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]) {
                auto* soldier = dynamic_cast<ISoldier*>(obj);
                if (soldier && soldier->GetTeamId() != GetTeamId()) victims.emplace_back(soldier, factor);
            }
        }
    // With dps 10 and interval 3, an inner victim takes 30 and one on the outer ring 15.
    for (const auto& [victim, factor] : victims)
        if (ISoldier* soldier = victim.get()) soldier->Hit(static_cast<float>(dps) * factor * interval);
}

// ---- Barrel ---------------------------------------------------------------------------

void Barrel::Destruct() {
    // A barrel already destroyed neither blasts nor falls again; one that is not enabled falls
    // without a blast.
    if (destroyed) return;
    if (enabled) {
        const std::vector<eng::WeakRef<ISoldier>> victims =
            soldiersOf(attack.GetAllObjectsAround(GetTeamId(), false));
        // Marked fallen before the blast, so a victim's last shot at the
        // barrel cannot start a second one.
        enabled = false;
        hitAll(victims, static_cast<float>(dps) * interval);
    }
    Building::Destruct();
}

// ---- Dynamite -------------------------------------------------------------------------

void Dynamite::HuntingManagement(float) {
    // The fuse is lit once: later calls return here, even if the soldier who set it off has walked
    // away.
    if (destroyed || lit) return;
    if (ISoldier* soldier = attack.GetNearestSoldier(GetTeamId(), false)) {
        lit = true;
        Shoot(soldier);
    }
}

void Dynamite::Shoot(IGameObj* target) {
    if (!target || !enabled || !sprite) return;
    if (eng::Sprite* ring = eng::Sprite::create("icons3/circlegreen.png")) {
        ring->setName("fuse");
        ring->setAnchor(eng::Vec2(0.5f, 0.5f));
        // Scales the ring to 60 wide whatever the picture's size, so a 120 wide picture gets 0.5;
        // the check avoids dividing by zero.
        if (ring->contentSize().width > 0) ring->setScale(60 / ring->contentSize().width);
        sprite->addChild(ring, 1);
    }
    eng::WeakRef<Dynamite> self(this);
    // Two actions run side by side: this one moves the fuse value every 0.1 seconds, the other
    // sets off the blast after interval seconds. The blast does not wait for the fuse to reach
    // 100.
    auto tick =
        eng::RepeatForever::create(eng::Sequence::create({eng::Delay::create(0.1), eng::Call::create([self] {
                                                              if (Dynamite* d = self.get()) d->ticktock();
                                                          })}));
    sprite->runAction(tick, kFuseActionTag);
    sprite->runAction(eng::Sequence::create({eng::Delay::create(interval), eng::Call::create([self] {
                                                 if (Dynamite* d = self.get()) d->explode();
                                             })}));
}

void Dynamite::ticktock() {
    // Thirty ticks reach about 99.9 and the next is capped at 100, so the fuse fills in roughly
    // 3.1 seconds.
    if (fuse < 100) fuse = std::min(100.0f, fuse + 3.33f);
}

void Dynamite::explode() {
    // The delayed blast may come due after the dynamite was destroyed some other way; then it
    // hurts nobody.
    if (destroyed) return;
    const std::vector<eng::WeakRef<ISoldier>> victims =
        soldiersOf(attack.GetAllObjectsAround(GetTeamId(), false));
    hitAll(victims, static_cast<float>(dps) * interval);
    // The victims are hit before its own health goes to zero, so the dynamite is still standing
    // while the blast is dealt.
    IGameObj::SetCurrentHealth(0);
}

void Dynamite::Destruct() {
    // The ticking repeats forever and has to be stopped by its tag; the blast's own delay carries
    // no tag and relies on the check in explode().
    if (sprite) sprite->stopActionByTag(kFuseActionTag);
    Building::Destruct();
}

// ---- Turret ---------------------------------------------------------------------------

void Turret::Shoot(IGameObj* aim) {
    if (aim == nullptr) return;
    // The parity flips on each shot, so the base part with its sound runs on every other one,
    // while the bullet and its damage follow every time.
    if (shotParity == 0) IDefense::Shoot(aim);
    shotParity = 1 - shotParity;
    eng::WeakRef<Turret> self(this);
    // Unlike the canon, the turret remembers the target itself and not its tile, so the hit
    // follows a target that moves. If it is gone on impact, DestroyTarget gets null.
    eng::WeakRef<IGameObj> victim(aim);
    PlayBulletAnimation(aim, [self, victim] {
        if (Turret* turret = self.get()) turret->DestroyTarget(victim.get());
    });
    paused = true;
}
