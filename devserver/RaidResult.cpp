/*
 * Turns a finished raid into checked numbers and applies them to both accounts. readRaidFacts
 * parses the snapshot and replay into RaidFacts, reportedResultOf reads the client's form,
 * settleResult combines the two through scoreResult, and creditRaid writes the outcome;
 * fightLogsOf lists the rows for a reply. The functions take no lock, so the caller must hold
 * whatever guards the accounts.
 */
#include "devserver/RaidResult.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <utility>

#include "devserver/BaseRoutes.h"
#include "devserver/FormFields.h"
#include "engine/Json.h"

namespace devserver {
namespace {

// Reads 0 for a missing member and also for a number that is not a 32-bit integer, such as 5.0.
int intMember(const rapidjson::Value& object, const char* name) {
    if (!object.IsObject() || !object.HasMember(name) || !object[name].IsInt()) return 0;
    return object[name].GetInt();
}

// Returns a shared null value when the object or the member is absent, so lookups can be chained:
// a missing outer "units" and a missing inner one both end in null, and the caller's IsArray check
// fails. Otherwise the reference points into the document, which must outlive it.
const rapidjson::Value& memberOf(const rapidjson::Value& object, const char* name) {
    static const rapidjson::Value none;
    if (!object.IsObject() || !object.HasMember(name)) return none;
    return object[name];
}

std::string textMember(const rapidjson::Value& object, const char* name) {
    const rapidjson::Value& value = memberOf(object, name);
    return value.IsString() ? std::string(value.GetString(), value.GetStringLength()) : std::string();
}

// The log rows' weapons text of the soldiers the replay deployed.
std::string weaponsUsed(const rapidjson::Value& base, const std::vector<int>& deployedIds) {
    std::map<int, std::string> weaponTypes;
    const rapidjson::Value& weapons = memberOf(memberOf(base, "weapons"), "weapons");
    if (weapons.IsArray())
        for (const rapidjson::Value& weapon : weapons.GetArray())
            weaponTypes[intMember(weapon, "id")] = textMember(weapon, "type");
    const std::set<int> deployed(deployedIds.begin(), deployedIds.end());
    std::map<std::pair<std::string, std::string>, int> counts;
    const rapidjson::Value& units = memberOf(memberOf(base, "units"), "units");
    if (units.IsArray())
        for (const rapidjson::Value& unit : units.GetArray()) {
            if (!deployed.count(intMember(unit, "id"))) continue;
            const std::string kind = textMember(unit, "type");
            const rapidjson::Value& carried = memberOf(unit, "weapons");
            bool armed = false;
            if (carried.IsArray())
                for (const rapidjson::Value& id : carried.GetArray()) {
                    const auto type = id.IsInt() ? weaponTypes.find(id.GetInt()) : weaponTypes.end();
                    // A carried id that the snapshot's weapon list does not name, or names without
                    // a type, is skipped; a soldier left with no usable weapon counts as a pistol
                    // below.
                    if (type == weaponTypes.end() || type->second.empty()) continue;
                    ++counts[{type->second, kind}];
                    armed = true;
                }
            if (!armed) ++counts[{"pistol", kind}];
        }
    std::string text;
    // The map orders by weapon and then by kind, so two "male" soldiers with rifles and one with
    // nothing give "pistol-1-male,rifle-2-male".
    for (const auto& [key, count] : counts)
        text += (text.empty() ? "" : ",") + key.first + "-" + std::to_string(count) + "-" + key.second;
    return text;
}

}  // namespace

// The negated comparison also sends NaN to 0 stars. 49.9 gives 0, 50 gives 1, 75 gives 2 and 100
// gives 3.
int starsOfPercent(double percent) {
    if (!(percent >= 50) || percent > 100) return 0;
    if (percent >= 100) return 3;
    return percent >= 75 ? 2 : 1;
}

ReportedResult reportedResultOf(const FormFields& form) {
    ReportedResult reported;
    const std::string percentText = form.get("destructionPercent");
    char* end = nullptr;
    reported.percent = std::strtod(percentText.c_str(), &end);
    // strtod leaves end at the first character it cannot use, so "75x" fails this check. It does
    // accept "nan" and "inf", which scoreResult turns to 0 later.
    if (percentText.empty() || end != percentText.c_str() + percentText.size()) reported.percent = 0;
    reported.money = form.getInt("moneyGained", 0);
    reported.oil = form.getInt("oilGained", 0);
    return reported;
}

RaidScore scoreResult(double reportedPercent, const RaidFacts& facts) {
    double percent = reportedPercent;
    if (!std::isfinite(percent) || percent < 0 || percent > 100) percent = 0;
    // One deployed id found in the army is enough to keep the percent; ids the army does not hold
    // neither help nor hurt.
    bool armyFought = false;
    for (int id : facts.deployedIds)
        armyFought =
            armyFought || std::find(facts.armyIds.begin(), facts.armyIds.end(), id) != facts.armyIds.end();
    if (!armyFought) percent = 0;
    RaidScore score;
    score.exactPercent = static_cast<float>(percent);
    // The whole percent is cut down while the stars follow the exact one: 74.9 is stored as 74
    // with 1 star, and 99.9 as 99 with 2 stars.
    score.percent = static_cast<int>(percent);
    score.stars = starsOfPercent(percent);
    return score;
}

// Ids are appended without clearing the lists, so facts should come in fresh. A replay list that
// does not parse still returns true, with no deployed units, and scoreResult then scores the raid
// as 0.
bool readRaidFacts(const std::string& snapshot, const std::string& replayList, RaidFacts& facts) {
    rapidjson::Document base;
    if (!eng::parseJson(base, snapshot) || !base.IsObject()) return false;
    const rapidjson::Value& funds = memberOf(base, "funds");
    facts.moneyPool = std::max(0, intMember(funds, "funds"));
    facts.oilPool = std::max(0, intMember(funds, "oil"));
    const rapidjson::Value& victim = memberOf(base, "victim");
    facts.respectWin[0] = intMember(victim, "respect_win1");
    facts.respectWin[1] = intMember(victim, "respect_win2");
    facts.respectWin[2] = intMember(victim, "respect_win3");
    facts.respectLose = intMember(victim, "respect_lose");
    const rapidjson::Value& units = memberOf(memberOf(base, "units"), "units");
    if (units.IsArray())
        for (const rapidjson::Value& unit : units.GetArray()) facts.armyIds.push_back(intMember(unit, "id"));
    rapidjson::Document list;
    if (eng::parseJson(list, replayList) && list.IsArray())
        for (const rapidjson::Value& event : list.GetArray()) {
            const rapidjson::Value& kind = memberOf(event, "e");
            const rapidjson::Value& unit = memberOf(event, "u");
            // The replay holds both the event kind and the unit id as strings, as in "e": "2",
            // "u": "8001"; events with a numeric kind or unit are skipped.
            if (!kind.IsString() || std::string(kind.GetString()) != "2" || !unit.IsString()) continue;
            facts.deployedIds.push_back(std::atoi(unit.GetString()));
        }
    // Has to follow the loop above, because it needs the complete list of deployed ids.
    facts.weaponsUsed = weaponsUsed(base, facts.deployedIds);
    return true;
}

SettledResult settleResult(const ReportedResult& reported, const RaidFacts& facts, int victimMoney,
                           int victimOil) {
    SettledResult out;
    const RaidScore score = scoreResult(reported.percent, facts);
    out.exactPercent = score.exactPercent;
    out.percent = score.percent;
    out.stars = score.stars;
    if (out.stars > 0) {
        // The smaller limit wins: 900 reported against a pool of 500 and a victim owning 300 gives
        // 300, and a negative report gives 0. The inner max keeps the upper bound from falling
        // below 0, which std::clamp requires.
        const auto bound = [](long long value, int pool, int owned) {
            return static_cast<int>(std::clamp<long long>(value, 0, std::max(0, std::min(pool, owned))));
        };
        out.money = bound(reported.money, facts.moneyPool, victimMoney);
        out.oil = bound(reported.oil, facts.oilPool, victimOil);
        // Stars are 1 to 3 in this branch, so the index stays within the three respect values.
        out.respect = facts.respectWin[out.stars - 1];
    } else {
        // A lost raid takes nothing, whatever the client counted.
        out.respect = facts.respectLose;
    }
    return out;
}

void creditRaid(BaseAccount& attacker, BaseAccount& victim, const SettledResult& result, int moneyCapacity,
                int oilCapacity, const FightLog& attackRow, const FightLog& defenseRow) {
    victim.money = std::max(0, victim.money - result.money);
    victim.oil = std::max(0, victim.oil - result.oil);
    // Winnings stop at the capacity, and the outer max keeps an attacker who is already above it
    // from losing money: with a capacity of 1000 and 200 won, 950 becomes 1000 and 1200 stays
    // 1200.
    attacker.money = std::max(attacker.money, std::min(moneyCapacity, attacker.money + result.money));
    attacker.oil = std::max(attacker.oil, std::min(oilCapacity, attacker.oil + result.oil));
    attacker.respect = std::max(0, attacker.respect + result.respect);
    // The victim moves the opposite way, so a lost raid with a respect of -6 gives him 6.
    victim.respect = std::max(0, victim.respect - result.respect);
    if (result.stars > 0) ++attacker.fightsWin;
    // Rows are appended, so each log runs from oldest to newest; fightLogsOf relies on this when
    // it walks backwards.
    attacker.attackLogs.push_back(attackRow);
    victim.defenseLogs.push_back(defenseRow);
}

rapidjson::Value fightLogsOf(const std::vector<FightLog>& rows, bool defense,
                             rapidjson::Document::AllocatorType& a) {
    rapidjson::Value list(rapidjson::kArrayType);
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        rapidjson::Value row(rapidjson::kObjectType);
        row.AddMember("new", it->unread, a);
        row.AddMember("logId", it->logId, a);
        row.AddMember("enemy_id", it->enemyId, a);
        row.AddMember("stars", it->stars, a);
        // The text is copied into the allocator, so the returned value does not depend on the rows
        // staying alive.
        row.AddMember("enemy", rapidjson::Value(it->enemy.c_str(), a), a);
        row.AddMember("destruction", it->destruction, a);
        row.AddMember("fund", it->fund, a);
        row.AddMember("oil", it->oil, a);
        row.AddMember("timestamp", static_cast<int64_t>(it->timestamp), a);
        // The field names the opponent's role. Both literals have the same length, so the
        // conditional keeps its array type, which AddMember takes as a constant name; a name of
        // another length would decay to a plain pointer and not compile.
        row.AddMember(defense ? "attacker_respect" : "defender_respect", it->otherRespect, a);
        // A magnitude: the log rows put the sign by the result they show.
        row.AddMember("respect", std::abs(it->respect), a);
        row.AddMember("has_replay", true, a);
        if (defense) row.AddMember("has_revenge", it->hasRevenge, a);
        row.AddMember("weapons", rapidjson::Value(it->weapons.c_str(), a), a);
        list.PushBack(row, a);
    }
    rapidjson::Value object(rapidjson::kObjectType);
    object.AddMember("log", list, a);
    return object;
}

}  // namespace devserver
