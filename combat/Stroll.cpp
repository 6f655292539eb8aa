#include "combat/Stroll.h"

#include "base/Unit.h"
#include "engine/Random.h"

namespace {
constexpr int kGridTiles = 42;
constexpr int kDrawMax = 10000;
}  // namespace

bool strollSomewhere(Unit* unit, float dt) {
    // A step of no time would divide by zero below.
    if (!(dt > 0)) return false;
    eng::RandomEngine draws = eng::Random::makeEngine(eng::RandomUse::Cosmetic);
    const int r = draws.uniformInt(0, kDrawMax);
    if (static_cast<int>((r % 5) / dt + 1.0) != 1) return false;
    const int x = draws.uniformInt(0, kDrawMax) % kGridTiles;
    const int y = draws.uniformInt(0, kDrawMax) % kGridTiles;
    return unit->goTo(eng::Vec2(static_cast<float>(x), static_cast<float>(y)));
}
