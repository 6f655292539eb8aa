#pragma once
// The search exactly as the game first did it, kept as the reference the fast
// search must agree with: for every try a fresh copy of the map, a wavefront
// that sweeps the whole map once per layer, and the walk back. Slow on
// purpose; tests compare against it and the benchmark measures against it.

#include "core/PathFinder.h"

namespace oracle {

using Map = PathFinder::Map;
using Path = PathFinder::Path;
constexpr int kN = PathFinder::kMapSize;

inline bool onMap(int x, int y) {
    return x >= 0 && x < kN && y >= 0 && y < kN;
}

// One layer per pass: every cell holding d marks its free neighbours d + 1;
// the whole search stops when the sweep meets the goal in its own layer.
inline void expand(Map& map, int d, float goalX, float goalY) {
    const int gx = static_cast<int>(goalX);
    const int gy = static_cast<int>(goalY);
    for (;;) {
        bool layerHadCells = false;
        for (int x = 0; x < kN; ++x)
            for (int y = 0; y < kN; ++y) {
                if (map[x][y] != d) continue;
                if (x == gx && y == gy) return;
                for (int dx = -1; dx <= 1; ++dx)
                    for (int dy = -1; dy <= 1; ++dy) {
                        if (dx == 0 && dy == 0) continue;
                        const int nx = x + dx, ny = y + dy;
                        if (onMap(nx, ny) && map[nx][ny] == 0) map[nx][ny] = d + 1;
                    }
                layerHadCells = true;
            }
        if (!layerHadCells) return;
        ++d;
    }
}

inline Path shortest(const Map& map, int sx, int sy, int gx, int gy) {
    Path path;
    if (map[sx][sy] <= 0) return path;
    if (!onMap(gx, gy)) return path;
    int x = gx, y = gy;
    int v = map[x][y];
    while (v > 1) {
        int cx = -1, cy = -1, code = 0, best = 0;
        auto consider = [&](int nx, int ny, int c) {
            if (!onMap(nx, ny)) return;
            const int value = map[nx][ny];
            if (value > 0 && value <= v - 1) {
                cx = nx;
                cy = ny;
                code = c;
                best = value;
            }
        };
        consider(x + 1, y + 1, 5);
        consider(x + 1, y - 1, 7);
        consider(x - 1, y + 1, 3);
        consider(x - 1, y - 1, 1);
        consider(x + 1, y, 6);
        consider(x, y - 1, 8);
        consider(x - 1, y, 2);
        consider(x, y + 1, 4);
        if (cx < 0) return {};
        path.emplace_back(eng::Vec2{static_cast<float>(cx), static_cast<float>(cy)}, code);
        x = cx;
        y = cy;
        v = best;
    }
    return path;
}

inline Path findPath(const Map& stored, eng::Vec2 location, eng::Vec2 target) {
    const float goalX = 2 * target.x, goalY = 2 * target.y;
    const float tries[4][2] = {
        {goalX, goalY}, {goalX, goalY + 1}, {goalX + 1, goalY + 1}, {goalX + 1, goalY + 2}};
    const int sx = static_cast<int>(2 * location.x);
    const int sy = static_cast<int>(2 * location.y);
    for (const auto& goal : tries) {
        Map work = stored;
        work[sx][sy] = 1;
        expand(work, 1, goal[0], goal[1]);
        Path path = shortest(work, sx, sy, static_cast<int>(goal[0]), static_cast<int>(goal[1]));
        if (!path.empty()) return path;
    }
    return {};
}

}  // namespace oracle
