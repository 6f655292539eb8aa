#pragma once
// The stand-in server's challenges: mission bases the server keeps (each in
// the base area under a name no player can have), with an entry fee in
// money, a time limit, prizes, every attack on them, and the rankings those
// attacks make. Three are seeded the first time the area is asked: an open
// one, a finished one and one not yet available.
//
// Routes, behind requireEnvelope:
//   ChallengeManager.getChallenges         -> {"success", "challenges": [{"id", "title",
//       "reward1", "reward2", "reward3", "destruction" (the player's best), "state",
//       "remaining_time", "pic", "reward_top"}]}
//   ChallengeManager.getChallenge id       -> the same fields of one, with "your_attacks",
//       "success_attacks", "your_reward", "rank", "cost" and the totals
//   ChallengeManager.getRanking challenge_id -> {"success", "ranking": the best attack of
//       the first kRankingSize players, "ranking_me": the player's, when it is further down}
//   ChallengeManager.getAttacksLog challenge_id -> {"success", "logs"}: the player's attacks,
//       each under the log id of its stored replay
//   ChallengeManager.setupHome id          -> the mission base with the player's army and
//       "best_destruction"; refused unless the challenge is open and the player has the
//       fee, which is taken only then
//   ChallengeManager.startAttack challengeid -> {"success"}; the challenge raid set up, once
//   ChallengeManager.finishAttack enemyId, destructionPercent, ..., replayInfo,
//       challengeid, time -> {"success", "logId", "msg_type" (1 full, 2 partial), "rank"};
//       the attempt is scored as a plain raid's (RaidResult.h) and its replay is stored
//       with the mission base's snapshot under that log id
//   ChallengeManager.validateLog id        -> {"success", "accept"}: the id names an
//       attack on a challenge, asked by its attacker or an admin
//   ChallengeManager.setupHomeForReplay logid -> the raid's replay set-up (as
//       UserManager.setupHomeForReplay answers a raid's): the mission base as it was
//       fought, the army and "replayInfo"; refused unless the log id is one of the
//       player's own challenge attacks

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "devserver/SharedState.h"

namespace devserver {

class DevServer;
struct BaseBook;
struct DevRequest;

struct StoredChallenge {
    struct Entry {
        int logId = 0;
        std::string user;
        int destruction = 0;
        double seconds = 0;
        int stars = 0;
        std::int64_t startTime = 0;
    };
    int id = 0;
    std::string title;
    std::string reward1, reward2, reward3, rewardTop;
    // 0 open, 1 finished, 2 not available.
    int state = 0;
    std::int64_t endsAt = 0;
    int pic = 1;
    int cost = 0;
    // The mission base's name in the base area.
    std::string base;
    std::vector<Entry> attacks;
};

struct ChallengeBook {
    static constexpr std::size_t kRankingSize = 10;
    std::map<int, StoredChallenge> challenges;
    bool seeded = false;

    // Seeds the three challenges and their bases once.
    void seed(BaseBook& bases, std::int64_t now);
    StoredChallenge* find(int id);
};

// The player's best destruction in a challenge; 0 before any attack.
int bestDestructionOf(const StoredChallenge& challenge, const std::string& user);

std::string answerChallengeRequest(SharedState::Lock& state, const DevRequest& request, double nowSeconds);

void installChallengeRoutes(DevServer& server);

}  // namespace devserver
