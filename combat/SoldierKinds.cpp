/*
 * Drives a car of passengers from a bridge to a tile and lets them out there; the male and female
 * soldiers just hand their type string to ISoldier. Deploy settles the destination and starts the
 * path, Move tests that destination again as the car goes and plans the exits on arrival, and tick
 * then spends the planned exits one at a time. They share destination, destinationObject and
 * exitPoints, and Move takes a destination of (-1, -1) without an object as nothing to drive to.
 */
#include "combat/SoldierKinds.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/Bridge.h"
#include "combat/BattleRandom.h"
#include "core/SceneManager.h"

Male::Male(SceneManager* scene, int id, std::string title, int level, eng::Vec2 location, int age,
           float health, float shootingAccuracy, float speed)
    : ISoldier(scene, id, "male", std::move(title), level, location, age, health, shootingAccuracy, speed) {}

Female::Female(SceneManager* scene, int id, std::string title, int level, eng::Vec2 location, int age,
               float health, float shootingAccuracy, float speed)
    : ISoldier(scene, id, "female", std::move(title), level, location, age, health, shootingAccuracy, speed) {
}

Car::Car(SceneManager* scene, int id, std::string title, int level, eng::Vec2 location, int age, float health,
         float shootingAccuracy, float speed)
    : ISoldier(scene, id, "car", std::move(title), level, location, age, health, shootingAccuracy, speed) {
    SetTotalHealth(kHealth);
    SetCurrentHealth(kHealth);
}

bool Car::isFilled(eng::Vec2) {
    return true;
}

// ---- The car's drive ------------------------------------------------------------

namespace {

// Half the size is rounded down, so a 3 x 3 object at (10, 10) gives (11, 11) and a 1 x 1 object
// gives its own tile.
eng::Vec2 centreTile(IGameObj* object) {
    const eng::Vec2 at = object->getLocation();
    const eng::Vec2 size = object->getSize();
    return {at.x + std::floor(size.x * 0.5f), at.y + std::floor(size.y * 0.5f)};
}

}  // namespace

bool Car::Deploy(eng::Vec2 tile) {
    const bool entered = ISoldier::Deploy(tile);
    if (!entered || !sceneManager) return false;
    eng::Vec2 aim = tile;
    if (sceneManager->doesCollide(this, tile)) {
        IGameObj* filler = nullptr;
        for (IGameObj* object : sceneManager->getObjectsAt(tile))
            if (object && object != this && object->isFilled(object->getLocation())) {
                filler = object;
                break;
            }
        if (!filler) {
            withdraw();
            return false;
        }
        // Remembered so that Move can search around the same object again if the chosen tile is
        // taken during the drive.
        destinationObject = filler;
        const eng::Vec2 size = filler->getSize();
        aim = FindNearestPointAroundObject(centreTile(filler), static_cast<int>(size.x),
                                           static_cast<int>(size.y));
    }
    Bridge* entry = nearestBridge(sceneManager, tile);
    if (!entry) {
        withdraw();
        return false;
    }
    destination = aim;
    setLocation(entry->getLocation());
    // The soldier's entry listed the car already; the world lists it once.
    if (!sceneManager->units.contains(this)) joinWorld();
    goTo(destination);
    return entered;
}

void Car::withdraw() {
    Unit::Stop();
    // The world's remove takes it off the grid only; the list is left by hand
    // (it holds no reference of a soldier).
    if (sceneManager) {
        sceneManager->remove(this);
        sceneManager->units.remove(this);
    }
    deployed = false;
    ordered = false;
    destinationObject = eng::WeakRef<IGameObj>();
    destination = eng::Vec2(-1, -1);
}

void Car::GoToSpecificPoint(eng::Vec2 point, int w, int h) {
    destination = FindNearestPointAroundObject(point, w, h);
    goTo(destination);
}

void Car::Move() {
    IGameObj* object = destinationObject.get();
    const bool hasDestination = destination.x != -1 || destination.y != -1;
    if (!object && !hasDestination) {
        Unit::Stop();
        return;
    }
    // Tested before the arrival below, so a car whose destination counts as taken looks for
    // another tile instead of unloading there.
    if (sceneManager && hasDestination && sceneManager->doesCollide(this, destination)) {
        Unit::Stop();
        if (object) {
            const eng::Vec2 size = object->getSize();
            GoToSpecificPoint(object->getLocation(), static_cast<int>(size.x), static_cast<int>(size.y));
        } else {
            GoToSpecificPoint(destination, 1, 1);
        }
        return;
    }
    if (location.x == destination.x && location.y == destination.y) {
        // Cleared before the unloading, so the next Move finds nothing to drive to and stops
        // instead of planning the exits a second time.
        destinationObject = eng::WeakRef<IGameObj>();
        destination = eng::Vec2(-1, -1);
        Unit::Stop();
        GetOutAllUnits();
        return;
    }
    Unit::Move();
}

void Car::GetOutAllUnits() {
    if (!sceneManager || passengers.empty()) return;
    const int x = static_cast<int>(location.x);
    const int y = static_cast<int>(location.y);
    const int w = static_cast<int>(size.x);
    const int h = static_cast<int>(size.y);
    std::vector<eng::Vec2> candidates;
    // The bounds are half-open and clamped to cells 0 to 41. A 1 x 1 car at (0, 5) scans x 0 to 1
    // and y 4 to 6; the ring test drops (0, 5) itself, which leaves five cells to check.
    const int x0 = std::max(0, std::min(41, x - 1));
    const int x1 = std::max(0, std::min(42, x + w + 1));
    const int y0 = std::max(0, std::min(41, y - 1));
    const int y1 = std::max(0, std::min(42, y + h + 1));
    for (int i = x0; i < x1; ++i)
        for (int j = y0; j < y1; ++j) {
            const bool ring = i == x - 1 || i == x + w || j == y - 1 || j == y + h;
            if (!ring) continue;
            const eng::Vec2 cell(static_cast<float>(i), static_cast<float>(j));
            if (!sceneManager->doesCollide(this, cell)) candidates.push_back(cell);
        }
    if (candidates.empty()) return;
    // Where a passenger steps out changes the battle: the battle's generator.
    for (std::size_t k = 0; k < passengers.size(); ++k) {
        // A drawn cell stays among the candidates, so two passengers may get the same one.
        const int r = BattleRandom::uniformInt(0, 10000);
        exitPoints.push_back(candidates[static_cast<std::size_t>(r) % candidates.size()]);
    }
}

void Car::GetOut(eng::Vec2 tile) {
    // An exit point left over after the last passenger does nothing.
    if (passengers.empty()) return;
    eng::RefPtr<Unit> passenger(passengers.back());
    passengers.pop_back();
    if (!passenger) return;
    passenger->init();
    passenger->setLocation(tile);
    passenger->joinWorld();
    if (auto* soldier = dynamic_cast<ISoldier*>(passenger.get())) {
        soldier->fighting = true;
    } else {
        passenger->goTo(passenger->getLocation());
    }
}

void Car::tick(float dt) {
    ISoldier::tick(dt);
    if (destroyed || exitPoints.empty()) return;
    // The timer runs only while exits are planned, so the first passenger waits too. With ticks of
    // 0.2 s it reaches 0.6 on the third, one passenger gets out, and it restarts at 0 with the
    // extra 0.1 dropped.
    exitTimer += dt;
    if (exitTimer <= kExitSeconds) return;
    exitTimer = 0;
    const eng::Vec2 point = exitPoints.front();
    exitPoints.erase(exitPoints.begin());
    GetOut(point);
}
