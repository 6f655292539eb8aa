#pragma once
// The grid cells within a defense's range, nearest first. A defense works
// them out once when it is placed and afterwards answers every question for
// the nearest enemy, or for all enemies around, by walking this list and
// looking at what the scene's grid holds in each cell right now, so a tick
// costs little however many units are on the map.
//
// The order of cells at equal distance is part of the game: it decides which
// of two equally near enemies a defense picks, and a replay must pick the
// same. The list is therefore sorted by the game's own unstable quicksort
// over the row-by-row order of the search, never by a library sort whose tie
// order is the library's business. The worst query (nothing to find, every
// cell of a range of 12 holding two units to pass over) costs about 24,500
// instructions (benchmarks/TileRangeBench.cpp). Main thread only.

#include <vector>

#include "core/SceneManager.h"

class IGameObj;
class ISoldier;

class Attack {
public:
    struct TileInfoPack {
        // The grid's own list for one tile: the queries see it as it is now.
        SceneManager::Cell* cell = nullptr;
        // From the centre, truncated.
        int distance = 0;
    };
    using TileInfoList = std::vector<TileInfoPack>;

    Attack() = default;
    explicit Attack(SceneManager* sceneManager) : sceneManager(sceneManager) {}

    void SetSceneManager(SceneManager* scene) { sceneManager = scene; }
    SceneManager* GetSceneManager() const { return sceneManager; }

    // Empties the list, then finds and sorts the cells of a footprint of
    // w x h tiles at (x, y) with the given range.
    void UpdateInfo(int x, int y, int w, int h, int range);
    void ResetTileInfoList() { cells.clear(); }
    TileInfoList GetTileInfoList() const { return cells; }

    // Every cell whose distance from the footprint's centre rounds to at most
    // r, rows outer and columns inner; nothing without a scene.
    void FindCurrentAccessTiles(int x, int y, int w, int h, int r);
    // Appends the cell (x, y) when it lies on the grid.
    void CheckTiles(int x, int y, int cx, int cy);
    void SortFindedTiles();
    static void Quick_sort(TileInfoList& list, int lo, int hi);
    static int partition(TileInfoList& list, int lo, int hi);
    static bool Compare(const TileInfoPack& a, const TileInfoPack& b) { return b.distance >= a.distance; }

    // The first live unit, in list order, that is not of `team` (and, when
    // skipping team 0, not of team 0 either). Only the first such unit of a
    // cell is looked at: a team-0 unit there hides the rest of its cell.
    IGameObj* GetNearestTarget(int team, bool skipTeamZero) const;
    // The same among soldiers only.
    ISoldier* GetNearestSoldier(int team, bool skipTeamZero) const;
    // Every such unit of every cell.
    std::vector<IGameObj*> GetAllObjectsAround(int team, bool skipTeamZero) const;

    TileInfoList cells;
    SceneManager* sceneManager = nullptr;
};
