/*
 * Answers player profiles and private messages, and fills the duel log into a home record. A
 * routed request passes the envelope check, takes the state lock and goes through
 * answerLogRequest, which picks the answer by namespace and method; the answers read and change
 * the books directly, so the lock has to be held until the reply text is built. answerLogAs comes
 * to the same code from inside the process, without the envelope, and can also play the steps of a
 * raid. withLogs works under a lock its caller already holds.
 */
#include "devserver/LogRoutes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <utility>

#include "devserver/AccountRoutes.h"
#include "devserver/BaseRoutes.h"
#include "devserver/BattleRoutes.h"
#include "devserver/ChatRoutes.h"
#include "devserver/CoreRoutes.h"
#include "devserver/DevServer.h"
#include "devserver/FriendlyDuelRoutes.h"
#include "devserver/FormFields.h"
#include "devserver/GemRoutes.h"
#include "devserver/JsonReply.h"
#include "engine/Clock.h"
#include "engine/Json.h"
#include "engine/Log.h"

namespace devserver {

namespace {

constexpr const char* kTag = "devserver";
using Allocator = rapidjson::Document::AllocatorType;

std::string refused(const DevRequest& request, const char* why) {
    eng::Log::info(kTag, request.name() + " refused: " + why);
    return successReply(false);
}

// A linear scan, since the book is searched here by id and not by name. The result points into the
// book, so it may be used only while the state lock is held; both callers turn null into a
// refusal.
const Account* accountOfId(AccountBook& accounts, long long userId) {
    for (const auto& [name, account] : accounts.accounts)
        if (account.userId == userId) return &account;
    return nullptr;
}

std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    // Text of blanks alone has to leave here, because substr throws when it starts at npos. For "
    // hi \n" first is 1 and last is 2, which gives the two bytes "hi".
    if (first == std::string::npos) return "";
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

void replaceMember(rapidjson::Document& record, const char* name, rapidjson::Value value) {
    // RapidJSON's AddMember does not look for an existing name, so without the removal the record
    // would carry the member twice. StringRef keeps only the pointer, so `name` must outlive the
    // record, and `value` must come from the record's own allocator.
    if (record.HasMember(name)) record.RemoveMember(name);
    record.AddMember(rapidjson::StringRef(name), value, record.GetAllocator());
}

std::string answerProfile(AccountBook& accounts, BaseBook& bases, ChatBook& chat, GemBook& gems,
                          const DevRequest& request) {
    const Account* account = accountOfId(accounts, request.form.getInt("userId", -1));
    if (!account) return refused(request, "unknown player");
    const std::string& user = account->username;
    rapidjson::Document reply(rapidjson::kObjectType);
    Allocator& a = reply.GetAllocator();
    reply.AddMember("success", true, a);
    reply.AddMember("name", rapidjson::Value(account->name.c_str(), a), a);
    std::string clan;
    const auto member = chat.members.find(user);
    // A player outside any gang, or whose gang is no longer in the book, gets an empty clan name
    // instead of a refusal.
    if (member != chat.members.end() && member->second.gangId != 0) {
        const auto gang = chat.gangs.find(member->second.gangId);
        if (gang != chat.gangs.end()) clan = gang->second.title;
    }
    reply.AddMember("clan", rapidjson::Value(clan.c_str(), a), a);
    // Null for a player with no base yet; the profile then shows zero respect, zero wins, no
    // troops and the level that belongs to zero experience.
    BaseAccount* base = bases.hasAccount(user) ? &bases.account(user) : nullptr;
    reply.AddMember("level", playerLevelForExperience(base ? base->experience : 0), a);
    reply.AddMember("respect", base ? base->respect : 0, a);
    int attacksWon = 0;
    int defensesWon = 0;
    if (base) {
        // One star is enough for a won attack, while a defense is won only if the raider got none.
        // Attack rows with 0, 2 and 3 stars count as two wins; the same rows in the defense log
        // count as one.
        for (const FightLog& row : base->attackLogs) attacksWon += row.stars > 0;
        for (const FightLog& row : base->defenseLogs) defensesWon += row.stars == 0;
    }
    reply.AddMember("attacks_won", attacksWon, a);
    reply.AddMember("defenses_won", defensesWon, a);
    std::set<std::string> troops;
    if (base)
        for (const BaseUnit& unit : base->units)
            for (int weaponId : unit.weapons) {
                // A unit may name a weapon the base does not have; it adds nothing to the list.
                // The set keeps one entry per troop however many units carry the weapon, and
                // pistols alone are split by the unit's sex.
                const BaseWeapon* weapon = base->findWeapon(weaponId);
                if (!weapon) continue;
                if (weapon->type == "pistol")
                    troops.insert(unit.type == "female" ? "fpistol" : "mpistol");
                else
                    troops.insert(weapon->type);
            }
    rapidjson::Value available(rapidjson::kArrayType);
    for (const std::string& troop : troops) available.PushBack(rapidjson::Value(troop.c_str(), a), a);
    reply.AddMember("available_troops", available, a);
    rapidjson::Value achievements(rapidjson::kObjectType);
    for (const auto& [key, stars] : gems.claimedStars[user])
        achievements.AddMember(rapidjson::Value(key.c_str(), a), rapidjson::Value(stars), a);
    reply.AddMember("achievements", achievements, a);
    // No challenges are run on this server.
    reply.AddMember("challenges", rapidjson::Value(rapidjson::kObjectType), a);
    return jsonText(reply);
}

std::string answerPrivateMessage(AccountBook& accounts, BaseBook& bases, const DevRequest& request,
                                 long long now) {
    const std::string user = request.form.get("u");
    const Account* target = accountOfId(accounts, request.form.getInt("userId", -1));
    const Account* sender = accounts.find(user);
    // An unknown or own id is refused outright, while the limits checked further down still answer
    // success with "done" false, so the client can tell the two apart.
    if (!target || !sender || target->username == user) return refused(request, "unknown player");
    rapidjson::Document reply(rapidjson::kObjectType);
    reply.AddMember("success", true, reply.GetAllocator());
    const BaseBuilding* office = bases.hasAccount(user) ? bases.account(user).office() : nullptr;
    const std::string text = trimmed(request.form.get("msg"));
    // The level must be passed, not just reached, so an office of level 5 is the first that may
    // send. Lengths are bytes after trimming, not characters: five letters of two UTF-8 bytes each
    // make 10 and are enough.
    const bool allowed = office && office->level > kSenderOfficeLevel && text.size() > 9 &&
                         text.size() <= kMaxPrivateMessageBytes;
    if (allowed) {
        BaseMessage message;
        message.type = "user";
        message.title = sender->name;
        message.msg = text;
        message.timestamp = now;
        message.sender = sender->name;
        message.senderId = sender->userId;
        bases.account(target->username).messages.push_back(message);
    }
    reply.AddMember("done", allowed, reply.GetAllocator());
    return jsonText(reply);
}

}  // namespace

std::string withLogs(const std::string& recordText, SharedState::Lock& state, const std::string& user,
                     long long nowSeconds) {
    rapidjson::Document record;
    // Text that is not a JSON object goes back untouched, so a bad record costs the caller its
    // duel log and nothing else.
    if (!eng::parseJson(record, recordText) || !record.IsObject()) return recordText;
    // The log is built with the record's allocator because RapidJSON moves values in without
    // copying them; memory from another document would dangle once that document was gone.
    replaceMember(record, "duels",
                  duelLogOf(state.get<FriendlyDuelBook>(), state.get<AccountBook>(), state.get<BaseBook>(),
                            state.get<ChatBook>(), user, nowSeconds, record.GetAllocator()));
    return jsonText(record);
}

std::string answerLogRequest(AccountBook& accounts, BaseBook& bases, ChatBook& chat, GemBook& gems,
                             const DevRequest& request, long long nowSeconds) {
    if (request.ns == "UserManager" && request.m == "getProfile")
        return answerProfile(accounts, bases, chat, gems, request);
    if (request.ns == "UserManager" && request.m == "sendPrivateMessage")
        return answerPrivateMessage(accounts, bases, request, nowSeconds);
    // The installed routes do not lead here; a request made up through answerLogAs can.
    return refused(request, "not a log request");
}

DevRequest requestAs(const std::string& user, const std::string& body) {
    DevRequest request;
    // The name is encoded so that an "&" or "=" in it cannot start another field. With user "bob",
    // "ns=UserManager&m=getProfile&userId=7" becomes the same text followed by "&u=bob", and the
    // form is then parsed from the whole.
    request.body = body + "&u=" + formEncode(user);
    request.form = FormFields::parse(request.body);
    request.ns = request.form.get("ns");
    request.m = request.form.get("m");
    return request;
}

// Takes the state lock itself and reads the clock after getting it, so time spent waiting is not
// missing from `now`. Raid steps that need the time get it with its fraction; the log requests get
// whole seconds, 12.9 becoming 12. A name that matches no raid step falls through to
// answerLogRequest, which refuses what it does not know.
std::string answerLogAs(DevServer& server, const std::string& user, const std::string& body) {
    const DevRequest request = requestAs(user, body);
    auto state = server.lockState();
    const double now = eng::Clock::nowSecondsPrecise();
    if (request.name() == "UserManager.setupHomeForAttack")
        return answerSetupForAttack(state.get<AccountBook>(), state.get<BaseBook>(), state.get<BattleBook>(),
                                    request, now);
    if (request.name() == "AttackManager.startAttack")
        return answerStartAttack(state.get<BattleBook>(), request);
    if (request.name() == "AttackManager.finishAttack")
        return answerFinishAttack(state.get<AccountBook>(), state.get<BaseBook>(), state.get<BattleBook>(),
                                  request, now);
    if (request.name() == "UserManager.setupHomeForReplay")
        return answerSetupForReplay(state.get<BattleBook>(), request);
    return answerLogRequest(state.get<AccountBook>(), state.get<BaseBook>(), state.get<ChatBook>(),
                            state.get<GemBook>(), request, static_cast<long long>(now));
}

void installLogRoutes(DevServer& server) {
    const DevServer::Handler handler = requireEnvelope([](const DevRequest& request, DevServer& s) {
        auto state = s.lockState();
        // The reply is finished text before `state` is released, so no pointer into the books
        // leaves the lock.
        return answerLogRequest(state.get<AccountBook>(), state.get<BaseBook>(), state.get<ChatBook>(),
                                state.get<GemBook>(), request,
                                static_cast<long long>(eng::Clock::nowSeconds()));
    });
    server.route("UserManager", "getProfile", handler);
    server.route("UserManager", "sendPrivateMessage", handler);
}

}  // namespace devserver
