#include "core/PathFinder.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr int kN = PathFinder::kMapSize;

struct Cell {
    int x = -1, y = -1;
    bool onMap() const { return x >= 0; }
};

bool onMap(int x, int y) {
    return x >= 0 && x < kN && y >= 0 && y < kN;
}

// The cell of a point in half-tile units, truncated toward zero as the game
// always has (so -0.5 falls in cell 0); none for a point off the map, NaN and
// infinities included.
Cell cellOf(eng::Vec2 p) {
    if (!(p.x > -1.0f && p.x < static_cast<float>(kN) && p.y > -1.0f && p.y < static_cast<float>(kN)))
        return {};
    return {static_cast<int>(p.x), static_cast<int>(p.y)};
}

struct Neighbour {
    int dx, dy, code;
};

// The walk back's order and the code of the step from the neighbour back into
// the current cell; later entries win ties.
constexpr Neighbour kWalkBackOrder[8] = {
    {+1, +1, 5}, {+1, -1, 7}, {-1, +1, 3}, {-1, -1, 1}, {+1, 0, 6}, {0, -1, 8}, {-1, 0, 2}, {0, +1, 4},
};

constexpr Neighbour kWithinFortyOrder[8] = {
    {+1, 0, 6}, {+1, +1, 5}, {+1, -1, 7}, {0, +1, 4}, {0, -1, 8}, {-1, 0, 2}, {-1, +1, 3}, {-1, -1, 1},
};

// A* visits neighbours in this order; the code is looked up per step.
constexpr int kAStarOrder[8][2] = {{+1, 0}, {+1, +1}, {0, +1}, {-1, +1},
                                   {-1, 0}, {-1, -1}, {0, -1}, {+1, -1}};

// The working map of a search, with a blocked border all round so that the
// wavefront needs no bounds tests: a neighbour off the map reads as blocked.
// Measured under callgrind (2000 requests, see PathFindingBench) the border
// saves two fifths of the instructions of a bounds-tested wavefront (363 M
// against 619 M), for writing the border once per search.
class PaddedMap {
public:
    static constexpr int kStride = kN + 2;

    explicit PaddedMap(const PathFinder::Map& map) {
        for (int i = 0; i < kStride; ++i) {
            cells_[static_cast<std::size_t>(i)] = PathFinder::kBlocked;
            cells_[static_cast<std::size_t>((kStride - 1) * kStride + i)] = PathFinder::kBlocked;
        }
        for (int x = 0; x < kN; ++x) {
            int* row = &cells_[static_cast<std::size_t>(index(x, 0))];
            row[-1] = PathFinder::kBlocked;
            std::copy(map[static_cast<std::size_t>(x)].begin(), map[static_cast<std::size_t>(x)].end(), row);
            row[kN] = PathFinder::kBlocked;
        }
    }
    void copyTo(PathFinder::Map& map) const {
        for (int x = 0; x < kN; ++x)
            for (int y = 0; y < kN; ++y)
                map[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] = at(x, y);
    }

    static int index(int x, int y) { return (x + 1) * kStride + (y + 1); }
    int at(int x, int y) const { return cells_[static_cast<std::size_t>(index(x, y))]; }
    int& at(int x, int y) { return cells_[static_cast<std::size_t>(index(x, y))]; }
    int* data() { return cells_.data(); }

private:
    std::array<int, kStride * kStride> cells_;
};

// Breadth-first wavefront. Every cell enters the queue at most once (when it
// is labelled), so a fixed array of all cells is enough and the search makes
// no allocation.
class Wavefront {
public:
    void push(int x, int y) { cells_[tail_++] = static_cast<std::uint16_t>(PaddedMap::index(x, y)); }

    // Labels the free cells reachable from the queued ones with their
    // distance, until `stop` is labelled or nothing is left to expand. The
    // labels of a breadth-first search do not depend on the order in which
    // the cells of a layer are expanded: each cell gets its distance, which is
    // what the layer-by-layer sweep writes.
    void spread(PaddedMap& map, Cell stop) {
        static constexpr int S = PaddedMap::kStride;
        static constexpr int kOffsets[8] = {-S - 1, -S, -S + 1, -1, +1, S - 1, S, S + 1};
        const int stopIndex = stop.onMap() ? PaddedMap::index(stop.x, stop.y) : -1;
        int* work = map.data();
        while (head_ < tail_) {
            const int index = cells_[head_++];
            const int next = work[index] + 1;
            for (int offset : kOffsets) {
                const int neighbour = index + offset;
                if (work[neighbour] != PathFinder::kFree) continue;
                work[neighbour] = next;
                cells_[tail_++] = static_cast<std::uint16_t>(neighbour);
                if (neighbour == stopIndex) return;
            }
        }
    }

private:
    std::array<std::uint16_t, kN * kN> cells_;
    int head_ = 0;
    int tail_ = 0;
};

// The walk back over any working map that answers at(x, y) for cells on it.
template <class WorkingMap, std::size_t N>
PathFinder::Path walkBackOver(const WorkingMap& work, Cell s, Cell g, const Neighbour (&order)[N],
                              bool exactlyOneLess, int highLimit) {
    if (!s.onMap() || work.at(s.x, s.y) <= 0) return {};
    if (!g.onMap()) return {};

    PathFinder::Path path;
    int x = g.x, y = g.y;
    int value = work.at(x, y);
    if (value > 1) path.reserve(static_cast<std::size_t>(value - 1));
    while (value > 1) {
        int chosen = -1;
        int chosenValue = value - 1;
        for (std::size_t k = 0; k < N; ++k) {
            const int nx = x + order[k].dx;
            const int ny = y + order[k].dy;
            if (!onMap(nx, ny)) continue;
            if ((order[k].dx > 0 && nx >= highLimit) || (order[k].dy > 0 && ny >= highLimit)) continue;
            const int v = work.at(nx, ny);
            const bool fits = exactlyOneLess ? v == value - 1 : (v > 0 && v <= chosenValue);
            if (!fits) continue;
            chosen = static_cast<int>(k);
            chosenValue = v;
        }
        // A breadth-first map always has a lower neighbour; anything else
        // is not a grown working map, and there is no way through it.
        if (chosen < 0) return {};
        x += order[chosen].dx;
        y += order[chosen].dy;
        path.emplace_back(eng::Vec2{static_cast<float>(x), static_cast<float>(y)}, order[chosen].code);
        value = chosenValue;
    }
    return path;
}

// Reads a plain map through the same accessor as the padded one.
struct PlainMap {
    const PathFinder::Map& map;
    int at(int x, int y) const { return map[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)]; }
};

}  // namespace

int PathFinder::directionCode(int dx, int dy) {
    static constexpr int kCodes[3][3] = {
        // dy = -1, 0, +1
        {5, 6, 7},  // dx = -1
        {4, 0, 8},  // dx = 0
        {3, 2, 1},  // dx = +1
    };
    if (dx < -1 || dx > 1 || dy < -1 || dy > 1) return 0;
    return kCodes[dx + 1][dy + 1];
}

PathFinder::Path PathFinder::findPath(const Map& map, eng::Vec2 locationTiles, eng::Vec2 targetTiles) {
    const Cell start = cellOf(locationTiles * 2.0f);
    if (!start.onMap()) return {};

    const eng::Vec2 goal = targetTiles * 2.0f;
    const Cell tries[4] = {
        cellOf(goal),
        cellOf({goal.x, goal.y + 1}),
        cellOf({goal.x + 1, goal.y + 1}),
        cellOf({goal.x + 1, goal.y + 2}),
    };
    // A try can succeed only when its goal is a free cell other than the
    // start: a blocked goal is never entered, and the start's own cell walks
    // back to nothing.
    bool possible[4];
    int first = -1;
    for (int k = 0; k < 4; ++k) {
        const Cell c = tries[k];
        possible[k] = c.onMap() && !(c.x == start.x && c.y == start.y) && map[c.x][c.y] == kFree;
        if (possible[k] && first < 0) first = k;
    }
    if (first < 0) return {};

    PaddedMap work(map);
    work.at(start.x, start.y) = 1;  // whatever it held: a unit walks out of a blocked cell
    Wavefront wavefront;
    wavefront.push(start.x, start.y);
    // Until the first possible try is decided, no later one can win; if its
    // goal is reached the answer is known, otherwise the wavefront runs out
    // and every later goal's fate is known as well.
    wavefront.spread(work, tries[first]);
    for (int k = first; k < 4; ++k) {
        if (!possible[k] || work.at(tries[k].x, tries[k].y) <= 0) continue;
        return walkBackOver(work, start, tries[k], kWalkBackOrder, false, kN);
    }
    return {};
}

void PathFinder::expandMap(Map& work, int depth, eng::Vec2 goal) {
    const Cell stop = cellOf(goal);
    if (stop.onMap() && work[stop.x][stop.y] == depth) return;
    PaddedMap padded(work);
    Wavefront wavefront;
    for (int x = 0; x < kN; ++x)
        for (int y = 0; y < kN; ++y)
            if (work[x][y] == depth) wavefront.push(x, y);
    wavefront.spread(padded, stop);
    padded.copyTo(work);
}

PathFinder::Path PathFinder::walkBack(const Map& work, eng::Vec2 start, eng::Vec2 goal) {
    return walkBackOver(PlainMap{work}, cellOf(start), cellOf(goal), kWalkBackOrder, false, kN);
}

PathFinder::Path PathFinder::walkBackWithinForty(const Map& work, eng::Vec2 start, eng::Vec2 goal) {
    return walkBackOver(PlainMap{work}, cellOf(start), cellOf(goal), kWithinFortyOrder, true, 40);
}

PathFinder::Path PathFinder::aStar(const Map& map, int ax, int ay, int bx, int by) {
    if (!onMap(ax, ay) || !onMap(bx, by)) return {};

    struct Node {
        int parentX = -1, parentY = -1;
        int g = 0, h = 0;
        bool open = false, closed = false;
        int next = -1;  // the open list's link
    };
    std::vector<Node> nodes(static_cast<std::size_t>(kN * kN));
    auto byIndex = [&nodes](int index) -> Node& { return nodes[static_cast<std::size_t>(index)]; };
    auto at = [&byIndex](int x, int y) -> Node& { return byIndex(x * kN + y); };
    auto heuristic = [bx, by](int x, int y) { return 10 * (std::abs(bx - x) + std::abs(by - y)); };

    int openHead = ax * kN + ay;
    Node& startNode = at(ax, ay);
    startNode.h = heuristic(ax, ay);
    startNode.open = true;

    while (openHead >= 0) {
        int best = -1, bestPrevious = -1, bestCost = 0;
        for (int i = openHead, previous = -1; i >= 0; previous = i, i = byIndex(i).next) {
            const int cost = byIndex(i).g + byIndex(i).h;
            if (best < 0 || cost < bestCost) {
                best = i;
                bestPrevious = previous;
                bestCost = cost;
            }
        }
        Node& current = byIndex(best);
        if (bestPrevious < 0) {
            openHead = current.next;
        } else {
            byIndex(bestPrevious).next = current.next;
        }
        current.next = -1;
        current.open = false;
        current.closed = true;

        const int x = best / kN;
        const int y = best % kN;
        if (x == bx && y == by) {
            Path path;
            int cx = x, cy = y;
            while (at(cx, cy).parentX >= 0) {
                const int px = at(cx, cy).parentX;
                const int py = at(cx, cy).parentY;
                path.emplace_back(eng::Vec2{static_cast<float>(px), static_cast<float>(py)},
                                  directionCode(cx - px, cy - py));
                cx = px;
                cy = py;
            }
            return path;
        }

        for (const auto& step : kAStarOrder) {
            const int nx = x + step[0];
            const int ny = y + step[1];
            if (!onMap(nx, ny) || map[nx][ny] == kBlocked) continue;
            Node& n = at(nx, ny);
            if (n.closed) continue;
            const int cost = current.g + (step[0] != 0 && step[1] != 0 ? 14 : 10);
            if (!n.open) {
                n.parentX = x;
                n.parentY = y;
                n.g = cost;
                n.h = heuristic(nx, ny);
                n.open = true;
                n.next = openHead;
                openHead = nx * kN + ny;
            } else if (cost < n.g) {
                n.g = cost;
                n.parentX = x;
                n.parentY = y;
            }
        }
    }
    return {};
}
