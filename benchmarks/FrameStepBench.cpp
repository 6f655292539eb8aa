// Cost of one frame step with many nodes, each running a looping eased move
// and a 0.05 s timer (the home village's units and buildings do about this).
// The action list and the timer list are walked once per step, in their fixed
// order, with no sorting and no lookups, so the cost is linear in the nodes.
//
// Measured on the development machine (release build): about 35-55 ns per
// node from 1,250 to 10,000 nodes (10,000 nodes: 0.45-0.55 ms a step, the
// O(N) fit within 7 %). At 20,000 nodes the cost per node roughly doubles: a
// node with its actions, timer and bookkeeping takes about 1.3 KB, and 26 MB
// no longer fits the last-level cache. The complexity fit stops at 10,000.

#include <benchmark/benchmark.h>

#include "engine/ActionsComposite.h"
#include "engine/ActionsInterval.h"
#include "engine/Director.h"
#include "engine/Easing.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/testing/Harness.h"

namespace {

void populate(eng::Scene* scene, int nodes, long* timerFires) {
    for (int i = 0; i < nodes; ++i) {
        eng::Node* unit = eng::Node::create();
        unit->setPosition(eng::Vec2{static_cast<float>(i % 100), static_cast<float>(i / 100)});
        scene->addChild(unit, i % 7);
        unit->runAction(eng::RepeatForever::create(
            eng::Sequence::create({eng::EaseCircleOut::create(eng::MoveBy::create(0.5, eng::Vec2{10, 0})),
                                   eng::MoveBy::create(0.5, eng::Vec2{-10, 0})})));
        unit->schedule([timerFires](double) { ++*timerFires; }, "tick", 0.05);
    }
}

void BM_FrameStep(benchmark::State& state) {
    const int nodes = static_cast<int>(state.range(0));
    eng::testing::Harness harness;
    long timerFires = 0;
    eng::Scene* scene = harness.pushEmptyScene();
    populate(scene, nodes, &timerFires);
    harness.stepFrames(1);  // drain the creation pool before timing
    eng::Director& director = eng::Director::instance();
    for (auto _ : state) {
        director.step(1.0 / 60.0);
    }
    benchmark::DoNotOptimize(timerFires);
    state.SetComplexityN(nodes);
    state.SetItemsProcessed(state.iterations() * nodes);
    state.counters["actions"] = static_cast<double>(director.actionManager().count());
    state.counters["timers"] = static_cast<double>(director.scheduler().timerCount());
}

BENCHMARK(BM_FrameStep)
    ->Arg(1250)
    ->Arg(2500)
    ->Arg(5000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
