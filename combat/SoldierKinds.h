#pragma once
// The soldiers the player hires ("male", "female") and the car, a soldier
// that drives to a spot and lets passengers out. The men and women are the
// soldier and nothing more; the car is sturdier, carries no weapon, fills its
// tile and never chooses a target.

#include <vector>

#include "combat/ISoldier.h"

class Male : public ISoldier {
public:
    Male(SceneManager* scene, int id, std::string title, int level, eng::Vec2 location, int age, float health,
         float shootingAccuracy, float speed);
};

class Female : public ISoldier {
public:
    Female(SceneManager* scene, int id, std::string title, int level, eng::Vec2 location, int age,
           float health, float shootingAccuracy, float speed);
};

class Car : public ISoldier {
public:
    static constexpr float kHealth = 5000;

    // The record's raw values; health then 5000 of 5000.
    Car(SceneManager* scene, int id, std::string title, int level, eng::Vec2 location, int age, float health,
        float shootingAccuracy, float speed);

    // Seconds between two passengers getting out.
    static constexpr float kExitSeconds = 0.5f;

    // A car stands in the way on every cell it is asked about.
    bool isFilled(eng::Vec2 cell) override;
    // The soldier's entry; then, on a tile that something fills, the car
    // drives to a free tile beside that thing (refused when nothing there
    // fills its tile or there is no bridge).
    bool Deploy(eng::Vec2 tile) override;
    // The step-end hook: stops at the destination and unloads, or looks for
    // another free tile when its destination was taken meanwhile.
    void Move() override;
    // The soldier's tick (a car chooses no target), then one passenger out
    // every kExitSeconds while exit points are planned.
    void tick(float dt) override;
    // Drives to a free tile around an object of w x h at the point.
    void GoToSpecificPoint(eng::Vec2 point, int w, int h);
    // One exit tile per passenger, drawn among the free cells of the ring
    // around the car.
    void GetOutAllUnits();
    // The last passenger gets out at the tile.
    void GetOut(eng::Vec2 tile);

    // Units it carries; they leave from the back.
    std::vector<Unit*> passengers;
    eng::WeakRef<IGameObj> destinationObject;
    // The free tile it drives to; (-1, -1) for none.
    eng::Vec2 destination{-1, -1};
    // Takes a car whose entry was refused after the soldier's off the map
    // again, undeployed, so the refunded car can be deployed later.
    void withdraw();

    // Tiles at which the next passengers get out, in order.
    std::vector<eng::Vec2> exitPoints;
    // Seconds since the last passenger got out.
    float exitTimer = 0;
};
