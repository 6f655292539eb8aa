// Touch routing and selection: the scene hands a tile to the world, the
// world offers it to the objects listed on that tile, and keeps the one
// selected object whose menu is shown in the menu layer.
//
// An object's handler may change the grid (a building starts a move, a unit
// walks off, something is removed), so a cell is walked on a snapshot whose
// objects are held for the walk; an object that left the cell meanwhile is
// not offered the touch.

#include <algorithm>

#include "core/SceneManager.h"
#include "engine/Ref.h"

namespace {

constexpr int kN = SceneManager::kGridSize;

// The cell a tile point falls in, or false off the grid (NaN included).
bool cellOf(eng::Vec2 tile, int& x, int& y) {
    if (!(tile.x > -1.0f && tile.x < static_cast<float>(kN))) return false;
    if (!(tile.y > -1.0f && tile.y < static_cast<float>(kN))) return false;
    // Truncation toward zero: -0.5 is tile 0, as the scenes have always sent it.
    x = static_cast<int>(tile.x);
    y = static_cast<int>(tile.y);
    return x >= 0 && x < kN && y >= 0 && y < kN;
}

std::vector<eng::RefPtr<IGameObj>> snapshot(const SceneManager::Cell& cell) {
    return std::vector<eng::RefPtr<IGameObj>>(cell.begin(), cell.end());
}

bool stillListed(const SceneManager::Cell& cell, IGameObj* obj) {
    return std::find(cell.begin(), cell.end(), obj) != cell.end();
}

}  // namespace

bool SceneManager::notifyTouchBegin(eng::Vec2 tile, const IGameObj::Touches& touches) {
    int x = 0, y = 0;
    if (!cellOf(tile, x, y)) return false;
    for (const eng::RefPtr<IGameObj>& obj : snapshot(grid[x][y])) {
        if (!stillListed(grid[x][y], obj.get())) continue;
        if (obj->onTouchBegan(touches, tile)) return true;
    }
    return false;
}

bool SceneManager::notifyTouchMove(eng::Vec2 previousTile, eng::Vec2 tile, const IGameObj::Touches& touches) {
    if (readOnly) return false;
    int x = 0, y = 0;
    if (!cellOf(tile, x, y)) return false;
    if (selectedObject) {
        eng::RefPtr<IGameObj> selected(selectedObject);
        if (selected->isFilled(previousTile) && selected->onTouchMove(touches, previousTile, tile))
            return true;
    }
    // Read again: the first offer may have ended or changed the selection.
    if (!selectedObject || !stillListed(grid[x][y], selectedObject)) return false;
    eng::RefPtr<IGameObj> selected(selectedObject);
    return selected->onTouchMove(touches, previousTile, tile);
}

bool SceneManager::notifyTouchMoveFinished(eng::Vec2 tile, const IGameObj::Touches& touches, bool) {
    if (readOnly || !selectedObject) return false;
    eng::RefPtr<IGameObj> selected(selectedObject);
    return selected->onTouchMoveFinished(touches, tile);
}

bool SceneManager::notifyTouchEnd(eng::Vec2 tile, const IGameObj::Touches& touches, bool flag) {
    int x = 0, y = 0;
    if (!cellOf(tile, x, y)) return false;
    for (const eng::RefPtr<IGameObj>& obj : snapshot(grid[x][y])) {
        if (!stillListed(grid[x][y], obj.get())) continue;
        if (obj->onTouchEnd(touches, tile, flag || readOnly)) return true;
    }
    deselectObject();
    return false;
}

bool SceneManager::selectObject(IGameObj* obj, bool flag) {
    IGameObj* previous = selectedObject;
    if (previous && !deselectObject(previous)) return false;
    // Tapping the selected object again toggles it off.
    if (obj == previous || !obj) return true;
    eng::RefPtr<IGameObj> keep(obj);
    if (!obj->onSelect()) return false;
    selectedObject = obj;
    showMenu(obj, flag);
    return true;
}

bool SceneManager::deselectObject(IGameObj* obj) {
    if (!obj || obj != selectedObject) return false;
    eng::RefPtr<IGameObj> keep(obj);
    if (!obj->onDeselect()) return false;
    hideMenu(obj);
    selectedObject = nullptr;
    return true;
}

bool SceneManager::deselectObject() {
    if (!selectedObject) return true;
    return deselectObject(selectedObject);
}

void SceneManager::showMenu(IGameObj* obj, bool flag) {
    if (obj) obj->showMenu(menuLayer, flag);
}

bool SceneManager::hideMenu(IGameObj* obj) {
    if (obj) obj->hideMenu(menuLayer);
    return true;
}
