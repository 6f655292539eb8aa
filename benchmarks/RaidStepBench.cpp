// Cost of the battle's fixed step in a dense raid: 80 buildings (25 of them
// defenses) on the set-up path the game uses, 60 riflemen deployed at the
// start, the 30 citizens the set-up adds, played for up to 180 s of battle
// (10,800 steps) or until the base is gone. Each step is what the scene runs
// every 1/60 s: the action manager, then the battle tick. The counters give
// the median and the 99th percentile of one step and the whole raid's time.
//
// The stand-in server is not running here; the link is kept busy so that
// nothing is sent.

#include <benchmark/benchmark.h>

#include <rapidjson/document.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "base/UnitManager.h"
#include "combat/CombatKinds.h"
#include "combat/ISoldier.h"
#include "combat/ScoutScene.h"
#include "core/Comm.h"
#include "engine/ActionManager.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/testing/Harness.h"

namespace {

constexpr int kSoldiers = 60;
constexpr int kBuildings = 80;
constexpr int kDefenses = 25;
constexpr int kSteps = 180 * 60;

std::string denseBase() {
    const char* defenses[] = {"turret", "canon", "watch_tower", "rocketLauncher", "electro"};
    const char* others[] = {"bank", "oil_storage", "hotel", "restaurant", "circus", "gasstation", "home"};
    std::string structures = R"({"type": "office", "id": 99, "level": 1, "loc_x": 38, "loc_y": 38})";
    int made = 1;
    for (int row = 0; row < 9 && made < kBuildings; ++row)
        for (int col = 0; col < 9 && made < kBuildings; ++col) {
            const std::string type = made <= kDefenses ? defenses[made % 5] : others[made % 7];
            structures += ",{\"type\": \"" + type + "\", \"id\": " + std::to_string(100 + made) +
                          ", \"level\": 1, \"loc_x\": " + std::to_string(6 + 4 * col) +
                          ", \"loc_y\": " + std::to_string(4 + 4 * row) + "}";
            ++made;
        }
    std::string weapons, units;
    for (int i = 0; i < kSoldiers; ++i) {
        if (i) {
            weapons += ",";
            units += ",";
        }
        weapons += "{\"type\": \"rifle\", \"id\": " + std::to_string(2000 + i) + ", \"level\": 1}";
        units += "{\"type\": \"male\", \"id\": " + std::to_string(1000 + i) +
                 ", \"title\": \"S\", \"level\": 1, \"age\": 30, \"health\": 1.0, \"shootingAccuracy\": 1.0, "
                 "\"speed\": 1.0, \"currentHealth\": 100, \"weapons\": [" +
                 std::to_string(2000 + i) + "]}";
    }
    return R"({"success": true, "victim": {"enemyId": 7, "name": "Bench", "clan": "", "energy": 1000,
        "respect_win1": 4, "respect_win2": 8, "respect_win3": 12, "respect_lose": -6},
        "funds": {"funds": 5000, "total_storage": 20000, "oil": 5000, "total_oil_storage": 20000},
        "structures": {"structures": [)" +
           structures + R"(]}, "levelAndRespect": {"respect": 10, "level": 100},
        "weapons": {"weapons": [)" +
           weapons + R"(]}, "units": {"units": [)" + units + "]}}";
}

void BM_DenseRaidFixedStep(benchmark::State& state) {
    eng::Log::setSink([](eng::LogLevel, const std::string&, const std::string&) {});
    eng::FileUtils::setResourceRoot(DV_RESOURCE_DIR);
    std::vector<double> stepMicros;
    double raidMillis = 0;
    int steps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        eng::testing::Harness harness;
        CombatKinds::registerAll();
        ScoutScene::registerScene();
        Comm::reset();
        Comm::inUse = true;
        eng::Scene* scene = ScoutScene::createScene(false);
        eng::Director::instance().pushScene(scene);
        harness.stepFrames(1);
        auto* raid = dynamic_cast<ScoutScene*>(scene->childByName(ScoutScene::kLayerName));
        rapidjson::Document reply;
        const std::string text = denseBase();
        reply.Parse(text.c_str());
        raid->setupHome2(reply);
        harness.stepFrames(2);
        raid->startAttack();
        // A spread-out landing along the bridges' side, all at tick 0.
        int landed = 0;
        for (Unit* unit : UnitManager::units)
            if (auto* soldier = dynamic_cast<ISoldier*>(unit))
                landed += soldier->Deploy(
                    eng::Vec2(1 + (landed % 3) * 2, static_cast<float>(1 + (landed * 2) % 40)));
        raid->beginAttack();
        eng::ActionManager& actions = eng::Director::instance().actionManager();
        stepMicros.clear();
        state.ResumeTiming();
        const auto raidStart = std::chrono::steady_clock::now();
        for (steps = 0; steps < kSteps && raid->attackState != 2; ++steps) {
            const auto t0 = std::chrono::steady_clock::now();
            actions.step(FixedStep::kStepSeconds);
            raid->tick(static_cast<float>(FixedStep::kStepSeconds));
            const auto t1 = std::chrono::steady_clock::now();
            stepMicros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        }
        raidMillis =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - raidStart).count();
        state.PauseTiming();
        raid->goHome();
        Comm::reset();
        state.ResumeTiming();
    }
    std::sort(stepMicros.begin(), stepMicros.end());
    const auto at = [&stepMicros](double q) {
        return stepMicros.empty() ? 0 : stepMicros[static_cast<std::size_t>(q * (stepMicros.size() - 1))];
    };
    state.counters["steps"] = steps;
    state.counters["soldiers"] = static_cast<double>(kSoldiers);
    state.counters["median_step_us"] = at(0.5);
    state.counters["p99_step_us"] = at(0.99);
    state.counters["raid_ms"] = raidMillis;
}

BENCHMARK(BM_DenseRaidFixedStep)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
