#pragma once
// The seven weapon kinds a soldier can carry. At home they differ only by
// their bullet speed and the sound of a shot; the battle gives each its own
// look of a shot (tracers, pellets, arcs, the suit's placed bomb) on top of
// the same classes.

#include <functional>
#include <string>
#include <vector>

#include "base/Weapon.h"

#include "engine/Node.h"
#include "engine/Ref.h"
#include "engine/Types.h"

namespace eng {
class DrawNode;
class Sprite;
}  // namespace eng

class IGameObj;
class Unit;

// A missile of many pictures, one per heading; the grenade and the rocket
// launcher show the one that faces the flight.
class NormalMissile : public eng::Node {
public:
    static NormalMissile* create(int frames);
    // n hidden child sprites "missiles/normal_missile/i_<k>.png".
    virtual void initOptions(int n);
    void setPosition(int x, int y);
    using eng::Node::setPosition;
    int frameCount = 0;
    int currentFrame = 0;
    eng::Vec2 lastPosition;
    std::vector<eng::Sprite*> frames;
};

// The bazooka's rocket: one sprite that loops its frames.
class BazookaBullet : public NormalMissile {
public:
    static constexpr int kLoopTag = 1111;
    static BazookaBullet* create(int frames);
    void initOptions(int n) override;
};

// Where a soldier's shot starts and ends, worked out once per shot.
struct ShotPath {
    // The shooter's picture raised to its hands, the muzzle 30 px along the
    // shot, and the target's picture (raised when it is taller than a tile).
    eng::Vec2 raised;
    eng::Vec2 start;
    eng::Vec2 destination;
    double length = 0;
    // Whether anything is to be shot at all (live shooter and target with
    // pictures).
    bool valid = false;
    // Too close to draw: the hit comes at once.
    bool immediate = false;
    double seconds = 0;
};

// What the seven kinds share: their bullet speed and shot sound are the
// kind's own, fixed at construction.
class WeaponKind : public Weapon {
public:
    static constexpr float kMuzzle = 30;
    static constexpr float kPixelsPerTile = 42;
    static constexpr double kAfterHitSeconds = 0.3;
    std::string getSound() override { return sound_; }
    // The path of a shot with this kind's bullet speed.
    ShotPath pathTo(Unit* shooter, IGameObj* target);
    // The hit effect: every `every`-th hit a spark beside the bullet (offset
    // 0..spread-1 px in each direction, from getRand), then the bullet hides.
    void hitEffect(eng::Node* bullet, IGameObj* target, int every, int spread);
    // A tracer of two segments from (0, 0) to (length, 0), anchored at its
    // centre; the colours are the kind's.
    static eng::DrawNode* makeTracer(float length, float wideWidth, eng::Color3B wide, int wideAlpha,
                                     float narrowWidth, eng::Color3B narrow, int narrowAlpha);
    // Runs the common flight of a tracer-like node: to the destination, the
    // hit effect, `onHit`, 0.3 s, removal when asked.
    void flyTracer(eng::Node* bullet, const ShotPath& path, IGameObj* target, int every, int spread,
                   std::function<void()> onHit, bool remove);
    // The shot's path; false when nothing is to be drawn (no live shooter
    // or target: nothing happens; too close, or no map: the hit at once).
    bool startShot(Unit* shooter, IGameObj* target, std::function<void()>& onHit, ShotPath& path);
    // Flies the missile on the arc of the bazooka and the grenade: its top
    // 10..29 px over the middle (getRand), the hit effect, `onHit`, 0.3 s,
    // removal.
    void flyArc(NormalMissile* missile, const ShotPath& path, IGameObj* target, std::function<void()> onHit);
    int hitCounter = 0;

protected:
    WeaponKind(SceneManager* scene, int id, const char* type, float dps, float shootingSpeed, float range,
               float kindBulletSpeed, const char* sound);

private:
    const char* sound_;
};

class Pistol : public WeaponKind {
public:
    Pistol(SceneManager* scene, int id, float dps, float shootingSpeed, float range);
    void playBulletAnimation(Unit* shooter, IGameObj* target, std::function<void()> onHit) override;
    // A hidden tracer of the pool shown again, or a new one in the pool.
    eng::Node* GetBullet(int length);
    using Weapon::GetBullet;
    // Tracers made so far, reused once hidden; the world layer owns them.
    std::vector<eng::WeakRef<eng::Node>> tracers;
};

class Rifle : public WeaponKind {
public:
    Rifle(SceneManager* scene, int id, float dps, float shootingSpeed, float range);
    void playBulletAnimation(Unit* shooter, IGameObj* target, std::function<void()> onHit) override;
};

class Uzi : public WeaponKind {
public:
    Uzi(SceneManager* scene, int id, float dps, float shootingSpeed, float range);
    void playBulletAnimation(Unit* shooter, IGameObj* target, std::function<void()> onHit) override;
    eng::Node* GetBullet(int length);
    using Weapon::GetBullet;
    std::vector<eng::WeakRef<eng::Node>> tracers;
};

// Hides its wearer from the defenses: the suit holds the wearer's team and
// the wearer shows team 0 until it reveals itself.
class StealingSuit : public WeaponKind {
public:
    StealingSuit(SceneManager* scene, int id, float dps, float shootingSpeed, float range);
    // The bomb: after the shooting speed's delay the hit, then an explosion
    // on the target.
    void playBulletAnimation(Unit* shooter, IGameObj* target, std::function<void()> onHit) override;
    int team = 0;
};

class Bazooka : public WeaponKind {
public:
    Bazooka(SceneManager* scene, int id, float dps, float shootingSpeed, float range);
    void playBulletAnimation(Unit* shooter, IGameObj* target, std::function<void()> onHit) override;
};

class ShotGun : public WeaponKind {
public:
    // Pixels across which the pellets spread.
    static constexpr int kSpread = 25;
    ShotGun(SceneManager* scene, int id, float dps, float shootingSpeed, float range);
    // 3 to 6 pellets across the destination; the middle one carries the hit.
    void playBulletAnimation(Unit* shooter, IGameObj* target, std::function<void()> onHit) override;
    int spread = kSpread;
    // Pellets of the last shot (for the looks' tests).
    int lastPellets = 0;
};

class Grenade : public WeaponKind {
public:
    Grenade(SceneManager* scene, int id, float dps, float shootingSpeed, float range);
    void playBulletAnimation(Unit* shooter, IGameObj* target, std::function<void()> onHit) override;
};
