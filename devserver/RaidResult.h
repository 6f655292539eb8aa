#pragma once
// How the stand-in server settles a finished raid. The client computes the
// result, but a server cannot take its word: the percent is held to 0..100
// (above 100 reads as 0, as the game's own rule has it), a raid whose replay
// deploys no soldier of the attacker's army destroyed nothing, the stars and
// respect follow from the percent, and the loot is held to the victim's
// pools at set-up and to what the victim still owns. Both accounts are then
// credited and each gets a row in its logs (attack and defense), naming the
// stored replay.

#include <rapidjson/document.h>

#include <cstdint>
#include <string>
#include <vector>

namespace devserver {

struct BaseAccount;
class FormFields;

// One row of an account's attack or defense log, as the home record lists it.
struct FightLog {
    int logId = 0;
    int enemyId = 0;
    std::string enemy;
    int stars = 0;
    int destruction = 0;
    int fund = 0;
    int oil = 0;
    std::int64_t timestamp = 0;
    int otherRespect = 0;
    int respect = 0;
    bool unread = true;
    // A defense row of a plain raid keeps its revenge until the player takes it.
    bool hasRevenge = false;
    // The weapons the raider's deployed soldiers carried: "weapon-count-kind"
    // entries joined by ",", in key order (see weaponsUsed).
    std::string weapons;
};

// What the client reported, before checking.
struct ReportedResult {
    double percent = 0;
    long long money = 0;
    long long oil = 0;
};

// The raid's facts the server holds: the snapshot it answered and the
// decoded replay list.
struct RaidFacts {
    int moneyPool = 0;
    int oilPool = 0;
    int respectWin[3] = {0, 0, 0};
    int respectLose = 0;
    // Unit ids of the attacker's army in the snapshot.
    std::vector<int> armyIds;
    // Unit ids the replay deploys ("e" "2").
    std::vector<int> deployedIds;
    // What the army's deployed soldiers carried, as the log rows' text.
    std::string weaponsUsed;
};

// The score the server accepts for a raid, whatever variant it is.
struct RaidScore {
    int percent = 0;
    float exactPercent = 0;
    int stars = 0;
};

struct SettledResult {
    int percent = 0;
    float exactPercent = 0;
    int stars = 0;
    int money = 0;
    int oil = 0;
    // Respect the attacker gains (negative for a loss); the victim loses it.
    int respect = 0;
};

// Reads the snapshot's pools, respect and army, and the replay's deployed
// unit ids with the weapons they carried (a soldier without a weapon of its
// own fights with a pistol; a unit deployed twice counts once). False when
// the snapshot is not an object.
bool readRaidFacts(const std::string& snapshot, const std::string& replayList, RaidFacts& facts);
// The result as the request reports it: "destructionPercent" read whole
// (a text that is not one number reads as 0), "moneyGained", "oilGained".
ReportedResult reportedResultOf(const FormFields& form);
// Stars of a destruction percent, as the game scores a raid (none beyond
// 0..100).
int starsOfPercent(double percent);
// The checked percent and stars every raid is scored by: the percent held
// to 0..100 (above 100, or not a number, reads as 0), and 0 when the replay
// deploys no soldier of the attacker's army.
RaidScore scoreResult(double reportedPercent, const RaidFacts& facts);
// The checked result: the score, with the loot and respect of a plain raid.
SettledResult settleResult(const ReportedResult& reported, const RaidFacts& facts, int victimMoney,
                           int victimOil);
// Credits both accounts (money and oil within the attacker's capacities,
// respect never below 0) and logs the raid on both sides.
void creditRaid(BaseAccount& attacker, BaseAccount& victim, const SettledResult& result, int moneyCapacity,
                int oilCapacity, const FightLog& attackRow, const FightLog& defenseRow);
// {"log": [...]} of an account's rows, newest first.
rapidjson::Value fightLogsOf(const std::vector<FightLog>& rows, bool defense,
                             rapidjson::Document::AllocatorType& a);

}  // namespace devserver
