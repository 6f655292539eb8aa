#include "combat/SoldierKinds.h"

#include <utility>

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
