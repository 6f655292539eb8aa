#pragma once
// The stand-in server's duel raids and revenge raids. Duels are seeded with
// `seedDuel` (tests, the runner) until players can invite each other; a
// revenge answers a defense log of the battle area (a raid someone fought on
// the player's base), once per log.
//
// Routes, behind requireEnvelope:
//   DuelManager.setupHome duelId       -> the other side's base with the player's army;
//       refused unless the duel is under way (state 2), the player is one of its two
//       sides and has not attacked in it yet
//   DuelManager.startAttack duelId     -> {"success"}; the duel raid set up, once
//   DuelManager.finishAttack enemyId, destructionPercent, ..., replayInfo, duelId ->
//       {"success", "logId"}; the side's destruction is kept; once both sides attacked
//       the duel is won (4), lost (5) or drawn (7) as the inviter sees it
//   UserManager.setupHomeForRevenge logid -> the attacker's base; refused unless the log
//       is a raid on the player's base not avenged yet
// The revenge starts and finishes through AttackManager with revenge=1
// (BattleRoutes.h).

#include <map>
#include <set>
#include <string>

#include "devserver/SharedState.h"

namespace devserver {

class DevServer;
struct DevRequest;

struct StoredDuel {
    int id = 0;
    std::string inviter;
    std::string invited;
    int prize = 0;
    // The duel states the game shows: 1 waiting, 2 under way, 3 denied,
    // 4 won, 5 lost (by the inviter), 6 blocked, 7 draw.
    int state = 2;
    // Destruction percent of each side's attack, by user name.
    std::map<std::string, double> results;
};

struct DuelBook {
    std::map<int, StoredDuel> duels;
    int nextDuelId = 1;
    // Defense logs already avenged.
    std::set<int> avenged;
};

// A duel under way between two accounts; its id.
int seedDuel(DuelBook& duels, const std::string& inviter, const std::string& invited, int prize);

std::string answerDuelRequest(SharedState::Lock& state, const DevRequest& request, double nowSeconds);
std::string answerSetupForRevenge(SharedState::Lock& state, const DevRequest& request, double nowSeconds);

void installDuelRoutes(DevServer& server);

}  // namespace devserver
