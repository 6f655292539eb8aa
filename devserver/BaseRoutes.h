#pragma once
// The stand-in server's side of the player's base: buildings, the jobs that
// build and upgrade them, and the money, oil and gems those jobs cost.
//
// Each account (keyed by the request's "u"; "" before any log-in) keeps its
// own state in the shared `BaseBook`. Every action is charged as the live
// server charges it, from the same building table the game packages
// ("json/structures.j"), so the ping that reports the server's money and oil
// agrees with what the game spent locally and never undoes it.
//
// Job time runs on eng::Clock (manual in tests): a building job that is due
// is settled (its level raised) the next time the account is touched. The
// game completes jobs on its own tick, a little before the server hears of
// its requests; so that a new job right after the end of the last one is not
// refused, a job within `kSettleGraceSeconds` of its end counts as done.
//
// Routes, every one behind requireEnvelope:
//   StructureManager.execCommandOnStructure, op=releaseFunds
//       fund, structureType, structureId -> {"success"}; the money (oil for
//       an oil pump) the business made since its last collection, at most
//       its limit, within the storage; what is not claimed stays made
//   StructureManager.execCommandOnStructure, op=buildStructure
//       clientjid, structureType, structureId (the office), x, y
//       -> {"success", "jid", "structureid"} (both strings holding integers)
//   StructureManager.execCommandOnStructure, op=changeLocation
//       structureId, x, y -> {"success"}; refused off the grid, on its first
//       row or column, or over another of the account's buildings
//   StructureManager.upgradeStructure   clientjid, structureId -> {"success", "jid"}
//       an office needs the player level its next entry's "experience_required" names
//   JobManager.cancelJob                 clientjid, jid -> {"success"}; half the cost back
//       (money for a hire, a unit upgrade or a weapon, which a cancelled hire
//       or build takes away)
//   the army's requests (hiring, training, weapons, healing): ArmyRoutes.h
//   JobManager.finishJob                 clientjid, gemAmount -> {"success"}; gems charged,
//       refused below the server's own price for the remaining time
//   UserManager.buyMissingAmount / buyMissingOil   amount -> {"success"}; one gem per
//       started 1000 charged, the whole amount credited
//   ping                                 the empty push plus the account's "fund" and "oil"
//
// A completed build or upgrade gives the account the level entry's
// "experience"; the account's experience total and respect travel in the
// home record's "levelAndRespect" ("level" holds the experience total, which
// the game's counter adds up from 0).

#include <rapidjson/document.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "devserver/RaidResult.h"

namespace devserver {

class DevServer;
struct DevRequest;

struct BaseBuilding {
    int id = 0;
    std::string type;
    int level = 0;
    float x = 0;
    float y = 0;
    // Small businesses: when their money or oil was last collected (or the
    // building finished); production counts from there. A collection that
    // left some behind (the storage was full) sets it back by the time that
    // made what stayed.
    double lastReleaseAtSeconds = 0;
};

struct BaseWeapon {
    int id = 0;
    std::string type;
    int level = 1;
};

// A soldier as the unit record describes it: its health, accuracy and
// speed are factors of the units table's values for its level.
struct BaseUnit {
    int id = 0;
    std::string type;
    std::string title;
    int level = 1;
    int age = 0;
    double healthFactor = 1;
    double accuracyFactor = 1;
    double speedFactor = 1;
    int currentHealth = 0;
    // Ids of the account's weapons the soldier carries.
    std::vector<int> weapons;
};

// One hospital's queue; the first unit is being healed until `endsAtSeconds`.
struct BaseHealing {
    int hospitalId = 0;
    std::vector<int> queue;
    double endsAtSeconds = 0;
};

// A row of the account's messages log.
struct BaseMessage {
    bool unread = true;
    std::string type;
    std::string title;
    std::string msg;
    std::string link;
    long long timestamp = 0;
    // A private message ("user") names its sender.
    std::string sender;
    int senderId = 0;
};

struct BaseJob {
    // The server's job id, as the reply's "jid".
    unsigned jid = 0;
    int clientJid = 0;
    // The job's target: a building, or a unit or weapon made in the
    // building `parentStructure` (then structureId is 0).
    int structureId = 0;
    int unitId = 0;
    int weaponId = 0;
    int parentStructure = 0;
    // What the job does, as the home record names it: "buildStructureFinalize"
    // or "upgradeStatic" for a building, "buildUnitFinalize" or
    // "upgradeStatic" for a unit, "buildWeaponFinalize" for a weapon.
    std::string op;
    double startedAtSeconds = 0;
    double totalSeconds = 0;
    // Oil paid, half of which a cancel gives back.
    int cost = 0;

    double endsAtSeconds() const { return startedAtSeconds + totalSeconds; }
};

struct BaseAccount {
    // Where a new account starts: an office of level 1 on the map centre,
    // one soldier of level 1 with a pistol and a welcome message (see
    // BaseBook::account).
    static constexpr int kStartMoney = 1000;
    static constexpr int kStartOil = 1500;
    static constexpr int kStartGems = 250;

    int money = kStartMoney;
    int oil = kStartOil;
    int gems = kStartGems;
    // Lifetime totals of money and oil gained.
    long long totalMoney = kStartMoney;
    long long totalOil = kStartOil;
    // The player's experience points (the home record's "level"), respect
    // and fights won. Finished buildings and upgrades add the table's
    // "experience" of the level reached.
    int experience = 0;
    int respect = 0;
    int fightsWin = 0;
    // Seconds since the epoch of the last troop, money or oil request.
    long long lastTroopRequestTime = 0;
    std::vector<BaseBuilding> buildings;
    std::vector<BaseJob> jobs;
    std::vector<BaseWeapon> weapons;
    std::vector<BaseUnit> units;
    std::vector<BaseHealing> healings;
    std::vector<BaseMessage> messages;
    // Raids this account fought and suffered (devserver/RaidResult.h).
    std::vector<FightLog> attackLogs;
    std::vector<FightLog> defenseLogs;
    int nextStructureId = 1;
    unsigned nextJid = 1;
    int nextUnitId = 1;
    int nextWeaponId = 1;

    BaseBuilding* findBuilding(int id);
    const BaseBuilding* findBuilding(int id) const;
    BaseJob* findJobByClientJid(int clientJid);
    const BaseBuilding* office() const;
    BaseUnit* findUnit(int id);
    BaseWeapon* findWeapon(int id);
};

// The base area's part of the server state.
struct BaseBook {
    std::map<std::string, BaseAccount> accounts;
    // The building table the charges are read from; the packaged one unless
    // a test installs its own.
    std::shared_ptr<const rapidjson::Document> table;

    // The account of that user, made with the starting home on first use.
    BaseAccount& account(const std::string& user);
    bool hasAccount(const std::string& user) const;
};

// What a small business makes: "fund" (gas stations, circuses, hotels,
// restaurants) or "oil" (oil pumps); "" for any other building.
std::string businessResource(const std::string& type);

// Seconds within which a job near its end counts as finished.
constexpr double kSettleGraceSeconds = 2.0;

// The packaged building table, read once ("json/structures.j" under the
// resource folder); an empty object (logged) when it cannot be read.
std::shared_ptr<const rapidjson::Document> packagedStructureTable();
// The same for "json/units.j".
std::shared_ptr<const rapidjson::Document> packagedUnitTable();
// The text of a packaged file under the resource folder ("json/units.j"),
// read once per file; empty when it cannot be read.
const std::string& packagedText(const std::string& file);
// A table from JSON text, for tests; null (logged) when it is not an object.
std::shared_ptr<const rapidjson::Document> parseStructureTable(const std::string& jsonText);

// A member of a table's object, or the null value (also for an object that
// is none).
const rapidjson::Value& tableMember(const rapidjson::Value& object, const char* name);
// Readers of a table, the way the game reads it: a missing member is 0.
int tableLevelValue(const rapidjson::Value& table, const std::string& type, int level, const char* key);
int tableMaxLevel(const rapidjson::Value& table, const std::string& type);

// Capacities, from the account's buildings at their levels: money is the sum
// of "fundStorage", oil the sum of "oilStorage".
int moneyCapacity(const BaseAccount& account, const rapidjson::Value& table);
int oilCapacity(const BaseAccount& account, const rapidjson::Value& table);

// Completes the jobs of the account that end by `nowSeconds` (plus the
// grace): raises the level of the target (a building also gives the table's
// experience of its new level), drops the job.
void settleJobs(BaseAccount& account, const rapidjson::Value& table, double nowSeconds);

// The player level of an experience total, by the game's threshold table:
// 0 points is level 1; past the last threshold, the top level.
int playerLevelForExperience(int experience);
// The footprint (width, height) of a building type in tiles, as the game's
// kinds lay them out.
std::pair<int, int> footprintOf(const std::string& type);
// The gem price of a remaining time, as the game prices it.
int gemsForSeconds(int seconds);
// Whether a footprint of the type at (x, y) lies on the grid, off its first
// row and column (as the game places buildings) and over none of the
// account's other buildings (the one with ignoredId aside).
bool fitsOnMap(const BaseAccount& account, const std::string& type, int x, int y, int ignoredId);

// The answer to one of the base requests above (the ping aside), with job
// time read at `nowSeconds`: the account's due jobs are settled first. The
// routes call it under the state lock with eng::Clock's time; tests call it
// directly.
std::string answerBaseRequest(BaseBook& book, const DevRequest& request, double nowSeconds);
// The ping's reply: the empty push, plus "fund" and "oil" for an account the
// book keeps (none for a user it has never seen).
rapidjson::Document basePingReply(BaseBook& book, const std::string& user, double nowSeconds);

// Installs the routes above (the ping included, replacing the empty one).
void installBaseRoutes(DevServer& server);

}  // namespace devserver
