#pragma once
// The stand-in server's war invitations, war logs and war replays: what the
// wars of WarRoutes.h really were, as each gang's members read them.
//
// Routes, behind requireEnvelope ("u" is the caller):
//   WarManager.createWar clanId -> {"success", "done"}: the war starts at
//       once for WarBook::kWarSeconds. Done only when the caller is the
//       admin of a gang that fights no war, and the invited gang is another
//       one, ready for war, with members and at no war; refused (success
//       false) without a readable clanId.
//   WarManager.getWarsLog war_id -> {"success", "logs": [{"id", "home_id",
//       "home_title", "home_stars", "enemy_id", "enemy_title",
//       "enemy_stars", "timestamp"}]}: every war of the gang whose id the
//       game sends as "war_id", newest first; refused unless the caller is a
//       member of that gang.
//   WarManager.getAttacksLog war_id -> {"success", "log": [{"logId", "time",
//       "attacker_id", "defender_id", "attacker", "defender", "destruction",
//       "stars", "attacker_respect", "defender_respect", "has_replay",
//       "is_attack", "timestamp"}]}: the war's attacks in the order fought;
//       "is_attack" when the attacker fought for the caller's gang. Refused
//       unless the caller's gang fought that war.
//   WarManager.setupHomeForReplay logid -> the war raid's replay set-up (as
//       UserManager.setupHomeForReplay answers a raid's); refused unless the
//       log is an attack of a war the caller's gang fought.

#include <string>

#include "devserver/SharedState.h"

namespace devserver {

class DevServer;
struct DevRequest;

// The answers above, under the state lock; failure for another request.
std::string answerWarLogRequest(SharedState::Lock& state, const DevRequest& request, double nowSeconds);

// A war request (these or WarRoutes.h's) as another device of `user` sends
// it, answered at once (tests and the runner play the other gang with it).
std::string answerWarAs(DevServer& server, const std::string& user, const std::string& body);

void installWarLogRoutes(DevServer& server);

}  // namespace devserver
