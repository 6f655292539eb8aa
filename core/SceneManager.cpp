/*
 * Keeps the tile world: a placed object is listed in each grid cell its footprint covers, and the
 * collision tests, road activation and path map all read those lists. put, move and remove turn a
 * footprint into a range of cells, change the lists and then set draw order or visibility. move
 * and remove also recompute the path map under the cells they touch, while put leaves that map
 * alone. Old cells are found from the object's own location, so that location must stay unchanged
 * until move or remove has run.
 */
#include "core/SceneManager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/EventManager.h"
#include "core/SceneHelper.h"
#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/Sprite.h"

namespace {

constexpr int kN = SceneManager::kGridSize;
// What a coordinate that is no number at all (NaN, huge) truncates to: far
// off the grid, yet safe to add small sizes to.
constexpr int kNowhere = -1000000;

// Casting a float that does not fit an int is undefined, hence the range test first; it is written
// negated so that NaN fails it too. The cast cuts towards zero, so -0.5 becomes 0 and counts as on
// the grid.
int truncated(float value) {
    if (!(value > -1e6f && value < 1e6f)) return kNowhere;
    return static_cast<int>(value);
}

int clampToGrid(int index) {
    return std::min(std::max(index, 0), kN - 1);
}

const char* const kTag = "world";

}  // namespace

// A footprint as the grid sees it: the truncated corner and size for the
// bounds tests, and the range of cells it is listed in.
struct SceneManager::Footprint {
    int x = 0, y = 0, w = 0, h = 0;
    int xBegin = 0, xEnd = 0, yBegin = 0, yEnd = 0;  // cells, end exclusive, within the grid

    bool onGrid() const {
        // The end may equal kN: with 42 tiles, a width of 3 fits at x 39 but not at x 40. A size
        // of 0 passes and covers no cells.
        return x >= 0 && x < kN && y >= 0 && y < kN && w >= 0 && h >= 0 && x + w <= kN && y + h <= kN;
    }
    bool onOutermostRowOrColumn() const { return x == 0 || y == 0; }
};

SceneManager::SceneManager(eng::Layer* loadingLayer, eng::Layer* worldLayer, InfoLayer* infoLayer,
                           eng::Layer* menuLayer, eng::Layer* popupLayer, ImplicitError* implicitError)
    : loadingLayer(loadingLayer),
      worldLayer(worldLayer),
      infoLayer(infoLayer),
      menuLayer(menuLayer),
      popupLayer(popupLayer),
      implicitError(implicitError) {
    if (!worldLayer) eng::Log::warn(kTag, "created without a world layer: objects will not be drawn");
    // A destroyed building no longer blocks walking. The bus outlives scenes
    // until they clear it, so the listener holds the world weakly.
    eng::WeakRef<SceneManager> self(this);
    EventManager::Listen(EventManager::BuildingDestroyed, [self](IArg*) {
        if (SceneManager* world = self.get()) world->findPathCreateMap();
    });
    buildHud();
}

// Releases the bridges and the units other than soldiers. Buildings are only cleared from their
// list, and soldiers get no release here.
SceneManager::~SceneManager() {
    // Snapshots first: a unit's destructor may still reach for the lists.
    const std::vector<IGameObj*> unitsToRelease = units.objects();
    const std::vector<IGameObj*> bridgesToRelease = bridges.objects();
    units.clear();
    bridges.clear();
    buildings.clear();
    for (IGameObj* unit : unitsToRelease)
        if (unit && !unit->isSoldier()) unit->release();
    for (IGameObj* bridge : bridgesToRelease)
        if (bridge) bridge->release();
}

// ---- Footprints ---------------------------------------------------------------

SceneManager::Footprint SceneManager::footprintAt(IGameObj* obj, eng::Vec2 tile) const {
    Footprint f;
    const eng::Vec2 size = obj->getSize();
    f.x = truncated(tile.x);
    f.y = truncated(tile.y);
    f.w = truncated(size.x);
    f.h = truncated(size.y);
    // Off the grid the cell ranges stay empty, so loops over them visit nothing. The corner and
    // size are still filled in, because the side searches for roads work from those.
    if (f.onGrid()) {
        f.xBegin = f.x;
        f.xEnd = f.x + f.w;
        f.yBegin = f.y;
        f.yEnd = f.y + f.h;
    }
    return f;
}

// Finds the cells to clean up for an object already placed. Unlike footprintAt it clips a
// footprint that hangs over an edge instead of giving it no cells.
SceneManager::Footprint SceneManager::placedFootprint(IGameObj* obj) const {
    // The cells from trunc(location) while below location + size: a location
    // between tiles reaches one cell further, so nothing is left behind.
    const eng::Vec2 location = obj->getLocation();
    const eng::Vec2 size = obj->getSize();
    Footprint f;
    f.x = truncated(location.x);
    f.y = truncated(location.y);
    f.w = std::max(truncated(size.x), 0);
    f.h = std::max(truncated(size.y), 0);
    if (f.x == kNowhere || f.y == kNowhere) return f;
    // Cells below 0 or past the grid hold nothing, so the count stops there.
    auto range = [](int begin, float limit, int& outBegin, int& outEnd) {
        // Starting no lower than -1 keeps the count short for a corner far below the grid, and the
        // clamps below still turn -1 into 0.
        int end = std::max(begin, -1);
        while (end < kN && static_cast<float>(end) < limit) ++end;
        outBegin = std::min(std::max(begin, 0), kN);
        outEnd = std::min(std::max(end, 0), kN);
    };
    // Location 3.5 with width 2 gives a limit of 5.5 and so cells 3, 4 and 5; location 3 gives
    // cells 3 and 4 only.
    range(f.x, location.x + static_cast<float>(f.w), f.xBegin, f.xEnd);
    range(f.y, location.y + static_cast<float>(f.h), f.yBegin, f.yEnd);
    return f;
}

// Takes out each entry of the object in these cells, even if it was listed twice, and keeps the
// order of the others.
void SceneManager::unlist(IGameObj* obj, const Footprint& cells) {
    for (int i = cells.xBegin; i < cells.xEnd; ++i)
        for (int j = cells.yBegin; j < cells.yEnd; ++j) {
            Cell& cell = grid[i][j];
            cell.erase(std::remove(cell.begin(), cell.end(), obj), cell.end());
        }
}

// Does not look for an entry already there, so an object that is on the grid has to be unlisted
// first.
void SceneManager::list(IGameObj* obj, const Footprint& cells) {
    for (int i = cells.xBegin; i < cells.xEnd; ++i)
        for (int j = cells.yBegin; j < cells.yEnd; ++j) grid[i][j].push_back(obj);
}

// Works out the four half tiles of each cell again: tile (3, 5) owns half tiles 6 and 7 by 10 and
// 11. It reads the grid lists, so it must run after they have changed.
void SceneManager::refreshPathMap(const Footprint& cells) {
    for (int i = cells.xBegin; i < cells.xEnd; ++i)
        for (int j = cells.yBegin; j < cells.yEnd; ++j)
            for (int hx = 2 * i; hx <= 2 * i + 1; ++hx)
                for (int hy = 2 * j; hy <= 2 * j + 1; ++hy) {
                    const eng::Vec2 half{static_cast<float>(hx), static_cast<float>(hy)};
                    pathMap[hx][hy] = doesCollideAccurate(half) ? PathFinder::kBlocked : PathFinder::kFree;
                }
}

// ---- Placement ----------------------------------------------------------------

bool SceneManager::put(IGameObj* obj, eng::Vec2 tile, int z, bool force) {
    if (!obj) {
        eng::Log::warn(kTag, "put: no object given");
        return false;
    }
    const Footprint f = footprintAt(obj, tile);
    if (f.w < 0 || f.h < 0) eng::Log::warn(kTag, "put: the object's size is no footprint; not placed");
    // Holds even with force, since list would otherwise have no cells to write to. force lifts
    // only the outermost-row rule for buildings and the collision test.
    if (!f.onGrid()) return false;
    if (!force) {
        if (obj->isBuilding() && f.onOutermostRowOrColumn()) return false;
        if (doesCollide(obj, tile)) return false;
    }
    list(obj, f);
    if (eng::Sprite* sprite = obj->getSprite(); sprite && worldLayer) {
        // Put back after a remove, the sprite is still the world's child.
        if (sprite->parent() == nullptr) {
            worldLayer->addChild(sprite);
        } else if (sprite->parent() != worldLayer) {
            eng::Log::warn(kTag, "put: the object's sprite is drawn by another layer; left there");
        }
    }
    reorder(obj, z);
    // A new building may be a road or stand beside one, so the whole list is worked out again.
    // That pass reads each building's getLocation, not the tile given here.
    if (obj->isBuilding()) activateBuildings();
    return true;
}

bool SceneManager::put(IGameObj* obj, eng::Vec2 tile, int z) {
    return put(obj, tile, z, false);
}

bool SceneManager::put(IGameObj* obj, eng::Vec2 tile) {
    if (!obj) {
        eng::Log::warn(kTag, "put: no object given");
        return false;
    }
    // The default draw order comes from the truncated corner, the same one the footprint is built
    // from.
    return put(obj, tile, getTileId(obj, truncated(tile.x), truncated(tile.y)));
}

bool SceneManager::move(IGameObj* obj, eng::Vec2 tile, bool force) {
    if (!obj) {
        eng::Log::warn(kTag, "move: no object given");
        return false;
    }
    const Footprint to = footprintAt(obj, tile);
    if (!to.onGrid()) return false;
    if (!force) {
        if (obj->isBuilding() && to.onOutermostRowOrColumn()) return false;
        if (doesCollide(obj, tile)) return false;
    }
    const Footprint from = placedFootprint(obj);
    // Unlisting must come before listing because the two footprints can overlap. For a 2-wide
    // object moved one tile along x, the other order would wipe it from the column both footprints
    // share.
    unlist(obj, from);
    list(obj, to);
    // Both ranges are refreshed, and only once the lists are final: the cells left behind may have
    // become free and the new ones blocked.
    refreshPathMap(from);
    refreshPathMap(to);
    reorder(obj, getTileId(obj, to.x, to.y));
    return true;
}

bool SceneManager::move(IGameObj* obj, eng::Vec2 tile) {
    return move(obj, tile, false);
}

bool SceneManager::remove(IGameObj* obj) {
    if (!obj) {
        eng::Log::warn(kTag, "remove: no object given");
        return true;
    }
    const Footprint cells = placedFootprint(obj);
    unlist(obj, cells);
    refreshPathMap(cells);
    // A removed object must not stay selected, so its menu is hidden before the pointer is
    // dropped.
    if (obj == selectedObject) {
        obj->hideMenu(menuLayer);
        selectedObject = nullptr;
    }
    // The nodes are only hidden and remain children of their layer.
    for (eng::Node* node : obj->getSet())
        if (node) node->setVisible(false);
    // The object has already left the cells here, so buildings that touched only this road no
    // longer find one.
    if (obj->isBuilding()) activateBuildings();
    return true;
}

void SceneManager::reorder(IGameObj* obj, int z) {
    if (!obj) return;
    for (eng::Node* node : obj->getSet()) {
        if (!node) continue;
        // Nodes with a tag go one above z and untagged ones go to 0, so even at z 0, the order of
        // ground pieces, a tagged node lies over an untagged one.
        node->setLocalZ(node->tag() != 0 ? z + 1 : 0);
    }
}

// Objects with a smaller x + y get a higher order and are drawn in front. On the 42-tile grid a
// plain object at (10, 10) gets (84 - 20) * 100 = 6400. A building 3 wide there gets (42 - 10 - 3
// + 1 + 32) * 100 = 6200, the order of its far column, so plain objects beside its nearer columns
// come out in front. Steps of 100 leave room for the one that reorder adds.
int SceneManager::getTileId(IGameObj* obj, int x, int y) {
    if (obj && obj->isBuilding() && obj->isGround()) return 0;
    if (obj && obj->isBuilding() && !obj->isUnit()) {
        const float width = obj->getSize().x;
        const float order = ((static_cast<float>(kN - x) - width) + 1 + static_cast<float>(kN - y)) * 100;
        return truncated(order);
    }
    return (2 * kN - x - y) * 100;
}

int SceneManager::getTileId(IGameObj* obj) {
    if (!obj) return getTileId(nullptr, 0, 0);
    const eng::Vec2 location = obj->getLocation();
    return getTileId(obj, truncated(location.x), truncated(location.y));
}

// ---- Queries ------------------------------------------------------------------

bool SceneManager::cellCollides(const Cell& cell, IGameObj* obj, eng::Vec2 tile) const {
    for (IGameObj* other : cell) {
        // An object never blocks itself, so it can be moved to a place that overlaps its present
        // one.
        if (other == obj) continue;
        if (!other->collide(obj, tile)) continue;
        if (obj->isUnit() && other->isGround()) continue;  // units walk over ground pieces
        return true;
    }
    return false;
}

// Answers true for a null object or a footprint off the grid, so callers treat both as blocked.
// With cornerDecides an empty corner cell settles the matter as free: a 2 x 2 object at (5, 5)
// passes even if (6, 6) is taken. When the corner cell has entries, the whole footprint is tested
// as well.
bool SceneManager::collidesAt(IGameObj* obj, eng::Vec2 tile, bool cornerDecides) {
    if (!obj) {
        eng::Log::warn(kTag, "collision test: no object given");
        return true;
    }
    const Footprint f = footprintAt(obj, tile);
    if (!f.onGrid()) return true;
    if (obj->isBuilding() && f.onOutermostRowOrColumn()) return true;
    if (cornerDecides) {
        const Cell& corner = grid[f.x][f.y];
        if (corner.empty()) return false;
        if (cellCollides(corner, obj, tile)) return true;
    }
    for (int i = f.xBegin; i < f.xEnd; ++i)
        for (int j = f.yBegin; j < f.yEnd; ++j)
            if (cellCollides(grid[i][j], obj, tile)) return true;
    return false;
}

bool SceneManager::doesCollide(IGameObj* obj, eng::Vec2 tile) {
    return collidesAt(obj, tile, true);
}

// Reads every cell of the footprint whatever the corner holds; put and move use doesCollide
// instead.
bool SceneManager::doesFootprintCollide(IGameObj* obj, eng::Vec2 tile) {
    return collidesAt(obj, tile, false);
}

// Takes half-tile coordinates, two to a tile, so (7, 10) looks in tile (3, 5). Ground pieces and
// destroyed objects do not block, and a point off the grid does.
bool SceneManager::doesCollideAccurate(eng::Vec2 halfTile) {
    const int x = truncated(static_cast<float>(halfTile.x * 0.5));
    const int y = truncated(static_cast<float>(halfTile.y * 0.5));
    if (x < 0 || x >= kN || y < 0 || y >= kN) return true;
    for (IGameObj* obj : grid[x][y])
        if (obj->collideAccurate(halfTile) && !obj->isGround() && !obj->destroyed) return true;
    return false;
}

// Returns a copy of the cell, so the caller can put or remove objects while looping over it.
SceneManager::Cell SceneManager::getObjectsAt(eng::Vec2 tile) {
    const int x = truncated(tile.x);
    const int y = truncated(tile.y);
    if (x < 0 || x >= kN || y < 0 || y >= kN) {
        eng::Log::warn(kTag, "getObjectsAt: tile off the grid");
        return {};
    }
    return grid[x][y];
}

namespace {

// Calls visit(i, j) for the cells of a circle in the order the battle reads
// them (i outer, j inner, ascending). Only cells on the grid can be taken, so
// the loops start and end at its edges; that skips nothing that counts and
// keeps a huge radius cheap.
template <class Visit>
void forEachCellInCircle(eng::Vec2 centre, int radius, Visit visit) {
    const float r = static_cast<float>(radius);
    const int iFirst = std::max(truncated(centre.x - r), 0);
    const int jFirst = std::max(truncated(centre.y - r), 0);
    // Widened before multiplying, so a large radius cannot overflow an int.
    const double r2 = static_cast<double>(radius) * radius;
    for (int i = iFirst; i < kN && static_cast<float>(i) <= centre.x + r; ++i)
        for (int j = jFirst; j < kN && static_cast<float>(j) <= centre.y + r; ++j) {
            // Distance is measured to the cell's index point, not its middle, and the rim counts.
            // Around (5, 5) with radius 2, (7, 5) is taken at 4 <= 4, while (7, 6) is left out at
            // 5.
            const double dx = i - static_cast<double>(centre.x);
            const double dy = j - static_cast<double>(centre.y);
            if (dx * dx + dy * dy <= r2) visit(i, j);
        }
}

}  // namespace

// Gives pointers into the live grid, so later changes show through them. Placing or removing an
// object while looping over one of these cells can invalidate the loop's iterators; the copying
// version below avoids that.
std::vector<SceneManager::Cell*> SceneManager::GetTilesInCircleArea(eng::Vec2 centre, int radius) {
    std::vector<Cell*> cells;
    forEachCellInCircle(centre, radius, [&](int i, int j) { cells.push_back(&grid[i][j]); });
    return cells;
}

std::vector<SceneManager::Cell> SceneManager::GetObjectsOfTilesInCircleArea(eng::Vec2 centre, int radius) {
    std::vector<Cell> cells;
    forEachCellInCircle(centre, radius, [&](int i, int j) { cells.push_back(grid[i][j]); });
    return cells;
}

eng::Vec2 SceneManager::getRelativeScreenCenter() {
    if (!worldLayer) {
        eng::Log::warn(kTag, "getRelativeScreenCenter: no world layer");
        return {0, 0};
    }
    const eng::Size design = eng::Director::instance().designSize();
    const eng::Vec2 centre{design.width / 2, design.height / 2};
    // Undoes the layer's pan, then its zoom, then the projection. The projection is linear, so
    // dividing by the tile edge beforehand gives whole tiles straight away.
    const eng::Vec2 t = SceneHelper::isoToTwoD((centre - worldLayer->position()) / worldLayer->scale() /
                                               SceneHelper::kTileEdge);
    // The last tile is 41: a building placed from the shop at the centre must
    // land on the grid even when the map is panned to its far edge.
    auto toTile = [](float value) {
        // Rounds to the nearest tile: 12.6 gives 13, and 41.7 gives 42, which the last line brings
        // back to 41.
        const float rounded = std::floor(value + 0.5f);
        if (!(rounded > 0)) return 0.0f;  // negative, and NaN from a zero scale
        return std::min(rounded, static_cast<float>(kN - 1));
    };
    return {toTile(t.x), toTile(t.y)};
}

// ---- Roads ----------------------------------------------------------------------

namespace {

bool isRoad(const IGameObj* obj) {
    return obj->isBuilding() && obj->getBuildingType() == "road";
}

// The cells touching a footprint's four sides, corners excluded, in the order
// the road search reads them: for each column the row below and the row
// above, then for each row the column left and the column right. Every index
// is kept on the grid.
template <class Visit>
void forEachSideCell(int x, int y, int w, int h, Visit visit) {
    // Indices past an edge of the grid all clamp onto the edge cell, so the
    // loops need not run further than one step past it.
    auto near = [](int index) { return std::min(std::max(index, -1), kN); };
    // For a 3 x 2 footprint at (10, 10) this reads columns 10 to 12 in rows 9 and 12, and the next
    // loop reads rows 10 and 11 in columns 9 and 13. At an edge the clamp can fold a side cell
    // onto the footprint itself: with y 0, the row below is row 0 again.
    if (w >= 1)
        for (int i = near(x); i <= near(x + w - 1); ++i) {
            if (visit(clampToGrid(i), clampToGrid(y - 1))) return;
            if (visit(clampToGrid(i), clampToGrid(y + h))) return;
        }
    if (h >= 1)
        for (int j = near(y); j <= near(y + h - 1); ++j) {
            if (visit(clampToGrid(x - 1), clampToGrid(j))) return;
            if (visit(clampToGrid(x + w), clampToGrid(j))) return;
        }
}

}  // namespace

bool SceneManager::roadTouchesSides(const Footprint& f) const {
    bool found = false;
    forEachSideCell(f.x, f.y, f.w, f.h, [&](int i, int j) {
        for (IGameObj* obj : grid[i][j])
            if (isRoad(obj)) found = true;
        // Ends the walk at the first side cell that holds a road.
        return found;
    });
    return found;
}

// A neighbour spanning several side cells is returned once for each of them, and at a grid edge
// the building itself can appear, so callers must cope with repeats.
std::vector<IGameObj*> SceneManager::buildingsTouchingSides(const Footprint& f) const {
    std::vector<IGameObj*> touching;
    forEachSideCell(f.x, f.y, f.w, f.h, [&](int i, int j) {
        for (IGameObj* obj : grid[i][j])
            if (obj->isBuilding()) touching.push_back(obj);
        return false;
    });
    return touching;
}

SceneManager::PlacementBatch::PlacementBatch(SceneManager* world) : world_(world) {
    if (world_) ++world_->placementBatches_;
}

SceneManager::PlacementBatch::~PlacementBatch() {
    // Batches nest by counting, and only the last one to end does the postponed work. Fifty
    // buildings put inside one batch cost a single activation pass instead of fifty.
    if (!world_ || --world_->placementBatches_ > 0) return;
    if (world_->roadsPending_) {
        // The flag is cleared first, and the count is already 0, so the call below does the work
        // instead of postponing it again.
        world_->roadsPending_ = false;
        world_->updateRoads();
    }
    if (world_->activationPending_) {
        world_->activationPending_ = false;
        world_->activateBuildings();
    }
}

void SceneManager::activateBuildings() {
    if (placementBatches_ > 0) {
        activationPending_ = true;
        return;
    }
    // A snapshot: activation may make a building change the list.
    for (IGameObj* building : std::vector<IGameObj*>(buildings.objects())) {
        if (!building) continue;
        building->activate();
        if (building->isGround()) continue;  // ground pieces are always active
        Footprint f = footprintAt(building, building->getLocation());
        // Apart from ground pieces, a building ends up active exactly when a road touches one of
        // its four sides; touching at a corner is not enough.
        building->deactivate();
        if (roadTouchesSides(f)) building->activate();
    }
}

// A stricter activation that follows the roads from the first office in the list. Without an
// office it returns before changing anything. Roads are all switched on, connected or not, and
// other buildings are switched off until the walk reaches them.
void SceneManager::activateBuildings2() {
    const std::vector<IGameObj*> all = buildings.objects();
    IGameObj* office = nullptr;
    for (IGameObj* building : all)
        if (building && building->getBuildingType() == "office") {
            office = building;
            break;
        }
    if (!office) return;

    for (IGameObj* building : all) {
        if (!building) continue;
        if (isRoad(building)) {
            building->activate();
        } else {
            building->deactivate();
        }
    }

    // Visited buildings in the order they were reached, which decides
    // nothing but keeps the walk independent of addresses.
    std::vector<IGameObj*> visited;
    auto wasVisited = [&visited](IGameObj* obj) {
        return std::find(visited.begin(), visited.end(), obj) != visited.end();
    };
    std::vector<IGameObj*> stack{office};
    while (!stack.empty()) {
        IGameObj* current = stack.back();
        stack.pop_back();
        // A road can be pushed by several neighbours before it is popped, so the test is repeated
        // here; this also ends the walk on looped roads.
        if (wasVisited(current)) continue;
        visited.push_back(current);
        current->activate();
        for (IGameObj* neighbour : buildingsTouchingSides(footprintAt(current, current->getLocation())))
            if (isRoad(neighbour) && !wasVisited(neighbour)) stack.push_back(neighbour);
    }
    // The walk went only along roads, so this pass switches on what stands beside them or beside
    // the office. In a row of office, road, shop, shop, the first shop becomes active and the
    // second does not, because shops pass nothing on.
    for (IGameObj* reached : visited)
        for (IGameObj* neighbour : buildingsTouchingSides(footprintAt(reached, reached->getLocation())))
            if (!wasVisited(neighbour)) neighbour->activate();
}

void SceneManager::updateRoads() {
    // Inside a batch only the request is noted; the end of the last batch carries it out.
    if (placementBatches_ > 0) {
        roadsPending_ = true;
        return;
    }
    for (IGameObj* building : std::vector<IGameObj*>(buildings.objects()))
        if (building && isRoad(building)) building->updateSprite(false);
}

// ---- Path finding -------------------------------------------------------------------

void SceneManager::findPathCreateMap() {
    for (int x = 0; x < kHalfTiles; ++x)
        for (int y = 0; y < kHalfTiles; ++y) {
            const eng::Vec2 half{static_cast<float>(x), static_cast<float>(y)};
            pathMap[x][y] = doesCollideAccurate(half) ? PathFinder::kBlocked : PathFinder::kFree;
        }
}

// Searches pathMap as it stands and does not rebuild it, so the map must be up to date before the
// call. A null object gives an empty path.
SceneManager::Path SceneManager::findPath(IGameObj* obj, eng::Vec2 targetTile) {
    if (!obj) {
        eng::Log::warn(kTag, "findPath: no object given");
        return {};
    }
    return PathFinder::findPath(pathMap, obj->getLocation(), targetTile);
}

// Like the three searches below, this works on the map the caller hands in. Here the map is passed
// writable, while the others take it as const.
void SceneManager::findPath_expandMap(PathMap& map, int depth, eng::Vec2 goal) {
    PathFinder::expandMap(map, depth, goal);
}

SceneManager::Path SceneManager::findPathShortest(const PathMap& map, eng::Vec2 start, eng::Vec2 goal) {
    return PathFinder::walkBack(map, start, goal);
}

SceneManager::Path SceneManager::findPathStupid(const PathMap& map, eng::Vec2 start, eng::Vec2 goal) {
    return PathFinder::walkBackWithinForty(map, start, goal);
}

SceneManager::Path SceneManager::findPathAStar(const PathMap& map, int ax, int ay, int bx, int by) {
    return PathFinder::aStar(map, ax, ay, bx, by);
}

// Tests a whole tile by the blocksTile flag alone, without the exceptions for ground and destroyed
// objects that doesCollideAccurate makes. Off the grid counts as blocked.
bool SceneManager::isBlocked(eng::Vec2 tile) {
    const int x = truncated(tile.x);
    const int y = truncated(tile.y);
    if (x < 0 || x >= kN || y < 0 || y >= kN) return true;
    for (IGameObj* obj : grid[x][y])
        if (obj->blocksTile) return true;
    return false;
}
