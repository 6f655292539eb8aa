/*
 * Moves an object to a free tile by trial and then by search. Draws are tested one by one, with
 * the object already moved to the drawn tile, and once they are used up a scan of the whole grid
 * picks the winner.
 */
#include "village/HomePlacement.h"

#include "core/IGameObj.h"
#include "core/SceneManager.h"
#include "engine/Random.h"

bool HomePlacement::placeAtRandom(SceneManager* world, IGameObj* obj, eng::RandomEngine& random) {
    if (!world || !obj) return false;
    eng::Vec2 tile;
    for (int i = 0; i < kRandomTries; ++i) {
        // With a grid of 42, a draw of 10000 gives tile 4. The 10001 possible draws are not a
        // multiple of 42, so 0 to 4 come up slightly more often.
        const int x = random.uniformInt(0, kDrawMax) % SceneManager::kGridSize;
        const int y = random.uniformInt(0, kDrawMax) % SceneManager::kGridSize;
        tile = eng::Vec2(static_cast<float>(x), static_cast<float>(y));
        obj->setLocation(tile);
        if (!world->doesCollide(obj, tile)) return true;
    }
    eng::Vec2 nearest;
    if (!nearestFreeTile(world, obj, tile, nearest)) return false;
    obj->setLocation(nearest);
    return true;
}

bool HomePlacement::nearestFreeTile(SceneManager* world, IGameObj* obj, eng::Vec2 from, eng::Vec2& out) {
    const int fx = static_cast<int>(from.x);
    const int fy = static_cast<int>(from.y);
    int best = -1;
    // x outer and y inner, both ascending, with a strict "nearer": equal
    // distances keep the tile found first.
    for (int x = 0; x < SceneManager::kGridSize; ++x)
        for (int y = 0; y < SceneManager::kGridSize; ++y) {
            const int d = (x - fx) * (x - fx) + (y - fy) * (y - fy);
            // A distance that cannot win skips the collision query.
            if (best >= 0 && d >= best) continue;
            const eng::Vec2 tile(static_cast<float>(x), static_cast<float>(y));
            if (world->doesCollide(obj, tile)) continue;
            best = d;
            out = tile;
        }
    return best >= 0;
}
