#pragma once
// Path search over the half-tile map of a scene: 84 by 84 cells, each tile of
// the building grid split into 2 by 2. The world (SceneManager) keeps the map
// and answers a unit's request for a way with these functions; they work on
// maps only, so they know nothing of game objects.
//
// A path is a list of single half-tile steps that runs from the goal end
// toward the start: the first entry is the cell just before the goal, the
// last is the start cell itself, the goal is not listed. The walking unit
// takes entries from the back. Each entry carries the direction code of the
// step that leaves its cell toward the goal:
//
//   code        1       2      3       4       5        6       7       8
//   (dx, dy)  (+1,+1) (+1,0) (+1,-1) (0,-1) (-1,-1) (-1,0)  (-1,+1) (0,+1)
//   on screen  up     up-right right down-right down  down-left left  up-left

#include <array>
#include <utility>
#include <vector>

#include "engine/Types.h"

class PathFinder {
public:
    static constexpr int kMapSize = 84;
    static constexpr int kBlocked = -1;
    static constexpr int kFree = 0;

    // [x][y]. The stored map holds kBlocked or kFree. A working map (a copy
    // made for one search) also holds each reached cell's distance from the
    // start in eight-neighbour steps, the start being 1.
    using Map = std::array<std::array<int, kMapSize>, kMapSize>;
    // (half-tile cell, direction code)
    using Step = std::pair<eng::Vec2, int>;
    using Path = std::vector<Step>;

    // The code of a single step (dx, dy), or 0 when it is not one.
    static int directionCode(int dx, int dy);

    // The way from an object standing at `locationTiles` to the tile
    // `targetTiles` (both in tile units). The goal half-tile is twice the
    // target; when it cannot be reached (or is the start), the half-tiles
    // (X, Y + 1), (X + 1, Y + 1) and (X + 1, Y + 2) are tried in that order:
    // the last two keep y one above the first two on purpose: where a unit
    // ends its walk decides what it fights next, so replays depend on it. A
    // goal off the map counts as unreachable.
    // Empty when no try reaches its goal.
    //
    // The result is exactly that of copying the map for every try and growing
    // the breadth-first wavefront one full sweep of the map per layer. Here
    // the map's regions, kept until the map changes, refuse a goal walled off
    // from the start at once (so only the first reachable try is searched),
    // and the search grows whole layers as bit columns, only toward cells
    // from which the goal is still within the Chebyshev bound. Measured under
    // callgrind on a release build, 2000 seeded requests on an 84 x 84 map
    // with 60 buildings (benchmarks/PathFindingBench.cpp): about 47,600
    // instructions a request (58,000 with eight walled pockets) against 3.41
    // million for the sweep, with the same paths. Keeps its working buffers
    // per thread; the map itself is only read.
    static Path findPath(const Map& map, eng::Vec2 locationTiles, eng::Vec2 targetTiles);

    // Grows the wavefront of a working map from the cells holding `depth`:
    // every free cell (0) reached gets its distance, blocked cells are never
    // entered, and it stops once the goal cell is reached. For a map fresh
    // from the stored map with the start set to `depth`, every cell the walk
    // back reads ends up as the layer-by-layer sweep leaves it.
    static void expandMap(Map& work, int depth, eng::Vec2 goal);

    // The walk back over a grown working map, from the goal down to the start.
    // Among the neighbours of the current cell holding a positive value of at
    // most one less, the lowest wins and a later neighbour of the same value
    // replaces an earlier one, in the order (x+1,y+1), (x+1,y-1), (x-1,y+1),
    // (x-1,y-1), (x+1,y), (x,y-1), (x-1,y), (x,y+1): straight steps win over
    // diagonal ones, and (x,y+1) over (x-1,y) over (x,y-1) over (x+1,y). The
    // look of a unit's walk depends on this order. Empty when the start holds
    // nothing, when the goal was never reached (or is blocked or off the map)
    // and when the goal is the start.
    static Path walkBack(const Map& work, eng::Vec2 start, eng::Vec2 goal);

    // An earlier walk back kept for comparison; no game code calls it. It
    // accepts only a neighbour holding exactly one less, examines (x+1,y),
    // (x+1,y+1), (x+1,y-1), (x,y+1), (x,y-1), (x-1,y), (x-1,y+1), (x-1,y-1)
    // with the last match winning, and looks at a higher neighbour only while
    // that index stays below 40 (it was written for a smaller map).
    static Path walkBackWithinForty(const Map& work, eng::Vec2 start, eng::Vec2 goal);

    // A* from (ax, ay) to (bx, by): straight steps cost 10, diagonal ones 14,
    // h = 10 x the Manhattan distance; blocked cells are skipped. The open
    // list is a singly linked list: a node newly opened goes to its front,
    // and the node with the smallest g + h is taken, the first one found on
    // a tie. Neighbours are visited in the order (+1,0), (+1,+1), (0,+1),
    // (-1,+1), (-1,0), (-1,-1), (0,-1), (+1,-1). Same path format; empty when
    // the goal is not reached, is the start, or either end is off the map.
    static Path aStar(const Map& map, int ax, int ay, int bx, int by);
};
