/*
 * Answers the coffeeshop requests: listing and showing rooms, joining, leaving, kicking, founding
 * and editing. Each request passes the envelope check, takes the state lock and is sent by
 * answerCoffeeshopRequest to a handler chosen by method name. Membership is kept twice in the
 * ChatBook, in the room's member set and in the account's coffeeshopIds, and both must change
 * together. Ownership is a name on the room; kick and edit find their room through it, since those
 * requests carry no room id.
 */
#include "devserver/CoffeeshopRoutes.h"

#include <rapidjson/document.h>

#include <algorithm>

#include "devserver/BaseRoutes.h"
#include "devserver/ChatRoutes.h"
#include "devserver/CoreRoutes.h"
#include "devserver/DevServer.h"
#include "devserver/JsonReply.h"
#include "devserver/SocialAnswers.h"

namespace devserver {

namespace {

// The room `user` owns, or none.
StoredCoffeeshop* ownedBy(ChatBook& chat, const std::string& user) {
    // The first match by id is taken, which is enough because create turns away an account that
    // already owns a room.
    for (auto& [id, room] : chat.coffeeshops)
        if (room.owner == user) return &room;
    return nullptr;
}

// Serves both list routes. With `mine` set, only rooms in the account's coffeeshopIds are kept and
// each row also tells whether the account owns it; the keyword filter and the row limit apply
// either way.
std::string list(ChatBook& chat, const DevRequest& request, const std::string& user, bool mine) {
    const std::string wanted = request.form.get("keyword");
    const ChatMember& member = chat.member(user);
    rapidjson::Document reply(rapidjson::kObjectType);
    auto& allocator = reply.GetAllocator();
    reply.AddMember("success", true, allocator);
    rapidjson::Value rows(rapidjson::kArrayType);
    for (const auto& [id, room] : chat.coffeeshops) {
        if (rows.Size() >= kCoffeeshopListLimit) break;
        // Skipped rooms add no row, so an account's room is found even when more than
        // kCoffeeshopListLimit others come before it.
        if (mine && !member.coffeeshopIds.count(id)) continue;
        if (!titleMatches(room.title, wanted)) continue;
        rapidjson::Value row(rapidjson::kObjectType);
        row.AddMember("id", id, allocator);
        row.AddMember("title", rapidjson::Value(room.title.c_str(), allocator), allocator);
        row.AddMember("members_count", static_cast<int>(room.members.size()), allocator);
        row.AddMember("capacity", room.capacity, allocator);
        if (mine) row.AddMember("is_owner", room.owner == user, allocator);
        rows.PushBack(row, allocator);
    }
    reply.AddMember("coffeeshops", rows, allocator);
    return jsonText(reply);
}

// Open to players outside the room too: "is_member" tells the caller which he is. The member set
// is sorted, so the cards come in name order.
std::string info(SharedState::Lock& state, const DevRequest& request, const std::string& user) {
    const StoredCoffeeshop* room =
        state.get<ChatBook>().findCoffeeshop(static_cast<int>(request.form.getInt("id", 0)));
    if (!room) return refusedReply(request, "no such coffeeshop");
    rapidjson::Document reply(rapidjson::kObjectType);
    auto& allocator = reply.GetAllocator();
    reply.AddMember("success", true, allocator);
    reply.AddMember("title", rapidjson::Value(room->title.c_str(), allocator), allocator);
    reply.AddMember("desc", rapidjson::Value(room->description.c_str(), allocator), allocator);
    reply.AddMember("is_member", room->members.count(user) != 0, allocator);
    rapidjson::Value members(rapidjson::kArrayType);
    for (const std::string& each : room->members)
        members.PushBack(cardJson(playerCard(state, each), allocator), allocator);
    reply.AddMember("members", members, allocator);
    return jsonText(reply);
}

std::string join(ChatBook& chat, const DevRequest& request, const std::string& user) {
    const int id = static_cast<int>(request.form.getInt("coffeeshopId", 0));
    StoredCoffeeshop* room = chat.findCoffeeshop(id);
    if (!room) return refusedReply(request, "no such coffeeshop");
    // Tested before the room's size, so a member of a full room gets id 2 and not 1.
    if (room->members.count(user)) return declinedReply(request, "a member already", {{"id", 2}});
    // With the default capacity of 20, a room of 19 takes one more and a room of 20 declines.
    if (room->members.size() >= static_cast<std::size_t>(room->capacity))
        return declinedReply(request, "coffeeshop full", {{"id", 1}});
    // placeInCoffeeshop would make a missing room, which is why an unknown id has to be refused
    // above. Other memberships are no obstacle, as an account may be in several rooms.
    placeInCoffeeshop(chat, user, id);
    return doneReply(true);
}

std::string leave(ChatBook& chat, const DevRequest& request, const std::string& user) {
    const int id = static_cast<int>(request.form.getInt("coffeeshop_id", 0));
    StoredCoffeeshop* room = chat.findCoffeeshop(id);
    if (!room || !room->members.count(user)) return declinedReply(request, "not a member");
    // Keeps the owner among the members, so a room with an owner is never left without him.
    if (room->owner == user) return declinedReply(request, "the owner keeps his coffeeshop");
    // Both sides are erased. Dropping only this one would leave the room in the player's own list;
    // dropping only the next would leave him taking up a place in the room.
    room->members.erase(user);
    chat.member(user).coffeeshopIds.erase(id);
    return doneReply(true);
}

std::string kick(SharedState::Lock& state, const DevRequest& request, const std::string& user) {
    ChatBook& chat = state.get<ChatBook>();
    // The request names no room: the owner's own is meant.
    StoredCoffeeshop* room = ownedBy(chat, user);
    if (!room) return declinedReply(request, "not a coffeeshop's owner");
    const std::string other = userWithId(state, request.form.getInt("user_id", 0));
    // An unknown id, the owner himself and a player outside the room all get the same answer.
    // Barring the owner here matches the rule in leave.
    if (other.empty() || other == user || !room->members.count(other))
        return declinedReply(request, "not another member of the coffeeshop");
    // Nothing records the kick, so the player can join again while there is room.
    room->members.erase(other);
    chat.member(other).coffeeshopIds.erase(room->id);
    return doneReply(true);
}

// Shared by create and edit so both hold to the same limits. A title of 4 or 51 fails, as does a
// description of 4 or 201.
bool textsFit(const DevRequest& request) {
    return lengthWithin(request.form.get("title"), 5, 50) && lengthWithin(request.form.get("desc"), 5, 200);
}

bool hasCafe(BaseBook& bases, const std::string& user) {
    // Asked first, so account() is called only for a name the book knows; any other name simply
    // has no cafe.
    if (!bases.hasAccount(user)) return false;
    const auto& buildings = bases.account(user).buildings;
    return std::any_of(buildings.begin(), buildings.end(),
                       [](const BaseBuilding& building) { return building.type == "cafe"; });
}

// The checks run in the order of their error ids and the first failure is the one reported: a bad
// title from a player without a cafe gives 1, not 3. Nothing is stored until all three pass.
std::string create(SharedState::Lock& state, const DevRequest& request, const std::string& user) {
    ChatBook& chat = state.get<ChatBook>();
    if (!textsFit(request)) return declinedReply(request, "title or description length", {{"error_id", 1}});
    if (ownedBy(chat, user)) return declinedReply(request, "owns a coffeeshop already", {{"error_id", 2}});
    if (!hasCafe(state.get<BaseBook>(), user))
        return declinedReply(request, "no cafe building", {{"error_id", 3}});
    // Read before the call below, which makes the room under this id; the same number then finds
    // the room and goes into the reply.
    const int id = chat.nextCoffeeshopId;
    placeInCoffeeshop(chat, user, id);
    // Dereferenced without a test because placeInCoffeeshop has just made the room.
    StoredCoffeeshop& room = *chat.findCoffeeshop(id);
    room.title = request.form.get("title");
    room.description = request.form.get("desc");
    // placeInCoffeeshop makes the founder a member of an ownerless room. This line makes it his,
    // and from here on ownedBy finds it.
    room.owner = user;
    return doneReply(true, {{"error_id", 0}, {"id", id}});
}

std::string edit(ChatBook& chat, const DevRequest& request, const std::string& user) {
    if (!textsFit(request)) return declinedReply(request, "title or description length", {{"error_id", 1}});
    StoredCoffeeshop* room = ownedBy(chat, user);
    // The same error id 2 means the reverse in create: there the player owns a room already, here
    // he owns none.
    if (!room) return declinedReply(request, "owns no coffeeshop", {{"error_id", 2}});
    room->title = request.form.get("title");
    room->description = request.form.get("desc");
    return doneReply(true, {{"error_id", 0}});
}

// Used for matching and for installing. A name added here also needs its branch in
// answerCoffeeshopRequest, otherwise the request ends in the refusal there.
constexpr const char* kRoutes[] = {"getCoffeeshops",   "getMyCoffeeshops", "getCoffeeshopInfo",
                                   "joinCoffeeshop",   "leaveCoffeeshop",  "kick",
                                   "createCoffeeshop", "editCoffeeshop"};

}  // namespace

bool isCoffeeshopRoute(const DevRequest& request) {
    if (request.ns != "CoffeeshopManager") return false;
    return std::any_of(std::begin(kRoutes), std::end(kRoutes), [&](const char* m) { return request.m == m; });
}

std::string answerCoffeeshopRequest(SharedState::Lock& state, const DevRequest& request) {
    const std::string user = request.form.get("u");
    ChatBook& chat = state.get<ChatBook>();
    // Checked here as well as in isCoffeeshopRoute, since a caller may come straight to this
    // function and "kick" is also a method of ClanManager.
    if (request.ns != "CoffeeshopManager") return refusedReply(request, "not a coffeeshop request");
    if (request.m == "getCoffeeshops") return list(chat, request, user, false);
    if (request.m == "getMyCoffeeshops") return list(chat, request, user, true);
    if (request.m == "getCoffeeshopInfo") return info(state, request, user);
    if (request.m == "joinCoffeeshop") return join(chat, request, user);
    if (request.m == "leaveCoffeeshop") return leave(chat, request, user);
    if (request.m == "kick") return kick(state, request, user);
    if (request.m == "createCoffeeshop") return create(state, request, user);
    if (request.m == "editCoffeeshop") return edit(chat, request, user);
    return refusedReply(request, "not a coffeeshop request");
}

void installCoffeeshopRoutes(DevServer& server) {
    // One handler serves all the routes, because the method name is looked at again inside. The
    // lock lasts for the whole answer, so a room cannot fill up between the size check and the
    // join.
    const DevServer::Handler handler = requireEnvelope([](const DevRequest& request, DevServer& s) {
        auto state = s.lockState();
        return answerCoffeeshopRequest(state, request);
    });
    for (const char* m : kRoutes) server.route("CoffeeshopManager", m, handler);
}

}  // namespace devserver
