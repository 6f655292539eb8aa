#pragma once
// The stand-in server's gang wars. A war is fought between two gangs of the
// chat area's store (ChatRoutes.h); a gang's admin starts one by inviting a
// gang that is ready for war (WarLogRoutes.h), which calls `declareWar`.
// Each member of a
// running war may raid members of the other gang twice; a raid is set up,
// started and finished like a plain raid (BattleRoutes.h), and its stars
// count for the attacker's gang, a target's best attack only.
//
// Routes, behind requireEnvelope:
//   WarManager.getCurrentWar          -> the running or last war of the
//       player's gang as that gang sees it: {"success", "available",
//       "war_id" (0: none), "reward_win", "reward_lose", "home_clan_title",
//       "away_clan_title", "home_stars", "away_stars", "home_total_stars",
//       "away_total_stars", "home", "away" (members with "id", "title",
//       "attacked_by_id", "attacked_by_title", "attacked_by_stars",
//       "attack_1_id", ..., "attack_2_stars"), "finish_time" or "start_time"}
//   WarManager.getReadyClans          -> {"success", "clans": [{"id",
//       "title", "member_count", "respect"}]}: other gangs ready for war and
//       not fighting one; "respect" is the sum of their members' respect
//   WarManager.setupHome id           -> the raid on that user's base; refused
//       outside a running war, for a user not in the other gang, or for a
//       player who used both attacks
//   WarManager.startAttack enemyId    -> {"success"}; the war raid set up on
//       that user, once
//   WarManager.finishAttack enemyId, destructionPercent, ..., replayInfo ->
//       {"success", "logId"}: the attack and its stars (scored as a plain
//       raid's, RaidResult.h) count for the war

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "devserver/SharedState.h"

namespace devserver {

class DevServer;
struct ChatBook;
struct DevRequest;

struct StoredWar {
    struct Attack {
        std::string attacker;
        std::string target;
        int stars = 0;
        int logId = 0;
        // The attacker's gang when the raid ended: the war's score and logs
        // stay as they were fought when a member leaves afterwards.
        int gangId = 0;
        int destruction = 0;
        std::int64_t time = 0;
    };
    int id = 0;
    int gangA = 0;
    int gangB = 0;
    std::int64_t startTime = 0;
    std::int64_t finishTime = 0;
    int rewardWin = 0;
    int rewardLose = 0;
    std::vector<Attack> attacks;

    bool involves(int gang) const { return gang != 0 && (gang == gangA || gang == gangB); }
    bool runningAt(std::int64_t now) const { return now < finishTime; }
};

struct WarBook {
    static constexpr int kAttacksPerMember = 2;
    static constexpr int kRewardWin = 1200;
    static constexpr int kRewardLose = 300;
    static constexpr std::int64_t kWarSeconds = 24 * 3600;
    std::map<int, StoredWar> wars;
    int nextWarId = 1;

    // The newest war of the gang; none when it never fought.
    StoredWar* latestOf(int gangId);
};

// A war between two gangs from now on for `seconds`; its id. Refused (0)
// for the same gang twice, an unknown gang or a gang at war.
int declareWar(WarBook& wars, ChatBook& chat, int gangA, int gangB, std::int64_t now, std::int64_t seconds);

// The stars `gang` won in the war: the best attack on each target.
int warStarsOf(const StoredWar& war, int gang);

// The answer to one of the routes above, under the state lock.
std::string answerWarRequest(SharedState::Lock& state, const DevRequest& request, double nowSeconds);

void installWarRoutes(DevServer& server);

}  // namespace devserver
