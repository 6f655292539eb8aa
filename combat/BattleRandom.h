#pragma once
// The one source of the battle's decisions that are not taken from per-object
// counters: where the citizens stand and stroll during a raid, the shotgun's
// pellets, where a car's passengers step out. It is seeded from the victim's
// base itself (a hash of its buildings as the set-up reply lists them: id,
// type, level, tile), which a replay's set-up returns unchanged, so a replay
// draws exactly the numbers the raid drew, in the same order, as long as the
// battle asks for them on the fixed step in the same order.
//
// Purely cosmetic draws (idle turns, tracer alphas, strolls at home, visits)
// keep the engine's cosmetic source. While no battle runs, `active()` is none
// and the users fall back to that source.
//
// Main thread only: the battle scene starts it when the base has loaded and
// stops it in its clean-up.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/Random.h"

class BattleRandom {
public:
    // One building as the seed reads it.
    struct BuildingKey {
        int id = 0;
        std::string type;
        int level = 0;
        int x = 0;
        int y = 0;
    };

    // FNV-1a (32 bits) over "id,type,level,x,y;" of every building in list
    // order: the same numbers on every machine and standard library.
    static std::uint32_t seedOf(const std::vector<BuildingKey>& buildings);

    // Starts the battle's generator with the seed (replacing a running one).
    static void start(std::uint32_t seed);
    static void stop();
    // The running battle's generator, or none.
    static eng::RandomEngine* active();
    // The draws taken from the running generator since it started.
    static std::uint64_t drawsTaken() { return draws_; }
    // A uniform integer in [lo, hi] from the battle's generator when one
    // runs, otherwise from a new cosmetic engine.
    static int uniformInt(int lo, int hi);

private:
    static inline std::optional<eng::RandomEngine> engine_;
    static inline std::uint64_t draws_ = 0;
};
