#pragma once
// Readers of the war and challenge replies. Each takes a reply as the server
// sent it and fills plain records, or answers false with the reason; a
// missing member reads as its empty value, a member of the wrong type, a
// list that is not one or an entry that is not an object fails the reply.

#include <rapidjson/document.h>

#include <cstdint>
#include <string>
#include <vector>

namespace compete {

// One member of a gang in the current war.
struct WarMember {
    int id = 0;
    std::string title;
    int attackedById = 0;
    std::string attackedByTitle;
    int attackedByStars = 0;
    int attack1Id = 0;
    std::string attack1Title;
    int attack1Stars = 0;
    int attack2Id = 0;
    std::string attack2Title;
    int attack2Stars = 0;
};

struct CurrentWar {
    bool available = false;
    int warId = 0;
    int rewardWin = 0;
    int rewardLose = 0;
    std::string homeTitle;
    std::string awayTitle;
    int homeStars = 0;
    int awayStars = 0;
    int homeTotalStars = 0;
    int awayTotalStars = 0;
    std::vector<WarMember> home;
    std::vector<WarMember> away;
    // "finish_time" while a war runs, "start_time" otherwise.
    std::int64_t time = 0;
};

struct ChallengeInfo {
    int id = 0;
    std::string title;
    std::string reward1, reward2, reward3;
    int destruction = 0;
    int state = 0;
    int remainingTime = 0;
    int pic = 0;
    std::string rewardTop;
};

struct ChallengeDetail {
    ChallengeInfo info;
    int yourAttacks = 0;
    int successAttacks = 0;
    std::string yourReward;
    int rank = 0;
    int cost = 0;
};

struct RankingRow {
    int userId = 0;
    // "id" in the ranking, "rank" in the player's own rows.
    int place = 0;
    std::string title;
    int destruction = 0;
    std::string time2;
    bool highlight = false;
};

struct ChallengeRanking {
    std::vector<RankingRow> ranking;
    std::vector<RankingRow> mine;
};

struct ChallengeLog {
    int id = 0;
    int destruction = 0;
    std::string time;
    int stars = 0;
    std::int64_t startTime = 0;
    bool hasReplay = false;
};

// A gang the server lists as ready for war.
struct ReadyGang {
    int id = 0;
    std::string title;
    int memberCount = 0;
    int respect = 0;
};

// One war of the player's gang.
struct WarLogEntry {
    int homeId = 0;
    std::string homeTitle;
    int homeStars = 0;
    int enemyId = 0;
    std::string enemyTitle;
    int enemyStars = 0;
    std::int64_t timestamp = 0;
};

// One attack of the running war.
struct WarAttack {
    int logId = 0;
    int attackerId = 0;
    int defenderId = 0;
    std::string attacker;
    std::string defender;
    int stars = 0;
    int attackerRespect = 0;
    int defenderRespect = 0;
    bool hasReplay = false;
    // The attacker fought for the player's gang.
    bool isAttack = false;
    std::int64_t timestamp = 0;
};

bool readCurrentWar(const rapidjson::Value& reply, CurrentWar& out, std::string& why);
bool readChallenges(const rapidjson::Value& reply, std::vector<ChallengeInfo>& out, std::string& why);
bool readChallenge(const rapidjson::Value& reply, ChallengeDetail& out, std::string& why);
bool readRanking(const rapidjson::Value& reply, ChallengeRanking& out, std::string& why);
bool readAttackLogs(const rapidjson::Value& reply, std::vector<ChallengeLog>& out, std::string& why);
// "clans" of "getReadyClans", "logs" of "getWarsLog", "log" of "getAttacksLog".
bool readReadyGangs(const rapidjson::Value& reply, std::vector<ReadyGang>& out, std::string& why);
bool readWarLogs(const rapidjson::Value& reply, std::vector<WarLogEntry>& out, std::string& why);
bool readWarAttacks(const rapidjson::Value& reply, std::vector<WarAttack>& out, std::string& why);
// "done" of an answer the server may turn down (false when missing).
bool readDone(const rapidjson::Value& reply, bool& done, std::string& why);

}  // namespace compete
