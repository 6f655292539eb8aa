#pragma once
// The people who stroll through a base: citizens, policemen and journalists.
// They take no part in fights (team 0, never a target) and show no health
// bar; in an attack they run to the office and vanish.

#include <string>

#include "base/Unit.h"

class Townsfolk : public Unit {
public:
    // Sturdier than their start health: a stray shot leaves them at half.
    static constexpr float kTotalHealth = 200;
    // Running to the office.
    static constexpr float kFleeingSpeed = 3.3f;

    Townsfolk(SceneManager* scene, int id, std::string type, std::string title, int level,
              eng::Vec2 location);

    // Standing: sets out now and then for a random tile. Fleeing: runs, and
    // leaves the scene once the run is over.
    void tick(float dt) override;
    // Townsfolk show no health bar.
    void UpdateProgress() override;

    bool fleeing = false;
    // Has left the scene.
    bool removed = false;
};

class Citizen : public Townsfolk {
public:
    Citizen(SceneManager* scene, int id, int level, eng::Vec2 location);
};

class Policeman : public Townsfolk {
public:
    Policeman(SceneManager* scene, int id, int level, eng::Vec2 location);
};

// "journalist" or "journalist2": two looks of the same kind.
class Journalist : public Townsfolk {
public:
    Journalist(SceneManager* scene, int id, std::string title, int level, eng::Vec2 location,
               std::string type);
};
