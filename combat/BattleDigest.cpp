/*
 * Hashes a battle's state into one 64-bit number by feeding the scene's counters, then its units,
 * then the buildings through a running byte hash. The order of those lists is part of the result:
 * the same units in another order give another digest. Raw int and float bytes go in, so the
 * slightest rounding difference shows.
 */
#include "combat/BattleDigest.h"

#include <cstring>

#include "base/Building.h"
#include "base/StructureManager.h"
#include "base/Unit.h"
#include "combat/ISoldier.h"
#include "combat/ScoutScene.h"
#include "core/SceneManager.h"

namespace {

constexpr std::uint64_t kOffset = 1469598103934665603ull;
constexpr std::uint64_t kPrime = 1099511628211ull;

struct Fnv {
    std::uint64_t h = kOffset;
    void bytes(const void* data, std::size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i) {
            h ^= p[i];
            h *= kPrime;
        }
    }
    // The two zeros compare equal but differ in their sign bit, which a byte hash would see.
    void number(float v) {
        // +0 and -0 are the same state.
        if (v == 0) v = 0;
        bytes(&v, sizeof v);
    }
    void number(int v) { bytes(&v, sizeof v); }
};

}  // namespace

std::uint64_t BattleDigest::of(ScoutScene& scene) {
    Fnv f;
    f.number(scene.eventLog.tickCount);
    f.number(scene.energy);
    f.number(scene.remainingTime);
    f.number(scene.attackState);
    if (scene.world)
        for (Unit* unit : scene.world->units) {
            const eng::Vec2 at = unit->getLocation();
            f.number(unit->getId());
            f.number(at.x);
            f.number(at.y);
            f.number(unit->GetCurrentHealth());
            f.number(unit->destroyed ? 1 : 0);
            if (auto* soldier = dynamic_cast<ISoldier*>(unit))
                f.number(static_cast<int>(soldier->state));
            else
                f.number(unit->walking ? 1 : 0);
        }
    for (Building* building : StructureManager::buildings) {
        f.number(building->getId());
        f.number(building->GetCurrentHealth());
    }
    return f.h;
}

// Compares the shared length only: {5,7,9} against {5,8} gives 1, but {5,7} against {5,7,9} gives
// -1, so a caller that needs equal lengths must compare the sizes too.
long BattleDigest::firstDifference(const std::vector<std::uint64_t>& a, const std::vector<std::uint64_t>& b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return static_cast<long>(i);
    return -1;
}

std::uint64_t BattleDigest::fold(const std::vector<std::uint64_t>& list) {
    Fnv f;
    for (std::uint64_t v : list) f.bytes(&v, sizeof v);
    return f.h;
}
