#pragma once
// A fighting unit: the player's hired men and women, and the car. At home a
// soldier strolls about the base; in an attack it is deployed, chooses its
// targets and fights on its own. This class holds the soldier's data, its
// weapons and the home half of its behaviour (idling and wandering); the
// battle adds targeting, moving and shooting on top of the same state.
//
// Ownership: the soldier keeps one reference to each weapon of its list and
// gives it up when the list is replaced or the soldier dies. The pistol the
// unit factory makes for an unarmed soldier is held by nobody else, so it
// dies with its soldier; every other weapon is shared with the player's
// weapon list. The world never releases a soldier: the scene that made it
// does. Main thread only.

#include <string>
#include <vector>

#include "base/Unit.h"
#include "engine/Ref.h"
#include "engine/Types.h"

class Weapon;

enum class SoldierState {
    ChangeTarget = 0,
    Idle = 1,
    Navigate = 2,
    Hunt = 3,
    Shooting = 4,
    // At home: strolls to random tiles.
    Wander = 5,
};

class ISoldier : public Unit {
public:
    // The idle soldier turns to a new direction after 1 to 3 s.
    static constexpr float kIdleMinSeconds = 1;
    static constexpr float kIdleSpanSeconds = 2;

    ISoldier(SceneManager* scene, int id, std::string type, std::string title, int level, eng::Vec2 location,
             int age, float health, float shootingAccuracy, float speed);

    bool isSoldier() const override { return true; }
    // Nothing once destroyed; else the unit's tick, then the behaviour.
    void tick(float dt) override;
    // The health bar follows the health only while deployed.
    void UpdateProgress() override;
    // The absolute team; a stealing suit keeps it and the wearer shows team
    // 0, so that defenses pass over it.
    void SetTeamId(int team) override;
    void settleAtHome() override;

    Weapon* getWeapon() override;
    // Gives up the old list's weapons, takes the new list and keeps each
    // weapon; a stealing suit in it takes the soldier's team.
    void setWeapons(const std::vector<Weapon*>& list) override;
    bool isShooting() override { return state == SoldierState::Shooting; }

    // With a target: it becomes the current one, at its tile. With none: no
    // target, target tile (-1, -1). Either way the cooldown restarts at a
    // share of the delay, so soldiers that choose together do not fire at once.
    void SetCurrentFocucedTarget(IGameObj* target);
    // The soldier's id plus a counter that grows on every call: the numbers
    // of every battle choice that must come out the same in a replay.
    int getRand();
    // Seconds between shots: the weapon's, or the table's level-1 pistol's.
    float GetDelayBetweenShootings();
    // Tiles: the weapon's range, or the table's pistol range, truncated.
    virtual int GetFireRange();

    // One tick of behaviour. At home (not fighting) only idling and
    // wandering; the battle's steps come with the battle.
    void RuntimeBehaviour(float dt);

    // ---- Fields -------------------------------------------------------------
    // The first is the carried weapon; each holds a reference of this soldier.
    std::vector<Weapon*> weapons;
    // Ticks and shows its health bar only while set.
    bool deployed = false;
    int age;
    // The soldier's strength value, as the factory worked it out.
    float health;
    // Percent; scales every hit.
    float shootingAccuracy;
    int uziShotCount = 0;
    bool ordered = false;
    SoldierState state = SoldierState::ChangeTarget;
    eng::WeakRef<IGameObj> currentTarget;
    eng::WeakRef<IGameObj> orderedTarget;
    eng::Sprite* targetMarker = nullptr;
    // Only soldiers of an attack fight; at home every battle step is off.
    bool fighting = false;
    float shootCooldown = 0;
    float idleTimer = 0;
    eng::Vec2 targetTile{-1, -1};
    int randCounter = 0;

protected:
    ~ISoldier() override;

private:
    void releaseWeapons();
    void idle(float dt);
    void wander(float dt);
};
