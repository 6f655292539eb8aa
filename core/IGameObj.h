#pragma once
// The base of everything that stands on the grid of a scene: buildings (and
// through them defenses, roads, bridges and grass), units and weapons. The
// world (SceneManager) keeps these objects in its grid cells and talks to them
// only through this interface, so it never needs to know a higher folder's
// class: where it must tell kinds apart it asks the kind queries below.
//
// Game objects are reference counted but are not nodes: their sprite and the
// other nodes that move with them are owned by the layers they are added to
// and merely listed in `attached`.

#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace eng {
class Layer;
class Node;
class Sprite;
class Touch;
}  // namespace eng

class Job;
class SceneManager;

class IGameObj : public eng::Ref {
public:
    // Action tags of the two tints on the sprite; other code stops or tests
    // them by these numbers.
    static constexpr int kFreezeTintTag = 112;
    static constexpr int kHealTintTag = 11562;

    using Touches = std::vector<eng::Touch*>;

    // ---- Footprint and collision (every kind answers these) ---------------
    // Does the object cover this grid cell?
    virtual bool isFilled(eng::Vec2 cell) = 0;
    // Would `other`, standing with its lowest corner at `at`, collide with this object?
    virtual bool collide(IGameObj* other, eng::Vec2 at) = 0;
    // Does the object block this half-tile for walking?
    virtual bool collideAccurate(eng::Vec2 halfTile) = 0;
    // Does the object's picture cover this world point?
    virtual bool collidePixelBased(eng::Vec2 point) = 0;

    virtual eng::Vec2 getLocation();
    virtual eng::Vec2 getSize();
    // Puts the object's nodes into the scene; answers whether it did.
    virtual bool attach() = 0;

    // ---- Touch and selection (all answer "taken"; the base takes nothing) --
    virtual bool onTouchBegan(const Touches& touches, eng::Vec2 tile);
    virtual bool onTouchMove(const Touches& touches, eng::Vec2 previousTile, eng::Vec2 tile);
    virtual bool onTouchMoveFinished(const Touches& touches, eng::Vec2 tile);
    virtual bool onTouchEnd(const Touches& touches, eng::Vec2 tile, bool flag);
    // Whether the object agrees to be selected / deselected.
    virtual bool onSelect();
    virtual bool onDeselect();
    virtual eng::Node* createMenu(bool readOnly);
    virtual bool showMenu(eng::Layer* menuLayer, bool readOnly);
    virtual bool hideMenu(eng::Layer* menuLayer);
    virtual Job* getUpgradeJob();

    // ---- Placement in the picture -----------------------------------------
    virtual void setAnchorPoint(eng::Vec2 anchor);
    virtual eng::Vec2 getAnchorPoint();
    // Stores the tile location, then moves the attached nodes to it.
    virtual void setLocation(eng::Vec2 tile);
    // Where the object's nodes stand in the world layer: the iso transform
    // of the location times the tile edge.
    virtual eng::Vec2 getIsoLocation();
    // Moves every attached node to getIsoLocation(), in list order, then
    // gives the sprite the object's anchor point.
    virtual void setIsoLocation();
    virtual eng::Sprite* getSprite();
    // A copy, so a caller may walk it while the object changes its list.
    virtual std::vector<eng::Node*> getSet();
    virtual float getScale();
    virtual void setScale(float scale);
    virtual int getId();
    virtual void setId(int id);
    virtual void setJob(Job* job);

    // ---- Jobs and life cycle hooks (the base does nothing) ----------------
    virtual void showUpgradeBar();
    virtual void hideUpgradeBar();
    virtual void onUpgradeComplete();
    virtual void onUpgradeCancelled();
    virtual void onBuildComplete();
    virtual void onBuildCancelled();
    virtual void init();
    virtual void tick(float dt);
    // Counts the freeze down; the thaw tint starts when it runs out.
    virtual void tickFreeze(float dt);

    // ---- Health ------------------------------------------------------------
    // All go through the virtual getters and setters so kinds can intercept.
    // A negative total becomes 0; a destroyed object keeps its total.
    virtual void SetTotalHealth(float health);
    virtual float GetTotalHealth();
    // Not above 0 (NaN included) destroys the object; above the total gives the total.
    virtual void SetCurrentHealth(float health);
    virtual float GetCurrentHealth();
    // Only an object with health left takes the hit.
    virtual void Hit(float damage);
    // Once only: health 0, destroyed, then the destruction animation.
    virtual void Destruct();
    // Stored non-negative.
    virtual void SetTeamId(int team);
    virtual int GetTeamId();
    virtual void PlayDestructionAnimation();

    // ---- Tints -------------------------------------------------------------
    // Frozen for that many seconds (negative or NaN counts as 0): a blue
    // blink while frozen, a 1 s fade back to white when it ends. Freezing an
    // object that is frozen already only changes the time left.
    virtual void SetFreeze(float seconds);
    virtual bool GetFreeze();
    // The green blink of a unit being healed; a fade back to white when off.
    virtual void healBlink(bool on);
    virtual bool GetHealBlinkState();

    // File name of the object's icon picture.
    virtual std::string getIconAddress() = 0;

    // ---- Kind queries ------------------------------------------------------
    // The world and other core code tell kinds apart through these, never by
    // casting to a class of a higher folder. Each kind overrides what it is.
    virtual bool isBuilding() const { return false; }
    // A ground piece (road, bridge, dynamite): drawn under everything, walked
    // over by units, never blocking a path.
    virtual bool isGround() const { return false; }
    virtual bool isBridge() const { return false; }
    virtual bool isUnit() const { return false; }
    // A unit of the battle code; the world never releases soldiers.
    virtual bool isSoldier() const { return false; }
    // The building's type text ("road", "office", ...); empty for anything
    // that is not a building.
    virtual std::string getBuildingType() const { return std::string(); }

    // ---- Hooks the world calls on buildings (the base does nothing) -------
    // Road activation: whether a road reaches the building.
    virtual void activate() {}
    virtual void deactivate() {}
    // Re-picks the picture; roads pick theirs from their neighbours.
    virtual void updateSprite(bool notifyNeighbours) {}

    // ---- Fields --------------------------------------------------------------
    // Set once by Destruct; afterwards the total health can no longer change.
    bool destroyed = false;
    float currentHealth = 100;
    float totalHealth = 100;
    int teamId = 0;
    // The scene the object lives in (not owned); set by the derived constructor.
    SceneManager* sceneManager = nullptr;
    // The object blocks the grid cells it covers for the cell tests (every
    // building sets it, a bridge clears it again).
    bool blocksTile = false;
    // The job running on the object (not owned; the job clears it when it ends).
    Job* job = nullptr;
    // Nodes that move and vanish with the object, the sprite among them (not owned).
    std::vector<eng::Node*> attached;
    float freezeTime = 0;
    bool healBlinkState = false;
    // Tile location of the footprint's lowest corner.
    eng::Vec2 location;
    // The main picture (not owned; the derived class makes it).
    eng::Sprite* sprite = nullptr;
    // Footprint width and height in tiles.
    eng::Vec2 size;
    eng::Vec2 anchorPoint{0.5f, 0};
    float scale = 1;
    int id = 0;
    // Placed in a scene; for buildings, also reached by a road (drawn grey
    // when not).
    bool active = true;
    // The battle ticks a building only when it carries the defenses' name.
    std::string name;

protected:
    explicit IGameObj(int id = 0);
    // Forgets the attached nodes without touching them: taking them out of
    // the scene is the job of the derived class and the scene.
    ~IGameObj() override;
};
