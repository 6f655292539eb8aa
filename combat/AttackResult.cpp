/*
 * Turns the state of a raided base into an AttackScore and the text that reports it. `score` walks
 * the buildings once to sum storage capacity and storage taken, then has `destructionPercent` walk
 * them again for the area. The percentage decides the stars, and `lootOf` turns each pair of sums
 * into a payout from its pool. Nothing is kept between calls, and the lists are only read.
 */
#include "combat/AttackResult.h"

#include <algorithm>
#include <cmath>

#include "base/Bank.h"
#include "base/Building.h"
#include "base/OilStorage.h"
#include "base/Unit.h"
#include "combat/ISoldier.h"
#include "core/HHelper.h"

namespace {

// A footprint in whole tiles, as the server counts it.
double areaOf(Building* building) {
    // The product is cut to a whole number per building before any summing: 2.5 x 3 counts as 7,
    // not 7.5.
    const eng::Vec2 size = building->getSize();
    return static_cast<double>(static_cast<long long>(static_cast<double>(size.x) * size.y));
}

// Also drops null entries, so the loops may dereference whatever passes.
bool counts(Building* building) {
    return building && !building->isGround();
}

}  // namespace

namespace AttackResult {

float destructionPercent(const std::vector<Building*>& buildings) {
    double all = 0;
    double destroyed = 0;
    for (Building* building : buildings) {
        if (!counts(building)) continue;
        const double area = areaOf(building);
        all += area;
        if (building->destroyed) destroyed += area;
    }
    if (all <= 0) return 0;
    return static_cast<float>(100.0 * destroyed / all);
}

int starsOf(float percent) {
    // Written as a negation so that NaN, which fails every comparison, ends here as a loss too.
    if (!(percent <= 100)) return 0;
    if (percent == 100) return 3;
    if (percent >= 75) return 2;
    if (percent >= 50) return 1;
    return 0;
}

int lootOf(int pool, double taken, double capacity) {
    if (pool <= 0 || taken <= 0 || capacity <= 0) return 0;
    const double share = std::min(1.0, taken / capacity);
    const double value = static_cast<double>(pool) * share;
    // The game's rounding (a half rounds down), in double.
    const double whole = std::floor(value);
    // 10.5 stays 10 because 10.0 is not above 10, while 10.6 becomes 11.
    const int result = static_cast<int>(value - 0.5 > whole ? whole + 1 : whole);
    return std::clamp(result, 0, pool);
}

std::string unitsStats(const std::vector<Unit*>& units) {
    std::string out;
    for (Unit* unit : units) {
        // The cast gives null for a null entry as well as for a unit that is no soldier, so both
        // are skipped.
        auto* soldier = dynamic_cast<ISoldier*>(unit);
        if (!soldier || !soldier->deployed) continue;
        if (!out.empty()) out += ",";
        out += std::to_string(soldier->getId()) + "-" +
               std::to_string(HHelper::round(soldier->GetCurrentHealth()));
    }
    return out;
}

AttackScore score(const std::vector<Building*>& buildings, const std::vector<Unit*>& units,
                  const LootPools& pools) {
    // Capacities start at 1, so the divisor is positive even without an office. A lone destroyed
    // bank of 500 then gives 500/501 of the pool: 998 of 1000.
    double moneyCapacity = 1, moneyTaken = 0, oilCapacity = 1, oilTaken = 0;
    for (Building* building : buildings) {
        if (!counts(building)) continue;
        if (building->type == "office") {
            // Assigned, not added. With an office total of 1000 left standing and a destroyed bank
            // of 500 after it, 500/1500 of a pool of 300 pays 100.
            moneyCapacity = pools.moneyTotalStorage;
            oilCapacity = pools.oilTotalStorage;
            if (building->destroyed) {
                moneyTaken = pools.moneyTotalStorage;
                oilTaken = pools.oilTotalStorage;
            }
        } else if (auto* bank = dynamic_cast<Bank*>(building); bank && building->type == "bank") {
            const double storage = bank->getFundStorage();
            moneyCapacity += storage;
            if (building->destroyed) moneyTaken += storage;
        } else if (auto* store = dynamic_cast<OilStorage*>(building);
                   store && building->type == "oil_storage") {
            const double storage = store->getOilStorage();
            oilCapacity += storage;
            if (building->destroyed) oilTaken += storage;
        }
    }
    AttackScore result;
    result.percent = destructionPercent(buildings);
    result.stars = starsOf(result.percent);
    result.money = lootOf(pools.money, moneyTaken, moneyCapacity);
    result.oil = lootOf(pools.oil, oilTaken, oilCapacity);
    result.unitsStats = unitsStats(units);
    return result;
}

// The prefix must hold the first "AttackManager" of the body, since AttackVariants::renamed swaps
// that one; the variants append their own members behind the replay.
std::string finishBody(int enemyId, const AttackScore& score, const std::string& replayText) {
    return kFinishRequest + std::to_string(enemyId) +
           "&destructionPercent=" + HHelper::toString(score.percent) +
           "&moneyGained=" + std::to_string(score.money) + "&oilGained=" + std::to_string(score.oil) +
           "&unitsStats=" + score.unitsStats + "&replayInfo=" + replayText;
}

}  // namespace AttackResult
