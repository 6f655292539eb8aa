#include "base/Unit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <map>
#include <memory>
#include <utility>

#include "base/FundManager.h"
#include "base/UnitManager.h"
#include "base/Weapon.h"
#include "core/SceneHelper.h"
#include "core/SceneManager.h"
#include "engine/ActionsComposite.h"
#include "engine/ActionsInstant.h"
#include "engine/ActionsInterval.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"

namespace {

constexpr const char* kTag = "Unit";
// Half a tile is 21 world units before the iso projection.
constexpr float kHalfTileUnits = 21;
// Townsfolk and robots are drawn from frames made for a smaller soldier
// scale; this brings them up to the soldiers' size.
constexpr float kFrameSetScale = 1.6f;
constexpr float kSoldierScale = 0.608f;
// The bar floats above the head: 0.6 of the picture's height.
constexpr float kBarHeightFactor = 0.6f;
constexpr eng::Vec2 kBarOffset{-25, 30};

void logDropped(const char* where, const char* what) {
    eng::Log::error(kTag, std::string(where) + ": dropped an exception: " + what);
}

}  // namespace

Unit::Unit(SceneManager* scene, int id, std::string type, std::string title, int level, eng::Vec2 location)
    : IGameObj(id), level(level), type(std::move(type)), title(std::move(title)) {
    sceneManager = scene;
    size = eng::Vec2(1, 1);
    anchorPoint = eng::Vec2(0.5f, 0);
    this->location = location;
    accurateLocation = eng::Vec2(2 * location.x, 2 * location.y);
}

Unit::~Unit() {
    // A unit that never stood on the map (a hire still at level 0) still runs
    // its picture loop, and the action manager's hold on a sprite no layer
    // took would outlive the unit.
    for (eng::Sprite* picture : {spriteHold_.get(), shadowHold_.get()})
        if (picture && !picture->parent()) picture->stopAllActions();
}

bool Unit::isFilled(eng::Vec2) {
    return false;
}

bool Unit::collide(IGameObj*, eng::Vec2) {
    return false;
}

bool Unit::collideAccurate(eng::Vec2) {
    return false;
}

bool Unit::collidePixelBased(eng::Vec2) {
    return false;
}

bool Unit::attach() {
    if (!sceneManager) return false;
    if (shadowSprite && sceneManager->worldLayer) {
        const int z =
            sceneManager->getTileId(this, static_cast<int>(location.x), static_cast<int>(location.y));
        shadowSprite->setPosition(getIsoLocation());
        shadowSprite->setScale(getScale());
        shadowSprite->setAnchor(getAnchorPoint());
        if (shadowSprite->parent())
            shadowSprite->setLocalZ(z);
        else
            sceneManager->worldLayer->addChild(shadowSprite, z);
    }
    return sceneManager->put(this, location);
}

bool Unit::joinWorld() {
    if (!sceneManager) return false;
    if (!sceneManager->units.contains(this)) {
        if (!isSoldier()) retain();
        sceneManager->units.push_back(this);
    }
    return attach();
}

void Unit::settleAtHome() {
    SetTeamId(0);
    Stop();
}

eng::Vec2 Unit::getAnchorPoint() {
    return anchorPoint;
}

void Unit::setLocation(eng::Vec2 tile) {
    IGameObj::setLocation(tile);
    accurateLocation = eng::Vec2(2 * tile.x, 2 * tile.y);
}

// ---- Jobs --------------------------------------------------------------------

void Unit::onUpgradeComplete() {
    ++level;
}

void Unit::refund(int forLevel) {
    const rapidjson::Value& entry = UnitManager::getUnitInfo(type);
    const int cost = FundManager::getCostForUnitUpgrade(&entry, forLevel);
    // Integer division truncates toward zero: a price of 75 gives back 37.
    FundManager::addMoney(cost / 2, false);
}

void Unit::onUpgradeCancelled() {
    refund(level + 1);
}

void Unit::onBuildComplete() {}

void Unit::onBuildCancelled() {
    refund(1);
    UnitManager::units.erase(std::remove(UnitManager::units.begin(), UnitManager::units.end(), this),
                             UnitManager::units.end());
}

// ---- Pictures ----------------------------------------------------------------

bool Unit::isArmedSoldier() {
    // The car is a soldier but has its own frame set, named by its type.
    return isSoldier() && type != "car";
}

std::string Unit::firstWeaponType() {
    Weapon* weapon = getWeapon();
    return weapon ? weapon->type : "pistol";
}

std::string Unit::framePrefix() {
    if (!isArmedSoldier()) return type;
    const std::string weapon = firstWeaponType();
    return weapon == "pistol" ? "pistol_" + type : weapon;
}

std::string Unit::frameName(const std::string& prefix, int dir, int frame) {
    return prefix + "-" + std::to_string(dir) + "-" + std::to_string(frame) + ".png";
}

eng::SpriteFrame* Unit::GetSpriteFrameByName(const std::string& name) {
    return eng::SpriteFrameCache::find(name);
}

eng::Sprite* Unit::makeSprite(const std::string& name, bool fromFrameCache) {
    eng::Sprite* made = fromFrameCache ? eng::Sprite::createWithFrameName(name) : eng::Sprite::create(name);
    if (made) return made;
    eng::Log::warn(kTag, "missing unit picture \"" + name + "\"; drawn empty");
    return eng::Sprite::create();
}

void Unit::init() {
    // A second init (new weapons, a new look) drops the pictures of the first;
    // one that no layer took still runs its loop, and the action manager's
    // hold would keep it alive for ever.
    for (eng::Sprite* picture : {spriteHold_.get(), shadowHold_.get()})
        if (picture && !picture->parent()) picture->stopAllActions();
    shadowSprite = nullptr;
    if (isArmedSoldier()) {
        const std::string prefix = framePrefix();
        sprite = makeSprite(prefix + "-1-1.png", true);
        shadowSprite = makeSprite(prefix + "_shadow.png", true);
        setScale(kSoldierScale);
    } else if (type == "citizen") {
        sprite = makeSprite("units/citizen/1-1-1.png", false);
        shadowSprite = makeSprite("units/citizen/1-shadow.png", false);
        setScale(0.28f);
    } else if (type == "car") {
        sprite = makeSprite(type + "-1-1.png", true);
        shadowSprite = makeSprite("units/car/1-shadow.png", false);
        setScale(0.28f);
    } else {
        if (type == "policeman" || type == "journalist" || type == "journalist2") {
            sprite = makeSprite(type + "-1-1.png", true);
            shadowSprite = makeSprite(type + "_shadow.png", true);
            setScale(0.38f);
        } else if (type == "heal" || type == "freeze") {
            sprite = makeSprite(type + "-1-1.png", true);
            shadowSprite = makeSprite(type + "_shadow.png", true);
            setScale(0.6f);
        } else {
            sprite = makeSprite("units/unknown.png", false);
        }
        setScale(getScale() * kFrameSetScale);
    }
    spriteHold_ = sprite;
    shadowHold_ = shadowSprite;
    sprite->setAnchor(eng::Vec2(0.5f, 0));
    initAnimations();
    loadAnimation();
    // The shadow first so that it moves (and is ordered) before the figure.
    attached.clear();
    if (shadowSprite) attached.push_back(shadowSprite);
    attached.push_back(sprite);
    setAnchorPoint(eng::Vec2(0.5f, 0));
    setLocation(getLocation());
    setIsoLocation();
}

void Unit::initAnimations() {
    walkLoops.clear();
    const bool soldier = isArmedSoldier();
    const std::string prefix = framePrefix();
    // Soldier sheets number their walk 1..8; the townsfolk and robot sheets
    // keep frame 1 for standing and walk on 2..9.
    const int first = soldier ? 1 : 2;
    // The names depend only on the prefix and the first frame, so every unit
    // of a kind shares one list per direction: building 64 names a unit was
    // a third of a big home's load.
    using Lists = std::array<eng::FrameAnimation::SharedFrames, 8>;
    static std::map<std::pair<std::string, int>, Lists> shared;
    Lists& lists = shared[{prefix, first}];
    for (int dir = 1; dir <= 8; ++dir) {
        eng::FrameAnimation::SharedFrames& names = lists[static_cast<std::size_t>(dir - 1)];
        if (!names) {
            std::vector<std::string> frames;
            for (int n = first; n < first + 8; ++n) frames.push_back(frameName(prefix, dir, n));
            names = std::make_shared<const std::vector<std::string>>(std::move(frames));
        }
        walkLoops.emplace_back(
            eng::RepeatForever::create(eng::FrameAnimation::create(names, kSecondsPerFrame)));
    }
}

void Unit::loadAnimation() {
    if (destroyed || !sprite) return;
    std::vector<std::string> frames;
    bool loop = true;
    if (walking) {
        const std::string prefix = framePrefix();
        for (int n = 1; n <= 8; ++n) frames.push_back(frameName(prefix, direction, n));
    } else if (isArmedSoldier() && firstWeaponType() == "stealing_suit") {
        const std::string prefix = "stealing_suit";
        if (isShooting()) {
            // Throwing the suit off and on again: once, not looped.
            for (int n = 18; n >= 9; --n) frames.push_back(frameName(prefix, direction, n));
            for (int n = 9; n <= 17; n += 2) frames.push_back(frameName(prefix, direction, n));
            loop = false;
        } else {
            frames.push_back(frameName(prefix, direction, 9));
        }
    } else if (isArmedSoldier()) {
        frames.push_back(frameName(framePrefix(), direction, isShooting() ? 10 : 9));
    } else {
        frames.push_back(frameName(type, direction, 1));
    }
    eng::Action* animation = eng::FrameAnimation::create(std::move(frames), kSecondsPerFrame);
    if (loop) animation = eng::RepeatForever::create(animation);
    sprite->stopAllActionsByTag(kAnimationTag);
    sprite->runAction(animation, kAnimationTag);
}

// ---- Walking -----------------------------------------------------------------

eng::Vec2 Unit::stepOf(int code) {
    switch (code) {
        case 1:
            return {1, 1};
        case 2:
            return {1, 0};
        case 3:
            return {1, -1};
        case 4:
            return {0, -1};
        case 5:
            return {-1, -1};
        case 6:
            return {-1, 0};
        case 7:
            return {-1, 1};
        case 8:
            return {0, 1};
        default:
            return {0, 0};
    }
}

double Unit::stepSeconds(float walkSpeed) {
    const double seconds = (1.0 / static_cast<double>(walkSpeed)) * 0.5;
    if (!(seconds >= 0.1 && seconds <= 10)) return 1.0;
    return seconds;
}

bool Unit::goTo(eng::Vec2 tile) {
    if (!sceneManager) return false;
    const SceneManager::Path path = sceneManager->findPath(this, tile);
    if (path.empty()) return false;
    Stop();
    // The path runs from the goal back to the start.
    for (auto it = path.rbegin(); it != path.rend(); ++it) Move(it->second);
    return true;
}

bool Unit::Move(int code) {
    directionQueue.push_back(code);
    if (!walking) Move();
    return true;
}

void Unit::Move() {
    if (destroyed) return;
    // A loop rather than recursion: a run of refused steps must not grow the stack.
    while (true) {
        if (directionQueue.empty()) {
            Stop();
            return;
        }
        const int previous = direction;
        direction = directionQueue.front();
        directionQueue.pop_front();
        if (direction < 1 || direction > 8) {
            // Ending here without stopping would leave the unit "walking"
            // with no step under way: it would never take another. It keeps
            // facing where it faced and stands.
            eng::Log::warn(kTag,
                           "direction code " + std::to_string(direction) + " is not a step; the unit stops");
            direction = previous;
            Stop();
            return;
        }
        const eng::Vec2 next = accurateLocation + stepOf(direction);
        const eng::Vec2 tile(std::trunc(next.x * 0.5f), std::trunc(next.y * 0.5f));
        if (tile != location && !(sceneManager && sceneManager->move(this, tile, true))) continue;
        setAccurateLocation(next);
        location = tile;
        if (!walking || direction != previous) {
            walking = true;
            loadAnimation();
        }
        const double seconds = stepSeconds(speed);
        const eng::Vec2 target = getAccurateIsoLocation();
        const float barLift = sprite ? kBarHeightFactor * sprite->boundingBox().size.height : 0;
        // The step's end reaches the unit weakly: the sprite belongs to the
        // world layer and may outlive the unit.
        const eng::WeakRef<Unit> self(this);
        for (eng::Node* node : getSet()) {
            if (node == sprite) {
                node->runAction(
                    eng::Sequence::create({eng::MoveTo::create(seconds, target), eng::Call::create([self] {
                                               if (Unit* unit = self.get()) unit->MoveFinished(nullptr);
                                           })}),
                    kStepActionTag);
            } else if (node->name() == kHealthBarName) {
                node->runAction(eng::MoveTo::create(seconds, target + eng::Vec2(0, barLift)), kStepActionTag);
            } else {
                node->runAction(eng::MoveTo::create(seconds, target), kStepActionTag);
            }
        }
        return;
    }
}

void Unit::MoveFinished(eng::Node*) {
    try {
        if (sceneManager) sceneManager->reorder(this, sceneManager->getTileId(this));
        Move();
    } catch (const std::exception& e) {
        logDropped("MoveFinished", e.what());
    } catch (...) {
        logDropped("MoveFinished", "unknown");
    }
}

bool Unit::Stop() {
    walking = false;
    clearDirection();
    for (eng::Node* node : getSet()) node->stopAllActionsByTag(kStepActionTag);
    loadAnimation();
    return true;
}

eng::Vec2 Unit::getAccurateIsoLocation() {
    return SceneHelper::twoDToIso(accurateLocation * kHalfTileUnits);
}

eng::Vec2 Unit::getAccurateLocation() {
    return accurateLocation;
}

void Unit::setAccurateLocation(eng::Vec2 halfTile) {
    accurateLocation = halfTile;
}

void Unit::clearDirection() {
    directionQueue.clear();
}

void Unit::tick(float) {}

// ---- Health ------------------------------------------------------------------

void Unit::SetCurrentHealth(float health) {
    IGameObj::SetCurrentHealth(health);
    UpdateProgress();
}

void Unit::Hit(float damage) {
    if (destroyed) return;
    try {
        IGameObj::Hit(damage);
        UpdateProgress();
    } catch (const std::exception& e) {
        logDropped("Hit", e.what());
    } catch (...) {
        logDropped("Hit", "unknown");
    }
}

void Unit::SetFreeze(float seconds) {
    IGameObj::SetFreeze(seconds);
    if (GetFreeze()) Stop();
}

void Unit::SetFreeze(bool on) {
    SetFreeze(on ? 1.0f : 0.0f);
}

void Unit::UpdateProgress() {
    const float total = GetTotalHealth();
    float ratio = total > 0 ? GetCurrentHealth() / total : 0;
    if (!(ratio <= 1)) ratio = 1;
    if (!(ratio >= 0.0001f)) ratio = 0.0001f;
    if (destroyed) ratio = 0;
    // No bar at full health; a bar already made keeps its last look.
    if (ratio == 1) return;
    if (!healthBarNode) {
        healthBarBack = makeSprite("health_empty.png", false);
        healthBarFront = makeSprite("health.png", false);
        const float backWidth = healthBarBack->boundingBox().size.width;
        const float barScale = backWidth > 0 ? kHealthBarWidth / backWidth : 1;
        for (eng::Sprite* part : {healthBarBack, healthBarFront}) {
            part->setScale(barScale);
            part->setAnchor(eng::Vec2(0, 0));
            part->setPosition(kBarOffset);
        }
        healthBarNode = eng::Node::create();
        healthBarNode->addChild(healthBarBack);
        healthBarNode->addChild(healthBarFront);
        healthBarNode->setAnchor(eng::Vec2(0, 0));
        healthBarNode->setName(kHealthBarName);
        if (sceneManager && sceneManager->worldLayer)
            sceneManager->worldLayer->addChild(healthBarNode, kHealthBarZOrder);
        attached.push_back(healthBarNode);
    }
    const float frontWidth = healthBarFront->contentSize().width;
    if (frontWidth > 0) healthBarFront->setScaleX(ratio * kHealthBarWidth / frontWidth);
    if (sprite)
        healthBarNode->setPosition(sprite->position() +
                                   eng::Vec2(0, kBarHeightFactor * sprite->boundingBox().size.height));
    if (GetCurrentHealth() <= 0) healthBarNode->setVisible(ratio > 0);
}

// ---- Destruction -------------------------------------------------------------

void Unit::Destruct() {
    if (destroyed) return;
    try {
        UpdateProgress();
        // A dead unit walks no further.
        walking = false;
        clearDirection();
        for (eng::Node* node : getSet()) {
            node->stopAllActionsByTag(kStepActionTag);
            node->setVisible(false);
        }
        // Leaving the world's list hands over the reference it held for a
        // townsman or robot; FinalDestruction gives it up. Soldiers are the
        // battle code's and the world never held one.
        if (sceneManager && sceneManager->units.remove(this)) holdsWorldReference_ = !isSoldier();
        IGameObj::Destruct();
    } catch (const std::exception& e) {
        logDropped("Destruct", e.what());
    } catch (...) {
        logDropped("Destruct", "unknown");
    }
    if (holdsWorldReference_ && !sprite) FinalDestruction();
}

void Unit::PlayDestructionAnimation() {
    if (!destroyed) return;
    for (eng::Node* node : getSet()) node->runAction(eng::FadeOut::create(1.0));
    if (!sprite) return;
    // The delayed call keeps the unit alive until it has run, even when the
    // world's reference was given up meanwhile.
    eng::RefPtr<Unit> self(this);
    sprite->runAction(eng::Sequence::create(
        {eng::Delay::create(0.5), eng::Call::create([self] { self->FinalDestruction(); })}));
}

void Unit::FinalDestruction() {
    if (sceneManager) sceneManager->remove(this);
    if (holdsWorldReference_) {
        holdsWorldReference_ = false;
        // Handed to the pool, not released: the caller may still be inside
        // one of this unit's operations.
        autorelease();
    }
}

std::string Unit::getIconAddress() {
    return "units/" + type + "/icon.png";
}
