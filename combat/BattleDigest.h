#pragma once
// A fingerprint of the battle after each tick: every unit's tile, health and
// state, every building's health, the energy and the timer, folded with
// FNV-1a. A raid and its replay (at any speed, under any frame times) must
// give the same list tick for tick; the first tick that differs is where a
// decision escaped the fixed step. Counted from tick 0, the first step after
// the base has loaded, as both replay lists count.
//
// Not part of play: tests and the runner attach a recorder to the scene's
// tick hook (`ScoutScene::onTicked`).

#include <cstdint>
#include <vector>

class ScoutScene;

class BattleDigest {
public:
    static std::uint64_t of(ScoutScene& scene);
    // Appends the digest of the scene's state after its tick.
    void record(ScoutScene& scene) { ticks.push_back(of(scene)); }
    // The ticks up to the raid's end (attack state 2 first seen), inclusive.
    std::vector<std::uint64_t> ticks;
    // The index of the first tick that differs, or -1 when one list is the
    // start of the other.
    static long firstDifference(const std::vector<std::uint64_t>& a, const std::vector<std::uint64_t>& b);
    // One number for a whole list (the runner prints it).
    static std::uint64_t fold(const std::vector<std::uint64_t>& list);
};
