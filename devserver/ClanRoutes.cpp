/*
 * Answers the gang requests that find, show, found, join and edit gangs or promote a member. A
 * request passes the envelope check, takes the state lock and reaches answerClanRequest, which
 * picks a handler by method name. The handlers read and change the ChatBook held in the shared
 * state, where a gang's member map and an account's gangId have to agree. Lookups of the caller's
 * own gang go through gangId first and the member map second, while joining and founding leave
 * both to placeInGang.
 */
#include "devserver/ClanRoutes.h"

#include <rapidjson/document.h>

#include <algorithm>

#include "devserver/ChatRoutes.h"
#include "devserver/CoreRoutes.h"
#include "devserver/DevServer.h"
#include "devserver/JsonReply.h"
#include "devserver/SocialAnswers.h"

namespace devserver {

namespace {

using Allocator = rapidjson::Document::AllocatorType;

// An empty text finds no character either, so it counts as blank. Only spaces are skipped: a lone
// tab is text.
bool isBlank(const std::string& text) {
    return text.find_first_not_of(' ') == std::string::npos;
}

// Members in name order, so every list of a gang reads the same.
rapidjson::Value membersJson(SharedState::Lock& state, const StoredGang& gang, Allocator& allocator) {
    rapidjson::Value members(rapidjson::kArrayType);
    for (const auto& [user, leads] : gang.members) {
        members.PushBack(cardJson(playerCard(state, user), allocator), allocator);
    }
    return members;
}

// Walks the gangs in id order, because the map is keyed by id, and stops once the reply holds
// kGangSearchLimit rows. The limit counts rows, not gangs looked at, so empty or unmatched gangs
// use up none of it.
std::string search(ChatBook& chat, const DevRequest& request) {
    const std::string wanted = request.form.get("s");
    rapidjson::Document reply(rapidjson::kObjectType);
    auto& allocator = reply.GetAllocator();
    reply.AddMember("success", true, allocator);
    rapidjson::Value clans(rapidjson::kArrayType);
    for (const auto& [id, gang] : chat.gangs) {
        if (clans.Size() >= kGangSearchLimit) break;
        if (gang.members.empty() || !titleMatches(gang.title, wanted)) continue;
        rapidjson::Value row(rapidjson::kObjectType);
        row.AddMember("id", id, allocator);
        row.AddMember("title", rapidjson::Value(gang.title.c_str(), allocator), allocator);
        row.AddMember("members", static_cast<int>(gang.members.size()), allocator);
        // PushBack moves the row into the array and leaves it null, so each gang needs a fresh
        // one.
        clans.PushBack(row, allocator);
    }
    reply.AddMember("clans", clans, allocator);
    return jsonText(reply);
}

std::string info(SharedState::Lock& state, const DevRequest& request) {
    const StoredGang* gang = state.get<ChatBook>().findGang(static_cast<int>(request.form.getInt("id", 0)));
    // A gang whose last member left can still be in the store, so being found is not enough.
    if (!gang || gang->members.empty()) return refusedReply(request, "no such gang");
    rapidjson::Document reply(rapidjson::kObjectType);
    auto& allocator = reply.GetAllocator();
    reply.AddMember("success", true, allocator);
    rapidjson::Value clan(rapidjson::kObjectType);
    clan.AddMember("title", rapidjson::Value(gang->title.c_str(), allocator), allocator);
    clan.AddMember("desc", rapidjson::Value(gang->description.c_str(), allocator), allocator);
    clan.AddMember("members", membersJson(state, *gang, allocator), allocator);
    reply.AddMember("clan", clan, allocator);
    return jsonText(reply);
}

// The order of the checks decides which id the player gets. A banned player asking for a private
// gang with 50 members gets 3, another outsider gets 2, and 1 is given only when the gang is open.
std::string join(ChatBook& chat, const DevRequest& request, const std::string& user) {
    StoredGang* gang = chat.findGang(static_cast<int>(request.form.getInt("clanId", 0)));
    if (!gang || gang->members.empty()) return refusedReply(request, "no such gang");
    // Must come before placeInGang, which moves an account and would take the player out of his
    // present gang.
    if (chat.member(user).gangId != 0) return declinedReply(request, "already in a gang", {{"id", 0}});
    if (gang->banned.count(user)) return declinedReply(request, "banned from the gang", {{"id", 3}});
    if (gang->isPrivate) return declinedReply(request, "private gang", {{"id", 2}});
    // With 49 members the join succeeds and makes 50; the next one is declined.
    if (gang->members.size() >= static_cast<std::size_t>(kGangCapacity))
        return declinedReply(request, "gang full", {{"id", 1}});
    placeInGang(chat, user, gang->id);
    return doneReply(true);
}

// The form's texts, or why they are refused.
const char* formFault(const DevRequest& request) {
    const std::string title = request.form.get("title");
    const std::string description = request.form.get("desc");
    if (isBlank(title) || isBlank(description)) return "blank title or description";
    if (!lengthWithin(title, 1, kGangTitleMost)) return "title too long";
    if (!lengthWithin(description, 1, kGangDescriptionMost)) return "description too long";
    return nullptr;
}

std::string create(ChatBook& chat, const DevRequest& request, const std::string& user) {
    if (chat.member(user).gangId != 0) return refusedReply(request, "already in a gang");
    if (const char* fault = formFault(request)) return refusedReply(request, fault);
    StoredGang& gang = chat.gang(chat.nextGangId);
    gang.title = request.form.get("title");
    gang.description = request.form.get("desc");
    // Only the exact text "1" makes the gang private; a missing field makes it public.
    gang.isPrivate = request.form.get("private") == "1";
    // Without this the new gang would have no members and stay hidden from search, info and join.
    // The true makes the founder its leader, which ledGang looks for.
    placeInGang(chat, user, gang.id, true);
    return successReply(true);
}

// The gang `user` leads, or none.
StoredGang* ledGang(ChatBook& chat, const std::string& user) {
    StoredGang* gang = chat.findGang(chat.member(user).gangId);
    if (!gang) return nullptr;
    // The gangId alone is not trusted to prove leadership: the account must also be in the gang's
    // own map with its flag set.
    const auto self = gang->members.find(user);
    return self != gang->members.end() && self->second ? gang : nullptr;
}

// The texts are checked before the rank, so a plain member sending a blank title is refused, and
// only one with good texts is declined as not the admin.
std::string edit(ChatBook& chat, const DevRequest& request, const std::string& user) {
    if (chat.member(user).gangId == 0) return refusedReply(request, "not in a gang");
    if (const char* fault = formFault(request)) return refusedReply(request, fault);
    StoredGang* gang = ledGang(chat, user);
    if (!gang) return declinedReply(request, "not the gang's admin");
    gang->title = request.form.get("title");
    gang->description = request.form.get("desc");
    // Set on each edit, so a form without "private" opens a private gang.
    gang->isPrivate = request.form.get("private") == "1";
    return doneReply(true);
}

std::string promote(SharedState::Lock& state, const DevRequest& request, const std::string& user) {
    ChatBook& chat = state.get<ChatBook>();
    StoredGang* gang = ledGang(chat, user);
    if (!gang) return declinedReply(request, "not the gang's admin");
    const std::string other = userWithId(state, request.form.getInt("user_id", 0));
    const auto member = gang->members.find(other);
    // The iterator may be end() here, so this test has to precede the write through it. An empty
    // name stands for an id that matches no account.
    if (other.empty() || other == user || member == gang->members.end())
        return declinedReply(request, "not another member of the gang");
    // The promoter's own flag stays set, so a gang can have several leaders. Promoting a leader
    // again changes nothing and still reports done.
    member->second = true;
    return doneReply(true);
}

// Read both by isClanRoute and by the installer. A name added here also needs a branch in
// answerClanRequest, or it is installed and then refused.
constexpr const char* kRoutes[] = {"getClans",   "getClanInfo", "joinClan",
                                   "createClan", "editClan",    "promote"};

}  // namespace

bool isClanRoute(const DevRequest& request) {
    if (request.ns != "ClanManager") return false;
    return std::any_of(std::begin(kRoutes), std::end(kRoutes), [&](const char* m) { return request.m == m; });
}

std::string answerClanRequest(SharedState::Lock& state, const DevRequest& request) {
    const std::string user = request.form.get("u");
    ChatBook& chat = state.get<ChatBook>();
    if (request.ns != "ClanManager") return refusedReply(request, "not a gang request");
    if (request.m == "getClans") return search(chat, request);
    if (request.m == "getClanInfo") return info(state, request);
    if (request.m == "joinClan") return join(chat, request, user);
    if (request.m == "createClan") return create(chat, request, user);
    if (request.m == "editClan") return edit(chat, request, user);
    if (request.m == "promote") return promote(state, request, user);
    return refusedReply(request, "not a gang request");
}

void installClanRoutes(DevServer& server) {
    const DevServer::Handler handler = requireEnvelope([](const DevRequest& request, DevServer& s) {
        // Held until the answer is built, so a handler's checks and its change are one step: two
        // players cannot both take the last place in a gang.
        auto state = s.lockState();
        return answerClanRequest(state, request);
    });
    for (const char* m : kRoutes) server.route("ClanManager", m, handler);
}

}  // namespace devserver
