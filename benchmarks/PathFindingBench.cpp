// Cost of one unit's path request on a battle-sized map: the 84 x 84
// half-tile map with 60 buildings of 2 to 4 tiles a side, and 2000 seeded
// requests from free half-tiles to any tile (some inside buildings, so the
// nearby half-tiles are tried as well).
//
// Every run does exactly 2000 requests, so their instruction counts compare
// directly. Measured with
//   valgrind --tool=callgrind --toggle-collect='*fastRequest*' bench_PathFindingBench
//   --benchmark_filter=Wavefront valgrind --tool=callgrind --toggle-collect='*fastRequest*'
//   bench_PathFindingBench --benchmark_filter=Walled valgrind --tool=callgrind
//   --toggle-collect='*sweepRequest*' bench_PathFindingBench --benchmark_filter=Sweep
// on a release build: the layered bit-column search took 95 M instructions
// (47,600 a request) on the open field and 116 M (58,000) on the walled one,
// the queue-driven wavefront it replaced 363 M and 332 M (182,000 and
// 166,000), the layer-by-layer sweep 6,815 M (3.41 million a request) on the
// open field. Wall time on the development machine: about 7 us (walled 9 us)
// against 740 us a request for the sweep.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <random>
#include <utility>
#include <vector>

#include "core/PathFinder.h"
#include "tests/core/support/PathSweepOracle.h"

namespace {

using Map = PathFinder::Map;
constexpr int kRequests = 2000;
constexpr int kBuildings = 60;

struct Battlefield {
    Map map{};
    std::vector<std::pair<eng::Vec2, eng::Vec2>> requests;  // (location, target) in tiles
};

// `walls` closed rings of half-tiles round random rectangles: pockets whose
// goals cannot be reached from outside, and starts shut in them.
Battlefield makeBattlefield(int walls) {
    Battlefield f;
    std::mt19937 random(84u);
    auto uniform = [&random](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    std::vector<std::vector<bool>> taken(42, std::vector<bool>(42, false));
    int placed = 0;
    while (placed < kBuildings) {
        const int w = uniform(2, 4), h = uniform(2, 4);
        const int x = uniform(1, 42 - w), y = uniform(1, 42 - h);
        bool free = true;
        for (int i = x; i < x + w; ++i)
            for (int j = y; j < y + h; ++j) free = free && !taken[i][j];
        if (!free) continue;
        for (int i = x; i < x + w; ++i)
            for (int j = y; j < y + h; ++j) taken[i][j] = true;
        // A building blocks its inner half-tiles and leaves a walkable margin.
        for (int hx = 2 * x + 1; hx <= 2 * (x + w - 1); ++hx)
            for (int hy = 2 * y + 1; hy <= 2 * (y + h - 1); ++hy) f.map[hx][hy] = PathFinder::kBlocked;
        ++placed;
    }
    for (int k = 0; k < walls; ++k) {
        const int x0 = uniform(0, 70), y0 = uniform(0, 70);
        const int x1 = x0 + uniform(3, 13), y1 = y0 + uniform(3, 13);
        for (int hx = x0; hx <= x1; ++hx) f.map[hx][y0] = f.map[hx][y1] = PathFinder::kBlocked;
        for (int hy = y0; hy <= y1; ++hy) f.map[x0][hy] = f.map[x1][hy] = PathFinder::kBlocked;
    }
    while (static_cast<int>(f.requests.size()) < kRequests) {
        const int sx = uniform(0, 83), sy = uniform(0, 83);
        if (f.map[sx][sy] == PathFinder::kBlocked) continue;
        const eng::Vec2 from{sx * 0.5f, sy * 0.5f};
        const eng::Vec2 to{static_cast<float>(uniform(0, 41)), static_cast<float>(uniform(0, 41))};
        f.requests.emplace_back(from, to);
    }
    return f;
}

const Battlefield& battlefield() {
    static const Battlefield field = makeBattlefield(0);
    return field;
}

const Battlefield& walledBattlefield() {
    static const Battlefield field = makeBattlefield(8);
    return field;
}

// Out of line, so callgrind can count exactly one request per call.
[[gnu::noinline]] std::size_t fastRequest(const Battlefield& f, std::size_t i) {
    return PathFinder::findPath(f.map, f.requests[i].first, f.requests[i].second).size();
}

[[gnu::noinline]] std::size_t sweepRequest(const Battlefield& f, std::size_t i) {
    return oracle::findPath(f.map, f.requests[i].first, f.requests[i].second).size();
}

template <std::size_t (*Request)(const Battlefield&, std::size_t),
          const Battlefield& (*Field)() = battlefield>
void runRequests(benchmark::State& state) {
    const Battlefield& f = Field();
    std::size_t i = 0, steps = 0;
    for (auto _ : state) {
        steps += Request(f, i);
        i = (i + 1) % f.requests.size();
    }
    benchmark::DoNotOptimize(steps);
    state.counters["steps"] = static_cast<double>(steps);
}

void BM_FindPathWavefront(benchmark::State& state) {
    runRequests<fastRequest>(state);
}
void BM_FindPathLayerSweep(benchmark::State& state) {
    runRequests<sweepRequest>(state);
}
void BM_FindPathWalledBase(benchmark::State& state) {
    runRequests<fastRequest, walledBattlefield>(state);
}

BENCHMARK(BM_FindPathWavefront)->Iterations(kRequests)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindPathLayerSweep)->Iterations(kRequests)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindPathWalledBase)->Iterations(kRequests)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
