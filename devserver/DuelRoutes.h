#pragma once
// The stand-in server's duel raids and revenge raids. A duel raid is an
// attack in a friendly duel of FriendlyDuelRoutes.h, which the two players
// offered and accepted; a revenge answers a defense log of the battle area
// (a raid someone fought on the player's base), once per log.
//
// Routes, behind requireEnvelope:
//   DuelManager.setupHome duelId       -> the other side's base with the player's army;
//       refused unless the duel is under way, the player is one of its two sides and
//       has not attacked in it yet
//   DuelManager.startAttack duelId     -> {"success"}; the duel raid set up, once
//   DuelManager.finishAttack enemyId, destructionPercent, ..., replayInfo, duelId ->
//       {"success", "logId"}; the raid's stars (scored as a plain raid's, RaidResult.h) are
//       the side's attack in the duel (recordDuelAttack), which settles the duel once
//       both sides attacked
//   DuelManager.setupHomeForReplay logid -> a duel raid's replay set-up (as
//       UserManager.setupHomeForReplay answers a raid's), for the duel's two parties
//   UserManager.setupHomeForRevenge logid -> the attacker's base; refused unless the log
//       is a defense row of the player that still has its revenge (the set-up uses it)
// The revenge starts and finishes through AttackManager with revenge=1
// (BattleRoutes.h).

#include <string>

#include "devserver/SharedState.h"

namespace devserver {

class DevServer;
struct DevRequest;

std::string answerDuelRequest(SharedState::Lock& state, const DevRequest& request, double nowSeconds);
std::string answerSetupForRevenge(SharedState::Lock& state, const DevRequest& request, double nowSeconds);

void installDuelRoutes(DevServer& server);

}  // namespace devserver
