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

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/Unit.h"
#include "engine/Ref.h"
#include "engine/Types.h"

class Bridge;
class Weapon;

// What SelectNearestTarget may choose.
enum FindTargetTypes {
    // A unit within range first, else a building.
    kUnitsFirst = 0,
    kBuildingsOnly = 1,
    kUnitsOnly = 2,
    kNothing = 3,
};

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
    // Action tag of the dying frames.
    static constexpr int kDyingTag = 1001;
    // Action tag of a stealing-suit wearer's blinking.
    static constexpr int kBlinkTag = 101010;
    // Seconds a target marker stays.
    static constexpr float kPinSeconds = 20;
    // Access points asked for in one go before the soldier waits for its next
    // tick: a point the path finder can never reach must not hang the tick.
    static constexpr int kAccessPointTries = 25;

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
    void setSoldierStats(float strength, float accuracy) override {
        health = strength;
        shootingAccuracy = accuracy;
    }
    float soldierStrength() override { return health; }
    float soldierAccuracy() override { return shootingAccuracy; }
    int soldierAge() override { return age; }

    // With a target: it becomes the current one, at its tile. With none: no
    // target, target tile (-1, -1). Either way the cooldown restarts at a
    // share of the delay, so soldiers that choose together do not fire at once.
    void SetCurrentFocucedTarget(IGameObj* target);
    // The soldier's id plus a counter that grows on every call: the numbers
    // of every battle choice that must come out the same in a replay.
    int getRand();
    // 1, 2 or 3 from getRand: the share of the delay a new cooldown starts at.
    int cooldownSplit();
    // Seconds between shots: the weapon's, or the table's level-1 pistol's.
    float GetDelayBetweenShootings();
    // Tiles: the weapon's range, or the table's pistol range, truncated.
    virtual int GetFireRange();

    // ---- Battle orders and geometry -------------------------------------------
    // The flare on a building: the soldier hunts it whatever is nearer, until
    // it falls. Nothing while frozen.
    virtual void attackTarget(IGameObj* building);
    // The flare on open ground: the soldier walks there, then fights on.
    virtual void attackTarget(eng::Vec2 tile);
    // The walking direction 1..8 that faces the point.
    virtual int CalcDefenseSuitableDirectionSprite(eng::Vec2 point);
    // The next target, or none (see FindTargetTypes).
    virtual IGameObj* SelectNearestTarget(int types);
    // The tile to walk to in order to attack the target.
    virtual eng::Vec2 GetAccessPoint(IGameObj* target);
    // The last point of the grid line from (x0, y0) toward (x1, y1) still
    // within range of (x0, y0).
    virtual eng::Vec2 FindAccessPointBetween2Point(int x0, int y0, int x1, int y1);
    // Starts one shot (fighting, armed, at a live target): the shooting
    // pose facing the target, the weapon's sound (an uzi's on every tenth
    // shot) and the weapon's projectile, whose arrival deals the damage. A
    // stealing suit only lays its bomb within range and unmasks its wearer
    // at the first hit.
    virtual void Shoot(IGameObj* target);
    // The weapon plays the shot; `onHit` runs where it lands. Nothing
    // without a weapon.
    void PlayBulletAnimation(IGameObj* target, std::function<void()> onHit);
    // One hit: dps x delay x accuracy / 100 on a live target, then a new
    // target when it fell; a target gone meanwhile only makes the soldier
    // choose again (unless it walks under an order).
    void DestroyTarget(IGameObj* target);
    // Health 0: the soldier stops fighting, leaves its cells and plays its
    // dying frames for 1 s, then leaves the world a second later (a car
    // leaves at once).
    void Destruct() override;
    void PlayDestructionAnimation() override;
    // The frames of the dying animation (prefix and count) for the weapon
    // type and unit type; count 0 for none.
    static std::pair<std::string, int> dyingFrames(const std::string& weaponType,
                                                   const std::string& unitType);
    // The picture direction (2, 4, 6, 8) of a walking direction.
    static int dyingDirection(int direction);
    // The shot's damage: dps x delay x accuracy / 100.
    float shotDamage();
    // Enters the battlefield at the bridge nearest the tapped tile and walks
    // to the tap; false when the tap is refused or there is no bridge.
    virtual bool Deploy(eng::Vec2 tile);
    // A free tile around an object of w x h at the point; (-1, -1) when the
    // whole grid is taken.
    virtual eng::Vec2 FindNearestPointAroundObject(eng::Vec2 point, int w, int h);
    // Whether the target's nearest border cell lies within range.
    virtual bool CheckIsInRange(IGameObj* target);

    // The bridge of the world nearest the tile (the first of equals), where
    // everything sent into a battle enters; none without bridges.
    static Bridge* nearestBridge(SceneManager* world, eng::Vec2 tile);

    // The squared distance to the nearest border cell of an object's
    // footprint (a unit's is its tile); the first cell wins a tie.
    float borderDistance(IGameObj* target);

    // ---- State changes (each only while fighting) ------------------------------
    void StateToChangeTarget();
    void StateToNavigateToPoint();
    void StateToHuntTarget();
    // A stealing-suit wearer shows itself and takes its team back.
    void Divulge();
    // A pulsing marker on the current target for `seconds`.
    void PinOnCurrentTarget(float seconds);
    // Takes the marker off the map.
    void ClearPinSign();

    // One tick of behaviour: at home (not fighting) only idling and
    // wandering; in a battle choosing, reaching and firing at targets.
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
    // Gone with whatever it was put on.
    eng::WeakRef<eng::Sprite> targetMarker;
    // Only soldiers of an attack fight; at home every battle step is off.
    bool fighting = false;
    float shootCooldown = 0;
    float idleTimer = 0;
    eng::Vec2 targetTile{-1, -1};
    int randCounter = 0;
    // The dying figure, on the world layer while it plays.
    eng::WeakRef<eng::Sprite> dyingSprite;

protected:
    ~ISoldier() override;

private:
    void releaseWeapons();
    void battleStep(float dt);
    void huntOrWalk(bool inRange, float dt);
    void fire(float dt);
    // Asks for access points of the current target until goTo takes one, at
    // most kAccessPointTries times; whether one was taken.
    bool walkToAccessPoint();
    bool pathUsedUp() const;
    bool wearsSuit();
    // The target's centre: its tile plus half its size, floored.
    static eng::Vec2 centreOf(IGameObj* target);
    // The node that holds the delayed clear of the current marker.
    eng::WeakRef<eng::Node> pinHost_;
    void idle(float dt);
    void wander(float dt);
};
