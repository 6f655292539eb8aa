#pragma once
// A figure that walks on the grid: the player's soldiers, the townsfolk of
// the home village, the robots of an attack. This class holds what every
// kind shares: the record's type, title and level, the exact half-tile
// position, walking a queue of half-tile steps, the picture and shadow picked
// by type (and, for soldiers, by weapon), the frame loops by direction, the
// health bar, destruction, and the refunds of a cancelled hire or upgrade.
// Units never fill cells and never block.
//
// The unit does not own its nodes: they are children of the world layer and
// listed in `attached` so that they move with it (it only keeps its sprite
// and shadow alive until a layer takes them). Main thread only.
//
// The soldier kinds live in a higher folder; this class learns what it needs
// of them (their weapons, whether they are shooting, how they settle at home)
// through the virtual operations below instead of knowing their class.

#include <deque>
#include <string>
#include <vector>

#include "core/IGameObj.h"
#include "engine/Ref.h"
#include "engine/Types.h"

namespace eng {
class Action;
class Node;
class SpriteFrame;
}  // namespace eng

class SceneManager;
class Weapon;

class Unit : public IGameObj {
public:
    // Action tag of a half-tile step on every attached node; Stop cuts it.
    static constexpr int kStepActionTag = 11;
    // Action tag of the picture loop on the sprite.
    static constexpr int kAnimationTag = 10;
    static constexpr float kDefaultSpeed = 1.2f;
    static constexpr double kSecondsPerFrame = 0.125;
    // The health bar is this wide in world units whatever its picture's size.
    static constexpr float kHealthBarWidth = 50;
    // Above every unit and building of the world layer.
    static constexpr int kHealthBarZOrder = 1000000;
    static constexpr const char* kHealthBarName = "healNode";

    // Health 100 of 100, team 0, one tile, anchor (0.5, 0), standing and
    // facing direction 1 at the tile.
    Unit(SceneManager* scene, int id, std::string type, std::string title, int level, eng::Vec2 location);

    // ---- IGameObj -----------------------------------------------------------
    bool isFilled(eng::Vec2 tile) override;
    bool collide(IGameObj* other, eng::Vec2 tile) override;
    bool collideAccurate(eng::Vec2 halfTile) override;
    bool collidePixelBased(eng::Vec2 point) override;
    // Lays the shadow into the world layer, then puts the unit on the grid at
    // its tile (the grid adds the sprite).
    bool attach() override;
    eng::Vec2 getAnchorPoint() override;
    // Moves the nodes, then the half-tile position follows the tile.
    void setLocation(eng::Vec2 tile) override;
    // One level up.
    void onUpgradeComplete() override;
    // Half the price of the level the upgrade was for comes back.
    void onUpgradeCancelled() override;
    void onBuildComplete() override;
    // Half the hire price comes back and the unit leaves the player's list.
    void onBuildCancelled() override;
    // Picks the sprite and shadow, makes the walking loops, shows the
    // standing picture. The factory calls it once.
    void init() override;
    // Standing units do nothing on the tick.
    void tick(float dt) override;
    void SetCurrentHealth(float health) override;
    void Hit(float damage) override;
    void Destruct() override;
    void PlayDestructionAnimation() override;
    // Freezing stops the walk (the queued steps are dropped).
    void SetFreeze(float seconds) override;
    // "units/" + type + "/icon.png".
    std::string getIconAddress() override;
    bool isUnit() const override { return true; }

    // ---- Unit ---------------------------------------------------------------
    // Walks to the tile along the world's path; false (and nothing changes)
    // when there is no path.
    virtual bool goTo(eng::Vec2 tile);
    // Queues one half-tile step (direction code 1..8); starts walking when
    // standing. Always true.
    virtual bool Move(int code);
    // The end of a step: re-sorts the drawing order, then takes the next step.
    virtual void MoveFinished(eng::Node* node);
    // Ends walking where the unit is: the queued steps are dropped, the step
    // under way stops on every attached node and the standing picture shows.
    // Always true.
    virtual bool Stop();
    virtual eng::Vec2 getAccurateIsoLocation();
    virtual eng::Vec2 getAccurateLocation();
    virtual void setAccurateLocation(eng::Vec2 halfTile);
    // Makes (first time below full health) and updates the health bar.
    virtual void UpdateProgress();
    // Takes the unit off the grid, half a second after its destruction.
    virtual void FinalDestruction();
    virtual void clearDirection();
    // Frozen for one second, or thawed.
    virtual void SetFreeze(bool on);
    // Takes the next queued step, or stops when there is none.
    virtual void Move();
    // One walking loop per direction code into `walkLoops`.
    virtual void initAnimations();

    // The soldier kinds answer these; other units carry no weapons and never
    // shoot. The first weapon's type ("pistol" when it has none) picks the
    // soldier's pictures.
    // The carried weapon, the first of the list; none when there is none.
    virtual Weapon* getWeapon() { return nullptr; }
    // The unit factory hands a soldier its weapons once, before init.
    virtual void setWeapons(const std::vector<Weapon*>& weapons) {}
    virtual bool isShooting() { return false; }
    // The hire reply's strength and accuracy of a soldier; other units have
    // neither.
    virtual void setSoldierStats(float health, float shootingAccuracy) {}
    // A soldier's strength and shooting accuracy and its age in seconds (the
    // unit page shows them); 0 for every other unit.
    virtual float soldierStrength() { return 0; }
    virtual float soldierAccuracy() { return 0; }
    virtual int soldierAge() { return 0; }
    // The first weapon's type, or "pistol" when there is none.
    std::string firstWeaponType();

    // Puts the unit into its world: listed among the world's units (the
    // world takes a reference of its own for anything but a soldier, so the
    // world and whoever else lists the unit each give up only their own) and
    // attached. Answers whether it stands on the grid.
    bool joinWorld();
    // The home's set-up of a unit that stands on the map: team 0, standing.
    // A soldier also starts wandering about the home with no target, its
    // health bar and behaviour running.
    virtual void settleAtHome();

    // Runs the picture loop of the current state (walking or standing) on
    // the sprite; nothing once destroyed.
    void loadAnimation();
    // The frame of that name from the frame cache, or none.
    eng::SpriteFrame* GetSpriteFrameByName(const std::string& name);
    // The prefix of the unit's frame names: the weapon for soldiers (their
    // pistol frames are per unit type), the type for everyone else.
    std::string framePrefix();
    // prefix-direction-frame.png, the naming of every unit frame.
    static std::string frameName(const std::string& prefix, int direction, int frame);

    // The step (dx, dy) in half tiles of a direction code; (0, 0) outside 1..8.
    static eng::Vec2 stepOf(int code);
    // Seconds per half tile at a speed: 0.5 / speed, or 1 s when that lies
    // outside 0.1..10 (a zero or broken speed must not freeze or teleport).
    static double stepSeconds(float speed);

    // ---- Fields -------------------------------------------------------------
    // Running number within the process, given by the factory.
    int serial = 0;
    int level;
    std::string type;
    std::string title;
    // Position on the 84 x 84 half-tile map: twice the tile.
    eng::Vec2 accurateLocation;
    float speed = kDefaultSpeed;
    // 1..8, the direction codes of the path finder.
    int direction = 1;
    // One looping walk per direction code, index code - 1 (held references).
    std::vector<eng::RefPtr<eng::Action>> walkLoops;
    eng::Sprite* shadowSprite = nullptr;
    bool walking = false;
    // Direction codes still to walk, first in first out.
    std::deque<int> directionQueue;
    eng::Sprite* healthBarBack = nullptr;
    eng::Sprite* healthBarFront = nullptr;
    eng::Node* healthBarNode = nullptr;

protected:
    ~Unit() override;

private:
    bool isArmedSoldier();
    // A picture file or a cached frame; an empty sprite when it is missing,
    // so a missing asset never leaves the unit without a node.
    static eng::Sprite* makeSprite(const std::string& name, bool fromFrameCache);
    void refund(int level);

    // The pictures stay alive with the unit while no layer holds them yet:
    // a unit inited now may be attached frames later (or never, off the map).
    eng::RefPtr<eng::Sprite> spriteHold_;
    eng::RefPtr<eng::Sprite> shadowHold_;
    // Set when Destruct took the unit out of the world's list, whose
    // reference the final destruction then gives up.
    bool holdsWorldReference_ = false;
};
