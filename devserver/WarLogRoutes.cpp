/*
 * Starts wars between gangs and reads back what happened in them: a gang's wars, one war's attacks
 * and the replay of one attack. Every answer first finds the caller's gang from "u" in the chat
 * book and uses it to decide what he may start or see. Wars and their attacks come from the war
 * book, which the raid requests of WarRoutes fill; names, respect and replays are looked up in the
 * account, base and battle books. The installed routes and answerWarAs both take the state lock
 * and then go through answerWarLogRequest.
 */
#include "devserver/WarLogRoutes.h"

#include <rapidjson/document.h>

#include "devserver/AccountRoutes.h"
#include "devserver/BaseRoutes.h"
#include "devserver/BattleRoutes.h"
#include "devserver/ChatRoutes.h"
#include "devserver/CoreRoutes.h"
#include "devserver/DevServer.h"
#include "devserver/JsonReply.h"
#include "devserver/LogRoutes.h"
#include "devserver/WarRoutes.h"
#include "engine/Clock.h"
#include "engine/Log.h"

namespace devserver {
namespace {

constexpr const char* kTag = "devserver";
using Allocator = rapidjson::Document::AllocatorType;

std::string refused(const DevRequest& request, const std::string& why) {
    return refusedReply(request.name(), why);
}

// "success" is true even when `value` is false: the request was understood, and "done" alone tells
// whether it took effect.
std::string done(bool value) {
    rapidjson::Document reply(rapidjson::kObjectType);
    reply.AddMember("success", true, reply.GetAllocator());
    reply.AddMember("done", value, reply.GetAllocator());
    return jsonText(reply);
}

// A positive id the request names, or 0.
int idOf(const DevRequest& request, const char* key) {
    // A missing, negative or too large number becomes 0. The upper bound is tested before the
    // cast, since 4294967297 cut to 32 bits would otherwise pass as id 1.
    const long long id = request.form.getInt(key, 0);
    return id > 0 && id <= 0x7fffffff ? static_cast<int>(id) : 0;
}

// Looking at the latest war is enough, because declareWar starts no new war for a gang whose last
// one is still running.
bool atWar(WarBook& wars, int gang, std::int64_t now) {
    const StoredWar* war = wars.latestOf(gang);
    return war && war->runningAt(now);
}

// Only an unreadable gang id is refused. Each later check answers "done" false and logs its
// reason, and nothing is stored until all of them have passed.
std::string answerCreateWar(SharedState::Lock& state, const DevRequest& request, std::int64_t now) {
    const int invited = idOf(request, "clanId");
    if (invited == 0) return refused(request, "no gang named");
    ChatBook& chat = state.get<ChatBook>();
    WarBook& wars = state.get<WarBook>();
    const std::string user = request.form.get("u");
    const int home = chat.member(user).gangId;
    StoredGang* own = chat.findGang(home);
    const auto turnedDown = [&](const char* why) {
        eng::Log::info(kTag, request.name() + " turned down: " + why);
        return done(false);
    };
    // A list the page showed a while ago may be stale: these are "done"
    // false, not a broken request.
    const auto me = own ? own->members.find(user) : std::map<std::string, bool>::iterator();
    // The order of the tests matters: without a gang `me` is an empty iterator that may be neither
    // compared nor read, so `own` must be tested first. The mapped bool is the admin mark.
    if (!own || me == own->members.end() || !me->second) return turnedDown("the caller is no gang admin");
    if (atWar(wars, home, now)) return turnedDown("the caller's gang is at war");
    StoredGang* other = chat.findGang(invited);
    if (!other || invited == home || other->members.empty()) return turnedDown("no other gang of that id");
    if (!other->warReady) return turnedDown("the gang is not ready for war");
    if (atWar(wars, invited, now)) return turnedDown("the gang is at war");
    // The caller's gang goes in first and so becomes the war's gangA, the "home" side of the logs.
    // declareWar repeats the tests on the two gangs and returns 0 if it starts nothing.
    const int war = declareWar(wars, chat, home, invited, now, WarBook::kWarSeconds);
    return done(war != 0);
}

std::string answerWarsLog(SharedState::Lock& state, const DevRequest& request) {
    ChatBook& chat = state.get<ChatBook>();
    // Despite its name this parameter holds a gang's id here. Zero is refused on its own, so an
    // unreadable id cannot match a caller whose gangId is 0.
    const int gang = idOf(request, "war_id");
    if (gang == 0 || chat.member(request.form.get("u")).gangId != gang)
        return refused(request, "not a member of that gang");
    rapidjson::Document reply(rapidjson::kObjectType);
    Allocator& a = reply.GetAllocator();
    reply.AddMember("success", true, a);
    rapidjson::Value logs(rapidjson::kArrayType);
    // A gang that can no longer be found gets an empty title; its wars stay in the list.
    const auto titleOf = [&](int id) {
        const StoredGang* found = chat.findGang(id);
        return found ? found->title : std::string();
    };
    const WarBook& wars = state.get<WarBook>();
    // Wars are kept by id and declareWar hands out rising ids, so walking backwards gives the
    // newest first.
    for (auto it = wars.wars.rbegin(); it != wars.wars.rend(); ++it) {
        const StoredWar& war = it->second;
        if (!war.involves(gang)) continue;
        rapidjson::Value row(rapidjson::kObjectType);
        row.AddMember("id", war.id, a);
        // Home is the side that declared the war, not the reader's. If gang 7 declared war on gang
        // 9, a member of 9 also reads home_id 7 and enemy_id 9.
        row.AddMember("home_id", war.gangA, a);
        row.AddMember("home_title", jsonString(titleOf(war.gangA), a), a);
        row.AddMember("home_stars", warStarsOf(war, war.gangA), a);
        row.AddMember("enemy_id", war.gangB, a);
        row.AddMember("enemy_title", jsonString(titleOf(war.gangB), a), a);
        row.AddMember("enemy_stars", warStarsOf(war, war.gangB), a);
        row.AddMember("timestamp", static_cast<int64_t>(war.startTime), a);
        logs.PushBack(row, a);
    }
    reply.AddMember("logs", logs, a);
    return jsonText(reply);
}

std::string answerAttacksLog(SharedState::Lock& state, const DevRequest& request) {
    ChatBook& chat = state.get<ChatBook>();
    WarBook& wars = state.get<WarBook>();
    const int home = chat.member(request.form.get("u")).gangId;
    // Here "war_id" really is a war's id, unlike in answerWarsLog.
    const auto found = wars.wars.find(idOf(request, "war_id"));
    if (found == wars.wars.end() || !found->second.involves(home))
        return refused(request, "not a war of the caller's gang");
    AccountBook& accounts = state.get<AccountBook>();
    BaseBook& bases = state.get<BaseBook>();
    BattleBook& battles = state.get<BattleBook>();
    rapidjson::Document reply(rapidjson::kObjectType);
    Allocator& a = reply.GetAllocator();
    reply.AddMember("success", true, a);
    rapidjson::Value log(rapidjson::kArrayType);
    for (const StoredWar::Attack& attack : found->second.attacks) {
        const Account* attacker = accounts.find(attack.attacker);
        const Account* defender = accounts.find(attack.target);
        // Respect is the player's present one, not what he had when he fought, so old rows change
        // with it. A player without a base counts as 0.
        const auto respectOf = [&](const std::string& user) {
            return bases.hasAccount(user) ? bases.account(user).respect : 0;
        };
        rapidjson::Value row(rapidjson::kObjectType);
        row.AddMember("logId", attack.logId, a);
        row.AddMember("time", jsonString(dateText(static_cast<double>(attack.time)), a), a);
        row.AddMember("attacker_id", attacker ? attacker->userId : 0, a);
        row.AddMember("defender_id", defender ? defender->userId : 0, a);
        // If the account is gone, the user name stored with the attack stands in for the display
        // name, and the id above is 0.
        row.AddMember("attacker", jsonString(attacker ? attacker->name : attack.attacker, a), a);
        row.AddMember("defender", jsonString(defender ? defender->name : attack.target, a), a);
        row.AddMember("destruction", attack.destruction, a);
        row.AddMember("stars", attack.stars, a);
        row.AddMember("attacker_respect", respectOf(attack.attacker), a);
        row.AddMember("defender_respect", respectOf(attack.target), a);
        row.AddMember("has_replay", battles.replays.count(attack.logId) > 0, a);
        // Uses the gang stored with the attack, so a row keeps its side even if the attacker has
        // since changed gangs.
        row.AddMember("is_attack", attack.gangId == home, a);
        row.AddMember("timestamp", static_cast<int64_t>(attack.time), a);
        log.PushBack(row, a);
    }
    reply.AddMember("log", log, a);
    return jsonText(reply);
}

std::string answerWarReplay(SharedState::Lock& state, const DevRequest& request) {
    const int logId = idOf(request, "logid");
    const int home = state.get<ChatBook>().member(request.form.get("u")).gangId;
    BattleBook& battles = state.get<BattleBook>();
    const auto replay = battles.replays.find(logId);
    // Replays of all raids share one book, so the mode is checked to keep other raids out of this
    // answer.
    if (logId == 0 || replay == battles.replays.end() || replay->second.mode != "war")
        return refused(request, "no war raid of that id");
    bool ours = false;
    // Searches the attack lists of all wars for the log id. A raid finished after its war ended
    // was never added to a list, so it is refused here even if its replay exists.
    for (const auto& [id, war] : state.get<WarBook>().wars)
        for (const StoredWar::Attack& attack : war.attacks)
            ours = ours || (attack.logId == logId && war.involves(home));
    if (!ours) return refused(request, "a raid of another gang's war");
    const std::string reply = replaySetupOf(replay->second);
    return reply.empty() ? refused(request, "the stored replay cannot be read") : reply;
}

}  // namespace

// The caller must hold the state lock already. Only createWar uses the time, cut to whole seconds
// because wars store whole seconds.
std::string answerWarLogRequest(SharedState::Lock& state, const DevRequest& request, double nowSeconds) {
    if (request.ns != "WarManager") return refused(request, "not a war log request");
    if (request.m == "createWar")
        return answerCreateWar(state, request, static_cast<std::int64_t>(nowSeconds));
    if (request.m == "getWarsLog") return answerWarsLog(state, request);
    if (request.m == "getAttacksLog") return answerAttacksLog(state, request);
    if (request.m == "setupHomeForReplay") return answerWarReplay(state, request);
    return refused(request, "not a war log request");
}

std::string answerWarAs(DevServer& server, const std::string& user, const std::string& body) {
    const DevRequest request = requestAs(user, body);
    const double now = eng::Clock::nowSecondsPrecise();
    auto state = server.lockState();
    // These names must match the ones answerWarLogRequest handles. Any other method goes to
    // answerWarRequest, which refuses what it does not know.
    if (request.m == "createWar" || request.m == "getWarsLog" || request.m == "getAttacksLog" ||
        request.m == "setupHomeForReplay")
        return answerWarLogRequest(state, request, now);
    return answerWarRequest(state, request, now);
}

void installWarLogRoutes(DevServer& server) {
    // One handler serves all four routes, since the method is picked again from the request. A new
    // method needs an entry in the list below, in answerWarLogRequest and in answerWarAs.
    const DevServer::Handler handler = requireEnvelope([](const DevRequest& request, DevServer& s) {
        auto state = s.lockState();
        return answerWarLogRequest(state, request, eng::Clock::nowSecondsPrecise());
    });
    for (const char* m : {"createWar", "getWarsLog", "getAttacksLog", "setupHomeForReplay"})
        server.route("WarManager", m, handler);
}

}  // namespace devserver
