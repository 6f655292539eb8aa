/*
 * Supplies the default behaviour of an object on the grid, with touch, menu and job hooks that
 * decline or do nothing until a kind overrides them. A move stores the tile, turns it into a world
 * point and puts the attached nodes there. Damage runs from Hit through SetCurrentHealth to
 * Destruct, where the destroyed flag lets the end happen only once. Freeze and heal tints are
 * actions on the same sprite, kept apart by their tags.
 */
#include "core/IGameObj.h"

#include <climits>
#include <cmath>
#include <exception>
#include <string>

#include "core/SceneHelper.h"
#include "engine/ActionsComposite.h"
#include "engine/ActionsInterval.h"
#include "engine/Log.h"
#include "engine/Sprite.h"

namespace {

constexpr eng::Color3B kFreezeTint{40, 155, 185};
constexpr eng::Color3B kHealTint{30, 205, 20};
constexpr double kBlinkHalfSeconds = 0.4;
constexpr double kFadeBackSeconds = 1.0;

// Tint there and back for ever, on the given tag; the old run is stopped first
// so that a restarted blink never runs twice.
void startBlink(eng::Sprite* sprite, int tag, eng::Color3B tint) {
    if (!sprite) return;
    sprite->stopActionByTag(tag);
    auto* there = eng::TintTo::create(kBlinkHalfSeconds, tint);
    auto* back = eng::TintTo::create(kBlinkHalfSeconds, eng::Color3B::white());
    // One round takes 0.8 s: 0.4 s to the tint and 0.4 s back to white.
    sprite->runAction(eng::RepeatForever::create(eng::Sequence::create({there, back})), tag);
}

// The blink repeats for ever, so it has to be stopped before the fade or both would keep setting
// the colour. The fade runs under the blink's tag, which lets a new blink stop a fade that is
// still under way.
void fadeBackToWhite(eng::Sprite* sprite, int tag) {
    if (!sprite) return;
    sprite->stopActionByTag(tag);
    sprite->runAction(eng::TintTo::create(kFadeBackSeconds, eng::Color3B::white()), tag);
}

}  // namespace

IGameObj::IGameObj(int id) : id(id) {}

IGameObj::~IGameObj() {
    attached.clear();
}

eng::Vec2 IGameObj::getLocation() {
    return location;
}

eng::Vec2 IGameObj::getSize() {
    return size;
}

bool IGameObj::onTouchBegan(const Touches&, eng::Vec2) {
    return false;
}

bool IGameObj::onTouchMove(const Touches&, eng::Vec2, eng::Vec2) {
    return false;
}

bool IGameObj::onTouchMoveFinished(const Touches&, eng::Vec2) {
    return false;
}

bool IGameObj::onTouchEnd(const Touches&, eng::Vec2, bool) {
    return false;
}

bool IGameObj::onSelect() {
    return false;
}

bool IGameObj::onDeselect() {
    return false;
}

eng::Node* IGameObj::createMenu(bool) {
    return nullptr;
}

bool IGameObj::showMenu(eng::Layer*, bool) {
    return false;
}

bool IGameObj::hideMenu(eng::Layer*) {
    return false;
}

Job* IGameObj::getUpgradeJob() {
    return nullptr;
}

// Only stores the value; the sprite takes it over at the next setIsoLocation or setScale.
void IGameObj::setAnchorPoint(eng::Vec2 anchor) {
    anchorPoint = anchor;
}

eng::Vec2 IGameObj::getAnchorPoint() {
    return anchorPoint;
}

void IGameObj::setLocation(eng::Vec2 tile) {
    location = tile;
    setIsoLocation();
}

eng::Vec2 IGameObj::getIsoLocation() {
    return SceneHelper::twoDToIso(location * SceneHelper::kTileEdge);
}

void IGameObj::setIsoLocation() {
    const eng::Vec2 position = getIsoLocation();
    for (eng::Node* node : attached)
        if (node) node->setPosition(position);
    if (sprite) sprite->setAnchor(getAnchorPoint());
}

eng::Sprite* IGameObj::getSprite() {
    return sprite;
}

std::vector<eng::Node*> IGameObj::getSet() {
    return attached;
}

float IGameObj::getScale() {
    return scale;
}

void IGameObj::setScale(float newScale) {
    scale = newScale;
    // Without a sprite the scale is just remembered for getScale.
    if (!sprite) return;
    sprite->setScale(newScale);
    sprite->setAnchor(getAnchorPoint());
}

int IGameObj::getId() {
    return id;
}

void IGameObj::setId(int newId) {
    id = newId;
}

void IGameObj::setJob(Job* newJob) {
    job = newJob;
}

void IGameObj::showUpgradeBar() {}
void IGameObj::hideUpgradeBar() {}
void IGameObj::onUpgradeComplete() {}
void IGameObj::onUpgradeCancelled() {}
void IGameObj::onBuildComplete() {}
void IGameObj::onBuildCancelled() {}
void IGameObj::init() {}
void IGameObj::tick(float) {}
void IGameObj::PlayDestructionAnimation() {}

void IGameObj::tickFreeze(float dt) {
    if (!GetFreeze()) return;
    const float left = freezeTime - dt;
    if (left <= 0) {
        // Ending through SetFreeze, while freezeTime is still above 0, is what starts the fade;
        // writing 0 into the field here would leave the blink running. With 0.3 s left and ticks
        // of 0.2 s, the first tick stores 0.1 and the second gets -0.1 and thaws.
        SetFreeze(0);
    } else {
        freezeTime = left;
    }
}

// The current health is not trimmed here: lowering the total from 100 to 60 leaves a current
// health of 100 until the next SetCurrentHealth.
void IGameObj::SetTotalHealth(float health) {
    if (destroyed) return;
    totalHealth = health > 0 ? health : 0;
}

float IGameObj::GetTotalHealth() {
    return totalHealth;
}

void IGameObj::SetCurrentHealth(float health) {
    // A kind's Destruct may throw (a missing picture, a listener that fails);
    // a hit in the middle of a battle tick must not take the tick down with it.
    try {
        // Written as a negation because comparisons with NaN are false: a test for health <= 0
        // would let NaN fall through to the last branch and be stored.
        if (!(health > 0)) {
            currentHealth = 0;
            Destruct();
        } else if (health > GetTotalHealth()) {
            currentHealth = GetTotalHealth();
        } else {
            currentHealth = health;
        }
    } catch (const std::exception& e) {
        eng::Log::error("gameobj", std::string("SetCurrentHealth: dropped an exception: ") + e.what());
    } catch (...) {
        eng::Log::error("gameobj", "SetCurrentHealth: dropped an exception");
    }
}

float IGameObj::GetCurrentHealth() {
    return currentHealth;
}

void IGameObj::Hit(float damage) {
    try {
        // A hit of 45 on 30 health passes on -15, which ends as 0 and Destruct. The calls are
        // virtual, so the handlers below also catch what an override throws outside
        // SetCurrentHealth's own try block.
        if (GetCurrentHealth() > 0) SetCurrentHealth(GetCurrentHealth() - damage);
    } catch (const std::exception& e) {
        eng::Log::error("gameobj", std::string("Hit: dropped an exception: ") + e.what());
    } catch (...) {
        eng::Log::error("gameobj", "Hit: dropped an exception");
    }
}

void IGameObj::Destruct() {
    if (destroyed) return;
    currentHealth = 0;
    // Set before the animation, so that a Destruct call arriving from within it returns at once.
    destroyed = true;
    PlayDestructionAnimation();
}

void IGameObj::SetTeamId(int team) {
    // The absolute value of INT_MIN does not fit; the nearest team number does.
    teamId = team == INT_MIN ? INT_MAX : std::abs(team);
}

int IGameObj::GetTeamId() {
    return teamId;
}

void IGameObj::SetFreeze(float seconds) {
    const float t = seconds > 0 ? seconds : 0;  // negative and NaN count as 0
    // Read before freezeTime changes, since GetFreeze is derived from it. From unfrozen,
    // SetFreeze(3) starts the blink, a following SetFreeze(5) only replaces the time, and
    // SetFreeze(0) starts the fade.
    const bool frozen = GetFreeze();
    if (t > 0) {
        if (!frozen) startBlink(sprite, kFreezeTintTag, kFreezeTint);
    } else if (frozen) {
        fadeBackToWhite(sprite, kFreezeTintTag);
    }
    freezeTime = t;
}

bool IGameObj::GetFreeze() {
    return freezeTime > 0;
}

void IGameObj::healBlink(bool on) {
    // Repeating the current state must do nothing; otherwise each repeated call would restart the
    // blink or the fade from its beginning.
    if (on == GetHealBlinkState()) return;
    healBlinkState = on;
    if (on) {
        startBlink(sprite, kHealTintTag, kHealTint);
    } else {
        fadeBackToWhite(sprite, kHealTintTag);
    }
}

bool IGameObj::GetHealBlinkState() {
    return healBlinkState;
}
