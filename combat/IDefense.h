#pragma once
// The buildings that fight back: turrets, watch towers, rocket launchers,
// canons, electric towers, dynamite and barrels. At home they stand, are
// drawn facing their direction and show their range and damage on the info
// page; aiming and shooting belong to the battle code, which extends these
// classes.

#include <string>

#include "base/Building.h"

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

protected:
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
};

// Deals its damage to every enemy on the target's tile.
class IDefenseArea : public IDefense {
public:
    IDefenseArea(SceneManager* scene, int id, int level, std::string type, eng::Vec2 location);
};
