/*
 * Serves raids between players, from choosing an opponent to logging the result, plus visits to a
 * base and replays of stored raids. A raid lives in BattleBook: setUpRaid writes the attacker's
 * pending entry, answerStartAttack marks it started, and finishRaid turns it into a stored replay
 * and erases it, so the requests must come in that order. Raid facts are read from the snapshot
 * taken at set-up, while the result is settled against the victim's money and oil at the finish.
 * The route handlers at the end hold the state lock while the answer functions work on the books.
 */
#include "devserver/BattleRoutes.h"

#include <rapidjson/document.h>

#include <cstdint>

#include "devserver/AccountRoutes.h"
#include "devserver/BaseRoutes.h"
#include "devserver/CoreRoutes.h"
#include "devserver/DevServer.h"
#include "devserver/JsonReply.h"
#include "devserver/VillageRoutes.h"
#include "engine/Clock.h"
#include "engine/Json.h"
#include "engine/Log.h"

namespace devserver {
namespace {

constexpr const char* kTag = "devserver";
using Allocator = rapidjson::Document::AllocatorType;

// The attack energy and the respect at stake of every raid.
constexpr int kVictimEnergy = 30;
// These go out in the snapshot's victim block; the respect that is finally credited and logged
// comes from settleResult.
constexpr int kRespectWin1 = 4;
constexpr int kRespectWin2 = 8;
constexpr int kRespectWin3 = 12;
constexpr int kRespectLose = -6;

// The reason goes to the log alone; the client gets the plain failure reply whatever went wrong.
std::string refused(const DevRequest& request, const std::string& why) {
    eng::Log::info(kTag, request.name() + " refused: " + why);
    return successReply(false);
}

// Value 0 to 63 of a character in the URL alphabet of base64, where '-' and '_' stand in place of
// '+' and '/'; -1 for anything else, the fill dot included.
int sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '-') return 62;
    if (c == '_') return 63;
    return -1;
}

// Scans the whole book, since accounts are keyed by name and not by id. The pointer leads into the
// book, so use it only while the state lock is held.
const Account* accountById(AccountBook& accounts, int userId) {
    for (const auto& [name, account] : accounts.accounts)
        if (account.userId == userId) return &account;
    return nullptr;
}

// The base of `user` as another player sees it: the victim block, money
// and oil, buildings, level and respect.
rapidjson::Document baseSnapshot(const Account* owner, BaseAccount& base, const rapidjson::Value& table,
                                 double nowSeconds) {
    // Callers settle the base's due jobs first, so that finished work shows at its new level. A
    // null owner gives enemyId 0 and empty names. Strings are copied into the document's
    // allocator, so the reply does not depend on the account afterwards.
    rapidjson::Document reply(rapidjson::kObjectType);
    Allocator& a = reply.GetAllocator();
    reply.AddMember("success", true, a);
    rapidjson::Value victim(rapidjson::kObjectType);
    victim.AddMember("enemyId", owner ? owner->userId : 0, a);
    victim.AddMember("name", rapidjson::Value(owner ? owner->name.c_str() : "", a), a);
    victim.AddMember("clan", rapidjson::Value(owner ? owner->clan.c_str() : "", a), a);
    victim.AddMember("energy", kVictimEnergy, a);
    victim.AddMember("respect_win1", kRespectWin1, a);
    victim.AddMember("respect_win2", kRespectWin2, a);
    victim.AddMember("respect_win3", kRespectWin3, a);
    victim.AddMember("respect_lose", kRespectLose, a);
    reply.AddMember("victim", victim, a);
    reply.AddMember("funds", fundsRecordOf(base, table, a), a);
    reply.AddMember("structures", structuresRecordOf(base, nowSeconds, a), a);
    rapidjson::Value levelAndRespect(rapidjson::kObjectType);
    levelAndRespect.AddMember("respect", base.respect, a);
    levelAndRespect.AddMember("level", base.experience, a);
    reply.AddMember("levelAndRespect", levelAndRespect, a);
    return reply;
}

// Fills in the packaged table on first use and keeps one that is already installed. The reference
// belongs to the book and holds until its table is replaced.
const rapidjson::Value& tableOf(BaseBook& bases) {
    if (!bases.table) bases.table = packagedStructureTable();
    return *bases.table;
}

}  // namespace

// Turns the uploaded text back into JSON and checks its shape: a list, within the size limits, of
// objects. On false, `why` names the reason and `json` may hold text that was decoded before the
// check failed, so callers must not use it.
bool decodeUploadedReplay(std::string_view upload, std::string& json, std::string& why) {
    json.clear();
    if (upload.size() > kMaxReplayUploadBytes) {
        why = "the replay is too long";
        return false;
    }
    // Dots are the fill here, so the data ends at the first one, or at the end of the text when
    // there is none.
    std::size_t end = upload.find('.');
    if (end == std::string_view::npos) end = upload.size();
    // Only fill dots may follow the first one.
    for (std::size_t i = end; i < upload.size(); ++i)
        if (upload[i] != '.') {
            why = "the replay has text after its fill";
            return false;
        }
    // Each character adds 6 bits and a byte is taken off the top once 8 are waiting. "W10." gives
    // 22, 53, 52: after the second there are 12 bits, '[' leaves and 4 stay; after the third there
    // are 10, ']' leaves and 2 stay. The result is "[]". Bits left at the end are dropped, and old
    // bits shifted out of the unsigned buffer do no harm, as the mask keeps just the current byte.
    unsigned buffer = 0;
    int bits = 0;
    for (std::size_t i = 0; i < end; ++i) {
        const int value = sextet(upload[i]);
        if (value < 0) {
            why = "the replay is not base64url";
            return false;
        }
        buffer = (buffer << 6) | static_cast<unsigned>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            json.push_back(static_cast<char>((buffer >> bits) & 0xFF));
        }
    }
    rapidjson::Document list;
    if (!eng::parseJson(list, json) || !list.IsArray()) {
        why = "the replay is not a JSON list";
        return false;
    }
    if (list.Size() > kMaxReplayEvents) {
        why = "the replay has too many events";
        return false;
    }
    for (const rapidjson::Value& event : list.GetArray())
        if (!event.IsObject()) {
            why = "a replay event is not an object";
            return false;
        }
    return true;
}

// Returns the set-up reply and records the same text as the pending raid. `mode` is empty for a
// plain raid and "revenge" for a revenge; answerStartAttack and finishRaid compare it, so it
// decides which requests can carry the raid on.
std::string setUpRaid(AccountBook& accounts, BaseBook& bases, BattleBook& battles,
                      const std::string& attacker, const std::string& victim, const std::string& mode,
                      int modeId, double nowSeconds) {
    const rapidjson::Value& table = tableOf(bases);
    BaseAccount& base = bases.account(victim);
    // Must come before the snapshot: a job that is due would otherwise show, and be fought, at the
    // old level.
    settleJobs(base, table, nowSeconds);
    rapidjson::Document reply = baseSnapshot(accounts.find(victim), base, table, nowSeconds);
    Allocator& a = reply.GetAllocator();
    // The raider's own army, as its home record lists it.
    const BaseAccount& army = bases.account(attacker);
    reply.AddMember("weapons", weaponsRecordOf(army, a), a);
    reply.AddMember("units", unitsRecordOf(army, a), a);
    BattleBook::PendingRaid raid;
    raid.victim = victim;
    raid.enemyId = reply["victim"]["enemyId"].GetInt();
    // Taken after weapons and units are added, so finishRaid later reads exactly what the raider
    // was sent.
    raid.snapshot = jsonText(reply);
    raid.mode = mode;
    raid.modeId = modeId;
    // One pending raid per attacker: a new set-up replaces the earlier one, even if that had
    // started.
    battles.pending[attacker] = raid;
    return raid.snapshot;
}

std::string answerSetupForAttack(AccountBook& accounts, BaseBook& bases, BattleBook& battles,
                                 const DevRequest& request, double nowSeconds) {
    const std::string attacker = request.form.get("u");
    std::vector<std::string> opponents;
    // Bases without a log-in account are passed over, as is the attacker's own. The map keeps
    // names sorted, so the order is stable between requests.
    for (const auto& [name, account] : bases.accounts)
        if (name != attacker && accounts.find(name)) opponents.push_back(name);
    if (opponents.empty()) return refused(request, "no opponent");
    // Counts the attacker's set-ups to go round the opponents in turn: with three of them, counts
    // 0, 1, 2, 3 pick entries 0, 1, 2, 0. The empty list is refused above, which also keeps the
    // remainder below from dividing by zero.
    const int asked = battles.setups[attacker]++;
    const std::string& victim = opponents[static_cast<std::size_t>(asked) % opponents.size()];
    return setUpRaid(accounts, bases, battles, attacker, victim, "", 0, nowSeconds);
}

std::string answerStartAttack(BattleBook& battles, const DevRequest& request) {
    const auto it = battles.pending.find(request.form.get("u"));
    if (it == battles.pending.end()) return refused(request, "no raid was set up");
    const bool revenge = request.form.get("revenge") == "1";
    // A pending raid of any other mode matches neither value, so it cannot be started through this
    // route.
    if (it->second.mode != (revenge ? "revenge" : "")) return refused(request, "not that kind of raid");
    if (it->second.started) return refused(request, "the raid has started already");
    // A missing enemyId reads as -1 and so does not pass for 0, the id of a victim without an
    // account.
    if (request.form.getInt("enemyId", -1) != it->second.enemyId) return refused(request, "another enemy");
    it->second.started = true;
    return successReply(true);
}

std::string answerFinishAttack(AccountBook& accounts, BaseBook& bases, BattleBook& battles,
                               const DevRequest& request, double nowSeconds) {
    const std::string attacker = request.form.get("u");
    // A revenge ends with its flag; a variant's raid ends through its own routes.
    const std::string mode = request.form.get("revenge") == "1" ? "revenge" : "";
    FinishedRaid finished;
    std::string why;
    // On success the pending raid is already gone, so a repeated finish request is refused and
    // cannot credit the raid twice.
    if (!finishRaid(battles, request, mode, finished, why)) return refused(request, why);
    const BattleBook::PendingRaid& raid = finished.raid;
    BaseAccount& victim = bases.account(raid.victim);
    BaseAccount& raider = bases.account(attacker);
    // Uses what the victim owns now, which may differ from the snapshot if money was spent or
    // collected during the raid.
    const SettledResult result = settleResult(finished.reported, finished.facts, victim.money, victim.oil);

    const auto nameOf = [&accounts](const std::string& user) {
        const Account* account = accounts.find(user);
        return account ? account->name : std::string();
    };
    const Account* raiderAccount = accounts.find(attacker);
    FightLog attackRow;
    attackRow.logId = finished.logId;
    attackRow.enemyId = raid.enemyId;
    attackRow.enemy = nameOf(raid.victim);
    attackRow.stars = result.stars;
    attackRow.destruction = result.percent;
    attackRow.fund = result.money;
    attackRow.oil = result.oil;
    attackRow.timestamp = static_cast<std::int64_t>(nowSeconds);
    // Both rows read the respect totals before creditRaid runs, so they show the standing before
    // this raid.
    attackRow.otherRespect = victim.respect;
    attackRow.respect = result.respect;
    attackRow.unread = false;
    attackRow.weapons = finished.facts.weaponsUsed;
    // The copy keeps the log id, stars, loot and weapons the same for both sides, so both rows
    // lead to one replay; the lines below change what differs for the defender.
    FightLog defenseRow = attackRow;
    defenseRow.enemyId = raiderAccount ? raiderAccount->userId : 0;
    defenseRow.enemy = nameOf(attacker);
    defenseRow.otherRespect = raider.respect;
    // The defender's change mirrors the raider's: 8 for the raider is logged as -8 here, and -6 as
    // 6.
    defenseRow.respect = -result.respect;
    defenseRow.unread = true;
    // A revenge is not avenged in turn.
    defenseRow.hasRevenge = mode.empty();
    const rapidjson::Value& table = tableOf(bases);
    creditRaid(raider, victim, result, moneyCapacity(raider, table), oilCapacity(raider, table), attackRow,
               defenseRow);

    // The reply carries the settled figures, which the logs hold too, not the ones the game
    // reported.
    rapidjson::Document reply(rapidjson::kObjectType);
    Allocator& a = reply.GetAllocator();
    reply.AddMember("success", true, a);
    reply.AddMember("logId", finished.logId, a);
    reply.AddMember("stars", result.stars, a);
    reply.AddMember("destructionPercent", result.percent, a);
    reply.AddMember("moneyGained", result.money, a);
    reply.AddMember("oilGained", result.oil, a);
    reply.AddMember("respect", result.respect, a);
    return jsonText(reply);
}

// Checks the finish request against the attacker's pending raid, fills `finished` and stores the
// replay. A refusal leaves the raid pending, so the game may send a corrected request; crediting
// is left to the caller.
bool finishRaid(BattleBook& battles, const DevRequest& request, const std::string& mode,
                FinishedRaid& finished, std::string& why) {
    const std::string attacker = request.form.get("u");
    const auto it = battles.pending.find(attacker);
    if (it == battles.pending.end() || !it->second.started || it->second.mode != mode) {
        why = "no raid under way";
        return false;
    }
    if (request.form.getInt("enemyId", -1) != it->second.enemyId) {
        why = "another enemy";
        return false;
    }
    std::string replay;
    if (!decodeUploadedReplay(request.form.get("replayInfo"), replay, why)) return false;
    if (!readRaidFacts(it->second.snapshot, replay, finished.facts)) {
        why = "the raid's base cannot be read";
        return false;
    }
    finished.reported = reportedResultOf(request.form);
    finished.score = scoreResult(finished.reported.percent, finished.facts);
    // Drawn only after every check has passed, so a refused upload uses up no log id.
    finished.logId = battles.nextLogId++;
    battles.replays[finished.logId] = {attacker, it->second.victim, it->second.snapshot, replay, mode};
    // Copied before the erase, which destroys the entry `it` points to.
    finished.raid = it->second;
    battles.pending.erase(it);
    return true;
}

std::string answerSetupForVisit(AccountBook& accounts, BaseBook& bases, const DevRequest& request,
                                double nowSeconds) {
    const Account* owner = accountById(accounts, static_cast<int>(request.form.getInt("id", -1)));
    // hasAccount is asked first because account() would make a starting home for a player who has
    // none.
    if (!owner || !bases.hasAccount(owner->username)) return refused(request, "unknown player");
    const rapidjson::Value& table = tableOf(bases);
    BaseAccount& base = bases.account(owner->username);
    settleJobs(base, table, nowSeconds);
    return jsonText(baseSnapshot(owner, base, table, nowSeconds));
}

std::string answerSetupForReplay(BattleBook& battles, const DevRequest& request) {
    const auto it = battles.replays.find(static_cast<int>(request.form.getInt("logid", -1)));
    const std::string user = request.form.get("u");
    // Only the two sides of the raid may watch it; others get the same refusal as for an id that
    // does not exist.
    if (it == battles.replays.end() || (it->second.attacker != user && it->second.victim != user))
        return refused(request, "unknown replay");
    const std::string reply = replaySetupOf(it->second);
    return reply.empty() ? refused(request, "the stored replay cannot be read") : reply;
}

std::string replaySetupOf(const BattleBook::StoredReplay& replay) {
    // Both texts were written or checked by this server.
    rapidjson::Document reply;
    rapidjson::Document list;
    if (!eng::parseJson(reply, replay.snapshot) || !reply.IsObject() ||
        !eng::parseJson(list, replay.replayInfo))
        return "";
    // The list is deep-copied because its values live in its own document's allocator. The reply
    // keeps the snapshot's members, "success" among them, and gains the events.
    reply.AddMember("replayInfo", rapidjson::Value(list, reply.GetAllocator()), reply.GetAllocator());
    return jsonText(reply);
}

// Each handler keeps `state` until its answer string is built, since the books are passed by
// reference and the whole check and update must happen under one lock.
void installBattleRoutes(DevServer& server) {
    server.route(
        "UserManager", "setupHomeForAttack", requireEnvelope([](const DevRequest& request, DevServer& s) {
            auto state = s.lockState();
            return answerSetupForAttack(state.get<AccountBook>(), state.get<BaseBook>(),
                                        state.get<BattleBook>(), request, eng::Clock::nowSecondsPrecise());
        }));
    server.route("AttackManager", "startAttack", requireEnvelope([](const DevRequest& request, DevServer& s) {
                     auto state = s.lockState();
                     return answerStartAttack(state.get<BattleBook>(), request);
                 }));
    server.route(
        "AttackManager", "finishAttack", requireEnvelope([](const DevRequest& request, DevServer& s) {
            auto state = s.lockState();
            return answerFinishAttack(state.get<AccountBook>(), state.get<BaseBook>(),
                                      state.get<BattleBook>(), request, eng::Clock::nowSecondsPrecise());
        }));
    server.route("UserManager", "setupHomeForVisit",
                 requireEnvelope([](const DevRequest& request, DevServer& s) {
                     auto state = s.lockState();
                     return answerSetupForVisit(state.get<AccountBook>(), state.get<BaseBook>(), request,
                                                eng::Clock::nowSecondsPrecise());
                 }));
    server.route("UserManager", "setupHomeForReplay",
                 requireEnvelope([](const DevRequest& request, DevServer& s) {
                     auto state = s.lockState();
                     return answerSetupForReplay(state.get<BattleBook>(), request);
                 }));
}

}  // namespace devserver
