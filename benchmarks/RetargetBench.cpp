// Cost of every soldier of a full attack choosing again at once, as a flare
// or a fallen target makes them: 60 soldiers on a dense base of 80 buildings
// (25 of them defenses, the rest money, oil, homes and businesses, 3 x 3 each
// with a lane between), each choosing its nearest target and the tile it
// will walk to for it. Path searches are not in it (PathFindingBench).
//
// Measured with
//   valgrind --tool=callgrind --toggle-collect='*retargetAll*' bench_RetargetBench
// on a release build: 2.03 M instructions for one round of all 60 soldiers
// (about 33,800 a soldier); 145 us of CPU a round on the development
// machine (goal: 1 ms).

#include <benchmark/benchmark.h>

#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "base/Building.h"
#include "base/BuildingFactory.h"
#include "base/StructureManager.h"
#include "combat/CombatKinds.h"
#include "combat/ISoldier.h"
#include "combat/SoldierKinds.h"
#include "core/SceneManager.h"
#include "engine/FileUtils.h"
#include "engine/Layer.h"
#include "engine/Log.h"

namespace {

constexpr int kSoldiers = 60;
constexpr int kBuildings = 80;
constexpr int kDefenses = 25;

struct Raid {
    Raid() {
        eng::FileUtils::setResourceRoot(DV_RESOURCE_DIR);
        CombatKinds::registerAll();
        for (eng::Layer** layer : {&loading, &world, &menu, &popup}) {
            *layer = eng::Layer::create();
            (*layer)->retain();
        }
        scene = new SceneManager(loading, world, nullptr, menu, popup, nullptr);
        const char* defenses[] = {"turret", "canon", "watch_tower", "rocketLauncher", "electro"};
        const char* others[] = {"bank", "oil_storage", "hotel", "restaurant", "circus", "gasstation", "home"};
        int made = 0;
        for (int row = 0; row < 9 && made < kBuildings; ++row)
            for (int col = 0; col < 9 && made < kBuildings; ++col) {
                const std::string type = made < kDefenses ? defenses[made % 5] : others[made % 7];
                const std::string text = "{\"type\": \"" + type +
                                         "\", \"id\": " + std::to_string(100 + made) +
                                         ", \"level\": 1, \"loc_x\": " + std::to_string(6 + 4 * col) +
                                         ", \"loc_y\": " + std::to_string(4 + 4 * row) + "}";
                rapidjson::Document record;
                record.Parse(text.c_str());
                Building* b = BuildingFactory::newBuilding(scene, record);
                if (!b) continue;
                b->SetTeamId(1);
                scene->buildings.push_back(b);
                b->attach(true);
                buildings.push_back(b);
                ++made;
            }
        for (int i = 0; i < kSoldiers; ++i) {
            // Along the bridges' side and the lanes, as a spread-out landing.
            const eng::Vec2 tile(static_cast<float>(1 + (i % 3) * 2), static_cast<float>(1 + (i * 2) % 40));
            auto* s = new Male(scene, 500 + i, "bench", 1, tile, 30, 100, 50, 1.2f);
            s->SetTeamId(2);
            s->fighting = true;
            s->deployed = true;
            s->setLocation(tile);
            scene->units.push_back(s);
            soldiers.push_back(s);
        }
        scene->findPathCreateMap();
    }
    eng::Layer *loading = nullptr, *world = nullptr, *menu = nullptr, *popup = nullptr;
    SceneManager* scene = nullptr;
    std::vector<Building*> buildings;
    std::vector<ISoldier*> soldiers;
};

Raid& raid() {
    static Raid* made = new Raid();  // lives to the end of the run
    return *made;
}

[[gnu::noinline]] int retargetAll(Raid& r) {
    int chosen = 0;
    for (ISoldier* s : r.soldiers) {
        IGameObj* target = s->SelectNearestTarget(kUnitsFirst);
        if (!target) continue;
        const eng::Vec2 at = s->GetAccessPoint(target);
        chosen += at.x >= 0 ? 1 : 0;
    }
    return chosen;
}

void BM_SixtySoldiersRetarget(benchmark::State& state) {
    eng::Log::setSink([](eng::LogLevel, const std::string&, const std::string&) {});
    Raid& r = raid();
    int chosen = 0;
    for (auto _ : state) benchmark::DoNotOptimize(chosen = retargetAll(r));
    state.counters["soldiers"] = static_cast<double>(r.soldiers.size());
    state.counters["buildings"] = static_cast<double>(r.buildings.size());
    state.counters["chosen"] = chosen;
}

BENCHMARK(BM_SixtySoldiersRetarget)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
