/*
 * Runs a soldier's battle behaviour: choosing a target, walking to a cell it can be fought from,
 * firing on a cooldown, and idling or strolling otherwise. tick hands over to RuntimeBehaviour,
 * which calls battleStep while fighting; battleStep picks a target, compares it with the
 * remembered one and its tile, and then hunts, walks or drops it. Orders set ordered and
 * orderedTarget, which replace the free target choice until the target falls or the path is used
 * up. A soldier in a StealingSuit has its team moved onto the suit and shows team 0, so target
 * searches pass it by. Battle choices draw from a counter based on the soldier's id, so the number
 * and order of getRand calls affects later results.
 */
#include "combat/ISoldier.h"

#include <cmath>
#include <exception>
#include <limits>

#include "base/Bridge.h"
#include "base/Building.h"
#include "base/KindLooks.h"
#include "base/Weapon.h"
#include "base/WeaponManager.h"
#include "combat/Stroll.h"
#include "combat/WeaponKinds.h"
#include "core/SceneManager.h"
#include "engine/ActionsComposite.h"
#include "engine/ActionsInstant.h"
#include "engine/ActionsInterval.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Sprite.h"

namespace {

constexpr const char* kTag = "ISoldier";
constexpr int kGrid = SceneManager::kGridSize;
constexpr float kTilePixels = 44;
constexpr int kTopZ = std::numeric_limits<int>::max();
// Tag of the delayed clear a soldier runs on its target's sprite.
constexpr int kPinClearTag = 0x5049;

// Distances in this code stay squared, which saves the square roots, so a range must be squared
// before it is compared with one.
float squared(float dx, float dy) {
    return dx * dx + dy * dy;
}

// A table entry that is not a number reads as 0 instead of failing.
float numberOf(const rapidjson::Value& value) {
    return value.IsNumber() ? static_cast<float>(value.GetDouble()) : 0.0f;
}

// An unarmed soldier fights with the figures of the table's first pistol.
float pistolRange() {
    return numberOf(KindLooks::member(WeaponManager::getWeaponInfo("pistol"), "range"));
}

float pistolShootingSpeed() {
    const rapidjson::Value& upgrades = KindLooks::member(WeaponManager::getWeaponInfo("pistol"), "upgrades");
    return numberOf(KindLooks::member(KindLooks::member(upgrades, "1"), "shooting_speed"));
}

}  // namespace

ISoldier::ISoldier(SceneManager* scene, int id, std::string type, std::string title, int level,
                   eng::Vec2 location, int age, float health, float shootingAccuracy, float speed)
    : Unit(scene, id, std::move(type), std::move(title), level, location),
      age(age),
      health(health),
      shootingAccuracy(shootingAccuracy) {
    // The parameter hides the member of the same name, hence the explicit this.
    this->speed = speed;
    SetTotalHealth(health);
    SetCurrentHealth(health);
}

ISoldier::~ISoldier() {
    releaseWeapons();
}

// The list is emptied before the first release, so code that runs during a release and asks for
// getWeapon gets null and not a pointer to a weapon that is going away. Each release matches a
// retain made in setWeapons.
void ISoldier::releaseWeapons() {
    std::vector<Weapon*> old;
    old.swap(weapons);
    for (Weapon* weapon : old) weapon->release();
}

Weapon* ISoldier::getWeapon() {
    return weapons.empty() ? nullptr : weapons.front();
}

void ISoldier::setWeapons(const std::vector<Weapon*>& list) {
    // The new ones first: a weapon in both lists must not die in between.
    for (Weapon* weapon : list) weapon->retain();
    releaseWeapons();
    // The old list has to be released before this assignment, since releaseWeapons empties the
    // member. The entries must not be null, as retain is called on each one.
    weapons = list;
    for (Weapon* weapon : weapons)
        if (auto* suit = dynamic_cast<StealingSuit*>(weapon); suit && teamId != 0) {
            // The team moves from the soldier to the suit: a soldier of team 2 ends up with teamId
            // 0 and suit->team 2. With teamId already 0 the suit keeps the team it has.
            suit->team = teamId;
            teamId = 0;
        }
}

// The sign of the team is dropped, so -2 is stored as 2. For a wearer the number goes to the suit
// and teamId stays 0, which keeps the wearer hidden from nearestUnit.
void ISoldier::SetTeamId(int team) {
    const int absolute = std::abs(team);
    if (auto* suit = dynamic_cast<StealingSuit*>(getWeapon())) {
        suit->team = absolute;
        teamId = 0;
        return;
    }
    teamId = absolute;
}

// Team 0 takes the soldier out of the enemy searches. deployed must be true here, or
// RuntimeBehaviour would return before it reaches wander.
void ISoldier::settleAtHome() {
    SetTeamId(0);
    state = SoldierState::Wander;
    Stop();
    SetCurrentFocucedTarget(nullptr);
    deployed = true;
}

void ISoldier::UpdateProgress() {
    if (deployed) Unit::UpdateProgress();
}

// A repeatable sequence, not a random one: a soldier with id 7 and a fresh counter gets 8, 9, 10
// and so on. Adding or removing a call shifts all later results of that soldier, and with them its
// cooldowns and access points.
int ISoldier::getRand() {
    return getId() + ++randCounter;
}

// One of 1, 2 or 3 from the soldier's own counter, as replays expect. The
// counter is the id plus a count, so a negative id would give 0 (a cooldown
// divided by zero) or a negative split; folding the remainder into 0..2
// keeps every non-negative id's split exactly as before.
int ISoldier::cooldownSplit() {
    // For 8 the remainder is 2 and the split 3; for -4 the remainder is -1, folded to 2, and the
    // split is 3 as well.
    return ((getRand() % 3) + 3) % 3 + 1;
}

float ISoldier::GetDelayBetweenShootings() {
    if (Weapon* weapon = getWeapon()) return weapon->GetShootingSpeed();
    return pistolShootingSpeed();
}

// The fraction is cut off, so a weapon range of 4.7 tiles counts as 4 in range checks and access
// points alike.
int ISoldier::GetFireRange() {
    if (Weapon* weapon = getWeapon()) return static_cast<int>(weapon->GetRange());
    return static_cast<int>(pistolRange());
}

void ISoldier::SetCurrentFocucedTarget(IGameObj* target) {
    if (target) {
        // currentTarget has to be set before the pin, because PinOnCurrentTarget reads the target
        // from it.
        currentTarget = target;
        targetTile = target->getLocation();
        PinOnCurrentTarget(kPinSeconds);
    } else {
        ClearPinSign();
        currentTarget = eng::WeakRef<IGameObj>();
        // No object on the grid stands at (-1, -1), so the next target compared with this tile
        // counts as moved and battleStep reacts to it afresh.
        targetTile = eng::Vec2(-1, -1);
    }
    // The first shot waits for the whole delay, a half or a third of it, so soldiers that get
    // targets together do not all fire together. With a delay of 1.2 s and a split of 3 the wait
    // is 0.4 s. Clearing the target draws from getRand too.
    shootCooldown = GetDelayBetweenShootings() / static_cast<float>(cooldownSplit());
}

void ISoldier::tick(float dt) {
    if (destroyed) return;
    Unit::tick(dt);
    RuntimeBehaviour(dt);
}

// Only the first weapon counts; a suit further back in the list does not make a wearer.
bool ISoldier::wearsSuit() {
    return dynamic_cast<StealingSuit*>(getWeapon()) != nullptr;
}

bool ISoldier::pathUsedUp() const {
    return !walking && directionQueue.empty();
}

// The middle cell of the footprint, rounded toward the higher one for even sizes: from (10, 10)
// both a 2 x 2 and a 3 x 3 target give (11, 11), and a 1 x 1 target gives its own tile.
eng::Vec2 ISoldier::centreOf(IGameObj* target) {
    const eng::Vec2 at = target->getLocation(), size = target->getSize();
    return {at.x + std::floor(size.x * 0.5f), at.y + std::floor(size.y * 0.5f)};
}

// ---- Target choice and geometry ----------------------------------------------

float ISoldier::borderDistance(IGameObj* target) {
    // Squared distance from the soldier to the nearest border cell of the footprint, where a unit
    // counts as one cell. For a 3 x 3 building at (10, 10) and a soldier at (7, 11) the nearest
    // cell is (10, 11) and the result is 9.
    const eng::Vec2 at = target->getLocation();
    const eng::Vec2 size = target->isUnit() ? eng::Vec2{1, 1} : target->getSize();
    const int x0 = static_cast<int>(at.x), y0 = static_cast<int>(at.y);
    // A size of zero still counts as one cell; without this the loops would not run and the
    // distance would stay at the largest float.
    const int w = std::max(1, static_cast<int>(size.x)), h = std::max(1, static_cast<int>(size.y));
    float best = std::numeric_limits<float>::max();
    for (int cx = x0; cx < x0 + w; ++cx)
        for (int cy = y0; cy < y0 + h; ++cy) {
            if (cx != x0 && cx != x0 + w - 1 && cy != y0 && cy != y0 + h - 1) continue;
            const float d = squared(location.x - static_cast<float>(cx), location.y - static_cast<float>(cy));
            if (d < best) best = d;
        }
    return best;
}

// An ordinary soldier prefers a unit it can already hit, then weighs buildings against a unit
// further off. A wearer looks at buildings first, even for kUnitsFirst, and turns to units when no
// enemy building stands. Comparisons are strict, so on equal distances the earlier entry of the
// snapshot stays.
IGameObj* ISoldier::SelectNearestTarget(int types) {
    if (destroyed || sceneManager == nullptr) return nullptr;
    const float rangeSquared = static_cast<float>(GetFireRange() * GetFireRange());
    auto nearestUnit = [this](int ownTeam) -> IGameObj* {
        IGameObj* best = nullptr;
        float bestDistance = 0;
        for (Unit* unit : sceneManager->units.snapshot()) {
            if (unit == nullptr || unit->destroyed) continue;
            const int team = unit->GetTeamId();
            // Team 0 belongs to no side: soldiers at home and suit wearers that have not been
            // divulged are passed over here.
            if (team == ownTeam || team == 0) continue;
            const eng::Vec2 at = unit->getLocation();
            const float d = squared(at.x - location.x, at.y - location.y);
            if (best == nullptr || d < bestDistance) {
                best = unit;
                bestDistance = d;
            }
        }
        return best;
    };
    auto isEnemyBuilding = [](Building* building, int ownTeam) {
        if (building == nullptr || building->destroyed || building->isGround()) return false;
        const int team = building->GetTeamId();
        return team != ownTeam && team != 0;
    };

    // A wearer's own teamId may be 0, so friend and enemy are told apart by the suit's team.
    if (auto* suit = dynamic_cast<StealingSuit*>(getWeapon())) {
        if (types == kUnitsFirst || types == kBuildingsOnly) {
            IGameObj* best = nullptr;
            float bestDistance = 0;
            for (Building* building : sceneManager->buildings.snapshot()) {
                if (!isEnemyBuilding(building, suit->team)) continue;
                const float d = borderDistance(building);
                if (best == nullptr || d < bestDistance) {
                    best = building;
                    bestDistance = d;
                }
            }
            if (best != nullptr || types == kBuildingsOnly) return best;
        }
        if (types == kUnitsFirst || types == kUnitsOnly) return nearestUnit(suit->team);
        return nullptr;
    }

    const int ownTeam = GetTeamId();
    IGameObj* choice = nullptr;
    float choiceDistance = 0;
    bool choiceIsBuilding = false;
    if (types == kUnitsFirst || types == kUnitsOnly) {
        choice = nearestUnit(ownTeam);
        if (choice != nullptr) {
            const eng::Vec2 at = choice->getLocation();
            choiceDistance = squared(at.x - location.x, at.y - location.y);
        }
    }
    if (types == kUnitsOnly || types == kNothing) return choice;
    // A unit within range ends the search, however close a building may be.
    if (choice != nullptr && choiceDistance <= rangeSquared) return choice;
    for (Building* building : sceneManager->buildings.snapshot()) {
        if (!isEnemyBuilding(building, ownTeam)) continue;
        const float d = borderDistance(building);
        // A building displaces a unit only when it is both nearer and within range, while among
        // buildings the nearer one wins at any distance. With range 4 and the unit at squared
        // distance 36, a building at 25 is ignored and one at 9 is taken.
        if (choice == nullptr || (choiceIsBuilding && d < choiceDistance) ||
            (d < choiceDistance && d <= rangeSquared)) {
            choice = building;
            choiceDistance = d;
            choiceIsBuilding = true;
        }
    }
    return choice;
}

// The limit is inclusive: with range 3 a target at squared distance 9 can be hit. The distance
// runs to the border of a building, not to its centre.
bool ISoldier::CheckIsInRange(IGameObj* target) {
    if (target == nullptr) return false;
    const double range = GetFireRange();
    return range * range >= static_cast<double>(borderDistance(target));
}

// Walks a Bresenham line from the first point toward the second and returns the last cell still
// within fire range of the first. From (10, 10) toward (20, 10) with range 4 it stops at (14, 10),
// as (15, 10) has squared distance 25 against 16. If the second point is within range, the walk
// ends on it.
eng::Vec2 ISoldier::FindAccessPointBetween2Point(int x0, int y0, int x1, int y1) {
    const long long range = GetFireRange();
    const long long rangeSquared = range * range;
    const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = (dx > dy ? dx : -dy) / 2;
    int x = x0, y = y0;
    while (x != x1 || y != y1) {
        const int e = err;
        int nx = x, ny = y;
        if (e > -dx) {
            nx += sx;
            err -= dy;
        }
        if (e < dy) {
            ny += sy;
            err += dx;
        }
        const long long ddx = nx - x0, ddy = ny - y0;
        // The new cell is tested before it is taken over, so x and y still hold the last cell in
        // range.
        if (ddx * ddx + ddy * ddy > rangeSquared) break;
        x = nx;
        y = ny;
    }
    return {static_cast<float>(x), static_cast<float>(y)};
}

// Gives a cell to walk to, and may give a different one on the next call because it draws from
// getRand; walkToAccessPoint relies on that when it tries again. Without a target it gives the
// soldier's own place.
eng::Vec2 ISoldier::GetAccessPoint(IGameObj* target) {
    if (target == nullptr) return location;
    if (wearsSuit()) {
        // The wearer walks onto the target: one of its three nearest border
        // cells; (0, 0) marks an empty slot, as it always has.
        const eng::Vec2 at = target->getLocation(), size = target->getSize();
        const int x0 = static_cast<int>(at.x), y0 = static_cast<int>(at.y);
        const int w = std::max(1, static_cast<int>(size.x)), h = std::max(1, static_cast<int>(size.y));
        const eng::Vec2 none{0, 0};
        eng::Vec2 best = none, second = none, third = none;
        float bestDistance = std::numeric_limits<float>::max();
        for (int cx = x0; cx < x0 + w; ++cx)
            for (int cy = y0; cy < y0 + h; ++cy) {
                if (cx != x0 && cx != x0 + w - 1 && cy != y0 && cy != y0 + h - 1) continue;
                const float d =
                    squared(location.x - static_cast<float>(cx), location.y - static_cast<float>(cy));
                // A cell as near as the best so far also passes, and pushes the earlier ones down
                // a slot. The slots therefore fill in scan order and may stay empty, as they do
                // for a 1 x 1 target, which is why the cases below are told apart.
                if (d > bestDistance) continue;
                third = second;
                second = best;
                best = {static_cast<float>(cx), static_cast<float>(cy)};
                bestDistance = d;
            }
        if (!(third == none)) {
            const int pick = getRand() % 3;
            return pick == 0 ? best : pick == 1 ? second : third;
        }
        if (!(second == none)) return getRand() % 2 == 0 ? best : second;
        if (!(best == none)) {
            // The result is dropped, but the counter moves on by one just as it does when there
            // are two or three cells to choose from.
            getRand();
            return best;
        }
        return at;
    }

    const eng::Vec2 c = centreOf(target);
    // The line starts at the target's centre, so the point is the far end of the fire range on the
    // soldier's side.
    const eng::Vec2 p =
        FindAccessPointBetween2Point(static_cast<int>(c.x), static_cast<int>(c.y),
                                     static_cast<int>(location.x), static_cast<int>(location.y));
    const float range = static_cast<float>(GetFireRange());
    std::vector<eng::Vec2> candidates;
    for (int i = static_cast<int>(p.y - 2); static_cast<float>(i) <= p.y + 2; ++i)
        for (int j = static_cast<int>(p.x - 2); static_cast<float>(j) <= p.x + 2; ++j) {
            if (j < 0 || j >= kGrid || i < 0 || i >= kGrid) continue;
            const float d = squared(c.x - static_cast<float>(j), c.y - static_cast<float>(i));
            // Keeps cells in the outermost tile of the range, so the soldier stops as far away as
            // it can. With range 4 and the centre at (10, 10), squared distances from 9 to 16
            // pass: (13, 10) and (14, 10) do, (12, 10) with 4 does not.
            if (d <= range * range && d >= (range - 1) * (range - 1))
                candidates.push_back({static_cast<float>(j), static_cast<float>(i)});
        }
    // The ring can miss the window, for example with range 6 and a soldier one tile from the
    // centre; the line's end, here the soldier's own cell, then serves. It also keeps count above
    // zero for the remainder below.
    if (candidates.empty()) candidates.push_back(p);
    // getRand is the id plus a counter: a negative id must not pick a
    // negative index.
    const int count = static_cast<int>(candidates.size());
    // With 5 candidates and a draw of -7 the remainder is -2, which becomes index 3.
    const int pick = ((getRand() % count) + count) % count;
    return candidates[static_cast<std::size_t>(pick)];
}

// Gives the point itself when the soldier can stand there, otherwise a free cell found at growing
// margins around the w x h object. Among the cells of one margin the nearest to the soldier wins,
// not the nearest to the object. Callers must expect (-1, -1) when nothing is free.
eng::Vec2 ISoldier::FindNearestPointAroundObject(eng::Vec2 point, int w, int h) {
    if (sceneManager == nullptr) return {-1, -1};
    if (!sceneManager->doesCollide(this, point)) return point;
    const int x = static_cast<int>(point.x), y = static_cast<int>(point.y);
    // Margins 2, 3, 1, then 4, 5, ... until the window covers the grid.
    const int span = kGrid + std::max(std::abs(x), std::abs(y)) + std::max(w, h);
    for (int step = 0;; ++step) {
        const int m = step == 0 ? 2 : step == 1 ? 3 : step == 2 ? 1 : step + 1;
        // The upper bound is exclusive: for x = 20, w = 3 and margin 2 the columns run from 18 to
        // 24. Both bounds are clamped to the grid.
        const int x0 = std::max(0, std::min(kGrid - 1, x - m)), x1 = std::max(0, std::min(kGrid, x + w + m));
        const int y0 = std::max(0, std::min(kGrid - 1, y - m)), y1 = std::max(0, std::min(kGrid, y + h + m));
        bool found = false;
        eng::Vec2 best{-1, -1};
        float bestDistance = 0;
        for (int cx = x0; cx < x1; ++cx)
            for (int cy = y0; cy < y1; ++cy) {
                if (cx != x0 && cy != y0) continue;
                const eng::Vec2 cell{static_cast<float>(cx), static_cast<float>(cy)};
                if (sceneManager->doesCollide(this, cell)) continue;
                const float d = squared(cell.x - location.x, cell.y - location.y);
                if (!found || d < bestDistance) {
                    best = cell;
                    bestDistance = d;
                    found = true;
                }
            }
        if (found) return best;
        if (m >= span) return {-1, -1};
    }
}

// Turns the angle to the point into one of eight sprite numbers, 45 degrees apart. An offset of
// (1, 1) is 45 degrees, sector 1, sprite 1; (0, -1) is -90, raised to 270, sector 6, sprite 4. A
// point on the soldier's own tile gives angle 0 and sprite 2.
int ISoldier::CalcDefenseSuitableDirectionSprite(eng::Vec2 point) {
    static constexpr int kDirections[8] = {2, 1, 8, 7, 6, 5, 4, 3};
    const int dx = static_cast<int>(point.x - static_cast<float>(static_cast<int>(location.x)));
    const int dy = static_cast<int>(point.y - static_cast<float>(static_cast<int>(location.y)));
    int a = static_cast<int>(std::atan2(static_cast<double>(dy), static_cast<double>(dx)) * 57.29578) % 360;
    if (a < 0) a += 360;
    // Adding a half centres each sector on its direction. An angle of 350 rounds to sector 8,
    // which the remainder brings back to 0.
    const int s = static_cast<int>(std::floor(a / 45.0 + 0.5)) % 8;
    return kDirections[s];
}

// The distance is taken from the given tile, not from a soldier, so a soldier enters by the bridge
// closest to where it is sent. Null without a world or a bridge.
Bridge* ISoldier::nearestBridge(SceneManager* world, eng::Vec2 tile) {
    Bridge* entry = nullptr;
    float best = 0;
    if (!world) return nullptr;
    for (Bridge* bridge : world->bridges.snapshot()) {
        if (!bridge) continue;
        const eng::Vec2 at = bridge->getLocation();
        const float d = squared(at.x - tile.x, at.y - tile.y);
        if (!entry || d < best) {
            entry = bridge;
            best = d;
        }
    }
    return entry;
}

// Brings the soldier in at the bridge nearest to the tile and sends it walking there. A tile with
// a standing building is refused for ordinary soldiers but becomes the aim of a wearer; a
// collision with anything else does not stop the deployment. False also when there is no bridge.
bool ISoldier::Deploy(eng::Vec2 tile) {
    if (sceneManager == nullptr) return false;
    IGameObj* aim = nullptr;
    if (sceneManager->doesCollide(this, tile)) {
        IGameObj* building = nullptr;
        for (IGameObj* obj : sceneManager->getObjectsAt(tile))
            if (obj != nullptr && obj->active && obj->isBuilding() && !obj->isGround() && !obj->destroyed) {
                building = obj;
                break;
            }
        if (wearsSuit())
            aim = building;
        else if (building != nullptr)
            return false;
    }
    Bridge* entry = nearestBridge(sceneManager, tile);
    // On a first deployment the walk itself is the order: with no orderedTarget, battleStep leaves
    // the soldier alone until its path is used up, and it starts to look for enemies after that.
    if (!deployed) ordered = true;
    if (entry == nullptr) return false;
    // Must come before UpdateProgress, which does nothing for a soldier that is not deployed.
    deployed = true;
    init();
    setLocation(entry->getLocation());
    joinWorld();
    UpdateProgress();
    if (aim != nullptr) {
        currentTarget = aim;
        goTo(GetAccessPoint(aim));
    } else {
        goTo(tile);
    }
    if (wearsSuit() && GetTeamId() == 0 && fighting && sprite != nullptr) {
        // The blink shows a hidden wearer, fading between opacity 50 and 200; its tag lets Divulge
        // stop it.
        eng::Action* blink = eng::RepeatForever::create(
            eng::Sequence::create({eng::FadeTo::create(0.2, 50), eng::FadeTo::create(0.2, 200)}));
        sprite->runAction(blink, kBlinkTag);
    }
    return true;
}

// ---- Orders and state changes -------------------------------------------------

void ISoldier::StateToChangeTarget() {
    if (!fighting) return;
    state = SoldierState::ChangeTarget;
    Stop();
    SetCurrentFocucedTarget(nullptr);
}

bool ISoldier::walkToAccessPoint() {
    IGameObj* target = currentTarget.get();
    if (target == nullptr) return false;
    // Repeating makes sense because GetAccessPoint may pick another cell on each call, and another
    // cell may have a path.
    for (int attempt = 0; attempt < kAccessPointTries; ++attempt)
        if (goTo(GetAccessPoint(target))) return true;
    return false;
}

void ISoldier::StateToNavigateToPoint() {
    if (!fighting) return;
    IGameObj* target = currentTarget.get();
    if (target == nullptr || target->destroyed) {
        StateToChangeTarget();
        return;
    }
    state = SoldierState::Navigate;
    Stop();
    clearDirection();
    if (ordered) {
        // An ordered soldier keeps asking; past the bound it asks again on
        // its next ticks, once its path is used up.
        walkToAccessPoint();
        return;
    }
    // A free soldier gives up after one failed path. Its target is cleared, so the next battleStep
    // chooses afresh and treats the result as new.
    if (!goTo(GetAccessPoint(target))) StateToChangeTarget();
}

void ISoldier::StateToHuntTarget() {
    // Returning early for a soldier that already hunts keeps its running cooldown; otherwise a
    // target that moves on each tick would restart it and hold back the shot.
    if (state == SoldierState::Hunt || state == SoldierState::Shooting || !fighting) return;
    IGameObj* target = currentTarget.get();
    if (target == nullptr || target->destroyed) {
        StateToChangeTarget();
        return;
    }
    state = SoldierState::Hunt;
    Stop();
    direction = CalcDefenseSuitableDirectionSprite(centreOf(target));
    // A wearer gets no wait, so the fire call that follows in the same tick already acts on the
    // target.
    shootCooldown = wearsSuit() ? 0 : GetDelayBetweenShootings() / static_cast<float>(cooldownSplit());
    if (!walking) loadAnimation();
}

void ISoldier::attackTarget(IGameObj* building) {
    if (GetFreeze()) return;
    // Comes before the order is stored and clears the old target. It also sets targetTile to (-1,
    // -1) in battle, by which battleStep notices the new order.
    StateToChangeTarget();
    ordered = true;
    orderedTarget = building;
}

void ISoldier::attackTarget(eng::Vec2 tile) {
    if (GetFreeze()) return;
    StateToChangeTarget();
    ordered = true;
    orderedTarget = eng::WeakRef<IGameObj>();
    // The walk starts last, since StateToChangeTarget calls Stop.
    goTo(tile);
}

// Gives the soldier its team back, so enemy searches find it from now on. The suit keeps its copy,
// and the wearer goes on choosing targets by it.
void ISoldier::Divulge() {
    auto* suit = dynamic_cast<StealingSuit*>(getWeapon());
    if (suit == nullptr) return;
    teamId = std::abs(suit->team);
    if (sprite != nullptr) {
        sprite->stopActionByTag(kBlinkTag);
        // The blink may be stopped halfway through a fade, so full opacity is set by hand.
        sprite->setOpacity(255);
    }
}

// ---- The target marker --------------------------------------------------------

void ISoldier::PinOnCurrentTarget(float seconds) {
    // Removes the previous marker, so a soldier has at most one.
    ClearPinSign();
    IGameObj* target = currentTarget.get();
    if (target == nullptr || target->getSprite() == nullptr) return;
    eng::Sprite* host = target->getSprite();
    eng::Sprite* marker = eng::Sprite::create("target.png");
    if (marker == nullptr) return;
    marker->setAnchor({0.5f, 0.5f});
    const float width = marker->contentSize().width;
    // Brings the marker to 70 wide whatever the picture's size: a width of 140 gives scale 0.5,
    // and the pulse then runs between 0.5 and 0.4.
    const float scale = width > 0 ? 70 / width : 1;
    marker->setScale(scale);
    marker->setOpacity(200);
    marker->runAction(eng::RepeatForever::create(
        eng::Sequence::create({eng::ScaleTo::create(0.7, scale * 0.8f), eng::ScaleTo::create(0.7, scale)})));
    if (target->isBuilding()) {
        eng::Layer* layer = sceneManager != nullptr ? sceneManager->worldLayer : nullptr;
        if (layer == nullptr) return;
        // Half the footprint's height above the building's position: 66 pixels for one three tiles
        // high. The marker is a child of the layer here, so removing it falls to ClearPinSign.
        marker->setPosition(host->position() + eng::Vec2{0, target->getSize().y * 0.5f * kTilePixels});
        layer->addChild(marker, kTopZ);
    } else {
        const eng::Size size = host->contentSize();
        marker->setPosition({size.width * 0.9f, size.height * 0.3f});
        host->addChild(marker);
    }
    targetMarker = marker;
    pinHost_ = host;
    // The clear belongs to this marker: a later pin stops it, so a stale
    // delay never takes away the marker of the current target.
    eng::WeakRef<eng::Sprite> pinned(marker);
    // Weak references, because the soldier or the marker may be gone when the delay ends.
    eng::WeakRef<ISoldier> self(this);
    // The soldier's id is part of the tag, so several soldiers can pin the same target without
    // stopping one another's delays.
    host->stopActionByTag(kPinClearTag + getId());
    host->runAction(eng::Sequence::create({eng::Delay::create(seconds), eng::Call::create([self, pinned]() {
                                               ISoldier* soldier = self.get();
                                               if (soldier && soldier->targetMarker.get() == pinned.get())
                                                   soldier->ClearPinSign();
                                           })}),
                    kPinClearTag + getId());
}

void ISoldier::ClearPinSign() {
    // The pending clear runs on the host's sprite, not on the marker, so it has to be stopped
    // there.
    if (eng::Node* host = pinHost_.get()) host->stopActionByTag(kPinClearTag + getId());
    pinHost_ = eng::WeakRef<eng::Node>();
    if (eng::Sprite* marker = targetMarker.get()) {
        marker->stopAllActions();
        marker->removeFromParent(true);
    }
    targetMarker = eng::WeakRef<eng::Sprite>();
}

// ---- One tick ------------------------------------------------------------------

void ISoldier::RuntimeBehaviour(float dt) {
    // A car only drives.
    if (destroyed || type == "car" || !deployed) return;
    // An exception costs the soldier its current target and not the whole tick loop; in battle it
    // then starts over with a new choice.
    try {
        if (!fighting) {
            // Once the fight is over, any battle state falls back to Idle, while a soldier that
            // strolls goes on strolling.
            if (state != SoldierState::Idle && state != SoldierState::Wander) {
                state = SoldierState::Idle;
                Stop();
                SetCurrentFocucedTarget(nullptr);
            }
        } else {
            battleStep(dt);
        }
        if (state == SoldierState::Idle) idle(dt);
        if (state == SoldierState::Wander) wander(dt);
    } catch (const std::exception& e) {
        eng::Log::error(kTag, std::string("behaviour dropped an exception: ") + e.what());
        StateToChangeTarget();
    }
}

void ISoldier::battleStep(float dt) {
    IGameObj* target = nullptr;
    if (ordered) {
        target = orderedTarget.get();
        // Since currentTarget is set here, the test for a new target below cannot succeed for an
        // ordered soldier; a fresh order is noticed by its tile instead.
        currentTarget = target;
    } else {
        // The choice is made anew on each tick, so a soldier switches as soon as another enemy
        // becomes the better one. A wearer in battle goes for buildings alone.
        target = SelectNearestTarget(wearsSuit() ? kBuildingsOnly : kUnitsFirst);
    }

    if (target == nullptr) {
        if (ordered) {
            // Without a target the order is a walk to a tile, which must not be broken off before
            // the path ends.
            if (pathUsedUp()) StateToChangeTarget();
        } else if (state != SoldierState::Idle) {
            // Done once on entering Idle; repeating it would draw from getRand on every idle tick.
            state = SoldierState::Idle;
            Stop();
            SetCurrentFocucedTarget(nullptr);
        }
    } else if (target->destroyed) {
        StateToChangeTarget();
    } else {
        const bool inRange = CheckIsInRange(target);
        const eng::Vec2 at = target->getLocation();
        if (target != currentTarget.get()) {
            SetCurrentFocucedTarget(target);
            huntOrWalk(inRange, dt);
        } else if (at.x != targetTile.x || at.y != targetTile.y) {
            // Reached when the target has moved, and also on the first tick of an order, when
            // targetTile is still (-1, -1).
            targetTile = at;
            huntOrWalk(inRange, dt);
        } else if (state == SoldierState::Hunt || state == SoldierState::Shooting) {
            if (inRange) fire(dt);
        } else if (inRange) {
            StateToHuntTarget();
            fire(dt);
        } else if (pathUsedUp()) {
            // The path ended outside the range, or none was found, so another access point is
            // tried.
            walkToAccessPoint();
        }
    }

    // The shooting pose shows for the first 0.2 s of each cooldown.
    if (state == SoldierState::Shooting &&
        static_cast<double>(shootCooldown) < static_cast<double>(GetDelayBetweenShootings()) - 0.2) {
        // With a delay of 1 s the cooldown starts at 1 and the pose ends once it falls below 0.8.
        state = SoldierState::Hunt;
        if (!walking) loadAnimation();
    }
    if (ordered) {
        IGameObj* ordersTarget = orderedTarget.get();
        // An order ends when its target is destroyed, or when there is no target and the path is
        // used up. From the next tick the soldier chooses for itself.
        const bool fallen = ordersTarget != nullptr && ordersTarget->destroyed;
        if (fallen || (ordersTarget == nullptr && !currentTarget && pathUsedUp())) {
            ordered = false;
            orderedTarget = eng::WeakRef<IGameObj>();
        }
    }
}

void ISoldier::huntOrWalk(bool inRange, float dt) {
    if (inRange) {
        StateToHuntTarget();
        fire(dt);
    } else {
        StateToNavigateToPoint();
    }
}

void ISoldier::fire(float dt) {
    // StateToHuntTarget may have dropped a fallen target just before this call, and then there is
    // nothing to shoot at.
    if (state != SoldierState::Hunt && state != SoldierState::Shooting) return;
    if (shootCooldown <= 0) {
        Shoot(currentTarget.get());
        // The full delay is set again and time overrun is not carried over. With a cooldown of
        // 0.25 and ticks of 0.1, three calls bring it to -0.05 and the fourth one fires.
        shootCooldown = GetDelayBetweenShootings();
    } else {
        shootCooldown -= dt;
    }
}

// Idle turns only decorate: they draw from the cosmetic source, never from
// the battle's.
void ISoldier::idle(float dt) {
    if (walking) return;
    // The timer runs only while the soldier stands, as the walking check above returns first.
    if (idleTimer > 0) {
        idleTimer -= dt;
        return;
    }
    eng::RandomEngine timer = eng::Random::makeEngine(eng::RandomUse::Cosmetic);
    idleTimer = kIdleMinSeconds + kIdleSpanSeconds * timer.canonicalFloat();
    eng::RandomEngine turn = eng::Random::makeEngine(eng::RandomUse::Cosmetic);
    // The same sprite numbers, 1 to 8, that CalcDefenseSuitableDirectionSprite gives.
    direction = turn.uniformInt(1, 8);
    loadAnimation();
}

void ISoldier::wander(float dt) {
    // A new stroll is asked for only after the last one has ended.
    if (!walking) strollSomewhere(this, dt);
}
