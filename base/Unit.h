#pragma once
// A figure that walks on the grid: the player's soldiers, the townsfolk of
// the home village, the robots of an attack. This class holds what every
// kind shares so far: the record's type, title and level, the exact
// half-tile position, the walking speed and direction, and the step queue
// that Stop empties. Units never fill cells and never block.
//
// The unit does not own its nodes: they are children of the world layer and
// listed in `attached` so that they move with it. Main thread only.

#include <deque>
#include <string>

#include "core/IGameObj.h"
#include "engine/Types.h"

class SceneManager;

class Unit : public IGameObj {
public:
    // Action tag of a half-tile step on every attached node; Stop cuts it.
    static constexpr int kStepActionTag = 11;
    // Action tag of the picture loop on the sprite.
    static constexpr int kAnimationTag = 10;
    static constexpr float kDefaultSpeed = 1.2f;

    // Health 100 of 100, team 0, one tile, anchor (0.5, 0), standing and
    // facing direction 1 at the tile.
    Unit(SceneManager* scene, int id, std::string type, std::string title, int level, eng::Vec2 location);

    // ---- IGameObj -----------------------------------------------------------
    bool isFilled(eng::Vec2 tile) override;
    bool collide(IGameObj* other, eng::Vec2 tile) override;
    bool collideAccurate(eng::Vec2 halfTile) override;
    bool collidePixelBased(eng::Vec2 point) override;
    // Puts the unit on the grid at its tile (the grid adds the sprite).
    bool attach() override;
    eng::Vec2 getAnchorPoint() override;
    // Moves the nodes, then the half-tile position follows the tile.
    void setLocation(eng::Vec2 tile) override;
    // Standing units do nothing on the tick.
    void tick(float dt) override;
    // "units/" + type + "/icon.png".
    std::string getIconAddress() override;
    bool isUnit() const override { return true; }

    // ---- Unit ---------------------------------------------------------------
    // Ends walking where the unit is: the queued steps are dropped and the
    // step under way stops on every attached node. Always true.
    virtual bool Stop();
    virtual eng::Vec2 getAccurateLocation();
    virtual void setAccurateLocation(eng::Vec2 halfTile);
    virtual void clearDirection();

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
    bool walking = false;
    // Direction codes still to walk, first in first out.
    std::deque<int> directionQueue;
};
