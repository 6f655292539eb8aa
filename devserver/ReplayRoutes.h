#pragma once
// The replays of challenges on the stand-in server. Until challenges serve
// the battles fought here, they serve seeded records: a small base with its
// attacker's army and a short record of inputs, under log ids 1 and 2. The
// raids' own replays ("UserManager") are served by BattleRoutes from the
// raids fought, the war raids' by WarLogRoutes, the duel raids' by
// DuelRoutes.
//
// Routes, behind requireEnvelope:
//   ChallengeManager.setupHomeForReplay logid -> the same members as the raids'
//       replay set-up ("victim", "funds", "structures", "levelAndRespect",
//       "weapons", "units", "replayInfo"); refused for a log id not seeded

#include <string>

namespace devserver {

class DevServer;
struct DevRequest;

// The seeded record of a source for a log id; "" when there is none.
std::string seededReplay(const std::string& source, int logId);
std::string answerSeededReplay(const std::string& source, const DevRequest& request);

void installReplayRoutes(DevServer& server);

}  // namespace devserver
