/*
 * Turns a footprint and a range into a list of pointers to grid cells, which the target queries
 * then walk from the front. UpdateInfo must run first, and again after a change of place, range or
 * scene, because the queries neither build nor sort the list. The cells belong to the scene, which
 * must outlive it.
 */
#include "combat/Attack.h"

#include <cmath>
#include <utility>

#include "combat/ISoldier.h"
#include "core/IGameObj.h"

namespace {

constexpr int kGrid = SceneManager::kGridSize;

// Passed over by every query: nothing there, not a unit, a friend, or gone.
bool passedOver(IGameObj* obj, int team) {
    return obj == nullptr || !obj->isUnit() || obj->GetTeamId() == team || obj->destroyed;
}

}  // namespace

void Attack::UpdateInfo(int x, int y, int w, int h, int range) {
    // Finding only appends, so without this reset a second call would list cells twice.
    ResetTileInfoList();
    FindCurrentAccessTiles(x, y, w, h, range);
    SortFindedTiles();
}

void Attack::FindCurrentAccessTiles(int x, int y, int w, int h, int r) {
    if (sceneManager == nullptr) return;
    const int cx = x + w / 2;
    const int cy = y + h / 2;
    for (int i = cy - r; i <= cy + r; ++i)
        for (int j = cx - r; j <= cx + r; ++j) {
            const double d =
                std::floor(std::sqrt(static_cast<double>((j - cx) * (j - cx) + (i - cy) * (i - cy))) + 0.5);
            // With r = 2, offset (2, 1) is 2.24 away, rounds to 2 and is kept; (2, 2) is 2.83,
            // rounds to 3 and is left out.
            if (d <= r) CheckTiles(j, i, cx, cy);
        }
}

void Attack::CheckTiles(int x, int y, int cx, int cy) {
    // Must precede the indexing, where a negative coordinate would become a huge unsigned one.
    if (x < 0 || x >= kGrid || y < 0 || y > kGrid - 1) return;
    const int distance =
        static_cast<int>(std::sqrt(static_cast<double>((x - cx) * (x - cx) + (y - cy) * (y - cy))));
    cells.push_back(
        {&sceneManager->grid[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)], distance});
}

void Attack::SortFindedTiles() {
    Quick_sort(cells, 0, static_cast<int>(cells.size()) - 1);
}

void Attack::Quick_sort(TileInfoList& list, int lo, int hi) {
    // Recurses on the lower part only, so the depth stays bounded by the
    // lower parts' nesting; the upper part is taken by the loop.
    while (lo < hi) {
        const int p = partition(list, lo, hi);
        Quick_sort(list, lo, p - 1);
        lo = p + 1;
    }
}

int Attack::partition(TileInfoList& list, int lo, int hi) {
    const int pivot = list[static_cast<std::size_t>(lo)].distance;
    int i = lo;
    for (int j = lo + 1; j <= hi; ++j)
        if (list[static_cast<std::size_t>(j)].distance <= pivot) {
            ++i;
            std::swap(list[static_cast<std::size_t>(i)], list[static_cast<std::size_t>(j)]);
        }
    std::swap(list[static_cast<std::size_t>(lo)], list[static_cast<std::size_t>(i)]);
    return i;
}

IGameObj* Attack::GetNearestTarget(int team, bool skipTeamZero) const {
    for (const TileInfoPack& pack : cells)
        for (IGameObj* obj : *pack.cell) {
            // Tested before the break, so a dead team-0 unit hides nothing.
            if (passedOver(obj, team)) continue;
            if (!skipTeamZero || obj->GetTeamId() != 0) return obj;
            break;  // a team-0 unit hides the rest of its cell
        }
    return nullptr;
}

ISoldier* Attack::GetNearestSoldier(int team, bool skipTeamZero) const {
    for (const TileInfoPack& pack : cells)
        for (IGameObj* obj : *pack.cell) {
            // A team-0 unit that is no soldier is passed over here and hides nothing.
            if (passedOver(obj, team) || !obj->isSoldier()) continue;
            if (!skipTeamZero || obj->GetTeamId() != 0) return static_cast<ISoldier*>(obj);
            break;
        }
    return nullptr;
}

std::vector<IGameObj*> Attack::GetAllObjectsAround(int team, bool skipTeamZero) const {
    std::vector<IGameObj*> found;
    for (const TileInfoPack& pack : cells)
        for (IGameObj* obj : *pack.cell)
            if (!passedOver(obj, team) && !(skipTeamZero && obj->GetTeamId() == 0)) found.push_back(obj);
    return found;
}
