/*
 * Ticks the people of a base on top of Unit's own tick: those standing may set out on a stroll,
 * and those fleeing run faster and leave the scene when their walk ends. The derived classes only
 * choose the type string.
 */
#include "combat/Townsfolk.h"

#include <utility>

#include "combat/Stroll.h"
#include "core/SceneManager.h"

Townsfolk::Townsfolk(SceneManager* scene, int id, std::string type, std::string title, int level,
                     eng::Vec2 location)
    : Unit(scene, id, std::move(type), std::move(title), level, location) {
    SetTotalHealth(kTotalHealth);
}

void Townsfolk::tick(float dt) {
    if (removed) return;
    Unit::tick(dt);
    if (fleeing) {
        speed = kFleeingSpeed;
        // A fleeing unit that isn't walking is removed right here, so its run must be under way
        // when tick sees the flag.
        if (walking) return;
        removed = true;
        if (sceneManager) sceneManager->remove(this);
        return;
    }
    if (!walking) strollSomewhere(this, dt);
}

void Townsfolk::UpdateProgress() {}

Citizen::Citizen(SceneManager* scene, int id, int level, eng::Vec2 location)
    : Townsfolk(scene, id, "citizen", "", level, location) {}

Policeman::Policeman(SceneManager* scene, int id, int level, eng::Vec2 location)
    : Townsfolk(scene, id, "policeman", "", level, location) {}

Journalist::Journalist(SceneManager* scene, int id, std::string title, int level, eng::Vec2 location,
                       std::string type)
    : Townsfolk(scene, id, std::move(type), std::move(title), level, location) {}
