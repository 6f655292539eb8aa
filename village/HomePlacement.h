#pragma once
// Where the home puts the people it loads (the townsfolk and the player's
// units): a random tile of the 42 x 42 map that nothing stands on.
//
// The draws follow the game's own order (x, then y, each a draw of 0..10000
// taken mod 42), so a seeded run puts everyone where it always did. A full
// map must not hang the load, so after kRandomTries draws the nearest free
// tile to the last draw is taken instead (nearest by squared distance, ties
// to the lower x, then the lower y); on a map with no free tile at all the
// person is not placed.

#include "engine/Types.h"

namespace eng {
class RandomEngine;
}
class IGameObj;
class SceneManager;

class HomePlacement {
public:
    static constexpr int kRandomTries = 100;
    static constexpr int kDrawMax = 10000;

    // Sets the object's location (IGameObj::setLocation) to a free tile;
    // false, with its location left at the last draw, when none is free.
    static bool placeAtRandom(SceneManager* world, IGameObj* obj, eng::RandomEngine& random);
    // The free tile nearest to `from`, by the order above; false when none.
    static bool nearestFreeTile(SceneManager* world, IGameObj* obj, eng::Vec2 from, eng::Vec2& out);
};
