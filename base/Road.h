#pragma once
// A 2 x 2 road piece. Roads join the buildings of a home to the road network
// (a building that no road reaches is inactive and drawn grey), and each piece
// picks its picture from the roads beside it so that a network of pieces draws
// as continuous streets. The picture rule itself is Building's, by type.

#include "base/Building.h"
#include "base/IGround.h"

class Road : public Building, public IGround {
public:
    Road(SceneManager* scene, int id, int level, eng::Vec2 location);

    // Kept for the battle code, which calls them on every ground piece; a
    // road neither freezes nor shows a health bar.
    virtual void SetFreeze();
    virtual void UpdateProgress();
    using IGameObj::SetFreeze;

    // The frame for the sum of the neighbour bits (8: the x - 1 side, 4: the
    // y - 1 side, 2: the x + 2 side, 1: the y + 2 side).
    static const char* frameForNeighbours(int sum);
};
