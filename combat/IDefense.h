#pragma once
// The buildings that fight back: turrets, watch towers, rocket launchers,
// canons, electric towers, dynamite and barrels. Each keeps the grid cells in
// its range, nearest first, and every tick turns toward the nearest enemy
// unit in range, waits for its interval and fires. The same class runs at
// home, where it finds nothing to shoot (the soldiers there have team 0), in
// the visit scene and in every battle. Main thread only; a projectile's
// callback runs later on the same thread, when its target may be gone.

#include <functional>
#include <string>
#include <vector>

#include "base/Building.h"
#include "combat/Attack.h"
#include "engine/Ref.h"

class IDefense : public Building {
public:
    // The battle scenes tick a building only when it carries this name.
    static constexpr const char* kName = "IDefense";
    static constexpr int kDirections = 16;

    // Reads the type's "range" and the level's "dps" from the data table.
    IDefense(SceneManager* scene, int id, int level, std::string type, eng::Vec2 location);

    using Building::updateSprite;
    // The picture by type, level and direction, the footprint of the 3 x 3
    // kinds, and the kind's scale and anchor.
    void updateSprite(bool notifyNeighbours) override;
    // ("range", the type's range, same next), ("dps", the level's dps, next
    // level's) after the health row; 0 as next at the top level.
    InfoItems getInfoItems() override;

    // The picture of the current level and direction.
    virtual std::string pictureName();

    // Turns one of 16 steps toward the desired direction, idles, hunts, then
    // redraws; only while enabled and built.
    void tick(float dt) override;
    // Also works out the cells in range and where shots start.
    void setLocation(eng::Vec2 tile) override;
    // A defense put on the grid where it was made (the home and the victim
    // base readers place without moving) works them out too.
    using Building::attach;
    bool attach(bool flag) override;
    // Shows the range circle while selected.
    bool onSelect() override;
    bool onDeselect() override;

    // Target search, aiming and firing; after a shot the next two ticks pass.
    virtual void HuntingManagement(float dt);
    // Plays the shot's sound; the kinds add the projectile and the hit.
    virtual void Shoot(IGameObj* target);
    // The sprite direction 0..15 facing a tile from the footprint's centre.
    virtual int CalcDefenseSuitableDirectionSprite(eng::Vec2 tile);
    // Sets the direction to turn to; whether the sprite already faces it.
    virtual bool LockAt(int d);
    // An arcing projectile from the muzzle; `onHit` runs where it lands.
    virtual void PlayBulletAnimation(IGameObj* target, std::function<void()> onHit);
    // A free sprite of the pool shown again, or a new one.
    virtual eng::Sprite* GetBullet();
    virtual eng::Sprite* GetBulletShadow();
    virtual eng::Node* GetHitParticle();

    // Tiles.
    int range = 0;
    // The direction shown, 0..15, and the one to turn to (may be negative;
    // read modulo 16).
    int direction = 0;
    int desiredDirection = 0;
    // The picture has 16 directions.
    bool rotating = true;
    eng::Sprite* rangeCircle = nullptr;
    int dps = 0;
    std::string shotSound = "sounds/shot.mp3";
    // Start offset of arcing shots.
    eng::Vec2 arcOffset;
    // Seconds between shots and tiles per second of a bullet.
    float interval = 2.0f;
    float bulletSpeed = 3.0f;
    // 1: shots fly on an arc.
    int arc = 0;
    // Set when a shot is fired; the next two ticks then pass.
    bool paused = false;
    int pauseTicks = 0;
    Attack attack;
    // Seconds until the next shot; runs only while a target is present.
    float cooldown = 0;
    // Screen point where shots start.
    eng::Vec2 muzzle;
    std::vector<eng::Sprite*> bulletPool;
    std::vector<eng::Sprite*> shadowPool;
    eng::WeakRef<IGameObj> target;
    // A disabled defense stands still.
    bool enabled = true;

protected:
    // The cells in range, the arc offset and the muzzle of the current tile.
    void placeRange();
    // Where the kind's shots start, from its picture: half the footprint's
    // height up unless the kind says.
    virtual eng::Vec2 kindArcOffset();

    // Scale (times the footprint scale) and anchor of the kind's pictures.
    float kindScale = 1.0f;
    eng::Vec2 kindAnchor{0.5f, 0.0f};
    // 3 x 3 for the towers, 2 x 2 for dynamite and barrels.
    int footprintTiles = 3;
};

// Deals its damage to the one target it aims at.
class IDefenseSingle : public IDefense {
public:
    IDefenseSingle(SceneManager* scene, int id, int level, std::string type, eng::Vec2 location);
    // The sound, then the projectile, which hits its target where it lands.
    void Shoot(IGameObj* target) override;
    // dps x interval on the target, when it is still there.
    virtual void DestroyTarget(IGameObj* target);
};

// Deals its damage to every enemy on the target's tile.
class IDefenseArea : public IDefense {
public:
    IDefenseArea(SceneManager* scene, int id, int level, std::string type, eng::Vec2 location);
    // The sound, then the projectile, which hits the cell the target stood
    // on when the shot was fired.
    void Shoot(IGameObj* target) override;
    // dps x interval on every enemy of the cell, in the cell's order.
    virtual void DestroyTargetIn1Tile(SceneManager::Cell* cell);
};
