// Cost of a defense's search for its nearest enemy in the worst case: a 3 x 3
// footprint with range 12 (wider than any defense of the tables, whose widest
// is 9), 489 cells, no enemy anywhere, and every cell holding two units the
// search must pass over (a friend and a dead enemy), so the whole list and
// every cell's objects are walked.
//
// Measured with
//   valgrind --tool=callgrind --toggle-collect='*nearestQuery*' bench_TileRangeBench
// on a release build: 49.0 M instructions for 2000 queries, about 24,500 a
// query (25 for each of the 978 objects passed over); 6.3 us on the
// development machine.

#include <benchmark/benchmark.h>

#include <vector>

#include "base/Unit.h"
#include "combat/Attack.h"
#include "core/SceneManager.h"
#include "engine/Layer.h"

namespace {

struct Field {
    Field() {
        for (eng::Layer** layer : {&loading, &world, &menu, &popup}) {
            *layer = eng::Layer::create();
            (*layer)->retain();
        }
        scene = new SceneManager(loading, world, nullptr, menu, popup, nullptr);
        attack.SetSceneManager(scene);
        attack.UpdateInfo(19, 19, 3, 3, 12);
        int id = 1;
        for (const Attack::TileInfoPack& pack : attack.GetTileInfoList()) {
            Unit* friendly = new Unit(scene, id++, "male", "friend", 1, {0, 0});
            friendly->teamId = 1;
            Unit* fallen = new Unit(scene, id++, "male", "fallen", 1, {0, 0});
            fallen->teamId = 2;
            fallen->destroyed = true;
            pack.cell->push_back(friendly);
            pack.cell->push_back(fallen);
            units.push_back(friendly);
            units.push_back(fallen);
        }
    }
    eng::Layer *loading = nullptr, *world = nullptr, *menu = nullptr, *popup = nullptr;
    SceneManager* scene = nullptr;
    Attack attack;
    std::vector<Unit*> units;
};

const Field& field() {
    static const Field* made = new Field();  // lives to the end of the run
    return *made;
}

[[gnu::noinline]] IGameObj* nearestQuery(const Attack& attack) {
    return attack.GetNearestTarget(1, true);
}

void BM_NearestTargetWorstCase(benchmark::State& state) {
    const Field& f = field();
    for (auto _ : state) benchmark::DoNotOptimize(nearestQuery(f.attack));
    state.counters["cells"] = static_cast<double>(f.attack.GetTileInfoList().size());
}

BENCHMARK(BM_NearestTargetWorstCase)->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
