#pragma once
// The score of a finished raid: how much of the victim's base fell, the
// stars, the loot and what is left of every deployed soldier, and the body
// of the result request that reports it. Plain functions over the lists the
// scene holds, so the rules read apart from the scene's animations.
//
// Area and loot sums skip ground pieces (roads, bridges, dynamite) and run
// in list order, because the office resets the capacities it meets: a bank
// or oil storage listed before the office counts in neither capacity, and
// its destroyed storage counts in the amount taken only while the office
// stands; those listed after it add to both. The server sends the office
// first, so in practice the victim's total storage plus every bank counts.

#include <string>
#include <vector>

class Building;
class Unit;

struct AttackScore {
    // 100 x destroyed area / whole area; 0 for a base without a building
    // that counts (the ratio would be 0/0).
    float percent = 0;
    // 0 for a loss, 1..3 for a win.
    int stars = 0;
    int money = 0;
    int oil = 0;
    // "id-health" of every deployed soldier, joined by ",".
    std::string unitsStats;
};

// The pools the raid can win, from the set-up reply.
struct LootPools {
    int money = 0;
    int moneyTotalStorage = 0;
    int oil = 0;
    int oilTotalStorage = 0;
};

namespace AttackResult {

constexpr const char* kFinishRequest = "ns=AttackManager&m=finishAttack&enemyId=";

float destructionPercent(const std::vector<Building*>& buildings);
// 3 at exactly 100, 2 from 75, 1 from 50; below 50, and above 100 (which a
// sound base never gives), a loss.
int starsOf(float percent);
// The share of a pool: pool x taken / capacity, worked out in double and
// held within 0..pool, so neither a huge storage nor a capacity the office
// reset below what was taken can overflow or pay out more than the pool.
int lootOf(int pool, double taken, double capacity);
std::string unitsStats(const std::vector<Unit*>& units);
AttackScore score(const std::vector<Building*>& buildings, const std::vector<Unit*>& units,
                  const LootPools& pools);
// The result request, members in the order the server reads them.
std::string finishBody(int enemyId, const AttackScore& score, const std::string& replayText);

}  // namespace AttackResult
