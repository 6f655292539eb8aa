#include "devserver/VillageRoutes.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

#include "devserver/BaseRoutes.h"
#include "devserver/CoreRoutes.h"
#include "devserver/DevServer.h"
#include "devserver/GemRoutes.h"
#include "devserver/JsonReply.h"
#include "engine/Clock.h"

namespace devserver {
namespace {

using Allocator = rapidjson::Document::AllocatorType;

int clampedInt(long long value) {
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// {"<inner>": []}: the empty list members of the record.
rapidjson::Value emptyListObject(const char* inner, Allocator& a) {
    rapidjson::Value object(rapidjson::kObjectType);
    object.AddMember(rapidjson::StringRef(inner), rapidjson::Value(rapidjson::kArrayType), a);
    return object;
}

rapidjson::Value fundsOf(const BaseAccount& account, const rapidjson::Value& table, Allocator& a) {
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

rapidjson::Value structuresOf(const BaseAccount& account, Allocator& a) {
    rapidjson::Value list(rapidjson::kArrayType);
    for (const BaseBuilding& building : account.buildings) {
        rapidjson::Value record(rapidjson::kObjectType);
        record.AddMember("id", building.id, a);
        record.AddMember("type", rapidjson::Value(building.type.c_str(), a), a);
        record.AddMember("level", building.level, a);
        record.AddMember("loc_x", static_cast<int>(building.x), a);
        record.AddMember("loc_y", static_cast<int>(building.y), a);
        list.PushBack(record, a);
    }
    rapidjson::Value structures(rapidjson::kObjectType);
    structures.AddMember("structures", list, a);
    return structures;
}

rapidjson::Value activeJobsOf(const BaseAccount& account, double nowSeconds, Allocator& a) {
    const BaseBuilding* office = account.office();
    rapidjson::Value list(rapidjson::kArrayType);
    for (const BaseJob& job : account.jobs) {
        // Whole seconds, rounded up, so a job is never shown as done before
        // the server settles it.
        const int remaining = static_cast<int>(std::ceil(std::max(0.0, job.endsAtSeconds() - nowSeconds)));
        rapidjson::Value entry(rapidjson::kObjectType);
        entry.AddMember("total_seconds", static_cast<int>(job.totalSeconds), a);
        entry.AddMember("remaining_seconds", remaining, a);
        entry.AddMember("parent_structure", office ? office->id : 0, a);
        entry.AddMember("structure_id", job.structureId, a);
        entry.AddMember("unit_id", 0, a);
        entry.AddMember("weapon_id", 0, a);
        entry.AddMember("client_jid", job.clientJid, a);
        entry.AddMember("op", rapidjson::Value(job.op.c_str(), a), a);
        entry.AddMember("params", rapidjson::Value(rapidjson::kObjectType), a);
        entry.AddMember("id", rapidjson::Value(std::to_string(job.jid).c_str(), a), a);
        list.PushBack(entry, a);
    }
    rapidjson::Value jobs(rapidjson::kObjectType);
    jobs.AddMember("jobs", list, a);
    return jobs;
}

}  // namespace

std::string answerSetupHome(BaseBook& book, const std::string& user, double nowSeconds,
                            const std::map<std::string, int>& claimedStars) {
    if (!book.table) book.table = packagedStructureTable();
    const rapidjson::Value& table = *book.table;
    BaseAccount& account = book.account(user);
    settleJobs(account, table, nowSeconds);

    rapidjson::Document record(rapidjson::kObjectType);
    Allocator& a = record.GetAllocator();
    record.AddMember("success", true, a);
    record.AddMember("funds", fundsOf(account, table, a), a);
    record.AddMember("tips", rapidjson::Value(rapidjson::kArrayType), a);
    rapidjson::Value levelAndRespect(rapidjson::kObjectType);
    levelAndRespect.AddMember("respect", account.respect, a);
    // The experience total: the game's level counter adds it up from 0.
    levelAndRespect.AddMember("level", account.experience, a);
    levelAndRespect.AddMember("fights_win", 0, a);
    record.AddMember("levelAndRespect", levelAndRespect, a);
    record.AddMember("attacksLog", emptyListObject("log", a), a);
    record.AddMember("defendsLog", emptyListObject("log", a), a);
    record.AddMember("duels", emptyListObject("duels", a), a);
    record.AddMember("messages", emptyListObject("log", a), a);
    record.AddMember("structures", structuresOf(account, a), a);
    record.AddMember("lastSendTroopRequestTime", 0, a);
    record.AddMember("weapons", emptyListObject("weapons", a), a);
    record.AddMember("units", emptyListObject("units", a), a);
    // The record's own spelling.
    record.AddMember("hostpitalQueue", emptyListObject("healings", a), a);
    record.AddMember("activeJobs", activeJobsOf(account, nowSeconds, a), a);
    rapidjson::Value achievements(rapidjson::kObjectType);
    rapidjson::Value claimed(rapidjson::kObjectType);
    for (const auto& [key, stars] : claimedStars)
        claimed.AddMember(rapidjson::Value(key.c_str(), a), rapidjson::Value(stars), a);
    achievements.AddMember("achievements", claimed, a);
    record.AddMember("achievements", achievements, a);
    return jsonText(record);
}

void installVillageRoutes(DevServer& server) {
    server.route("UserManager", "setupHome", requireEnvelope([](const DevRequest& request, DevServer& s) {
                     auto state = s.lockState();
                     const std::string user = request.form.get("u");
                     return answerSetupHome(state.get<BaseBook>(), user, eng::Clock::nowSecondsPrecise(),
                                            state.get<GemBook>().claimedStars[user]);
                 }));
}

}  // namespace devserver
