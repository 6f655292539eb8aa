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

    // A car stands in the way on every cell it is asked about.
    bool isFilled(eng::Vec2 cell) override;

    // Units it carries; they leave from the back.
    std::vector<Unit*> passengers;
    eng::WeakRef<IGameObj> destinationObject;
    // The free tile it drives to; (-1, -1) for none.
    eng::Vec2 destination{-1, -1};
    // Tiles at which the next passengers get out, in order.
    std::vector<eng::Vec2> exitPoints;
    // Seconds since the last passenger got out.
    float exitTimer = 0;
};
