/*
 * Builds the home record, the one JSON answer that describes a whole account to the game, and
 * installs its route. A request takes the state lock, finds the account by "u", settles its due
 * jobs and then copies the account into a rapidjson document, member by member. The record
 * builders share one pattern: each wraps a list in an object of its own and allocates from the
 * document's allocator, so their results live only as long as that document. Answering changes the
 * account, because jobs are settled and raid log rows lose their new mark.
 */
#include "devserver/VillageRoutes.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "devserver/BaseRoutes.h"
#include "devserver/CoreRoutes.h"
#include "devserver/DevServer.h"
#include "devserver/GemRoutes.h"
#include "devserver/JsonReply.h"
#include "devserver/LogRoutes.h"
#include "engine/Clock.h"

namespace devserver {
namespace {

using Allocator = rapidjson::Document::AllocatorType;

// Loading tips the server adds behind the packaged ones.
const char* const kServerTips[] = {
    "A building works only while a road touches one of its sides.",
    "Wounded soldiers wait in the hospital's queue; keep it short before a raid.",
};

// The record's table members and the packaged files they are sent from.
const std::pair<const char*, const char*> kTables[] = {
    {"structuresInfo", "json/structures.j"},
    {"unitsInfo", "json/units.j"},
    {"weaponsInfo", "json/weapons.j"},
};

// Saturates instead of wrapping: a total of 3,000,000,000 goes out as 2,147,483,647, where a bare
// cast would turn it negative.
int clampedInt(long long value) {
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// {"<inner>": []}: the empty list members of the record.
rapidjson::Value emptyListObject(const char* inner, Allocator& a) {
    // The name is referenced, not copied, so `inner` must outlive the document; a string literal
    // does.
    rapidjson::Value object(rapidjson::kObjectType);
    object.AddMember(rapidjson::StringRef(inner), rapidjson::Value(rapidjson::kArrayType), a);
    return object;
}

}  // namespace

// Capacities are worked out from the account and the table on every call, not read from a stored
// member. The two running totals pass through clampedInt because they can outgrow the int the
// record carries, while the amounts in hand are sent as they are.
rapidjson::Value fundsRecordOf(const BaseAccount& account, const rapidjson::Value& table, Allocator& a) {
    rapidjson::Value funds(rapidjson::kObjectType);
    funds.AddMember("funds", account.money, a);
    funds.AddMember("total_storage", moneyCapacity(account, table), a);
    funds.AddMember("total_funds", clampedInt(account.totalMoney), a);
    funds.AddMember("oil", account.oil, a);
    funds.AddMember("total_oil_storage", oilCapacity(account, table), a);
    funds.AddMember("total_oil", clampedInt(account.totalOil), a);
    funds.AddMember("gems", account.gems, a);
    return funds;
}

// Seconds since the small business's last collection, the member its
// record carries; the other buildings do not have it.
rapidjson::Value structuresRecordOf(const BaseAccount& account, double nowSeconds, Allocator& a) {
    // Rows keep the order of the account's building list.
    rapidjson::Value list(rapidjson::kArrayType);
    for (const BaseBuilding& building : account.buildings) {
        rapidjson::Value record(rapidjson::kObjectType);
        record.AddMember("id", building.id, a);
        // The text is copied into the allocator, so the record does not point into the account and
        // stays valid if the building changes later.
        record.AddMember("type", rapidjson::Value(building.type.c_str(), a), a);
        record.AddMember("level", building.level, a);
        record.AddMember("loc_x", static_cast<int>(building.x), a);
        record.AddMember("loc_y", static_cast<int>(building.y), a);
        // A non-empty resource name is what marks a small business. The age is cut to whole
        // seconds: a release at 1000.0 read at 1090.7 gives 90. A release time ahead of the clock
        // gives 0, not a negative age.
        if (!businessResource(building.type).empty())
            record.AddMember(
                "last_fund_release_date_diff",
                clampedInt(static_cast<long long>(std::max(0.0, nowSeconds - building.lastReleaseAtSeconds))),
                a);
        // PushBack moves the value and leaves `record` null, so every member has to be added
        // before this line.
        list.PushBack(record, a);
    }
    rapidjson::Value structures(rapidjson::kObjectType);
    structures.AddMember("structures", list, a);
    return structures;
}

// The ids sent here are the ones the "weapons" list of a unit refers to, so the two records have
// to be taken from the same state of the account.
rapidjson::Value weaponsRecordOf(const BaseAccount& account, Allocator& a) {
    rapidjson::Value list(rapidjson::kArrayType);
    for (const BaseWeapon& weapon : account.weapons) {
        rapidjson::Value record(rapidjson::kObjectType);
        record.AddMember("id", weapon.id, a);
        record.AddMember("type", rapidjson::Value(weapon.type.c_str(), a), a);
        record.AddMember("level", weapon.level, a);
        list.PushBack(record, a);
    }
    rapidjson::Value weapons(rapidjson::kObjectType);
    weapons.AddMember("weapons", list, a);
    return weapons;
}

// The three factors go out unmultiplied beside the unit's level and age. Only "currentHealth" is a
// present amount, so a reader that needs it up to date must settle the account's jobs before
// calling this.
rapidjson::Value unitsRecordOf(const BaseAccount& account, Allocator& a) {
    rapidjson::Value list(rapidjson::kArrayType);
    for (const BaseUnit& unit : account.units) {
        rapidjson::Value record(rapidjson::kObjectType);
        record.AddMember("id", unit.id, a);
        record.AddMember("type", rapidjson::Value(unit.type.c_str(), a), a);
        record.AddMember("title", rapidjson::Value(unit.title.c_str(), a), a);
        record.AddMember("level", unit.level, a);
        record.AddMember("age", unit.age, a);
        record.AddMember("health", unit.healthFactor, a);
        record.AddMember("shootingAccuracy", unit.accuracyFactor, a);
        record.AddMember("speed", unit.speedFactor, a);
        record.AddMember("currentHealth", unit.currentHealth, a);
        rapidjson::Value weapons(rapidjson::kArrayType);
        // Only ids are listed; type and level of each weapon stand in the separate weapons record.
        // A unit without weapons gets an empty array, not a missing member.
        for (int id : unit.weapons) weapons.PushBack(id, a);
        record.AddMember("weapons", weapons, a);
        list.PushBack(record, a);
    }
    rapidjson::Value units(rapidjson::kObjectType);
    units.AddMember("units", list, a);
    return units;
}

namespace {

// Whole seconds, rounded up, so that nothing is shown as done before the
// server settles it.
int secondsLeft(double endsAtSeconds, double nowSeconds) {
    // With an end at 100.2 and the clock at 88.0, 12.2 seconds are left and 13 is sent. An end
    // already past gives 0 rather than a negative count.
    return clampedInt(static_cast<long long>(std::ceil(std::max(0.0, endsAtSeconds - nowSeconds))));
}

// Each entry's "id" is the hospital's, not a soldier's; the soldiers are the ids in "queue", sent
// in the order the account keeps them. The one remaining time belongs to the healing as a whole.
rapidjson::Value healingsOf(const BaseAccount& account, double nowSeconds, Allocator& a) {
    rapidjson::Value list(rapidjson::kArrayType);
    for (const BaseHealing& healing : account.healings) {
        rapidjson::Value entry(rapidjson::kObjectType);
        entry.AddMember("id", healing.hospitalId, a);
        entry.AddMember("remainingSeconds", secondsLeft(healing.endsAtSeconds, nowSeconds), a);
        rapidjson::Value queue(rapidjson::kArrayType);
        for (int id : healing.queue) queue.PushBack(id, a);
        entry.AddMember("queue", queue, a);
        list.PushBack(entry, a);
    }
    rapidjson::Value healings(rapidjson::kObjectType);
    healings.AddMember("healings", list, a);
    return healings;
}

rapidjson::Value activeJobsOf(const BaseAccount& account, double nowSeconds, Allocator& a) {
    // May be null; the building jobs below then name 0 as their parent.
    const BaseBuilding* office = account.office();
    rapidjson::Value list(rapidjson::kArrayType);
    for (const BaseJob& job : account.jobs) {
        // A building job names the office as its parent, as the live server
        // does; a unit or weapon job names the building that makes it.
        const int parent = job.structureId > 0 ? (office ? office->id : 0) : job.parentStructure;
        // A job is told apart by its ids: structure_id above 0 makes it a building job. All three
        // ids are sent whatever the kind, so the reader can apply the same test.
        rapidjson::Value entry(rapidjson::kObjectType);
        entry.AddMember("total_seconds", static_cast<int>(job.totalSeconds), a);
        entry.AddMember("remaining_seconds", secondsLeft(job.endsAtSeconds(), nowSeconds), a);
        entry.AddMember("parent_structure", parent, a);
        entry.AddMember("structure_id", job.structureId, a);
        entry.AddMember("unit_id", job.unitId, a);
        entry.AddMember("weapon_id", job.weaponId, a);
        entry.AddMember("client_jid", job.clientJid, a);
        entry.AddMember("op", rapidjson::Value(job.op.c_str(), a), a);
        // Always an empty object, so the member is present even though no parameters are sent.
        entry.AddMember("params", rapidjson::Value(rapidjson::kObjectType), a);
        // The server's job id travels as text, while the client's own number goes as a number in
        // "client_jid". The copy is needed because the temporary string is gone after this
        // statement.
        entry.AddMember("id", rapidjson::Value(std::to_string(job.jid).c_str(), a), a);
        list.PushBack(entry, a);
    }
    rapidjson::Value jobs(rapidjson::kObjectType);
    jobs.AddMember("jobs", list, a);
    return jobs;
}

// Rows go out with their unread mark as it stands. Building the record does not clear it, unlike
// the marks of the raid logs.
rapidjson::Value messagesOf(const BaseAccount& account, Allocator& a) {
    rapidjson::Value list(rapidjson::kArrayType);
    for (const BaseMessage& message : account.messages) {
        rapidjson::Value row(rapidjson::kObjectType);
        row.AddMember("new", message.unread, a);
        row.AddMember("type", rapidjson::Value(message.type.c_str(), a), a);
        row.AddMember("title", rapidjson::Value(message.title.c_str(), a), a);
        row.AddMember("msg", rapidjson::Value(message.msg.c_str(), a), a);
        row.AddMember("timestamp", static_cast<int64_t>(message.timestamp), a);
        row.AddMember("link", rapidjson::Value(message.link.c_str(), a), a);
        // Only messages from a player carry a sender; for other types both members are absent
        // rather than empty.
        if (message.type == "user") {
            row.AddMember("sender", rapidjson::Value(message.sender.c_str(), a), a);
            row.AddMember("senderid", message.senderId, a);
        }
        list.PushBack(row, a);
    }
    rapidjson::Value messages(rapidjson::kObjectType);
    // The inner list is called "log", although the record holds the whole object under "messages".
    messages.AddMember("log", list, a);
    return messages;
}

}  // namespace

std::string answerSetupHome(BaseBook& book, const std::string& user, double nowSeconds,
                            const std::map<std::string, int>& claimedStars) {
    // The table is loaded on first use and kept in the book, so later homes read the same one
    // without loading it again.
    if (!book.table) book.table = packagedStructureTable();
    const rapidjson::Value& table = *book.table;
    BaseAccount& account = book.account(user);
    // Has to come before any member is built. Funds, structures, units and jobs are read one after
    // another below, and a job settled between them would show in one list as done and in another
    // as running.
    settleJobs(account, table, nowSeconds);

    // Owns the allocator behind every value below, so the text must be made before this goes out
    // of scope.
    rapidjson::Document record(rapidjson::kObjectType);
    Allocator& a = record.GetAllocator();
    record.AddMember("success", true, a);
    record.AddMember("funds", fundsRecordOf(account, table, a), a);
    rapidjson::Value tips(rapidjson::kArrayType);
    // The tips are static strings, so referencing them without a copy is enough.
    for (const char* tip : kServerTips) tips.PushBack(rapidjson::StringRef(tip), a);
    record.AddMember("tips", tips, a);
    rapidjson::Value levelAndRespect(rapidjson::kObjectType);
    levelAndRespect.AddMember("respect", account.respect, a);
    // The experience total: the game's level counter adds it up from 0.
    levelAndRespect.AddMember("level", account.experience, a);
    levelAndRespect.AddMember("fights_win", account.fightsWin, a);
    record.AddMember("levelAndRespect", levelAndRespect, a);
    // Both logs are written while the rows still have their unread marks; clearing them first
    // would send every raid as already seen.
    record.AddMember("attacksLog", fightLogsOf(account.attackLogs, false, a), a);
    record.AddMember("defendsLog", fightLogsOf(account.defenseLogs, true, a), a);
    // A row is new until a home record has shown it once; else every later
    // home would warn of the same raid again.
    for (auto* rows : {&account.attackLogs, &account.defenseLogs})
        for (FightLog& row : *rows) row.unread = false;
    // Empty here; the route fills the duels (LogRoutes.h).
    record.AddMember("duels", emptyListObject("duels", a), a);
    record.AddMember("messages", messagesOf(account, a), a);
    // The game tables travel as JSON text inside strings; an account's
    // first home after an update is where the game learns new values.
    for (const auto& [member, file] : kTables)
        record.AddMember(rapidjson::StringRef(member), rapidjson::Value(packagedText(file).c_str(), a), a);
    record.AddMember("structures", structuresRecordOf(account, nowSeconds, a), a);
    record.AddMember("lastSendTroopRequestTime", static_cast<int64_t>(account.lastTroopRequestTime), a);
    record.AddMember("weapons", weaponsRecordOf(account, a), a);
    record.AddMember("units", unitsRecordOf(account, a), a);
    // The record's own spelling.
    record.AddMember("hostpitalQueue", healingsOf(account, nowSeconds, a), a);
    record.AddMember("activeJobs", activeJobsOf(account, nowSeconds, a), a);
    rapidjson::Value achievements(rapidjson::kObjectType);
    rapidjson::Value claimed(rapidjson::kObjectType);
    // The keys are copied, so the record does not depend on the caller's map. An account with no
    // claims gets an empty object.
    for (const auto& [key, stars] : claimedStars)
        claimed.AddMember(rapidjson::Value(key.c_str(), a), rapidjson::Value(stars), a);
    achievements.AddMember("achievements", claimed, a);
    // The name is nested twice: the record's "achievements" holds an object whose own
    // "achievements" maps each key to its stars, for example {"achievements": {"achievements":
    // {"k": 2}}}.
    record.AddMember("achievements", achievements, a);
    return jsonText(record);
}

void installVillageRoutes(DevServer& server) {
    server.route("UserManager", "setupHome", requireEnvelope([](const DevRequest& request, DevServer& s) {
                     // Held until the handler returns, so the base book, the claimed stars and the
                     // logs added at the end all belong to one moment.
                     auto state = s.lockState();
                     const std::string user = request.form.get("u");
                     // Indexing the claimed stars by user yields an empty map for someone who has
                     // claimed nothing, so a first home needs no special case.
                     const std::string record =
                         answerSetupHome(state.get<BaseBook>(), user, eng::Clock::nowSecondsPrecise(),
                                         state.get<GemBook>().claimedStars[user]);
                     // Runs after the record is finished and still under the same lock; it takes
                     // the JSON text and returns the text that is sent.
                     return withLogs(record, state, user, eng::Clock::nowSeconds());
                 }));
}

}  // namespace devserver
