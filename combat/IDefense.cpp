/*
 * Runs a defensive building: each tick it turns one step, looks for a target, and shoots once it
 * faces the target and has cooled down. A shot travels from `HuntingManagement` through `Shoot` to
 * `PlayBulletAnimation`, whose callback deals the damage on landing. The single kind hits the
 * object it aimed at, the area kind whatever stands on the aimed tile when the shot lands.
 * Callbacks hold the defense weakly, as it may be gone before the bullet arrives. Bullets and
 * shadows come from pools in which a hidden sprite is a free one.
 */
#include "combat/IDefense.h"

#include <cmath>
#include <cstdlib>
#include <exception>
#include <utility>

#include "base/KindLooks.h"
#include "base/StructureManager.h"
#include "core/CustomActions.h"
#include "core/Lang.h"
#include "core/MusicManager.h"
#include "core/SceneHelper.h"
#include "engine/ActionsComposite.h"
#include "engine/ActionsInstant.h"
#include "engine/ActionsInterval.h"
#include "engine/Easing.h"
#include "engine/Layer.h"
#include "engine/ParticleSystem.h"
#include "engine/Sprite.h"

namespace {

constexpr float kTilePixels = 44;
constexpr int kTopZ = 0x7fffffff;
constexpr int kRangeCircleZ = 1000000;
constexpr float kShadowStepSeconds = 0.016f;

// How many ticks apart an idle defense of a suitable id turns: int(10 / dt),
// held to at least 1 so that a long tick never divides by zero; 0 for a
// tick of no length (or no number), when the idle turn is skipped.
int idlePeriod(float dt) {
    if (!(dt > 0)) return 0;
    const double period = std::floor(10.0 / static_cast<double>(dt));
    // The cap keeps the cast within int for tiny ticks. As a float, 1/60 is slightly more than the
    // true value, so the quotient falls just under 600 and the period is 599.
    return period >= 1 ? (period > 1e9 ? 1000000000 : static_cast<int>(period)) : 1;
}

}  // namespace

IDefense::IDefense(SceneManager* scene, int id, int level, std::string type, eng::Vec2 location)
    : Building(scene, id, level, std::move(type), location) {
    name = kName;
    // The parameter was moved into the base class, so the lookups must read the member
    // `this->type`.
    range = KindLooks::intMember(StructureManager::getStructureInfo(this->type), "range");
    dps = StructureManager::getLevelValue(this->type, level, "dps");
    arcOffset = eng::Vec2(0, footprintTiles * 0.5f * kTilePixels);
    attack.SetSceneManager(scene);
}

void IDefense::tick(float dt) {
    Building::tick(dt);
    // A disabled or unfinished defense still gets the base tick, but it does not turn, hunt or
    // refresh its picture.
    if (!enabled || underConstruction) return;
    int diff = desiredDirection - direction;
    // Takes the shorter way round the 16 directions. From 1 to 15 the difference 14 becomes -2, so
    // it turns through 0; from 14 to 1, -13 becomes 3. It also copes with the negative directions
    // that hunting asks for: from 8 to -8 the difference -16 becomes 0, the same facing.
    if (std::abs(diff) > 8) diff = (diff / std::abs(diff)) * (std::abs(diff) - kDirections);
    if (diff != 0) {
        // Adding 16 before the last modulo turns a step below 0 into 15.
        direction = ((direction + diff / std::abs(diff)) % kDirections + kDirections) % kDirections;
    } else if (const int period = idlePeriod(dt); period > 0 && getId() % period == 0) {
        // Read modulo 16 like every desired direction; kept in 0..15 so that a
        // negative id turns the same way as its positive remainder.
        desiredDirection = (getId() % kDirections + kDirections) % kDirections;
    }
    // Hunting follows the turn, so the facing test sees this tick's direction; a newly wanted
    // direction takes effect from the next tick.
    HuntingManagement(dt);
    updateSprite(true);
}

void IDefense::setLocation(eng::Vec2 tile) {
    Building::setLocation(tile);
    placeRange();
}

bool IDefense::attach(bool flag) {
    const bool placedOnGrid = Building::attach(flag);
    placeRange();
    return placedOnGrid;
}

// Has to run after every change of place, since targeting, the muzzle and the bullet's start all
// use the values kept here.
void IDefense::placeRange() {
    attack.UpdateInfo(static_cast<int>(location.x), static_cast<int>(location.y), static_cast<int>(size.x),
                      static_cast<int>(size.y), range);
    muzzle = getIsoLocation() + eng::Vec2(0, size.y * 0.5f * kTilePixels);
    // This replaces an `arcOffset` set in a constructor, so a kind that needs its own offset once
    // placed has to override `kindArcOffset`.
    arcOffset = kindArcOffset();
}

bool IDefense::onSelect() {
    if (!Building::onSelect()) return false;
    if (rangeCircle == nullptr) {
        const eng::Vec2 low = SceneHelper::twoDToIso(location * SceneHelper::kTileEdge);
        const eng::Vec2 high = SceneHelper::twoDToIso((location + size) * SceneHelper::kTileEdge);
        rangeCircle = eng::Sprite::create("buildings/circle6.png");
        if (rangeCircle == nullptr) return true;  // the picture is missing; the page still opens
        rangeCircle->setAnchor({0.5f, 0.5f});
        // The middle between the footprint's two opposite corners is its centre on the screen.
        rangeCircle->setPosition((low + high) * 0.5f);
        // The circle starts at half its final scale and grows: a range of 9 goes from 0.75 to 1.5.
        rangeCircle->setScale(range / 6.0f * 0.5f);
        rangeCircle->runAction(eng::EaseBackOut::create(eng::ScaleTo::create(0.5, range / 6.0f)));
        attachNode(rangeCircle, kRangeCircleZ);
    }
    return true;
}

bool IDefense::onDeselect() {
    if (!Building::onDeselect()) return false;
    if (rangeCircle != nullptr) {
        detachNode(rangeCircle);
        // Cleared so that the next selection builds a new circle.
        rangeCircle = nullptr;
    }
    return true;
}

void IDefense::HuntingManagement(float dt) {
    if (destroyed) return;
    if (paused) {
        // A bullet in flight sets `paused`. The next two ticks are skipped, the second one
        // clearing the flag, and the cooldown does not run down in either.
        if (++pauseTicks > 1) {
            paused = false;
            pauseTicks = 0;
        }
        return;
    }
    if (!target || target->destroyed)
        target = eng::WeakRef<IGameObj>(attack.GetNearestTarget(GetTeamId(), true));
    IGameObj* aim = target.get();
    if (aim == nullptr) {
        // With nobody in range the cooldown stays full, so a newcomer is not shot at the moment it
        // arrives.
        cooldown = interval;
        return;
    }
    if (cooldown > 0) cooldown -= dt;
    // Subtracting 8 shifts 0..15 to -8..7. A target straight along +x gives 0, then -8, which
    // stands for direction 8. This comes before the cooldown test so that the defense turns while
    // it waits.
    const bool aimed = LockAt(CalcDefenseSuitableDirectionSprite(aim->getLocation()) - 8);
    if (!aimed || cooldown > 0) return;
    Shoot(aim);
    cooldown = interval;
    // Forgetting the target makes the next shot choose the nearest one again.
    target = eng::WeakRef<IGameObj>();
}

void IDefense::Shoot(IGameObj*) {
    MusicManager::GetSingleInstance()->PlayForeGroundSound(shotSound);
}

// Measures from the footprint's centre tile and rounds the angle to the nearest of 16 sectors of
// 22.5 degrees. An angle of 30 gives 1; -90 gives -4, which wraps to 12. A target on the centre
// tile itself gives 0.
int IDefense::CalcDefenseSuitableDirectionSprite(eng::Vec2 tile) {
    const int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
    const int cx = static_cast<int>(location.x) + w / 2;
    const int cy = static_cast<int>(location.y) + h / 2;
    const int dy = static_cast<int>(tile.y - static_cast<float>(cy));
    const int dx = static_cast<int>(tile.x - static_cast<float>(cx));
    const double angle = std::atan2(static_cast<double>(dy), static_cast<double>(dx)) * 57.29578;
    const int step = static_cast<int>(std::floor(angle / 22.5 + 0.5));
    return ((step + kDirections) % kDirections + kDirections) % kDirections;
}

bool IDefense::LockAt(int d) {
    desiredDirection = d;
    // A negative `d` stands for `d + 16`: -3 matches direction 13, while 5 matches 5.
    return (d < 0 ? direction - d - kDirections : d - direction) == 0;
}

// `onHit` may run before this returns, later on landing, or not at all when the defense is
// destroyed or the target has no sprite.
void IDefense::PlayBulletAnimation(IGameObj* aim, std::function<void()> onHit) {
    if (destroyed || aim == nullptr || aim->getSprite() == nullptr) return;
    // The landing point is fixed at launch; the bullet does not follow a target that moves on.
    eng::Vec2 destination = aim->getSprite()->position();
    if (aim->getSize().y > 1) destination.y += aim->getSize().y * 0.5f * kTilePixels;
    const float dist = (destination - muzzle).length();
    // Closer than this there is no flight: a footprint of 3 gives 63 pixels, and a target within
    // that is hit immediately.
    const float reach = size.y * 0.5f * 42;
    if (dist <= reach) {
        onHit();
        return;
    }
    const int speed = static_cast<int>(bulletSpeed);
    // A defense with no bullet speed hits at once instead of dividing by 0.
    if (speed <= 0) {
        onHit();
        return;
    }
    // Only the distance beyond `reach` counts: with a footprint of 3, a distance of 273 and speed
    // 5, (273 - 63) / 210 gives one second.
    const double flight = (dist - reach) / (speed * 42.0);
    const eng::Vec2 start = muzzle + arcOffset;
    eng::Sprite* bullet = GetBullet();
    bullet->setPosition(start);
    paused = true;

    eng::Sprite* shadow = GetBulletShadow();
    shadow->setPosition(start);
    const eng::Vec2 toDestination = destination - start;
    const float dx = destination.x - muzzle.x;
    // Used for both control points, this lifts the path into an arc. From muzzle (100, 100) to
    // (300, 100) the distance is 200, so the point is (200, 200).
    const eng::Vec2 control{muzzle.x + dx / 2, muzzle.y + dist / 2};
    // One above the order number of the target's tile at launch.
    const int hitZ = static_cast<int>(aim->getLocation().x) * SceneManager::kGridSize +
                     static_cast<int>(aim->getLocation().y) + 1;
    eng::WeakRef<IDefense> self(this);
    auto land = [self, bullet, hitZ]() {
        IDefense* defense = self.get();
        if (defense == nullptr) return;
        if (eng::Layer* layer = defense->worldLayer()) {
            if (eng::Node* particle = defense->GetHitParticle()) {
                particle->setPosition(bullet->position());
                layer->addChild(particle, hitZ);
            }
            layer->runAction(ActionShake::actionWithDuration(0.2f, 10));
        }
        bullet->setVisible(false);
    };
    // `land` comes before `onHit`, so the effect is placed and the bullet hidden before the damage
    // is dealt.
    bullet->runAction(eng::Sequence::create({eng::BezierTo::create(flight, control, control, destination),
                                             eng::Call::create(land), eng::Call::create(std::move(onHit)),
                                             eng::Delay::create(0.3)}));
    // The shadow runs on the ground below the bullet, and goes as it lands.
    auto follow = [bullet, shadow, start, toDestination, destination]() {
        if (!shadow->isVisible()) return;
        const eng::Vec2 at = bullet->position();
        // The share of the way covered in x sets the shadow's height on the straight line to the
        // target. A shot with no sideways travel has no such share, so 1 puts the shadow at the
        // target's height.
        const float along = toDestination.x != 0 ? (at.x - start.x) / toDestination.x : 1;
        shadow->setPosition({at.x, start.y + along * toDestination.y});
        if (std::abs(at.x - destination.x) < 5 && std::abs(at.y - destination.y) < 5) {
            shadow->setVisible(false);
            shadow->stopAllActions();
        }
    };
    // A reused shadow must lose its earlier follower, or two would move it at once.
    shadow->stopAllActions();
    shadow->runAction(eng::RepeatForever::create(
        eng::Sequence::create({eng::Delay::create(kShadowStepSeconds), eng::Call::create(follow)})));
}

namespace {

// A hidden sprite of the pool, shown again, or a new one on the map layer.
eng::Sprite* fromPool(std::vector<eng::Sprite*>& pool, eng::Layer* layer, const char* picture,
                      eng::Vec2 anchor) {
    for (eng::Sprite* sprite : pool)
        if (!sprite->isVisible()) {
            // Showing the sprite marks it as taken. The pool grows only when all its sprites are
            // in use.
            sprite->setVisible(true);
            return sprite;
        }
    // Without its picture a projectile still flies, unseen, so that it lands.
    eng::Sprite* sprite = eng::Sprite::create(picture);
    if (sprite == nullptr) sprite = eng::Sprite::create();
    sprite->setAnchor(anchor);
    if (layer != nullptr) layer->addChild(sprite, kTopZ);
    pool.push_back(sprite);
    return sprite;
}

}  // namespace

eng::Vec2 IDefense::kindArcOffset() {
    return eng::Vec2(0, size.y * 0.5f * kTilePixels);
}

eng::Sprite* IDefense::GetBullet() {
    return fromPool(bulletPool, worldLayer(), "buildings/bullet.png", {0.5f, 0.5f});
}

eng::Sprite* IDefense::GetBulletShadow() {
    return fromPool(shadowPool, worldLayer(), "buildings/bulletShadow.png", {0.5f, 1.0f});
}

eng::Node* IDefense::GetHitParticle() {
    eng::ParticleSystem* particle = nullptr;
    if (arc == 1) {
        particle = eng::ParticleSystem::create("particles/explosion/explosion.plist");
    } else {
        particle = eng::ParticleSystem::createStock(eng::StockParticles::Explosion);
        // Null means no effect; the caller then still shakes the map and hides the bullet.
        if (particle == nullptr) return nullptr;
        particle->setTextureByName("particles/texture.png");
        particle->setStartColor({0, 0, 0, 255});
        particle->setEndColor({100, 100, 100, 0});
    }
    if (particle == nullptr) return nullptr;
    particle->setAnchor({0.5f, 0.5f});
    // The effect is not pooled, so it has to remove itself once it has played.
    particle->setAutoRemoveOnFinish(true);
    return particle;
}

std::string IDefense::pictureName() {
    if (type == "canon" || type == "turret" || type == "watch_tower") {
        // Two levels share a picture: 1 and 2 give tier 1, 3 and 4 give tier 2. For these three
        // types level 0 also counts as tier 1, while others have a separate picture for it.
        const int tier = static_cast<int>(std::ceil(std::max(level, 1) * 0.5));
        return type + "-" + std::to_string(tier) + "-" + std::to_string(direction) + ".png";
    }
    if (level < 1) return type + "-" + std::to_string(level) + ".png";
    const int tier = static_cast<int>(std::ceil(level * 0.5));
    if (!rotating) return type + "-" + std::to_string(tier) + ".png";
    return type + "-" + std::to_string(tier) + "-" + std::to_string(direction) + ".png";
}

void IDefense::updateSprite(bool) {
    // The size is taken from `footprintTiles` at each update, so a lasting change of footprint has
    // to be made there.
    size = eng::Vec2(static_cast<float>(footprintTiles), static_cast<float>(footprintTiles));
    Building::updateSprite(pictureName(), false);
    applyLooks(kindAnchor, footprintScale() * kindScale);
}

Building::InfoItems IDefense::getInfoItems() {
    InfoItems rows = Building::getInfoItems();
    const bool top = level >= StructureManager::getMaxLevel(type);
    // The last value is the one for the next level, 0 at the top level. Range does not grow with
    // level, so it repeats.
    rows.emplace_back("range", Lang::getString("range"), range, top ? 0 : range);
    rows.emplace_back("dps", Lang::getString("dps"), dps,
                      top ? 0 : StructureManager::getLevelValue(type, level + 1, "dps"));
    return rows;
}

IDefenseSingle::IDefenseSingle(SceneManager* scene, int id, int level, std::string type, eng::Vec2 location)
    : IDefense(scene, id, level, std::move(type), location) {}

void IDefenseSingle::Shoot(IGameObj* aim) {
    if (aim == nullptr) return;
    IDefense::Shoot(aim);
    eng::WeakRef<IDefenseSingle> self(this);
    eng::WeakRef<IGameObj> victim(aim);
    PlayBulletAnimation(aim, [self, victim]() {
        // If the target is gone by the time the bullet lands, `victim` yields null and
        // `DestroyTarget` does nothing.
        if (IDefenseSingle* defense = self.get()) defense->DestroyTarget(victim.get());
    });
}

void IDefenseSingle::DestroyTarget(IGameObj* victim) {
    // One hit carries the damage of a whole interval: 20 dps at 0.5 seconds takes 10.
    if (victim != nullptr) victim->Hit(static_cast<float>(dps) * interval);
}

IDefenseArea::IDefenseArea(SceneManager* scene, int id, int level, std::string type, eng::Vec2 location)
    : IDefense(scene, id, level, std::move(type), location) {}

void IDefenseArea::Shoot(IGameObj* aim) {
    if (aim == nullptr) return;
    IDefense::Shoot(aim);
    const int x = static_cast<int>(aim->getLocation().x), y = static_cast<int>(aim->getLocation().y);
    // The tile indexes the grid directly, so a target outside it gets no shot, though the sound
    // has already played.
    if (x < 0 || x >= SceneManager::kGridSize || y < 0 || y >= SceneManager::kGridSize) return;
    // The tile is chosen at launch but read on landing, so a target that has walked off it is
    // missed and others who stepped on are hit.
    SceneManager::Cell* cell = &sceneManager->grid[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
    eng::WeakRef<IDefenseArea> self(this);
    PlayBulletAnimation(aim, [self, cell]() {
        if (IDefenseArea* defense = self.get()) defense->DestroyTargetIn1Tile(cell);
    });
}

void IDefenseArea::DestroyTargetIn1Tile(SceneManager::Cell* cell) {
    if (cell == nullptr) return;
    // A hit may take an object off the cell: walk a copy of it.
    const SceneManager::Cell objects = *cell;
    try {
        for (IGameObj* obj : objects) {
            if (obj == nullptr) continue;
            const int team = obj->GetTeamId();
            // The defense's own team and team 0 are spared.
            if (team != GetTeamId() && team != 0) obj->Hit(static_cast<float>(dps) * interval);
        }
    } catch (const std::exception&) {
        // A hit that throws ends the round of hits, as a shot that lands badly.
    }
}
