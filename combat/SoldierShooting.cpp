// A soldier's shot, its damage and its death. The weapon flies the shot
// (WeaponKinds); the damage is dealt by the callback the soldier hands it,
// when the projectile lands, so a target that fell during the flight takes
// nothing more.

#include <exception>
#include <string>
#include <vector>

#include "base/Weapon.h"
#include "combat/ISoldier.h"
#include "combat/WeaponKinds.h"
#include "core/MusicManager.h"
#include "core/SceneHelper.h"
#include "core/SceneManager.h"
#include "engine/ActionsComposite.h"
#include "engine/ActionsInstant.h"
#include "engine/ActionsInterval.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/Sprite.h"

namespace {

constexpr const char* kTag = "soldier";
constexpr int kTopZOrder = 2147483647;
// The uzi is heard on its 1st, 11th, 21st ... shot.
constexpr int kUziShotsPerSound = 10;

}  // namespace

// The suit takes a path of its own: it checks the range here and plays no sound, while other
// weapons get no range check in this method.
void ISoldier::Shoot(IGameObj* target) {
    Weapon* weapon = getWeapon();
    if (!fighting || destroyed || !weapon || !target || target->destroyed) return;
    // The callbacks run later, so they hold weak references: a soldier gone by then ends the
    // callback, while a vanished target reaches DestroyTarget as null.
    eng::WeakRef<ISoldier> self(this);
    eng::WeakRef<IGameObj> aim(target);
    if (wearsSuit()) {
        if (!CheckIsInRange(target)) return;
        state = SoldierState::Shooting;
        direction = CalcDefenseSuitableDirectionSprite(centreOf(target));
        if (!walking) loadAnimation();
        PlayBulletAnimation(target, [self, aim] {
            ISoldier* soldier = self.get();
            if (!soldier) return;
            // The weapon is looked up again at the landing, and Divulge comes before the hit is
            // dealt.
            auto* suit = dynamic_cast<StealingSuit*>(soldier->getWeapon());
            if (soldier->GetTeamId() == 0 && suit && suit->team != 0) soldier->Divulge();
            soldier->DestroyTarget(aim.get());
        });
        return;
    }
    state = SoldierState::Shooting;
    direction = CalcDefenseSuitableDirectionSprite(centreOf(target));
    if (!walking) loadAnimation();
    bool sounds = true;
    if (weapon->type == "uzi") {
        // The counter runs from 0 to 9 and sounds at 0: shot 1 finds 0 and leaves 1, shot 10 finds
        // 9 and wraps to 0, so shot 11 is heard again.
        sounds = uziShotCount == 0;
        uziShotCount = uziShotCount + 1 >= kUziShotsPerSound ? 0 : uziShotCount + 1;
    }
    if (sounds)
        if (MusicManager* music = MusicManager::GetSingleInstance())
            music->PlayForeGroundSound(weapon->getSound());
    PlayBulletAnimation(target, [self, aim] {
        if (ISoldier* soldier = self.get()) soldier->DestroyTarget(aim.get());
    });
}

void ISoldier::PlayBulletAnimation(IGameObj* target, std::function<void()> onHit) {
    if (Weapon* weapon = getWeapon()) weapon->playBulletAnimation(this, target, std::move(onHit));
}

float ISoldier::shotDamage() {
    Weapon* weapon = getWeapon();
    if (!weapon) return 0;
    // Damage per second times the delay between shots, scaled by accuracy as a percentage: 20 x
    // 0.5 x (80 / 100) = 8. Accuracy weakens the hit here; no chance of a miss is drawn.
    return weapon->GetDPS() * GetDelayBetweenShootings() * (shootingAccuracy / 100);
}

// Called from the weapon's callback, so exceptions are logged and stopped here instead of passing
// into the code that flies the shot.
void ISoldier::DestroyTarget(IGameObj* target) {
    try {
        if (!getWeapon()) return;
        if (target && !target->destroyed) {
            ClearPinSign();
            target->Hit(shotDamage());
            // Felling a target other than the current one leaves the soldier's choice alone.
            if (target->destroyed && target == currentTarget.get()) StateToChangeTarget();
            return;
        }
        // Another shot finished it during the flight.
        if (ordered && walking) return;
        // A null target ends up here too; a soldier still walking under an order keeps to that
        // order instead.
        StateToChangeTarget();
    } catch (const std::exception& e) {
        eng::Log::error(kTag, std::string("a hit dropped an exception: ") + e.what());
    } catch (...) {
        eng::Log::error(kTag, "a hit dropped an exception");
    }
}

// ---- Death ---------------------------------------------------------------------------

std::pair<std::string, int> ISoldier::dyingFrames(const std::string& weaponType,
                                                  const std::string& unitType) {
    // Gives the frame prefix and the frame count. A count of 0 tells Destruct to end the unit at
    // once, without a dying figure. Only the pistol has separate frames for men and women.
    if (weaponType == "pistol") {
        if (unitType == "male") return {"pistol_male", 10};
        if (unitType == "female") return {"pistol_female", 9};
        return {"", 0};
    }
    if (weaponType == "grenade") return {"grenade", 5};
    for (const char* kind : {"bazooka", "uzi", "shotgun", "rifle", "stealing_suit"})
        if (weaponType == kind) return {weaponType, 10};
    return {"", 0};
}

int ISoldier::dyingDirection(int code) {
    // Folds the direction codes onto four sets of frames, each odd code joining the even one above
    // it: 3 and 4 give 4. Codes 1, 2 and whatever else comes in give 2.
    switch (code) {
        case 3:
        case 4:
            return 4;
        case 5:
        case 6:
            return 6;
        case 7:
        case 8:
            return 8;
        default:
            return 2;
    }
}

void ISoldier::Destruct() {
    if (destroyed) return;
    // A second fatal hit during the dying second starts nothing new.
    if (dyingSprite) return;
    // Cleared at once because Shoot checks it: a dying soldier fires no new shot in the second
    // before Unit::Destruct.
    fighting = false;
    ClearPinSign();
    UpdateProgress();
    Weapon* weapon = getWeapon();
    if (!weapon) {
        Unit::Destruct();
        return;
    }
    Unit::Stop();
    const auto [prefix, count] = dyingFrames(weapon->type, type);
    eng::Layer* layer = sceneManager ? sceneManager->worldLayer : nullptr;
    if (count == 0 || !sprite || !layer) {
        Unit::Destruct();
        return;
    }
    const int d = dyingDirection(direction);
    std::vector<std::string> frames;
    for (int i = 0; i < count; ++i)
        frames.push_back("dying-" + prefix + "-" + std::to_string(d) + "-" + std::to_string(i) + ".png");
    eng::Sprite* dying = eng::Sprite::createWithFrameName(frames.front());
    if (!dying) dying = eng::Sprite::create();
    dying->setAnchor(sprite->anchor());
    dying->setPosition(sprite->position());
    dying->setScale(sprite->scaleX(), sprite->scaleY());
    layer->addChild(dying, kTopZOrder);
    dyingSprite = dying;
    sprite->setVisible(false);

    eng::WeakRef<ISoldier> self(this);
    eng::WeakRef<eng::Sprite> figure(dying);
    // The frames together fill the one-second delay below: 10 frames get 0.1 s each, the 5 of a
    // grenade 0.2 s.
    const double perFrame = 1.0 / count;
    // The sequence runs on the hidden sprite and times the end, while the frames play on the
    // separate dying figure.
    sprite->runAction(
        eng::Sequence::create({eng::Call::create([figure, frames, perFrame] {
                                   if (eng::Sprite* s = figure.get())
                                       s->runAction(eng::FrameAnimation::create(frames, perFrame), kDyingTag);
                               }),
                               eng::Delay::create(1.0), eng::Call::create([self, figure] {
                                   if (eng::Sprite* s = figure.get()) s->removeFromParent();
                                   // Names the base class, because a plain Destruct call would
                                   // come back into this override instead of ending the unit.
                                   if (ISoldier* soldier = self.get()) soldier->Unit::Destruct();
                               })}));
}

void ISoldier::PlayDestructionAnimation() {
    if (!destroyed) return;
    Weapon* weapon = getWeapon();
    if (SceneHelper::DEBUGMODE && weapon && weapon->type == "grenade" && sprite) {
        sprite->stopAllActions();
        std::vector<std::string> frames;
        const int d = dyingDirection(direction);
        for (int i = 0; i < 5; ++i)
            frames.push_back("dying-grenade-" + std::to_string(d) + "-" + std::to_string(i) + ".png");
        sprite->runAction(eng::FrameAnimation::create(frames, 0.2), kDyingTag);
    }
    // The unit's own ending fades it and takes it off the grid; a soldier
    // with no picture has nothing to fade and leaves its cells at once.
    if (sprite) {
        Unit::PlayDestructionAnimation();
    } else if (sceneManager) {
        sceneManager->remove(this);
    }
}
