#include "combat/Stroll.h"

#include "base/Unit.h"
#include "combat/BattleRandom.h"

namespace {
constexpr int kGridTiles = 42;
constexpr int kDrawMax = 10000;
}  // namespace

bool strollSomewhere(Unit* unit, float dt) {
    // A step of no time would divide by zero below.
    if (!(dt > 0)) return false;
    // During a raid a stroll moves a body the defenses and soldiers path
    // around, so it is the battle's draw; at home and on a visit it only
    // decorates (BattleRandom falls back to the cosmetic source).
    const int r = BattleRandom::uniformInt(0, kDrawMax);
    if (static_cast<int>((r % 5) / dt + 1.0) != 1) return false;
    const int x = BattleRandom::uniformInt(0, kDrawMax) % kGridTiles;
    const int y = BattleRandom::uniformInt(0, kDrawMax) % kGridTiles;
    return unit->goTo(eng::Vec2(static_cast<float>(x), static_cast<float>(y)));
}
