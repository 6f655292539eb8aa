/*
 * Answers the ClanManager requests: posting a gang's call for help, filling a troop call, the
 * leader's tools, showing the gang and leaving it. A call enters through one shared handler, which
 * takes the state lock and passes it to `answerGangRequest`, and that picks the function by method
 * name. Gangs, members and messages live in `ChatBook`; `AccountBook` supplies ids and shown
 * names, and `BaseBook` supplies money, experience and respect. The functions look up the caller
 * by the form's "u", do their checks first and change the books afterwards. They take no lock of
 * their own, so the caller must hold it throughout.
 */
#include "devserver/GangRoutes.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>

#include "devserver/AccountRoutes.h"
#include "devserver/BaseRoutes.h"
#include "devserver/ChatRoutes.h"
#include "devserver/CoreRoutes.h"
#include "devserver/DevServer.h"
#include "devserver/JsonReply.h"
#include "engine/Clock.h"
#include "engine/Log.h"

namespace devserver {

namespace {

constexpr const char* kTag = "devserver";

// Used where the caller has no standing to ask, such as the wrong gang or an unknown request;
// `decline` is for calls that are in order but cannot be met now. The reason goes to the log only,
// not into the reply.
std::string refuse(const DevRequest& request, const char* why) {
    eng::Log::info(kTag, request.name() + " refused: " + why);
    return successReply(false);
}

// A well-formed request the server turns down: "success" true, `member` false.
std::string decline(const DevRequest& request, const char* member, const char* why) {
    eng::Log::info(kTag, request.name() + " declined: " + why);
    rapidjson::Document reply(rapidjson::kObjectType);
    reply.AddMember("success", true, reply.GetAllocator());
    // StringRef keeps the pointer and copies nothing, so `member` must outlive the reply; the
    // callers pass string literals.
    reply.AddMember(rapidjson::StringRef(member), false, reply.GetAllocator());
    return jsonText(reply);
}

// Gives the message type stored for a request route, and doubles as the test for such a route:
// null means the name is not one of the three.
const char* requestType(const std::string& m) {
    if (m == "troopRequest") return "donate";
    if (m == "moneyRequest") return "donate_money";
    if (m == "oilRequest") return "donate_oil";
    return nullptr;
}

// Needs `request.m` to be one of the three request routes. A declined call takes no message id and
// does not restart the waiting time, because both happen after the last check.
std::string postRequest(SharedState::Lock& state, const DevRequest& request, double nowSeconds) {
    ChatBook& chat = state.get<ChatBook>();
    const std::string user = request.form.get("u");
    ChatMember& member = chat.member(user);
    const std::string text = request.form.get("msg");
    if (member.gangId == 0) return decline(request, "accept", "not in a gang");
    if (text.empty() || text == " ") return decline(request, "accept", "no text");
    // Times are kept in whole seconds, so 1000.9 is stored and compared as 1000.
    const auto now = static_cast<std::int64_t>(std::floor(nowSeconds));
    // Zero means the member has not posted yet, so a first request skips the wait. The bound is
    // inclusive: with an interval of 60 and a last request at 1000, 1060 is still too soon and
    // 1061 passes. The three kinds of request share this one time.
    if (member.lastRequestTime != 0 && now - member.lastRequestTime <= ChatBook::kRequestIntervalSeconds)
        return decline(request, "accept", "too soon after the last request");
    // Not null here, since `answerGangRequest` comes this way only after `requestType` found a
    // type; building a std::string from null below would be undefined.
    const char* type = requestType(request.m);
    // Troop requests are measured in energy, money and oil requests in an amount of the resource.
    // Both end up in `maxEnergy`.
    const int value =
        std::string(type) == "donate" ? ChatBook::kTroopRequestEnergy : ChatBook::kResourceRequestAmount;
    // May be null for a user without an account; the message then carries user id 0 and the raw
    // user name. An account with an empty name also falls back to the user name.
    const Account* account = state.get<AccountBook>().find(user);
    StoredChatMessage message;
    message.id = chat.nextMessageId++;
    message.scope = "clan";
    message.gangId = member.gangId;
    message.user = user;
    message.userId = account ? account->userId : 0;
    message.username = account && !account->name.empty() ? account->name : user;
    message.msg = text;
    message.time = now;
    message.type = type;
    // The mapped value is true for a leader. The lookup with [] would add a missing user as a
    // plain member, so it relies on `member.gangId` and the gang's member list agreeing.
    message.rank = chat.gang(member.gangId).members[user] ? "leader" : "member";
    message.maxEnergy = value;
    chat.messages.push_back(message);
    member.lastRequestTime = now;
    rapidjson::Document reply(rapidjson::kObjectType);
    auto& allocator = reply.GetAllocator();
    reply.AddMember("success", true, allocator);
    reply.AddMember("accept", true, allocator);
    reply.AddMember("val", value, allocator);
    reply.AddMember("id", message.id, allocator);
    return jsonText(reply);
}

// Checks run from who may give to what can be given, and the fee is taken only after the last of
// them, so a turned down donation costs nothing.
std::string donateTroop(SharedState::Lock& state, const DevRequest& request) {
    ChatBook& chat = state.get<ChatBook>();
    const std::string user = request.form.get("u");
    const ChatMember& donor = chat.member(user);
    const long long unitId = request.form.getInt("unit_id", 0);
    StoredChatMessage* message = chat.find(static_cast<int>(request.form.getInt("msg_id", 0)));
    // Money and oil requests carry other types, so they cannot be filled through this route.
    if (!message || message->withdrawn || message->type != "donate")
        return refuse(request, "no such request");
    // The test for 0 comes first so that a donor without a gang cannot match a message whose gang
    // is 0 as well.
    if (donor.gangId == 0 || donor.gangId != message->gangId)
        return refuse(request, "not the request's gang");
    if (message->user == user) return refuse(request, "a player cannot fill his own request");
    if (unitId <= 0) return decline(request, "done", "no soldier named");
    // What is still missing caps the gift: with a maximum of 30, 25 already given and a troop
    // worth 10, only 5 is added and the request is full at 30.
    const int lacking = message->maxEnergy - message->currentEnergy;
    if (lacking <= 0) return decline(request, "done", "the request is full");
    BaseAccount& money = state.get<BaseBook>().account(user);
    // A donor with exactly the fee may give and is left with 0, so the balance is not driven below
    // zero here.
    if (money.money < ChatBook::kDonationFee) return decline(request, "done", "not enough money");
    money.money -= ChatBook::kDonationFee;
    message->currentEnergy += std::min(lacking, ChatBook::kDonatedTroopEnergy);
    // The soldier is noted with the member who asked, together with the donor's user name, apart
    // from the energy counted on the message.
    chat.member(message->user).receivedTroops.emplace_back(user, static_cast<int>(unitId));
    // Done last, since the steps above still work through `message`. A request that reaches its
    // maximum is withdrawn and takes no further donations.
    if (message->currentEnergy >= message->maxEnergy) withdrawMessage(chat, message->id);
    rapidjson::Document reply(rapidjson::kObjectType);
    reply.AddMember("success", true, reply.GetAllocator());
    reply.AddMember("done", true, reply.GetAllocator());
    return jsonText(reply);
}

// The account's gang when the account leads it and the request names it
// (a "clanId" of another gang, or none where one is asked for, is refused).
StoredGang* ledGang(ChatBook& chat, const DevRequest& request, bool namesGang) {
    const std::string user = request.form.get("u");
    const ChatMember& member = chat.member(user);
    if (member.gangId == 0) return nullptr;
    // Routes that do not send "clanId" pass `namesGang` false and act on the caller's own gang.
    if (namesGang && request.form.getInt("clanId", 0) != member.gangId) return nullptr;
    StoredGang& gang = chat.gang(member.gangId);
    // Uses find rather than [] so that asking about a user cannot add him to the gang.
    const auto self = gang.members.find(user);
    return self != gang.members.end() && self->second ? &gang : nullptr;
}

// The member of `gang` with that user id, or none.
std::string memberWithId(AccountBook& accounts, const StoredGang& gang, long long userId) {
    // Walks the gang's own members, so an id that belongs to someone outside the gang is not
    // found. Members without an account are passed over.
    for (const auto& [user, leads] : gang.members) {
        const Account* account = accounts.find(user);
        if (account && account->userId == userId) return user;
    }
    return std::string();
}

// Serves the four admin routes behind one leadership check. Broadcast and war state answer with
// "done"; kick and ban act on another member and answer with plain success.
std::string admin(SharedState::Lock& state, const DevRequest& request, double nowSeconds) {
    ChatBook& chat = state.get<ChatBook>();
    AccountBook& accounts = state.get<AccountBook>();
    const bool namesGang = request.m == "sendBroadcastMessage" || request.m == "setWarState";
    StoredGang* gang = ledGang(chat, request, namesGang);
    if (!gang) return refuse(request, "not the admin of the gang named");
    const std::string user = request.form.get("u");
    if (request.m == "sendBroadcastMessage") {
        const std::string text = request.form.get("msg");
        // True for an empty text as well as for one made of spaces alone.
        if (text.find_first_not_of(' ') == std::string::npos) return decline(request, "done", "no text");
        const Account* account = accounts.find(user);
        StoredChatMessage message;
        // `lastRequestTime` is left alone, so a broadcast neither waits for the request interval
        // nor restarts it.
        message.id = chat.nextMessageId++;
        message.scope = "clan";
        message.gangId = gang->id;
        message.user = user;
        message.userId = account ? account->userId : 0;
        message.username = account && !account->name.empty() ? account->name : user;
        message.msg = text;
        message.time = static_cast<std::int64_t>(std::floor(nowSeconds));
        message.type = "broadcast";
        // Needs no lookup: `ledGang` has already let only a leader through.
        message.rank = "leader";
        chat.messages.push_back(message);
        rapidjson::Document reply(rapidjson::kObjectType);
        reply.AddMember("success", true, reply.GetAllocator());
        reply.AddMember("done", true, reply.GetAllocator());
        return jsonText(reply);
    }
    if (request.m == "setWarState") {
        // Only the exact text "1" sets the flag; another value clears it.
        gang->warReady = request.form.get("ready") == "1";
        rapidjson::Document reply(rapidjson::kObjectType);
        reply.AddMember("success", true, reply.GetAllocator());
        reply.AddMember("done", true, reply.GetAllocator());
        return jsonText(reply);
    }
    // The two routes name the target differently: kick reads "user_id", banUser reads "userId".
    const long long target = request.form.getInt(request.m == "kick" ? "user_id" : "userId", 0);
    const std::string other = memberWithId(accounts, *gang, target);
    // Leaders cannot kick or ban themselves; `leaveClan` is the way out, and it also passes on the
    // lead.
    if (other.empty() || other == user) return refuse(request, "not another member of the gang");
    if (request.m == "kick") {
        placeInGang(chat, other, 0);
    } else {
        // The ban toggles; a banned member stays listed until kicked.
        auto& banned = gang->banned;
        // erase returns how many entries it removed, so 0 means the member was not banned and is
        // added now. A first call bans, a second lifts the ban.
        if (!banned.erase(other)) banned.insert(other);
    }
    return successReply(true);
}

// A caller without a gang still gets success, with "hasClan" false and no "clan" member.
std::string currentClan(SharedState::Lock& state, const DevRequest& request) {
    ChatBook& chat = state.get<ChatBook>();
    AccountBook& accounts = state.get<AccountBook>();
    BaseBook& bases = state.get<BaseBook>();
    const std::string user = request.form.get("u");
    const ChatMember& member = chat.member(user);
    rapidjson::Document reply(rapidjson::kObjectType);
    auto& allocator = reply.GetAllocator();
    reply.AddMember("success", true, allocator);
    reply.AddMember("hasClan", member.gangId != 0, allocator);
    if (member.gangId != 0) {
        StoredGang& gang = chat.gang(member.gangId);
        rapidjson::Value clan(rapidjson::kObjectType);
        clan.AddMember("id", gang.id, allocator);
        clan.AddMember("title", rapidjson::Value(gang.title.c_str(), allocator), allocator);
        clan.AddMember("desc", rapidjson::Value(gang.description.c_str(), allocator), allocator);
        clan.AddMember("isAdmin", gang.members[user], allocator);
        clan.AddMember("isPrivate", gang.isPrivate, allocator);
        clan.AddMember("warReady", gang.warReady, allocator);
        rapidjson::Value members(rapidjson::kArrayType);
        for (const auto& [name, leads] : gang.members) {
            const Account* account = accounts.find(name);
            const BaseAccount& base = bases.account(name);
            rapidjson::Value row(rapidjson::kObjectType);
            row.AddMember("id", account ? account->userId : 0, allocator);
            // This name lives for one turn of the loop, so the Value below is built with the
            // allocator, which copies the text into the document.
            const std::string shown = account && !account->name.empty() ? account->name : name;
            row.AddMember("title", rapidjson::Value(shown.c_str(), allocator), allocator);
            // The level is worked out from experience on each call instead of being read from a
            // stored field.
            row.AddMember("level", playerLevelForExperience(base.experience), allocator);
            row.AddMember("respect", base.respect, allocator);
            row.AddMember("banned", gang.banned.count(name) != 0, allocator);
            members.PushBack(row, allocator);
        }
        // rapidjson moves a value when it is added and leaves the source null, so the rows must be
        // complete before `members` is attached, and `clan` before it joins the reply.
        clan.AddMember("members", members, allocator);
        reply.AddMember("clan", clan, allocator);
    }
    return jsonText(reply);
}

// A member leaves; a leader who leaves hands the lead to the next member.
std::string leaveClan(SharedState::Lock& state, const DevRequest& request) {
    ChatBook& chat = state.get<ChatBook>();
    const std::string user = request.form.get("u");
    const int gangId = chat.member(user).gangId;
    if (gangId == 0) return refuse(request, "not in a gang");
    StoredGang& gang = chat.gang(gangId);
    // Read before `placeInGang`, which takes the user out of the member list and with him the
    // record that he led.
    const bool led = gang.members[user];
    gang.banned.erase(user);
    placeInGang(chat, user, 0);
    // The lead passes on only if the leaver held it and nobody left holds it. If A led and B and C
    // remain, the first in the container's order, B, takes over. A gang left empty gets no leader.
    // `gang` is still used here, so `placeInGang` must keep the gang's record in place.
    bool hasLeader = false;
    for (const auto& [name, leads] : gang.members) hasLeader = hasLeader || leads;
    if (led && !hasLeader && !gang.members.empty()) gang.members.begin()->second = true;
    return successReply(true);
}

// `admin` treats a name it does not test for as a ban, so a name added here needs its own branch
// there.
bool isAdminRoute(const std::string& m) {
    return m == "sendBroadcastMessage" || m == "setWarState" || m == "kick" || m == "banUser";
}

}  // namespace

// Must accept the same names as the dispatch in `answerGangRequest` and the list in
// `installGangRoutes`; the three are kept in step by hand.
bool isGangRequestRoute(const DevRequest& request) {
    return request.ns == "ClanManager" &&
           (requestType(request.m) || request.m == "sendTroop" || request.m == "getCurrentClan" ||
            request.m == "leaveClan" || isAdminRoute(request.m));
}

// The time is a parameter, so a caller can choose the moment that the waiting time and message
// times are counted from.
std::string answerGangRequest(SharedState::Lock& state, const DevRequest& request, double nowSeconds) {
    if (request.ns == "ClanManager" && requestType(request.m)) return postRequest(state, request, nowSeconds);
    if (request.ns == "ClanManager" && request.m == "sendTroop") return donateTroop(state, request);
    if (request.ns == "ClanManager" && isAdminRoute(request.m)) return admin(state, request, nowSeconds);
    if (request.ns == "ClanManager" && request.m == "getCurrentClan") return currentClan(state, request);
    if (request.ns == "ClanManager" && request.m == "leaveClan") return leaveClan(state, request);
    return refuse(request, "not a gang request");
}

void installGangRoutes(DevServer& server) {
    const DevServer::Handler handler = requireEnvelope([](const DevRequest& request, DevServer& s) {
        // The lock lives until the lambda returns, so checks and changes of one request are not
        // mixed with those of another request that takes it.
        auto state = s.lockState();
        return answerGangRequest(state, request, eng::Clock::nowSecondsPrecise());
    });
    for (const char* m : {"troopRequest", "moneyRequest", "oilRequest", "sendTroop", "sendBroadcastMessage",
                          "setWarState", "kick", "banUser", "getCurrentClan", "leaveClan"})
        server.route("ClanManager", m, handler);
}

}  // namespace devserver
