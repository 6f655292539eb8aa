#include "core/PathFinder.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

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

// The stored map's free cells as bit columns, and its 8-connected regions,
// kept until the map changes. A unit asks for paths many times between two
// changes of the map (a flare sends every soldier at once), so comparing the
// map with the kept copy is far cheaper than labelling it again, and the
// regions let a goal walled off from the start be refused without flooding
// everything the start can reach.
class Regions {
public:
    // Bit y of word y / 64 of column x + 1: the cell (x, y) is free. The
    // columns either side of the map stay empty.
    using Column = std::array<std::uint64_t, 2>;
    static constexpr int kColumns = kN + 2;

    bool holds(const PathFinder::Map& map) const {
        return valid_ && std::memcmp(copy_.data(), map.data(), sizeof(PathFinder::Map)) == 0;
    }

    void rebuild(const PathFinder::Map& map) {
        copy_ = map;
        valid_ = true;
        for (Column& column : free_) column = {0, 0};
        for (int x = 0; x < kN; ++x)
            for (int y = 0; y < kN; ++y)
                if (map[x][y] == PathFinder::kFree) free_[x + 1][y >> 6] |= std::uint64_t{1} << (y & 63);
        label_.fill(0);
        std::uint16_t next = 0;
        for (int x = 0; x < kN; ++x)
            for (int y = 0; y < kN; ++y)
                if (map[x][y] == PathFinder::kFree && label_[x * kN + y] == 0) flood(map, x, y, ++next);
    }

    // Whether a free goal can be reached from the start. A blocked start
    // (a unit walks out of one) opens onto the regions of its free neighbours.
    bool reachable(int sx, int sy, int gx, int gy) const {
        const std::uint16_t region = label_[gx * kN + gy];
        if (label_[sx * kN + sy] == region) return true;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (onMap(sx + dx, sy + dy) && label_[(sx + dx) * kN + sy + dy] == region) return true;
        return false;
    }

    const Column* freeColumns() const { return free_.data(); }

private:
    void flood(const PathFinder::Map& map, int x0, int y0, std::uint16_t region) {
        int top = 0;
        label_[x0 * kN + y0] = region;
        stack_[top++] = static_cast<std::uint16_t>(x0 * kN + y0);
        while (top > 0) {
            const int index = stack_[--top];
            const int x = index / kN, y = index % kN;
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy) {
                    const int nx = x + dx, ny = y + dy;
                    if (!onMap(nx, ny) || map[nx][ny] != PathFinder::kFree) continue;
                    std::uint16_t& label = label_[nx * kN + ny];
                    if (label != 0) continue;
                    label = region;
                    stack_[top++] = static_cast<std::uint16_t>(nx * kN + ny);
                }
        }
    }

    PathFinder::Map copy_{};
    bool valid_ = false;
    std::array<Column, kColumns> free_{};
    // 0 for blocked cells; every cell is stacked at most once.
    std::array<std::uint16_t, kN * kN> label_{};
    std::array<std::uint16_t, kN * kN> stack_{};
};

// Breadth-first search one whole layer at a time on bit columns: the cells at
// distance d + 1 are the neighbours of layer d that are free and not reached
// yet, worked out for 64 cells per operation. Every layer is kept for the
// walk back, which only ever asks whether a neighbour lies in the layer one
// below its own: in a breadth-first labelling no neighbour lies lower, so
// this is exactly the choice the walk back makes over a labelled map, and the
// paths are the same. A queue with one entry per flooded cell cost about 56
// instructions a cell; a column of 84 cells here costs about 30.
class LayeredSearch {
public:
    using Column = Regions::Column;

    const Regions& regionsOf(const PathFinder::Map& map) {
        if (!regions_.holds(map)) regions_.rebuild(map);
        return regions_;
    }

    PathFinder::Path run(const Regions& regions, Cell start, Cell goal) {
        // No way is shorter than the Chebyshev distance; a bound that was too
        // small leaves the goal unreached and is widened. Any bound of at
        // least the true length gives the same layers along the way.
        int bound = std::max(std::abs(goal.x - start.x), std::abs(goal.y - start.y));
        for (;;) {
            const int depth = spread(regions, start, goal, bound);
            if (depth > 0) return walkBack(goal, depth);
            if (bound >= kN * kN) return {};  // the regions said otherwise; no way after all
            bound += bound / 2 + 4;
        }
    }

private:
    // The layers from the start, keeping only cells from which the goal is
    // still within `bound` steps by the Chebyshev distance: every cell of a
    // shortest way, and every neighbour the walk back weighs, is one of them,
    // and a kept cell's layer is its true distance. Answers the goal's layer,
    // 0 when the goal is not reached within the bound.
    int spread(const Regions& regions, Cell start, Cell goal, int bound) {
        // The free cells not reached yet; the search only ever clears bits.
        const Column* free = regions.freeColumns();
        std::copy(free, free + Regions::kColumns, open_.begin());

        // Layer 1 is the start alone, whatever its cell holds.
        Layer& one = layer(1);
        for (int x = start.x - 2; x <= start.x + 2; ++x) one.column(x) = {0, 0};
        one.column(start.x)[static_cast<std::size_t>(start.y >> 6)] = std::uint64_t{1} << (start.y & 63);
        one.lo = one.hi = start.x;
        open_[static_cast<std::size_t>(start.x + 1)][0] &= ~one.column(start.x)[0];
        open_[static_cast<std::size_t>(start.x + 1)][1] &= ~one.column(start.x)[1];

        for (int depth = 1;; ++depth) {
            // Cells of layer depth + 1 are depth steps from the start.
            const int reach = bound - depth;
            if (reach < 0) return 0;
            layer(depth + 1);  // may move the storage: take both references after it
            const Layer& source = layers_[static_cast<std::size_t>(depth)];
            Layer& to = layers_[static_cast<std::size_t>(depth) + 1];
            const int lo = std::max({0, source.lo - 1, goal.x - reach});
            const int hi = std::min({kN - 1, source.hi + 1, goal.x + reach});
            const Column rows = rowMask(goal.y - reach, goal.y + reach);
            int first = -1, last = -1;
            // A window of three columns slides along: each column is read once.
            std::uint64_t l0 = source.column(lo - 1)[0], l1 = source.column(lo - 1)[1];
            std::uint64_t m0 = source.column(lo)[0], m1 = source.column(lo)[1];
            for (int x = lo; x <= hi; ++x) {
                const Column& right = source.column(x + 1);
                const std::uint64_t r0 = right[0], r1 = right[1];
                const std::uint64_t a0 = l0 | m0 | r0;
                const std::uint64_t a1 = l1 | m1 | r1;
                l0 = m0;
                l1 = m1;
                m0 = r0;
                m1 = r1;
                Column& open = open_[static_cast<std::size_t>(x + 1)];
                const std::uint64_t out0 = (a0 | (a0 << 1) | (a0 >> 1) | (a1 << 63)) & open[0] & rows[0];
                const std::uint64_t out1 = (a1 | (a1 << 1) | (a1 >> 1) | (a0 >> 63)) & open[1] & rows[1];
                open[0] &= ~out0;
                open[1] &= ~out1;
                Column& out = to.column(x);
                out[0] = out0;
                out[1] = out1;
                if ((out0 | out1) != 0) {
                    if (first < 0) first = x;
                    last = x;
                }
            }
            if (first < 0) return 0;
            // The next layer reads two columns either side of the cells.
            to.column(lo - 1) = to.column(lo - 2) = {0, 0};
            to.column(hi + 1) = to.column(hi + 2) = {0, 0};
            to.lo = first;
            to.hi = last;
            if (to.holds(goal.x, goal.y)) return depth + 1;
        }
    }

    // The rows lo..hi of a column, held to the map.
    static Column rowMask(int lo, int hi) {
        lo = std::max(lo, 0);
        hi = std::min(hi, kN - 1);
        Column mask{0, 0};
        for (int word = 0; word < 2; ++word) {
            const int from = std::max(lo - 64 * word, 0), to = std::min(hi - 64 * word, 63);
            if (from > to) continue;
            const std::uint64_t upTo = to == 63 ? ~std::uint64_t{0} : (std::uint64_t{1} << (to + 1)) - 1;
            mask[static_cast<std::size_t>(word)] = upTo & ~((std::uint64_t{1} << from) - 1);
        }
        return mask;
    }

    struct Layer {
        // Column x at x + 2, so that two columns either side can be read.
        std::array<Column, kN + 4> columns;
        int lo = 0, hi = -1;  // the columns that may hold cells
        Column& column(int x) { return columns[static_cast<std::size_t>(x + 2)]; }
        const Column& column(int x) const { return columns[static_cast<std::size_t>(x + 2)]; }
        bool holds(int x, int y) const {
            return x >= lo && x <= hi && (column(x)[static_cast<std::size_t>(y >> 6)] >> (y & 63) & 1) != 0;
        }
    };

    Layer& layer(int depth) {
        if (static_cast<std::size_t>(depth) >= layers_.size())
            layers_.resize(static_cast<std::size_t>(depth) + 1);
        return layers_[static_cast<std::size_t>(depth)];
    }

    PathFinder::Path walkBack(Cell goal, int depth) const {
        PathFinder::Path path;
        path.reserve(static_cast<std::size_t>(depth - 1));
        int x = goal.x, y = goal.y;
        for (int value = depth; value > 1; --value) {
            const Layer& below = layers_[static_cast<std::size_t>(value - 1)];
            int chosen = -1;
            for (int k = 0; k < 8; ++k)
                if (onMap(x + kWalkBackOrder[k].dx, y + kWalkBackOrder[k].dy) &&
                    below.holds(x + kWalkBackOrder[k].dx, y + kWalkBackOrder[k].dy))
                    chosen = k;
            if (chosen < 0) return {};
            x += kWalkBackOrder[chosen].dx;
            y += kWalkBackOrder[chosen].dy;
            path.emplace_back(eng::Vec2{static_cast<float>(x), static_cast<float>(y)},
                              kWalkBackOrder[chosen].code);
        }
        return path;
    }

    Regions regions_;
    std::array<Column, Regions::kColumns> open_{};
    std::vector<Layer> layers_;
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
    thread_local LayeredSearch search;
    const Regions& regions = search.regionsOf(map);
    // A try can succeed only when its goal is a free cell other than the
    // start that lies in a region the start opens onto: a blocked goal is
    // never entered, and the start's own cell walks back to nothing. The
    // first such try wins; the wavefront of an earlier, unreachable try would
    // only have flooded its region without labelling any later goal
    // differently.
    for (const Cell& c : tries) {
        if (!c.onMap() || (c.x == start.x && c.y == start.y) || map[c.x][c.y] != kFree) continue;
        if (!regions.reachable(start.x, start.y, c.x, c.y)) continue;
        return search.run(regions, start, c);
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
