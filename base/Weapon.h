#pragma once
// What a soldier carries: damage per second, the delay between shots and the
// range, taken from the weapons table by the factory, and the flight of one
// bullet from shooter to target. A weapon is a game object so that the job
// system can build it like a building or a unit, but it never stands on the
// map: it has no sprite, fills no cell and blocks nothing.
//
// The kinds (pistol, rifle, ...) live in a higher folder and override the
// shot's look and sound; this class is also what the factory gives for a
// type it does not know. Main thread only.

#include <functional>
#include <string>
#include <vector>

#include "core/IGameObj.h"
#include "engine/Ref.h"

namespace eng {
class ParticleSystem;
class Sprite;
}  // namespace eng

class SceneManager;
class Unit;

class Weapon : public IGameObj {
public:
    // A bullet flies at this many tiles per second unless the kind says.
    static constexpr float kDefaultBulletSpeed = 4;
    // World units of a tile edge before the iso projection, and of a tile's
    // height in the picture: the bullet flies from and to picture centres.
    static constexpr float kTileUnits = 42;
    static constexpr float kPictureTileHeight = 44;
    // Bullets are drawn 5 units wide, whatever their picture's size.
    static constexpr float kBulletWidth = 5;
    // Bullets fly above everything of the world layer.
    static constexpr int kBulletZOrder = 2147483647;
    // Hit sparks go above the units and buildings they land on.
    static constexpr int kHitParticleZOrder = 2000000;
    static constexpr const char* kHitParticleFile = "particles/explosion/hit_small.plist";

    Weapon(SceneManager* scene, int id, std::string type, float dps, float shootingSpeed, float range);

    // ---- IGameObj -----------------------------------------------------------
    bool isFilled(eng::Vec2 cell) override;
    bool collide(IGameObj* other, eng::Vec2 at) override;
    bool collideAccurate(eng::Vec2 halfTile) override;
    bool collidePixelBased(eng::Vec2 point) override;
    // Never on the map: nothing to attach.
    bool attach() override;
    void onBuildComplete() override;
    // Half the level-1 price comes back (clamped to the money store), and
    // the weapon leaves the player's list.
    void onBuildCancelled() override;
    void init() override;
    // "weapons/" + type + "/icon.png".
    std::string getIconAddress() override;

    // ---- Weapon -------------------------------------------------------------
    virtual float GetDPS();
    // Seconds between two shots.
    virtual float GetShootingSpeed();
    // Tiles.
    virtual float GetRange();
    // A bullet of the pool that is not flying, or a new one in the world
    // layer; shown.
    virtual eng::Sprite* GetBullet();
    // One bullet from the shooter to the target; `onArrival` runs when it
    // lands (at once when the target stands closer than the shooter's own
    // half height). Nothing happens, and `onArrival` never runs, when the
    // weapon, the shooter or the target is destroyed or has no picture.
    virtual void playBulletAnimation(Unit* shooter, IGameObj* target, std::function<void()> onArrival);
    // A spark that leaves its parent when it is over; the caller places it.
    // None when the particle file is missing.
    virtual eng::ParticleSystem* GetHitParticle();
    virtual std::string getSound();
    // 1, 2, 3, ... on successive calls: the varying number of the battle's
    // looks, the same in a replay (no random draw).
    virtual int getRand();

    // ---- Fields -------------------------------------------------------------
    std::string type;
    // The scene whose world layer holds the bullets (not owned).
    SceneManager* scene;
    float dps;
    float shootingSpeed;
    float range;
    // Tiles per second; only its whole part counts.
    float bulletSpeed = kDefaultBulletSpeed;
    int shotCounter = 0;
    // Bullets made so far, reused once hidden. The world layer owns them;
    // one that left it is simply not reused.
    std::vector<eng::WeakRef<eng::Sprite>> bulletPool;

protected:
    ~Weapon() override;
};
